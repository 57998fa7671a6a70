// Non-object aliases: construction without chains, copying and the archive record.
#include "VhdlTypes/CSAliasedName.h"

#include "VhdlBase/CSSymTable.h"

IMPLEMENT_SERIAL(CSAliasedName, CSName, VERSIONABLE_SCHEMA | 1)

namespace {

CSSymbol *FinalTarget(CSSymbol *aliased)
{
    if (aliased->IsAlias() && aliased->IsName() && static_cast<CSName *>(aliased)->IsAliasedName())
        return static_cast<CSAliasedName *>(aliased)->GetAliasedName();
    return aliased;
}

} // namespace

CSAliasedName::CSAliasedName(const char *name, CSType *type, CSSymbol *aliased)
    : CSName(name, type), m_aliased(FinalTarget(aliased))
{
    MakeAlias();
    if (m_aliased->IsSubprogram())
        MakeSubprogram();
}

CSAliasedName::CSAliasedName(const CSAliasedName &other)
    : CSName(other), m_aliased(CSMapWhileDuplicating(other.m_aliased))
{
}

void CSAliasedName::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring())
        CSWriteSymbolRef(archive, m_aliased);
    else
        CSReadSymbolRef(archive, m_aliased);
}
