// The installed source-file table of the design-unit module.
#include "VhdlBase/CSUnitServices.h"

namespace {

// Both pointers start null, so until InstallSourceTable runs, CurrentSource answers kNoSource and
// SourceNoToSourceFile answers null.
CSUnitServices::CurrentSourceFunc g_currentSource = nullptr;
CSUnitServices::SourceNameFunc g_sourceName = nullptr;

} // namespace

// A later call replaces the table; null functions bring back those answers.
void CSUnitServices::InstallSourceTable(CurrentSourceFunc current, SourceNameFunc name)
{
    g_currentSource = current;
    g_sourceName = name;
}

int CSUnitServices::CurrentSource()
{
    return g_currentSource ? g_currentSource() : static_cast<int>(kNoSource);
}

const char *CSUnitServices::SourceNoToSourceFile(unsigned number)
{
    return g_sourceName ? g_sourceName(number) : nullptr;
}
