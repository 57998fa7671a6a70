// Archive helpers shared by the declared-name classes.
#include "VhdlTypes/VhdlTypesInternal.h"

#include <algorithm>
#include <vector>

#include "VhdlBase/CSSymTable.h"

namespace {

// The regions that declarations of this thread are printing.
thread_local std::vector<const CSSymTable *> g_printing;

} // namespace

void VhdlTypesPrintRegion(const CSSymTable *region, std::ostream &out, int indent)
{
    if (std::find(g_printing.begin(), g_printing.end(), region) != g_printing.end())
        return;
    g_printing.push_back(region);
    struct Pop {
        ~Pop() { g_printing.pop_back(); }
    } pop;
    region->PrintVhdl(out, indent);
}

void VhdlTypesSerializeMode(CArchive &archive, CSPortMode &mode)
{
    if (archive.IsStoring()) {
        archive << static_cast<BYTE>(mode);
        return;
    }
    BYTE stored;
    archive >> stored;
    if (stored > CSModeLinkage)
        VhdlTypesRefuse();
    mode = static_cast<CSPortMode>(stored);
}

void VhdlTypesRefuse()
{
    throw CArchiveException(CArchiveException::genericException);
}
