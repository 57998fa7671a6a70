// Statement labels: copying and the archive record.
#include "VhdlTypes/CSLabelName.h"

#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSStatement.h"

IMPLEMENT_SERIAL(CSLabelName, CSName, VERSIONABLE_SCHEMA | 1)

// Outside a duplication the copy names the same statement: a new copy of the statement
// would belong to no list.
CSLabelName::CSLabelName(const CSLabelName &other)
    : CSName(other),
      m_statement(CSSymTable::SymbolMapAvailable ? CSSymTable::StatementMap(other.m_statement)
                                                 : other.m_statement)
{
}

void CSLabelName::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring())
        archive.WriteObject(m_statement);
    else // the statement belongs to its list, which takes it when it reads it
        m_statement = static_cast<CSStatement *>(archive.ReadObject(RUNTIME_CLASS(CSStatement)));
}
