// CSRTDeclInfo: the default answers, from the symbol classes alone, and the installed
// instance.
#include "VhdlVM/CSRTDeclInfo.h"

#include "Common/CSError.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"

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

int CSRTDeclInfo::GetMode(const CSName *) const
{
    return CSMode_None;
}

int CSRTDeclInfo::GetGuardKind(const CSName *) const
{
    return CSGuard_None;
}

unsigned CSRTDeclInfo::GetUsageFlags(const CSName *) const
{
    return 0;
}

void CSRTDeclInfo::AddUsageFlags(const CSName *, unsigned) const {}

int CSRTDeclInfo::IsImplicitSignal(const CSName *) const
{
    return 0;
}

int CSRTDeclInfo::IsByteEnumType(const CSType *) const
{
    return 0;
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
    // The kind bits of the type's flag word.
    enum : WORD {
        kInteger = 0x1,
        kEnum = 0x2,
        kReal = 0x4,
        kPhysical = 0x8,
        kArray = 0x10,
        kAccess = 0x20,
        kFile = 0x40,
        kRecord = 0x80,
    };
    const WORD flags = type ? type->GetTypeFlags() : 0;
    if ((flags & kEnum) && byteAllowed && IsByteEnumType(type))
        return CSRTData_Byte;
    if (flags & (kInteger | kEnum))
        return CSRTData_Int;
    if (flags & kPhysical)
        return CSRTData_Physical;
    if (flags & kReal)
        return CSRTData_Float;
    if (flags & kArray)
        return CSRTData_Array;
    if (flags & kRecord)
        return CSRTData_Record;
    if (flags & kFile)
        return CSRTData_File;
    if (flags & kAccess)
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

CString CSRTDeclInfo::GetPathName(const CSName *declared, CSElabInfo *) const
{
    return CString(declared && declared->GetNameStr() ? declared->GetNameStr() : "");
}

void CSRTDeclInfo::GetResolutionLayout(const CSSymbol *, CSRTResFuncLayout &) const
{
    CSINTERR("resolution function without elaborated code");
}
