// Values of frames and signals as text, and the run-time data kind of a type.
#include <charconv>
#include <cstdio>
#include <system_error>

#include "Common/CSError.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"

namespace {

// Numbers are written without the stream's locale: a list file or report reads the same
// under a locale with a decimal comma or digit grouping.
template <class T> void WriteNumber(std::ostream &out, T value)
{
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    out.write(text, written.ptr - text);
}

// A real with six significant digits, as %g writes it.
void WriteReal(std::ostream &out, double value)
{
    char text[32];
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

CSRTDataType CSTypeToRTDataType(const CSType *type, int byteEnum)
{
    if (!type) {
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
    if (type->IsEnumType()) {
        PrintEnumValue(value[0], dynamic_cast<const CSEnumType *>(type), out);
    } else if (type->IsIntegerType()) {
        WriteNumber(out, CSFrameSlot::GetInt(value));
    } else if (type->IsRealType()) {
        WriteReal(out, CSFrameSlot::GetReal(value));
    } else if (type->IsPhysicalType()) {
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
    value->Print(out, type);
}
