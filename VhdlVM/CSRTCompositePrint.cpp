// The text form of array and record values.
#include <cstring>
#include <ostream>

#include "Common/CSError.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTRecord.h"

namespace {

// A null type gives null, so the lookups below can pass on a type they did not find.
const CSType *BaseOf(const CSType *type)
{
    return type ? type->GetBaseType() : nullptr;
}

// One scalar element or field: a byte is widened to a word first.
void PrintScalar(std::ostream &out, const CSType *type, CSRTDataType kind, const void *value)
{
    // Both words start at 0, so a one-word or byte value reaches the printer with its second word
    // cleared.
    DWORD words[2] = {0, 0};
    switch (kind) {
    case CSRTData_Byte:
        words[0] = *static_cast<const uint8_t *>(value);
        break;
    case CSRTData_Physical:
    case CSRTData_Float:
        // Physical and floating-point elements take 8 bytes and fill both words.
        std::memcpy(words, value, sizeof words);
        break;
    default:
        std::memcpy(words, value, sizeof words[0]);
        break;
    }
    CSElabInfo::PrintScalarValue(type, out, words);
}

} // namespace

void CSRTArray::Print(std::ostream &out, const CSType *type) const
{
    // An array with no elements prints NULL before any type lookup is made.
    if (GetSize() == 0) {
        out << "NULL";
        return;
    }
    // The element's base type, or null when no type is given or none is found; with null, the
    // array does not print as characters.
    const CSType *elementBase = BaseOf(CSRTDeclInfo::Get().GetElementType(BaseOf(type)));
    // CHARACTER, or an enumeration whose literals are one character wide, prints as the
    // characters run together.
    const bool characters =
        GetElementType() == CSRTData_Byte && elementBase &&
        (elementBase == CSSymTable::CharType ||
         (elementBase->IsEnumType() && elementBase->GetPrintWidth(nullptr) == 1));
    PrintDimension(out, elementBase, characters, 0, 0);
}

void CSRTArray::PrintDimension(std::ostream &out, const CSType *elementBase, bool characters,
                               int dimension, int first) const
{
    const int length = GetRange()[dimension].GetSize();
    // The stride is the number of elements in one entry of this dimension: for lengths 2, 3 and 4,
    // dimension 0 has stride 12, so its second entry starts at element 12.
    int stride = 1;
    for (int d = dimension + 1; d < GetDimensions(); ++d)
        stride *= GetRange()[d].GetSize();
    // Every dimension but the last prints as a parenthesised, comma-separated list of the next
    // dimension's entries.
    if (dimension + 1 < GetDimensions()) {
        out << '(';
        for (int i = 0; i < length; ++i) {
            if (i)
                out << ',';
            PrintDimension(out, elementBase, characters, dimension + 1, first + i * stride);
        }
        out << ')';
        return;
    }
    if (characters) {
        for (int i = 0; i < length; ++i) {
            // Each byte is an enumeration position, printed as its literal with no parentheses or
            // commas.
            const unsigned position = *static_cast<const uint8_t *>(GetElementAt(first + i));
            CSElabInfo::PrintEnumValue(position, dynamic_cast<const CSEnumType *>(elementBase),
                                       out);
        }
        return;
    }
    out << '(';
    for (int i = 0; i < length; ++i) {
        if (i)
            out << ',';
        const void *element = GetElementAt(first + i);
        // A composite element is a slot that holds an object reference; it prints itself with the
        // element's base type.
        if (CSRTIsCompositeKind(GetElementType()))
            CSFrameSlot::GetObject<CSRTComposite>(static_cast<const DWORD *>(element))
                ->Print(out, elementBase);
        else
            PrintScalar(out, elementBase, GetElementType(), element);
    }
    out << ')';
}

void CSRTRecord::Print(std::ostream &out, const CSType *type) const
{
    // Without a given type, the record uses the type its descriptor was parsed with.
    const CSType *recordType = BaseOf(type ? type : m_desc->GetParseType());
    out << '(';
    for (int i = 0; i < GetNumFields(); ++i) {
        if (i)
            out << ',';
        const CSType *fieldBase = BaseOf(CSRTDeclInfo::Get().GetFieldType(recordType, i));
        const CSRTDataType kind = GetFieldType(i);
        // A field kind past Access raises an internal error and stops printing at that field.
        if (kind > CSRTData_Access) {
            CSINTERR("unsupported print type");
            return;
        }
        if (CSRTIsCompositeKind(kind))
            GetCompositeField(i)->Print(out, fieldBase);
        else
            PrintScalar(out, fieldBase, kind, GetField(i));
    }
    out << ')';
}
