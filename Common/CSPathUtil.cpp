// Paths and the installation root.
#include "Common/CSPathUtil.h"

#include <cstdlib>

#include "Platform/CString.h"

namespace {

CString& TheRoot()
{
    static CString root;
    return root;
}

void DropTrailingSeparators(CString& path)
{
    while (path.GetLength() > 1 && (path.Right(1) == "/" || path.Right(1) == "\\"))
        path = path.Left(path.GetLength() - 1);
}

} // namespace

void CSSetKorvanEnv(const char* programPath)
{
    CString& root = TheRoot();
    if (!root.IsEmpty())
        return;
    if (const char* fromEnvironment = std::getenv("KORVANEDA")) {
        root = fromEnvironment;
        DropTrailingSeparators(root);
    }
}

const char* CSGetKorvanEnv()
{
    return TheRoot();
}
