// The run-time routines of the attribute and subtype-check instructions.
#include "VhdlVM/CSRTAttrFuncs.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTKernel.h"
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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The text without leading and trailing blanks.
std::string Trimmed(const std::string &text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// digit {[_] digit} in base; with scale, digits of a fraction (scale divided per digit).
bool ReadDigits(const char *&p, int base, long double &value, long double *scale)
{
    bool any = false;
    bool underscore = false;
    for (;; ++p) {
        if (*p == '_') {
            if (!any || underscore)
                return false;
            underscore = true;
            continue;
        }
        const int digit = DigitValue(*p);
        if (digit < 0 || digit >= base)
            break;
        if (scale) {
            *scale /= base;
            value += digit * *scale;
        } else {
            value = value * base + digit;
        }
        any = true;
        underscore = false;
    }
    return any && !underscore;
}

// A decimal or based literal (LRM 93 13.4) making up all of text; point tells whether it
// has a fraction. An integer literal takes no negative exponent.
bool ParseAbstractLiteral(const std::string &text, long double &value, bool &point)
{
    const char *p = text.c_str();
    long double mantissa = 0;
    point = false;
    if (!ReadDigits(p, 10, mantissa, nullptr))
        return false;
    int base = 10;
    if (*p == '#' || *p == ':') {
        const char close = *p++;
        if (mantissa < 2 || mantissa > 16)
            return false;
        base = static_cast<int>(mantissa);
        mantissa = 0;
        if (!ReadDigits(p, base, mantissa, nullptr))
            return false;
        if (*p == '.') {
            point = true;
            long double scale = 1;
            if (!ReadDigits(++p, base, mantissa, &scale))
                return false;
        }
        if (*p++ != close)
            return false;
    } else if (*p == '.') {
        point = true;
        long double scale = 1;
        if (!ReadDigits(++p, 10, mantissa, &scale))
            return false;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        int sign = 1;
        if (*p == '+' || *p == '-')
            sign = *p++ == '-' ? -1 : 1;
        long double exponent = 0;
        if (!ReadDigits(p, 10, exponent, nullptr) || (sign < 0 && !point))
            return false;
        mantissa *= std::pow(static_cast<long double>(base), sign * exponent);
    }
    value = mantissa;
    return *p == '\0';
}

// An optional sign and an abstract literal, the whole of the word.
bool ParseSignedNumber(const std::string &word, long double &value, bool &point)
{
    const bool negative = !word.empty() && word[0] == '-';
    const size_t start = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (!ParseAbstractLiteral(word.substr(start), value, point))
        return false;
    if (negative)
        value = -value;
    return true;
}

std::vector<std::string> Words(const std::string &text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

[[noreturn]] void NotOfType(const std::string &text, const CSType *type)
{
    CSRTRunTimeError(MsgNotOfType, CSSimException::RangeCheck, text.c_str(), NameOf(type),
                     NameOf(type));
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

CSRTScalarRange<int32_t> CSRTReadIntRange(const DWORD *slots)
{
    return {CSFrameSlot::GetInt(slots), CSFrameSlot::GetInt(slots + 2),
            CSFrameSlot::GetInt(slots + 1)};
}

CSRTScalarRange<int64_t> CSRTReadPhysRange(const DWORD *slots)
{
    return {CSFrameSlot::GetBigInt(slots), CSFrameSlot::GetBigInt(slots + 4),
            CSFrameSlot::GetInt(slots + 2)};
}

CSRTScalarRange<double> CSRTReadRealRange(const DWORD *slots)
{
    return {CSFrameSlot::GetReal(slots), CSFrameSlot::GetReal(slots + 4),
            CSFrameSlot::GetInt(slots + 2)};
}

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
    if (!CSRTReadIntRange(CSRTTypeRangeSlots(type)).Holds(value))
        AttrRangeError(std::to_string(value), type, attribute);
}

void CSRTCheckAttrRange(int64_t value, const CSType *type, const char *attribute)
{
    if (!CSRTReadPhysRange(CSRTTypeRangeSlots(type)).Holds(value))
        AttrRangeError(std::to_string(value), type, attribute);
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
        if (!CSRTReadRealRange(CSRTTypeRangeSlots(type)).Holds(real))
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
    const std::string word = Trimmed(whole);
    int32_t result = 0;
    if (type->IsEnumType()) {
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
        long double value = 0;
        bool point = false;
        if (!ParseSignedNumber(word, value, point) || point)
            NotOfType(whole, type);
        if (value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max())
            AttrRangeError(word, type, "value");
        result = static_cast<int32_t>(value);
    }
    CSRTCheckAttrRange(result, type, "value");
    return result;
}

double CSRTValueReal(const CSRTArray *text, const CSType *type)
{
    const std::string whole = TextOf(text);
    long double value = 0;
    bool point = false;
    if (!ParseSignedNumber(Trimmed(whole), value, point))
        NotOfType(whole, type);
    const auto real = static_cast<double>(value);
    if (!CSRTReadRealRange(CSRTTypeRangeSlots(type)).Holds(real))
        AttrRangeError(RealImage(real), type, "value");
    return real;
}

int64_t CSRTValuePhysical(const CSRTArray *text, const CSType *type)
{
    const std::string whole = TextOf(text);
    const std::vector<std::string> words = Words(whole);
    if (words.empty() || words.size() > 2)
        NotOfType(whole, type);
    int64_t unit = 0;
    const CSRTDeclInfo &decl = CSRTDeclInfo::Get();
    const char *unitName = words.back().c_str();
    const CSType *base = type->GetBaseType();
    if (!decl.GetPhysicalUnit(type, unitName, unit) &&
        !(base && base != type && decl.GetPhysicalUnit(base, unitName, unit)))
        NotOfType(whole, type);
    long double count = 1;
    if (words.size() == 2) {
        bool point = false;
        if (!ParseSignedNumber(words[0], count, point))
            NotOfType(whole, type);
    }
    // A real count is rounded to the nearest multiple of the unit. LRM 93 3.1.3
    const long double product = std::nearbyint(count * static_cast<long double>(unit));
    if (product < static_cast<long double>(std::numeric_limits<int64_t>::min()) ||
        product > static_cast<long double>(std::numeric_limits<int64_t>::max()))
        AttrRangeError(Trimmed(whole), type, "value");
    const auto result = static_cast<int64_t>(product);
    CSRTCheckAttrRange(result, type, "value");
    return result;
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
    // A slice of an array signal: the same elements of the previous value.
    if (value->IsArrayAlias()) {
        const CSRTRange &range = static_cast<CSRTArray *>(value)->GetRange()[0];
        return static_cast<CSRTArray *>(last)->MakeSlice(range.GetLeft(), range.GetDir(),
                                                         range.GetRight());
    }
    last->Ref();
    return last;
}

// ---------------------------------------------------------------------------------------
// Subtype checks

void CSRTCheckRangeInt(const DWORD *rSlots, const DWORD *cSlots, const CSEId &item)
{
    const CSRTScalarRange<int32_t> r = CSRTReadIntRange(rSlots);
    const CSRTScalarRange<int32_t> c = CSRTReadIntRange(cSlots);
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

[[noreturn]] void WideRangeFailed(const CSRTScalarRange<double> &r,
                                  const CSRTScalarRange<double> &c, const CSEId &item)
{
    RangeCheckFailed(item, [&](const CSSymbol *symbol) {
        CSRTRunTimeWarning(MsgRangeReal, NameOf(symbol), r.left, DirectionWord(r.direction),
                              r.right, c.left, DirectionWord(c.direction), c.right);
    });
}

} // namespace

void CSRTCheckRangeReal(const DWORD *rSlots, const DWORD *cSlots, const CSEId &item)
{
    const CSRTScalarRange<double> r = CSRTReadRealRange(rSlots);
    const CSRTScalarRange<double> c = CSRTReadRealRange(cSlots);
    if (!RangeWithin(r, c))
        WideRangeFailed(r, c, item);
}

void CSRTCheckRangePhys(const DWORD *rSlots, const DWORD *cSlots, const CSEId &item)
{
    const CSRTScalarRange<int64_t> r = CSRTReadPhysRange(rSlots);
    const CSRTScalarRange<int64_t> c = CSRTReadPhysRange(cSlots);
    if (RangeWithin(r, c))
        return;
    // Reported as reals, like real ranges.
    auto real = [](const CSRTScalarRange<int64_t> &range) {
        return CSRTScalarRange<double>{static_cast<double>(range.left),
                                       static_cast<double>(range.right), range.direction};
    };
    WideRangeFailed(real(r), real(c), item);
}

void CSRTValueRangeError(int32_t value, const DWORD *c)
{
    CSRTRunTimeError(MsgValueInt, CSSimException::RangeCheck, value, CSFrameSlot::GetInt(c),
                     CSFrameSlot::GetInt(c + 2));
}

void CSRTValueRangeError(double value, double left, double right)
{
    CSRTRunTimeError(MsgValueReal, CSSimException::RangeCheck, value, left, right);
}
