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
    if (archive.IsStoring()) {
        // Only as a back reference: regions, and their labels, come before the lists that
        // own the statements. Written from here, a NEXT would be read before the loop that
        // owns it, inside its own reading. A statement binds its label when it is read.
        archive.WriteObject(archive.HasWritten(m_statement) ? m_statement : nullptr);
        return;
    }
    // The statement belongs to its list, which takes it when it reads it.
    m_statement = static_cast<CSStatement *>(archive.ReadObject(RUNTIME_CLASS(CSStatement)));
}
