// The run-time routines of the attribute and subtype-check instructions.
#include "VhdlVM/CSRTAttrFuncs.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTNumberText.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSSimException.h"

namespace {

const CSError MsgRangeInt(CSErr_Error, "CSSIM0000",
                          "Range check failed for '%s'. (%d %s %d) not in (%d %s %d)");
const CSError MsgRangeEnum(CSErr_Error, "CSSIM0001",
                           "Range check failed for '%s'. (%s %s %s) not in (%s %s %s)");
const CSError MsgRangeReal(CSErr_Error, "CSSIM0002",
                           "Range check failed for '%s'. (%.16g %s %.16g) not in (%.16g %s %.16g)");
const CSError MsgNoItem(CSErr_Error, "CSSIM0019",
                        "Could not find identifier that produced the above error");
const CSError MsgValueInt(CSErr_Error, "CSSIM0023", "Value %d out of range (%d, %d)");
const CSError MsgValueReal(CSErr_Error, "CSSIM0024", "Value %f out of range (%f, %f)");
const CSError MsgAttrRange(CSErr_Error, "CSSIM0026",
                           "Value %s is out of range for type '%s'. Could not determine %s'%s");
const CSError MsgNotOfType(CSErr_Error, "CSSIM0027",
                           "'%s' is not of type '%s'. Could not determine %s'VALUE");

const char *NameOf(const CSSymbol *symbol)
{
    return symbol && symbol->GetNameStr() ? symbol->GetNameStr() : "*unknown*";
}

std::string Upper(const char *text)
{
    std::string upper(text);
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// REAL'IMAGE: the real literal of the value. LRM 93 14.1
std::string RealImage(double value)
{
    char text[40];
    CSRealLit::ConvToStr(value, text);
    return text;
}

[[noreturn]] void AttrRangeError(const std::string &value, const CSType *type,
                                 const char *attribute)
{
    CSRTRunTimeError(MsgAttrRange, CSSimException::RangeCheck, value.c_str(), NameOf(type),
                     NameOf(type), Upper(attribute).c_str());
}

// The literal of an enumeration position: the (sub)type's, else its base type's.
const char *EnumLiteral(const CSType *type, int position)
{
    const CSRTDeclInfo &decl = CSRTDeclInfo::Get();
    if (const char *literal = decl.GetEnumLiteral(type, position))
        return literal;
    const CSType *base = type->GetBaseType();
    return base && base != type ? decl.GetEnumLiteral(base, position) : nullptr;
}
int EnumCount(const CSType *type)
{
    const CSRTDeclInfo &decl = CSRTDeclInfo::Get();
    const int count = decl.GetNumEnumLiterals(type);
    const CSType *base = type->GetBaseType();
    return count || !base || base == type ? count : decl.GetNumEnumLiterals(base);
}

// ---- the text of a STRING operand, and VHDL abstract literals in it. LRM 93 13.4

std::string TextOf(const CSRTArray *text)
{
    const auto *bytes = static_cast<const char *>(text->GetData());
    return bytes ? std::string(bytes, static_cast<size_t>(text->GetSize())) : std::string();
}

[[noreturn]] void NotOfType(const std::string &text, const CSType *type)
{
    CSRTRunTimeError(MsgNotOfType, CSSimException::RangeCheck, text.c_str(), NameOf(type),
                     NameOf(type));
}

// A text that is no number of the type, or a number beyond its representation: the run
// ends with the report; a value read goes on to the type's own range check.
void ReadOrFail(CSRTValueRead read, const std::string &text, const CSType *type)
{
    if (read == CSRTValueRead::NotOfType)
        NotOfType(text, type);
    if (read == CSRTValueRead::OutOfRange)
        AttrRangeError(std::string(CSRTTrimBlanks(text)), type, "value");
}

bool SameIdentifier(const std::string &a, const char *b)
{
    if (a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// ---- range checks

// The declared item that owns the frame slot, or null.
const CSSymbol *ItemOf(const CSEId &item)
{
    CSElabInfoBase *unit = CSElabInfoBase::GetElabInfo(item.GetUnit());
    CSElabInfo *record = unit ? unit->GetParent() : nullptr;
    CSSymTable *scope = record ? record->GetScope() : nullptr;
    return scope ? scope->FindSymbolByEId(item) : nullptr;
}

const char *DirectionWord(int direction)
{
    return direction > 0 ? "to" : "downto";
}

// A failed range-within-range check. Without a declared item the report names
// "*unknown*" and a counted error says so; the run goes on to the exception like every
// other failed check.
template <class Report> [[noreturn]] void RangeCheckFailed(const CSEId &item, Report &&report)
{
    const CSSymbol *symbol = ItemOf(item);
    report(symbol);
    if (!symbol)
        CSRTRunTimeWarning(MsgNoItem);
    CSRTPrintCallStack(std::cout, kCSRTReportLevels);
    throw CSSimException(CSSimException::RangeCheck);
}

template <class T> bool RangeWithin(const CSRTScalarRange<T> &r, const CSRTScalarRange<T> &c)
{
    if (r.IsNull())
        return true;
    if (c.IsNull())
        return false;
    return c.Holds(r.left) && c.Holds(r.right);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Scalar ranges in frames

const DWORD *CSRTTypeRangeSlots(const CSType *type)
{
    if (type->GetEId().IsNull()) {
        CSRTInconsistentCode("type without an elaborated range");
    }
    return CSElabInfoBase::GetData(type->GetEId());
}

// ---------------------------------------------------------------------------------------
// 'IMAGE and 'VALUE

void CSRTCheckAttrRange(int32_t value, const CSType *type, const char *attribute)
{
    if (!CSRTIntRange::Read(CSRTTypeRangeSlots(type)).Holds(value))
        AttrRangeError(std::to_string(value), type, attribute);
}

void CSRTCheckAttrRange(int64_t value, const CSType *type, const char *attribute)
{
    if (!CSRTPhysRange::Read(CSRTTypeRangeSlots(type)).Holds(value))
        AttrRangeError(std::to_string(value), type, attribute);
}

int32_t CSRTIntAttrStep(int32_t value, int step, const CSType *type, const char *attribute)
{
    const int64_t wide = int64_t{value} + step;
    if (wide != static_cast<int32_t>(wide))
        AttrRangeError(std::to_string(wide), type, attribute);
    CSRTCheckAttrRange(static_cast<int32_t>(wide), type, attribute);
    return static_cast<int32_t>(wide);
}

int64_t CSRTPhysAttrStep(int64_t value, int step, const CSType *type, const char *attribute)
{
    int64_t result;
    if (__builtin_add_overflow(value, int64_t{step}, &result))
        AttrRangeError(std::to_string(value) + (step < 0 ? " - 1" : " + 1"), type, attribute);
    CSRTCheckAttrRange(result, type, attribute);
    return result;
}

CSRTByteArray *CSRTImage(int opcode, const DWORD *value, const CSType *type)
{
    std::string image;
    switch (opcode & ~1) {
    case CSOp_ImageEnum: {
        const int32_t position = CSFrameSlot::GetInt(value);
        CSRTCheckAttrRange(position, type, "image");
        const char *literal = EnumLiteral(type, position);
        if (!literal)
            AttrRangeError(std::to_string(position), type, "image");
        image = literal;
        break;
    }
    case CSOp_ImageInt:
        CSRTCheckAttrRange(CSFrameSlot::GetInt(value), type, "image");
        image = std::to_string(CSFrameSlot::GetInt(value));
        break;
    case CSOp_ImageReal: {
        const double real = CSFrameSlot::GetReal(value);
        image = RealImage(real);
        if (!CSRTRealRange::Read(CSRTTypeRangeSlots(type)).Holds(real))
            AttrRangeError(image, type, "image");
        break;
    }
    default: {
        const int64_t count = CSFrameSlot::GetBigInt(value);
        CSRTCheckAttrRange(count, type, "image");
        const char *unit = CSRTDeclInfo::Get().GetPrimaryUnitName(type);
        if (!unit && type->GetBaseType())
            unit = CSRTDeclInfo::Get().GetPrimaryUnitName(type->GetBaseType());
        image = std::to_string(count) + " " + (unit ? unit : "");
        break;
    }
    }
    return new CSRTByteArray(reinterpret_cast<const unsigned char *>(image.data()),
                             static_cast<int>(image.size()));
}

int32_t CSRTValueDiscrete(const CSRTArray *text, const CSType *type)
{
    const std::string whole = TextOf(text);
    int32_t result = 0;
    if (type->IsEnumType()) {
        const std::string word(CSRTTrimBlanks(whole));
        // Identifiers match without case; character literals and extended identifiers
        // exactly. LRM 93 13.3
        const bool exact = !word.empty() && (word[0] == '\'' || word[0] == '\\');
        const int count = EnumCount(type);
        int found = -1;
        for (int position = 0; position < count && found < 0; ++position) {
            const char *literal = EnumLiteral(type, position);
            if (literal && (exact ? word == literal : SameIdentifier(word, literal)))
                found = position;
        }
        if (found < 0)
            NotOfType(whole, type);
        result = found;
    } else {
        ReadOrFail(CSRTReadValueInteger(whole, result), whole, type);
    }
    CSRTCheckAttrRange(result, type, "value");
    return result;
}

double CSRTValueReal(const CSRTArray *text, const CSType *type)
{
    const std::string whole = TextOf(text);
    double real = 0;
    ReadOrFail(CSRTReadValueReal(whole, real), whole, type);
    if (!CSRTRealRange::Read(CSRTTypeRangeSlots(type)).Holds(real))
        AttrRangeError(RealImage(real), type, "value");
    return real;
}

int64_t CSRTValuePhysical(const CSRTArray *text, const CSType *type)
{
    const std::string whole = TextOf(text);
    const CSRTDeclInfo &decl = CSRTDeclInfo::Get();
    const CSType *base = type->GetBaseType();
    const auto unitOf = [&](const std::string &name, int64_t &unit) {
        return decl.GetPhysicalUnit(type, name.c_str(), unit) ||
               (base && base != type && decl.GetPhysicalUnit(base, name.c_str(), unit));
    };
    int64_t result = 0;
    const bool time = (base ? base : type) == CSSymTable::TimeType;
    ReadOrFail(time ? CSRTReadValueTime(whole, unitOf, result)
                    : CSRTReadValuePhysical(whole, unitOf, result),
               whole, type);
    CSRTCheckAttrRange(result, type, "value");
    return result;
}

// ---------------------------------------------------------------------------------------
// Path names

namespace {

// Drops the generated part of every segment that starts with "__": from the "__" after
// a colon up to and including the next underscore (":__p1_proc" becomes ":proc").
std::string WithoutGeneratedSegments(std::string text)
{
    for (size_t colon = text.find(':'); colon != std::string::npos;
         colon = text.find(':', colon + 1)) {
        while (text.compare(colon + 1, 2, "__") == 0) {
            const size_t close = text.find('_', colon + 3);
            if (close == std::string::npos)
                break;
            text.erase(colon + 1, close - colon);
        }
    }
    return text;
}

// The subprogram whose own region this is. It is declared in the region around it; the
// body of a subprogram declared in a package lies in the package body, whose region extends
// the package's.
const CSProcedureName *SubprogramOwning(const CSSymTable *region)
{
    for (const CSSymTable *outer = region->GetParent(); outer;
         outer = outer->IsExtended() ? outer->GetParent() : nullptr) {
        const CSSymHash *symbols = outer->GetLocalSymbols();
        for (int i = 0; symbols && i < symbols->GetSize(); ++i) {
            const auto *subprogram = dynamic_cast<const CSProcedureName *>(symbols->GetAt(i));
            if (subprogram && subprogram->GetSymTable() == region)
                return subprogram;
        }
    }
    return nullptr;
}

// The path of the regions around an item: the labelled ones (blocks, generate iterations,
// processes, a package), with the subprograms among the innermost regions, which carry no
// label but are levels of the path as well. LRM 93 14.1
CString RegionPath(const CSSymTable *region)
{
    std::string subprograms;
    for (; region && !region->GetLabel(); region = region->GetParent()) {
        const CSProcedureName *subprogram =
            region->IsSubprog() ? SubprogramOwning(region) : nullptr;
        if (subprogram)
            subprograms = subprogram->GetNameStr() + (":" + subprograms);
    }
    CString path(subprograms.c_str());
    if (region)
        region->GetInstName(path);
    return path;
}

// Whether the region is a process's own: the process's label, declared in the region
// around it, labels a process that opens this region.
bool IsProcessRegion(const CSSymTable *region)
{
    const CSSymTable *outer = region->GetParent();
    const CSSymHash *symbols = outer ? outer->GetLocalSymbols() : nullptr;
    for (int i = 0; symbols && i < symbols->GetSize(); ++i) {
        const auto *label = dynamic_cast<const CSLabelName *>(symbols->GetAt(i));
        const CSStatement *statement = label ? label->GetStatement() : nullptr;
        if (statement && statement->IsAProcess() && statement->GetSymTable() == region)
            return true;
    }
    return false;
}

// The symbol as the label of a concurrent statement (a block, generate, process or
// component instance; the other concurrent statements are processes), else null. The
// labels of sequential statements are declared in their process or subprogram, whose
// simplification may have deleted the statements they labelled (LRM 93 10.1).
const CSLabelName *ConcurrentLabel(const CSSymbol *symbol)
{
    const auto *label = dynamic_cast<const CSLabelName *>(symbol);
    const CSSymTable *region = label ? label->GetSymOwner() : nullptr;
    if (!region || region->IsSubprog() || IsProcessRegion(region))
        return nullptr;
    return label;
}

// The record of the design entity that a component instance label names in the instance
// (or in the instance around a subprogram's record); null when it has none (unbound).
const CSElabInfo *BoundInstance(const CSLabelName *label, const CSElabInfo *instance)
{
    const CSStatement *statement = label->GetStatement();
    if (!statement || !statement->IsACompInst())
        return nullptr;
    while (instance && instance->IsSubprogram())
        instance = instance->GetHierParent();
    const CSRTComponent *component =
        instance ? instance->FindComponent(static_cast<const CSCompInst *>(statement)) : nullptr;
    return component ? component->GetElabInfo() : nullptr;
}

} // namespace

CString CSRTGetObjectPathName(const CSSymbol *symbol, int instanceName, const CSElabInfo *instance)
{
    const CSLabelName *concurrent = ConcurrentLabel(symbol);
    CString path;
    if (const CSElabInfo *bound = concurrent ? BoundInstance(concurrent, instance) : nullptr) {
        // A component instance: the path of the entity's instance, in either form.
        if (instanceName)
            bound->GetInstName(path);
        else
            bound->GetPathName(path);
        return CString(WithoutGeneratedSegments(path.c_str()).c_str());
    }
    if (const CSSymTable *region = symbol->GetSymOwner())
        path = RegionPath(region);
    // A region whose path starts afresh (a package's, :lib:pkg:) lies in no instance.
    // LRM 93 14.1
    const bool absolute = !path.IsEmpty() && path[0] == ':';
    if (instance && !absolute) {
        if (instanceName)
            instance->GetInstName(path);
        else
            instance->GetPathName(path);
    }
    // A design unit's region path ends with its own name. Any other item follows the path of
    // the region it is declared in; a subprogram and a concurrent statement are levels of
    // the path like the regions, so a colon follows their names (":tb:u1:f:", ":tb:blk:").
    if (!symbol->IsDesignUnit()) {
        if (path.IsEmpty() || path[path.GetLength() - 1] != ':')
            path += ':';
        path += symbol->GetNameStr();
        if (symbol->IsSubprogram() || concurrent)
            path += ':';
    }
    return CString(WithoutGeneratedSegments(path.c_str()).c_str());
}

CSRTByteArray *CSRTGetPathAttr(int opcode, const CSSymbol *symbol, const CSElabInfo *instance)
{
    const int instanceName = (opcode & ~1) == CSOp_InstanceName;
    const CString text = CSRTGetObjectPathName(symbol, instanceName, instance);
    return new CSRTByteArray(reinterpret_cast<const unsigned char *>(text.c_str()),
                             static_cast<int>(text.GetLength()));
}

// ---------------------------------------------------------------------------------------
// Signal attributes

int64_t CSRTTimeSince(int64_t time)
{
    return time < 0 ? std::numeric_limits<int64_t>::max() : CSRTKernel::CurrentTime - time;
}

CSRTComposite *CSRTLastValueComposite(CSRTComposite *value)
{
    auto *owner = dynamic_cast<CSRTSignal *>(value->GetSigOwner());
    CSRTComposite *last = owner ? owner->GetCompositePValue() : nullptr;
    if (!last)
        return value->MakeVarComposite();
    // A view of an array signal's value (a slice, an alias with bounds of its own, an alias
    // of a slice): the same elements of the previous value, with the view's bounds.
    const auto *array = value->IsArray() ? static_cast<CSRTArray *>(value) : nullptr;
    if (array && array->IsView() && last->IsArray()) {
        if (CSRTArray *same = array->SamePlaceIn(static_cast<CSRTArray *>(last)))
            return same;
        CSINTERR("previous value of another shape than the signal's");
    }
    last->Ref();
    return last;
}

// ---------------------------------------------------------------------------------------
// Subtype checks

void CSRTCheckRangeInt(const DWORD *rSlots, const DWORD *cSlots, const CSEId &item)
{
    const CSRTIntRange r = CSRTIntRange::Read(rSlots);
    const CSRTIntRange c = CSRTIntRange::Read(cSlots);
    if (RangeWithin(r, c))
        return;
    RangeCheckFailed(item, [&](const CSSymbol *symbol) {
        const CSType *type =
            symbol && symbol->IsType() ? static_cast<const CSType *>(symbol) : nullptr;
        const char *literals[4] = {};
        if (type && type->IsEnumType()) {
            const int32_t bounds[4] = {r.left, r.right, c.left, c.right};
            for (int i = 0; i < 4; ++i)
                literals[i] = EnumLiteral(type, bounds[i]);
        }
        if (literals[0] && literals[1] && literals[2] && literals[3])
            CSRTRunTimeWarning(MsgRangeEnum, NameOf(symbol), literals[0],
                               DirectionWord(r.direction), literals[1], literals[2],
                               DirectionWord(c.direction), literals[3]);
        else
            CSRTRunTimeWarning(MsgRangeInt, NameOf(symbol), r.left, DirectionWord(r.direction),
                               r.right, c.left, DirectionWord(c.direction), c.right);
    });
}

namespace {

[[noreturn]] void WideRangeFailed(const CSRTRealRange &r, const CSRTRealRange &c, const CSEId &item)
{
    RangeCheckFailed(item, [&](const CSSymbol *symbol) {
        CSRTRunTimeWarning(MsgRangeReal, NameOf(symbol), r.left, DirectionWord(r.direction),
                           r.right, c.left, DirectionWord(c.direction), c.right);
    });
}

} // namespace

void CSRTCheckRangeReal(const DWORD *rSlots, const DWORD *cSlots, const CSEId &item)
{
    const CSRTRealRange r = CSRTRealRange::Read(rSlots);
    const CSRTRealRange c = CSRTRealRange::Read(cSlots);
    if (!RangeWithin(r, c))
        WideRangeFailed(r, c, item);
}

void CSRTCheckRangePhys(const DWORD *rSlots, const DWORD *cSlots, const CSEId &item)
{
    const CSRTPhysRange r = CSRTPhysRange::Read(rSlots);
    const CSRTPhysRange c = CSRTPhysRange::Read(cSlots);
    if (RangeWithin(r, c))
        return;
    // Reported as reals, like real ranges.
    auto real = [](const CSRTPhysRange &range) {
        return CSRTRealRange{static_cast<double>(range.left), static_cast<double>(range.right),
                             range.direction};
    };
    WideRangeFailed(real(r), real(c), item);
}

void CSRTValueRangeError(int32_t value, const DWORD *c)
{
    const CSRTIntRange range = CSRTIntRange::Read(c);
    CSRTRunTimeError(MsgValueInt, CSSimException::RangeCheck, value, range.left, range.right);
}

void CSRTValueRangeError(double value, double left, double right)
{
    CSRTRunTimeError(MsgValueReal, CSSimException::RangeCheck, value, left, right);
}
