// LOOP statements, their iteration schemes, NEXT and EXIT: copying, simplification,
// printing and the archive records.
#include "VhdlStmt/CSLoopStmt.h"

#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/VhdlStmtInternal.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/VhdlTypesInternal.h"

// Holds LOOP statements with their WHILE or FOR schemes, and the NEXT and EXIT statements that
// jump in a loop. A CSLoopStmt owns its scheme and body. The scheme's Simplify tells the loop
// whether it can never iterate, and the loop then answers an empty list in its own place. NEXT and
// EXIT only refer to their loop. When copied, they follow CSSymTable's running statement map so
// that they point at the loop's copy. In an archive the loop is written as a reference.
IMPLEMENT_SERIAL(CSLoopStmt, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSWhilePart, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSForPart, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSNextStmt, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSExitStmt, CSStatement, VERSIONABLE_SCHEMA | 1)

namespace {

// The loop that a copied NEXT or EXIT refers to: the loop's copy in the running
// duplication. Outside one the copy names the same loop: a new copy of the loop would
// belong to no list.
CSStatement *MappedLoop(CSStatement *loop)
{
    // Without an active map the copy keeps pointing at the original loop.
    return CSSymTable::SymbolMapAvailable ? CSSymTable::StatementMap(loop) : loop;
}

// "NEXT label WHEN condition;" after the prefix; word is "NEXT " or "EXIT ".
void PrintJump(std::ostream &out, const char *word, const CSExpr *condition,
               const CSStatement *loop, int indent)
{
    out << word;
    // The label is printed only when the loop has one.
    if (loop && loop->GetLabel())
        out << loop->GetLabel()->GetNameStr();
    if (condition) {
        out << " WHEN ";
        condition->PrintVhdl(out, indent);
    }
    out << ";" << std::endl;
}

void SerializeJump(CArchive &archive, CSExpr *&condition, CSStatement *&loop)
{
    if (archive.IsStoring()) {
        archive.WriteObject(condition);
        archive.WriteObject(loop);
        return;
    }
    archive >> condition;
    // A reference: the loop belongs to its list, and NEXT and EXIT stand inside it, so it is
    // being read when they are.
    loop = static_cast<CSStatement *>(archive.ReadObject(RUNTIME_CLASS(CSLoopStmt)));
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSLoopStmt

CSLoopStmt::CSLoopStmt(CSStatement *scheme, CSStatementArray *body)
    : CSStatement(nullptr, nullptr), m_scheme(scheme), m_body(body)
{
    // Errors about the loop are reported at the line of its scheme.
    if (scheme)
        SetSourceLine(scheme);
}

// The scheme is looked up through StatementMap rather than duplicated. The body is deep-copied.
// The label positions keep their null defaults.
CSLoopStmt::CSLoopStmt(const CSLoopStmt &other)
    : CSStatement(other), m_scheme(CSSymTable::StatementMap(other.m_scheme)),
      m_body(other.m_body ? other.m_body->Dup() : nullptr)
{
}

CSLoopStmt::~CSLoopStmt()
{
    delete m_scheme;
    delete m_body;
}

void CSLoopStmt::SetLoopScheme(CSStatement *scheme)
{
    VhdlStmtReplace(m_scheme, scheme);
}

void CSLoopStmt::SetStatements(CSStatementArray *body)
{
    VhdlStmtReplace(m_body, body);
}

// Example: WHILE FALSE makes the scheme answer an empty list, which is returned to replace the
// loop. A FOR over 1 TO 0 does the same. A FOR loop whose body simplifies to nothing also becomes
// an empty list. A WHILE loop with an empty body stays.
CSStatementArray *CSLoopStmt::Simplify()
{
    if (m_scheme) {
        // A scheme answers an empty list when the loop never iterates, else null.
        CSStatementArray *never = m_scheme->Simplify();
        if (never && !never->GetSize())
            return never;
        // Any non-empty answer is discarded; only an empty one means "never iterates".
        delete never;
    }
    if (m_body)
        m_body->Simplify();
    const bool forLoop =
        m_scheme && m_scheme->GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CSForPart));
    if (forLoop && (!m_body || !m_body->GetSize()))
        return new CSStatementArray;
    return nullptr;
}

void CSLoopStmt::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    if (m_scheme)
        m_scheme->PrintVhdl(out, indent);
    out << "LOOP" << std::endl;
    if (m_body)
        m_body->PrintVhdl(out, indent + 1);
    CSSymbol::IndentVhdl(out, indent);
    out << "END LOOP ;" << std::endl;
}

void CSLoopStmt::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_scheme);
        archive.WriteObject(m_body);
        return;
    }
    archive >> m_scheme;
    // Simplification and elaboration take the scheme for one of the two kinds.
    if (m_scheme && !m_scheme->GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CSWhilePart)) &&
        !m_scheme->GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CSForPart)))
        VhdlTypesRefuse();
    archive >> m_body;
}

// ---------------------------------------------------------------------------------------
// CSWhilePart

CSWhilePart::CSWhilePart(CSExpr *condition) : CSStatement(nullptr, nullptr), m_condition(condition)
{
}

CSWhilePart::CSWhilePart(const CSWhilePart &other)
    : CSStatement(other), m_condition(other.m_condition ? other.m_condition->Dup() : nullptr)
{
}

CSWhilePart::~CSWhilePart()
{
    delete m_condition;
}

void CSWhilePart::SetCondition(CSExpr *condition)
{
    VhdlStmtReplace(m_condition, condition);
}

CSStatementArray *CSWhilePart::Simplify()
{
    if (m_condition)
        CSExpr::EVALStatic(m_condition);
    // Null means the loop stays. An empty list means the condition folded to constant FALSE.
    return CSEnumLit::IsConstantFalse(m_condition) ? new CSStatementArray : nullptr;
}

void CSWhilePart::PrintVhdl(std::ostream &out, int indent) const
{
    out << "WHILE ";
    if (m_condition)
        m_condition->PrintVhdl(out, indent);
    out << " ";
}

void CSWhilePart::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring())
        archive.WriteObject(m_condition);
    else
        archive >> m_condition;
}

// ---------------------------------------------------------------------------------------
// CSForPart

CSForPart::CSForPart(CSConstant *parameter, CSExpr *range)
    : CSStatement(nullptr, nullptr), m_parameter(parameter), m_range(range)
{
}

// The parameter is a symbol mapped through the duplication. The range is deep-copied.
CSForPart::CSForPart(const CSForPart &other)
    : CSStatement(other), m_parameter(CSMapWhileDuplicating(other.m_parameter)),
      m_range(other.m_range ? other.m_range->Dup() : nullptr)
{
}

// Only the range is deleted: the parameter belongs to the loop's region.
CSForPart::~CSForPart()
{
    delete m_range;
}

void CSForPart::SetRange(CSExpr *range)
{
    VhdlStmtReplace(m_range, range);
}

CSStatementArray *CSForPart::Simplify()
{
    if (!m_range)
        return nullptr;
    CSExpr::EVALStatic(m_range);
    // Only a folded, locally static range expression is inspected, and the cast below relies on
    // that check.
    if (!m_range->IsRangeExpr() || !m_range->IsLocallyStatic())
        return nullptr;
    const auto *range = static_cast<const CSRangeExpr *>(m_range);
    // LRM 93 8.9: a loop over a null range executes its body no time.
    const bool literals = range->GetLeft() && range->GetLeft()->IsLiteral() && range->GetRight() &&
                          range->GetRight()->IsLiteral();
    // Example: literal bounds 1 TO 0 have length 0, so an empty list is returned. 0 TO 7 has
    // length 8, so the answer is null. A bound from a generic is not a literal, so the answer is
    // null.
    return literals && range->GetLength() == 0 ? new CSStatementArray : nullptr;
}

void CSForPart::PrintVhdl(std::ostream &out, int indent) const
{
    out << "FOR " << (m_parameter ? m_parameter->GetNameStr() : "") << " IN ";
    if (m_range)
        m_range->PrintVhdl(out, indent);
    out << " ";
}

void CSForPart::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        // The parameter is not owned, so it is written as a symbol reference and not as an object.
        CSWriteSymbolRef(archive, m_parameter);
        archive.WriteObject(m_range);
        return;
    }
    CSReadSymbolRef(archive, m_parameter);
    archive >> m_range;
}

// ---------------------------------------------------------------------------------------
// CSLoopJumpStmt: NEXT and EXIT

CSLoopJumpStmt::CSLoopJumpStmt(CSExpr *condition, CSStatement *loop)
    : CSStatement(nullptr, nullptr), m_condition(condition), m_loop(loop)
{
}

// The condition is deep-copied. The loop is mapped, never copied.
CSLoopJumpStmt::CSLoopJumpStmt(const CSLoopJumpStmt &other)
    : CSStatement(other), m_condition(other.m_condition ? other.m_condition->Dup() : nullptr),
      m_loop(MappedLoop(other.m_loop))
{
}

CSLoopJumpStmt::~CSLoopJumpStmt()
{
    // The loop is not deleted: its statement list owns it.
    delete m_condition;
}

void CSLoopJumpStmt::SetCondition(CSExpr *condition)
{
    VhdlStmtReplace(m_condition, condition);
}

void CSLoopJumpStmt::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    // The subclass supplies the keyword, NEXT or EXIT.
    PrintJump(out, Keyword(), m_condition, m_loop, indent);
}

void CSLoopJumpStmt::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    SerializeJump(archive, m_condition, m_loop);
}
