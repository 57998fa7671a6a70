// CSRTDeclInfo: the default answers, from the symbol classes alone, and the installed
// instance.
#include "VhdlVM/CSRTDeclInfo.h"

#include <algorithm>
#include <cstring>

#include "Common/CSError.h"
#include "VhdlTypes/CSName.h"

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

int CSRTDeclInfo::IsByteEnumType(const CSType *) const
{
    return 0;
}

const char *CSRTDeclInfo::GetEnumLiteral(const CSType *, int) const
{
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

CString CSRTDeclInfo::GetPathName(const CSName *declared, CSElabInfo *) const
{
    return CString(declared && declared->GetNameStr() ? declared->GetNameStr() : "");
}

void CSRTDeclInfo::GetResolutionLayout(const CSSymbol *, CSRTResFuncLayout &) const
{
    CSINTERR("resolution function without elaborated code");
}
