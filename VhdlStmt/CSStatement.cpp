// The statement base: label, scope and flags, the common print prefix, copying during a
// duplication, the archive record, and the statement list with its simplification.
#include "VhdlStmt/CSStatement.h"

#include "Common/CSError.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSLabelName.h"

IMPLEMENT_SERIAL(CSStatement, CSExpr, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSStatementArray, CObArray, 1)

thread_local int CSStatement::s_dropping = 0;

CSStatement::~CSStatement()
{
    if (s_dropping && m_label && m_label->GetStatement() == this)
        m_label->SetStatement(nullptr);
}

CSStatement::CSStatement(CSSymTable *scope, CSLabelName *label)
    : CSExpr(static_cast<const CSType *>(nullptr)), m_scope(scope)
{
    SetLabel(label);
}

CSStatement::CSStatement(const CSStatement &other)
    : CSExpr(other), m_label(other.m_label), m_scope(other.m_scope), m_flags(other.m_flags)
{
    if (!CSSymTable::SymbolMapAvailable)
        return;
    CSSymTable::SetStatementMap(&other, this);
    if (m_label)
        m_label = static_cast<CSLabelName *>(CSSymTable::SymbolMap(m_label));
    if (m_scope)
        m_scope = CSSymTable::SymbolTableMap(m_scope);
}

void CSStatement::SetLabel(CSLabelName *label)
{
    m_label = label;
    if (label)
        label->SetStatement(this);
}

CSStatement *CSStatement::DupStmt() const
{
    return CSSymTable::StatementMap(this);
}

void CSStatement::StmtCodeGen(CSElabInfo *info, POSITION at)
{
    CSError::InternalError(this, __FILE__, __LINE__, "Unhandled stmt");
}

void CSStatement::PrintVhdl(std::ostream &out, int indent) const
{
    CSSymbol::IndentVhdl(out, indent);
    if (m_label)
        out << m_label->GetNameStr() << ":";
    if (IsPostponed())
        out << " POSTPONED ";
}

void CSStatement::Serialize(CArchive &archive)
{
    SerializeNoType(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_label);
        archive.WriteObject(m_scope);
        archive << m_flags;
        return;
    }
    CSReadSymbolRef(archive, m_label);
    // A label of this unit stores its statement only when the statement came first
    // (CSLabelName::Serialize); one of another unit is never changed.
    if (archive.HasRead(m_label))
        m_label->SetStatement(this);
    // The scope belongs to the region tree, which takes it when it reads its children.
    m_scope = static_cast<CSSymTable *>(archive.ReadObject(RUNTIME_CLASS(CSSymTable)));
    archive >> m_flags;
}

// ---------------------------------------------------------------------------------------
// CSStatementArray

CSStatementArray::~CSStatementArray()
{
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}

void CSStatementArray::InsertAt(int i, const CSStatementArray *list)
{
    for (int k = list->GetUpperBound(); k >= 0; --k)
        InsertAt(i, list->GetAt(k));
}

void CSStatementArray::RemoveLast()
{
    if (GetSize())
        RemoveAt(GetUpperBound());
}

CSStatement *CSStatementArray::GetLast() const
{
    return GetSize() ? GetAt(GetUpperBound()) : nullptr;
}

void CSStatementArray::Simplify()
{
    int i = 0;
    while (i < GetSize()) {
        CSStatementArray *replacement = GetAt(i)->Simplify();
        if (!replacement) {
            ++i;
            continue;
        }
        delete GetAt(i);
        RemoveAt(i);
        const int count = replacement->GetSize();
        InsertAt(i, replacement);
        // The inserted statements belong to this list now, and were simplified already.
        replacement->RemoveAll();
        delete replacement;
        i += count;
    }
}

void CSStatementArray::Iterate(CSExprIterHelper *helper)
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->Iterate(helper);
}

void CSStatementArray::PrintVhdl(std::ostream &out, int indent) const
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->PrintVhdl(out, indent);
}

CSStatementArray *CSStatementArray::Dup() const
{
    auto *copy = new CSStatementArray;
    copy->SetSize(GetSize());
    for (int i = GetUpperBound(); i >= 0; --i)
        copy->SetAt(i, CSSymTable::StatementMap(GetAt(i)));
    return copy;
}

void CSStatementArray::Serialize(CArchive &archive)
{
    SerializeElements(archive, RUNTIME_CLASS(CSStatement), Elements::owned, false);
}
