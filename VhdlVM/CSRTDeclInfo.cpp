// CSRTDeclInfo: the default answers, from the declared signals and the types themselves,
// and the installed instance.
#include "VhdlVM/CSRTDeclInfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "Common/CSError.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUnitName.h"

namespace {

const CSRTDeclInfo DefaultDeclInfo{};

} // namespace

const CSRTDeclInfo *CSRTDeclInfo::Installed = &DefaultDeclInfo;

const CSRTDeclInfo *CSRTDeclInfo::Install(const CSRTDeclInfo *info)
{
    const CSRTDeclInfo *previous = Installed;
    Installed = info ? info : &DefaultDeclInfo;
    return previous;
}

int CSRTDeclInfo::GetMode(const CSName *declared) const
{
    return declared ? declared->GetMode() : CSMode_None;
}

int CSRTDeclInfo::GetGuardKind(const CSName *declared) const
{
    auto *signal = dynamic_cast<const CSSignal *>(declared);
    return signal ? signal->GetGuardKind() : CSGuard_None;
}

unsigned CSRTDeclInfo::GetUsageFlags(const CSName *declared) const
{
    auto *signal = dynamic_cast<const CSSignal *>(declared);
    unsigned flags = 0;
    for (unsigned bit = 1; signal && bit <= 0x8000; bit <<= 1) {
        if (signal->GetSignalFlag(static_cast<CSSignal::CSSignalEnums>(bit)))
            flags |= bit;
    }
    return flags;
}

void CSRTDeclInfo::AddUsageFlags(const CSName *declared, unsigned flags) const
{
    // The marks are the run's bookkeeping on the declaration, shared by its instances.
    if (auto *signal = dynamic_cast<const CSSignal *>(declared))
        const_cast<CSSignal *>(signal)->SetSignalFlag(static_cast<CSSignal::CSSignalEnums>(flags));
}

int CSRTDeclInfo::IsImplicitSignal(const CSName *declared) const
{
    return dynamic_cast<const CSImplicitSignal *>(declared) != nullptr;
}

int CSRTDeclInfo::IsByteEnumType(const CSType *type) const
{
    return type && type->IsEnumType() && type->IsCharEnum();
}

const char *CSRTDeclInfo::GetEnumLiteral(const CSType *, int) const
{
    return nullptr;
}

int CSRTDeclInfo::GetNumEnumLiterals(const CSType *) const
{
    return 0;
}

CSRTDataType CSRTDeclInfo::GetRTDataType(const CSType *type, int byteAllowed) const
{
    if (!type) {
        CSINTERR("Illegal type");
        return CSRTData_Int;
    }
    if (byteAllowed && IsByteEnumType(type))
        return CSRTData_Byte;
    if (type->IsDiscreteType())
        return CSRTData_Int;
    if (type->IsPhysicalType())
        return CSRTData_Physical;
    if (type->IsRealType())
        return CSRTData_Float;
    if (type->IsArrayType())
        return CSRTData_Array;
    if (type->IsRecordType())
        return CSRTData_Record;
    if (type->IsFileType())
        return CSRTData_File;
    if (type->IsAccessType())
        return CSRTData_Access;
    CSINTERR("Illegal type");
    return CSRTData_Int;
}

const CSType *CSRTDeclInfo::GetElementType(const CSType *) const
{
    CSINTERR("array type without elaborated element type");
    return nullptr;
}

const CSType *CSRTDeclInfo::GetIndexType(const CSType *, int) const
{
    CSINTERR("array type without elaborated index types");
    return nullptr;
}

CSRTRecDesc *CSRTDeclInfo::GetRecordDesc(const CSType *) const
{
    CSINTERR("record type without elaborated layout");
    return nullptr;
}

const char *CSRTDeclInfo::GetFieldName(const CSType *, int) const
{
    CSINTERR("record type without elaborated layout");
    return nullptr;
}

const CSType *CSRTDeclInfo::GetFieldType(const CSType *, int) const
{
    CSINTERR("record type without elaborated layout");
    return nullptr;
}

int CSRTDeclInfo::GetPrintWidth(const CSType *type, const CSRTComposite *) const
{
    int widest = 1;
    for (int position = 0;; ++position) {
        const char *literal = GetEnumLiteral(type, position);
        if (!literal)
            return widest;
        // A character literal is shown as its character alone.
        const int width = literal[0] == '\'' ? 1 : static_cast<int>(std::strlen(literal));
        widest = std::max(widest, width);
    }
}

const char *CSRTDeclInfo::GetPrimaryUnitName(const CSType *) const
{
    return nullptr;
}

int CSRTDeclInfo::GetPhysicalUnit(const CSType *type, const char *name, int64_t &value) const
{
    const auto *physical = dynamic_cast<const CSPhysicalType *>(type);
    if (!physical || !name)
        return 0;
    // Unit names are identifiers, held in lower case. LRM 93 13.3
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const CSUnitName *unit = physical->GetUnit(lower.c_str());
    if (!unit)
        return 0;
    value = unit->GetUnitMultiplier();
    return 1;
}

CString CSRTDeclInfo::GetPathName(const CSName *declared, CSElabInfo *) const
{
    return CString(declared && declared->GetNameStr() ? declared->GetNameStr() : "");
}

void CSRTDeclInfo::GetResolutionLayout(const CSSymbol *, CSRTResFuncLayout &) const
{
    CSINTERR("resolution function without elaborated code");
}
