// Object and update records with their values.
#include "Maxel/CSBrowseRecords.h"

#include <cstdio>

#include "Common/CSPipeRecords.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTComposite.h"

namespace {

// Every field of a record is preceded by this byte, except that a composite's dump follows a line
// feed instead.
constexpr char kSeparator = '\x01';

// A composite's dump between the line feed that ends the text part and the one that ends
// the record; the dump writes nothing for a value of more elements than the limit.
void WriteDump(std::ostream &out, const DWORD *slot)
{
    out << '\n';
    // When the slot holds no composite object, nothing is written between the two line feeds, so
    // the reader sees an empty dump.
    if (const auto *value = CSFrameSlot::GetObject<CSRTComposite>(slot))
        value->WriteToStream(out, static_cast<int>(kCSPipeDumpLimit));
    // std::endl also flushes, so the whole record reaches the pipe together.
    out << std::endl;
}

} // namespace

std::string CSObjectValueText(const CSType *type, const DWORD *slot)
{
    // snprintf stops at 39 characters; the widest form here, a signed 64-bit count or a %.16g
    // real, stays well under that.
    char text[40];
    // An enumeration value prints its position as an int: the third literal, at position 2, gives
    // "2".
    if (type->IsIntegerType() || type->IsEnumType())
        std::snprintf(text, sizeof text, "%d", CSFrameSlot::GetInt(slot));
    else if (type->IsCompositeType())
        return {};
    else if (type->IsFileType() || type->IsAccessType())
        std::snprintf(text, sizeof text, "%s:%08x", type->IsFileType() ? "FILE" : "ACSS",
                      static_cast<unsigned>(slot[0]));
    else if (type->IsRealType())
        std::snprintf(text, sizeof text, "%.16g", CSFrameSlot::GetReal(slot));
    else if (type->IsPhysicalType())
        std::snprintf(text, sizeof text, "%lld",
                      static_cast<long long>(CSFrameSlot::GetBigInt(slot)));
    else
        return {};
    // The array is copied into the returned string up to its terminating NUL.
    return text;
}

void CSWriteObjectRecord(std::ostream &out, const CSObjectRecordFields &object,
                         const CSType *type, const DWORD *slot, bool big)
{
    const CSPipeRecordId id =
        object.signal ? CSPipeRecordId::kSignalObject : CSPipeRecordId::kOtherObject;
    out << CSPipeSpec(id).tag << kSeparator << object.handle << kSeparator << object.objectClass
        << kSeparator << object.typeId << kSeparator << CSPipeField(object.name);
    // A big object carries no value; its line ends right after the name field.
    if (big) {
        out << std::endl;
    } else if (type->IsCompositeType()) {
        WriteDump(out, slot);
    } else {
        // A type with no value text still gets the separator, followed by an empty field.
        out << kSeparator << CSObjectValueText(type, slot) << std::endl;
    }
}

void CSWriteUpdateRecord(std::ostream &out, const char *handleText, const CSType *type,
                         const DWORD *slot)
{
    // The separator here is written for both kinds, so a composite's line feed comes directly
    // after it.
    out << CSPipeSpec(CSPipeRecordId::kUpdate).tag << kSeparator << CSPipeField(handleText)
        << kSeparator;
    if (type->IsCompositeType())
        WriteDump(out, slot);
    else
        out << CSObjectValueText(type, slot) << std::endl;
}

DWORD *CSObjectValueSlot(const CSName *symbol)
{
    const CSEId id = symbol->GetEId();
    // A null id or a stack id has no unit, so no unit lookup is made for it.
    const CSElabInfoBase *unit =
        id.IsNull() || id.IsStackId() ? nullptr : CSElabInfoBase::GetElabInfo(id.GetUnit());
    // A unit without installed variable data gives null rather than a slot.
    return unit && unit->GetVarData() ? CSElabInfoBase::GetData(id) : nullptr;
}
