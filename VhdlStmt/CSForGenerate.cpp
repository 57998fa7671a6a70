// IF and FOR generate statements: copying, the elaboration prologue, printing and the
// archive records.
#include "VhdlStmt/CSForGenerate.h"

#include "Common/CSError.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/VhdlStmtInternal.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSType.h"

// Implements the IF and FOR generate statements: deep copying, ownership of the condition or range
// and of the statement list, the elaboration prologue, VHDL printing and archive records. Each
// GenerateProlog reserves frame slots through Prolog, emits the code that computes the deciding
// value, and keeps the location in m_dataLoc. CSForGenerate::GenerateBlock expands one iteration
// into a block statement. It copies the region's symbol table during a duplication, gives the
// copied parameter the literal at the iteration's position, and copies the statements against that
// copy. Archives hold the statement prefix, then the owned children; the for-generate parameter is
// stored only as a symbol reference.
IMPLEMENT_SERIAL(CSIfGenerate, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSForGenerate, CSStatement, VERSIONABLE_SCHEMA | 1)

namespace {

// Frame slots of the value that decides a generate: a condition, or a range's data.
constexpr int kIfGenerateSlots = 1;
// A range needs three slots, where an if-generate's condition needs one.
constexpr int kForGenerateSlots = 3;

// Allocates the slots and emits the code that computes value into them.
CSEId Prolog(CSElabInfo *info, CSExpr *value, int slots)
{
    // The slots are reserved even when value is null, so the returned location exists but no code
    // fills it.
    const CSEId location = info->GetNextVarId(slots, nullptr);
    if (value)
        value->CodeGen(info, &location, 0);
    return location;
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSIfGenerate

CSIfGenerate::CSIfGenerate(CSExpr *condition, CSStatementArray *statements)
    : CSStatement(nullptr, nullptr), m_condition(condition), m_statements(statements)
{
}

CSIfGenerate::CSIfGenerate(const CSIfGenerate &other)
    : CSStatement(other), m_condition(other.m_condition ? other.m_condition->Dup() : nullptr),
      m_statements(other.m_statements ? other.m_statements->Dup() : nullptr)
{
}

CSIfGenerate::~CSIfGenerate()
{
    delete m_condition;
    delete m_statements;
}

void CSIfGenerate::SetCondition(CSExpr *condition)
{
    VhdlStmtReplace(m_condition, condition);
}

void CSIfGenerate::SetStatements(CSStatementArray *statements)
{
    VhdlStmtReplace(m_statements, statements);
}

void CSIfGenerate::GenerateProlog(CSElabInfo *info)
{
    m_dataLoc = Prolog(info, m_condition, kIfGenerateSlots);
}

void CSIfGenerate::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    out << "IF ";
    if (m_condition)
        m_condition->PrintVhdl(out, indent);
    out << " GENERATE" << std::endl;
    VhdlStmtPrintBody(out, GetSymTable(), m_statements, indent, "END GENERATE;", false);
}

void CSIfGenerate::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_condition);
        archive.WriteObject(m_statements);
        return;
    }
    // Loading reads in the order storing writes: condition, then statements.
    archive >> m_condition >> m_statements;
}

// ---------------------------------------------------------------------------------------
// CSForGenerate

CSForGenerate::CSForGenerate(CSExpr *range, CSGenerateParam *parameter,
                             CSStatementArray *statements)
    : CSStatement(nullptr, nullptr), m_range(range), m_parameter(parameter),
      m_statements(statements)
{
}

// The parameter is not copied here: CSMapWhileDuplicating gives the symbol that the running
// duplication mapped it to.
CSForGenerate::CSForGenerate(const CSForGenerate &other)
    : CSStatement(other), m_range(other.m_range ? other.m_range->Dup() : nullptr),
      m_parameter(CSMapWhileDuplicating(other.m_parameter)),
      m_statements(other.m_statements ? other.m_statements->Dup() : nullptr)
{
}

CSForGenerate::~CSForGenerate()
{
    // m_parameter is not deleted because it belongs to the region's symbol table.
    delete m_range;
    delete m_statements;
}

void CSForGenerate::SetRange(CSExpr *range)
{
    VhdlStmtReplace(m_range, range);
}

void CSForGenerate::SetStatements(CSStatementArray *statements)
{
    VhdlStmtReplace(m_statements, statements);
}

void CSForGenerate::GenerateProlog(CSElabInfo *info)
{
    m_dataLoc = Prolog(info, m_range, kForGenerateSlots);
}

CSBlockStmt *CSForGenerate::GenerateBlock(const char *label, int index) const
{
    CSSymTable *scope = GetSymTable();
    const CSType *type = m_range ? m_range->GetType() : nullptr;
    if (!type || !type->IsDiscreteType() || !scope || !m_parameter)
        CSError::InternalError(this, __FILE__, __LINE__, "Bad Type for for-generate");
    // Inside the iteration the generate's label names the iteration, "label(value)", as
    // its 'PATH_NAME shows. LRM 93 14.1
    auto *name = new CSLabelName(label);
    // Registers the rename before any copy is made, so copies of the old label take the
    // iteration's name.
    CSSymTable::RenameWhileDuplicating(GetLabel(), name);
    // The region's symbols are copied only while they count as its own.
    scope->MakeInternal();
    // Dup copies the whole region; the copy is then hung under the same parent as the original.
    CSSymTable *copy = scope->Dup(nullptr, nullptr);
    if (copy->GetParent())
        copy->GetParent()->AddChild(copy);
    // SymbolMap gives the parameter's copy made by the Dup above, so only the copied parameter
    // receives this iteration's value.
    auto *parameter = static_cast<CSGenerateParam *>(CSSymTable::SymbolMap(m_parameter));
    parameter->SetElaborated();
    // An integer range gets an integer literal of index itself; any other discrete type gets the
    // enumeration literal at position index, e.g. index 2 picks its third literal.
    CSLiteral *value = type->IsIntegerType()
                           ? static_cast<CSLiteral *>(new CSIntegerLit(type, index))
                           : new CSEnumLit(type, index);
    value->SetSourceLine(m_range);
    parameter->SetDefaultValue(value);
    // The statements are copied while the duplication is still running, so their references to the
    // parameter resolve to the copy.
    CSStatementArray *statements = m_statements ? m_statements->Dup() : nullptr;
    scope->MakeExternal();
    copy->MakeExternal();
    // DupDone must come after every copy of this iteration, including the statements above.
    CSSymTable::DupDone();

    // The iteration's label is added to the parent region, where the block is named.
    if (copy->GetParent())
        copy->GetParent()->Add(name);
    auto *block = new CSBlockStmt(copy, nullptr);
    block->SetLabel(name);
    block->SetStatements(statements);
    return block;
}

void CSForGenerate::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    out << "FOR " << (m_parameter ? m_parameter->GetNameStr() : "") << " IN ";
    if (m_range)
        m_range->PrintVhdl(out, indent);
    out << " GENERATE" << std::endl;
    VhdlStmtPrintBody(out, GetSymTable(), m_statements, indent, "END GENERATE;", false);
}

void CSForGenerate::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_range);
        // Stored as a reference because the generate does not own it; the load at 184 reads it in
        // the same position.
        CSWriteSymbolRef(archive, m_parameter);
        archive.WriteObject(m_statements);
        return;
    }
    archive >> m_range;
    CSReadSymbolRef(archive, m_parameter);
    archive >> m_statements;
}
