// Values of frames and signals as text, and the run-time data kind of a type.
#include <charconv>
#include <cstdio>
#include <system_error>
#include <vector>

#include "Common/CSError.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"

namespace {

// Numbers are written without the stream's locale: a list file or report reads the same
// under a locale with a decimal comma or digit grouping.
template <class T> void WriteNumber(std::ostream &out, T value)
{
    // The integers passed here need at most 20 characters, so 32 always fits; ptr marks the end of
    // the digits and no terminator is written.
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    out.write(text, written.ptr - text);
}

// A real with six significant digits, as %g writes it.
void WriteReal(std::ostream &out, double value)
{
    char text[32];
    // General format with precision 6 matches %g: 0.1 gives "0.1" and 1234567.0 gives
    // "1.23457e+06".
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    out.write(text, written.ptr - text);
}

// "FILE:0x0000002a": the kind and the object's 32-bit handle.
void WriteHandle(std::ostream &out, const char *kind, DWORD handle)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s:0x%08x", kind, static_cast<unsigned>(handle));
    out << text;
}

} // namespace

// A character enumeration becomes Byte only when byteEnum is nonzero; this test comes before the
// integer and enumeration test, so it takes precedence.
CSRTDataType CSTypeToRTDataType(const CSType *type, int byteEnum)
{
    if (!type) {
        // A null type, or one matching no test below, reports an internal error and still returns
        // Int, so callers always get a kind.
        CSINTERR("Illegal type");
        return CSRTData_Int;
    }
    if (byteEnum && type->IsCharEnum())
        return CSRTData_Byte;
    if (type->IsIntegerType() || type->IsEnumType())
        return CSRTData_Int;
    if (type->IsArrayType())
        return CSRTData_Array;
    if (type->IsRealType())
        return CSRTData_Float;
    if (type->IsPhysicalType())
        return CSRTData_Physical;
    if (type->IsRecordType())
        return CSRTData_Record;
    if (type->IsFileType())
        return CSRTData_File;
    if (type->IsAccessType())
        return CSRTData_Access;
    CSINTERR("Illegal type");
    return CSRTData_Int;
}

void CSElabInfo::PrintEnumValue(unsigned position, const CSEnumType *type, std::ostream &out)
{
    // A null type or a position at or past the literal count yields no literal, so GetEnumLiteral
    // is only called in range.
    const CSEnumLiteral *literal = type && position < static_cast<unsigned>(type->GetSize())
                                       ? type->GetEnumLiteral(position)
                                       : nullptr;
    if (!literal) {
        CSINTERR("bad enum value");
        return;
    }
    const char *name = literal->GetNameStr();
    // A character literal prints as its character alone.
    if (name[0] == '\'' && name[1])
        out << name[1];
    else
        out << name;
}

void CSElabInfo::PrintScalarValue(const CSType *type, std::ostream &out, const DWORD *value)
{
    if (!type) {
        CSINTERR("bad scalar type");
        return;
    }
    // Enumerations and integers read one slot; reals and physical values read two slots through
    // CSFrameSlot, low half first.
    if (type->IsEnumType()) {
        PrintEnumValue(value[0], dynamic_cast<const CSEnumType *>(type), out);
    } else if (type->IsIntegerType()) {
        WriteNumber(out, CSFrameSlot::GetInt(value));
    } else if (type->IsRealType()) {
        WriteReal(out, CSFrameSlot::GetReal(value));
    } else if (type->IsPhysicalType()) {
        // The count is written as stored, followed by the primary unit's name when there is one,
        // and is not rescaled to any other unit.
        WriteNumber(out, CSFrameSlot::GetBigInt(value));
        auto *physical = dynamic_cast<const CSPhysicalType *>(type);
        const CSUnitName *unit = physical ? physical->GetPrimaryUnitName() : nullptr;
        if (unit)
            out << ' ' << unit->GetNameStr();
    } else if (type->IsFileType()) {
        WriteHandle(out, "FILE", value[0]);
    } else if (type->IsAccessType()) {
        WriteHandle(out, "ACCESS", value[0]);
    } else {
        CSINTERR("bad scalar type");
    }
}

void CSElabInfo::PrintCompositeValue(const CSType *type, std::ostream &out,
                                     const CSRTComposite *value)
{
    // The value must be non-null; PrintObjectValue checks this before calling.
    value->Print(out, type);
}

namespace {

// The value of a data object in its slot.
void PrintObjectValue(const CSType *type, std::ostream &out, const DWORD *slot)
{
    if (type->IsAccessType() || type->IsFileType()) {
        // Handles differ from run to run: only whether there is an object is shown.
        out << (slot[0] == 0 ? "null" : type->IsFileType() ? "FILE" : "ACCESS");
    } else if (type->IsCompositeType()) {
        // A zero slot holds no object and yields null, which prints as "null".
        const auto *value = CSFrameSlot::GetObject<CSRTComposite>(slot);
        if (value)
            CSElabInfo::PrintCompositeValue(type, out, value);
        else
            out << "null";
    } else {
        CSElabInfo::PrintScalarValue(type, out, slot);
    }
}

} // namespace

void CSElabInfo::PrintObjects(std::ostream &out) const
{
    // The symbol tables are walked with an explicit stack. A region's own symbols print before its
    // children, and the children are pushed in reverse so that child 0 is handled first.
    std::vector<const CSSymTable *> regions{GetSymTable()};
    while (!regions.empty()) {
        const CSSymTable *region = regions.back();
        regions.pop_back();
        if (!region)
            continue;
        for (int i = region->GetNumChildren() - 1; i >= 0; --i)
            regions.push_back(region->GetChild(i));
        const CSSymHash *symbols = region->GetLocalSymbols();
        for (int i = 0; symbols && i < symbols->GetSize(); ++i) {
            const auto *name = dynamic_cast<const CSName *>(symbols->GetAt(i));
            // Only typed data objects print; subprograms and names without a type are skipped.
            if (!name || !name->IsVhdlObject() || name->IsSubprogram() || !name->GetType())
                continue;
            const CSEId id = name->GetEId();
            // Null ids and stack ids are skipped; only ids that carry a unit are read through
            // GetData.
            if (id.IsNull() || id.IsStackId())
                continue;
            CSElabInfoBase *unit = CSElabInfoBase::GetElabInfo(id.GetUnit());
            // Only objects whose unit record has this record as its parent print, so objects of
            // other elaborations are left out.
            if (!unit || unit->GetParent() != this)
                continue;
            // Each line reads label, name, " = ", value; a region without a label contributes an
            // empty prefix.
            out << (region->GetLabel() ? region->GetLabel() : "") << name->GetNameStr() << " = ";
            PrintObjectValue(name->GetType(), out, CSElabInfoBase::GetData(id));
            out << '\n';
        }
    }
}
