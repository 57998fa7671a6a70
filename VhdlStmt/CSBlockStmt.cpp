// Block statements: copying, printing and the archive record.
#include "VhdlStmt/CSBlockStmt.h"

#include "Expressions/CSActualParams.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlStmt/VhdlStmtInternal.h"
#include "VhdlTypes/CSFormalParams.h"

// Builds, copies, prints and archives block statements. A block owns its interface lists, maps,
// statements and guard, and each setter swaps one part through VhdlStmtReplace. The generic and
// port maps each keep a link to the interface list they associate with. BindMaps renews those
// links, and the copy constructor, the interface and map setters and the archive reader each call
// it last. Printing emits the statement prefix, BLOCK with the optional guard, the GENERIC and
// then the PORT header part, and then the body.
IMPLEMENT_SERIAL(CSBlockStmt, CSStatement, VERSIONABLE_SCHEMA | 1)

namespace {

// One part of a block header: the interface clause, then its map (LRM 93 9.1: the map
// follows its clause and ends with ";").
void PrintHeaderPart(std::ostream &out, int indent, const char *keyword,
                     const CSFormalParams *formals, const CSActualParams *map)
{
    if (formals)
        formals->PrintClause(out, indent, keyword);
    // An absent or empty map prints nothing, while the interface clause above it prints whenever
    // it exists.
    if (!map || !map->GetSize())
        return;
    CSSymbol::IndentVhdl(out, indent);
    out << keyword << " MAP";
    map->PrintVhdl(out, indent + 1, 1);
    out << ";" << std::endl;
}

} // namespace

CSBlockStmt::CSBlockStmt(CSSymTable *scope, CSExpr *guard)
    : CSStatement(scope, nullptr), m_guard(guard)
{
}

CSBlockStmt::CSBlockStmt(const CSBlockStmt &other)
    : CSStatement(other),
      m_formalGenerics(other.m_formalGenerics ? other.m_formalGenerics->Dup() : nullptr),
      m_formalPorts(other.m_formalPorts ? other.m_formalPorts->Dup() : nullptr),
      m_generics(other.m_generics ? other.m_generics->Dup() : nullptr),
      m_ports(other.m_ports ? other.m_ports->Dup() : nullptr),
      m_statements(other.m_statements ? other.m_statements->Dup() : nullptr),
      m_guard(other.m_guard ? other.m_guard->Dup() : nullptr)
{
    // Binds the duplicated maps to this block's own duplicated interface lists, not to whatever
    // formals the copies carry.
    BindMaps();
}

CSBlockStmt::~CSBlockStmt()
{
    delete m_formalGenerics;
    delete m_formalPorts;
    delete m_generics;
    delete m_ports;
    delete m_statements;
    delete m_guard;
}

void CSBlockStmt::BindMaps()
{
    // Only a null map is skipped; a null formal list is still passed on, so a map can end up bound
    // to nothing.
    if (m_generics)
        m_generics->SetFormals(m_formalGenerics);
    if (m_ports)
        m_ports->SetFormals(m_formalPorts);
}

void CSBlockStmt::SetFormalGenerics(CSFormalParams *generics)
{
    VhdlStmtReplace(m_formalGenerics, generics);
    BindMaps();
}

void CSBlockStmt::SetFormalPorts(CSFormalParams *ports)
{
    VhdlStmtReplace(m_formalPorts, ports);
    BindMaps();
}

void CSBlockStmt::SetGenerics(CSActualParams *map)
{
    VhdlStmtReplace(m_generics, map);
    BindMaps();
}

void CSBlockStmt::SetPorts(CSActualParams *map)
{
    VhdlStmtReplace(m_ports, map);
    BindMaps();
}

void CSBlockStmt::SetStatements(CSStatementArray *statements)
{
    // Statements and guard have no map tied to them, so no rebinding follows.
    VhdlStmtReplace(m_statements, statements);
}

void CSBlockStmt::SetGuardExpr(CSExpr *guard)
{
    VhdlStmtReplace(m_guard, guard);
}

void CSBlockStmt::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    // LRM 93 9.1: the guard stands in parentheses.
    out << "BLOCK ";
    // With a guard the header reads, for example, BLOCK (en = '1') IS; without one, BLOCK IS.
    if (m_guard) {
        out << "(";
        m_guard->PrintVhdl(out, indent);
        out << ") ";
    }
    out << "IS" << std::endl;
    PrintHeaderPart(out, indent, "GENERIC", m_formalGenerics, m_generics);
    PrintHeaderPart(out, indent, "PORT", m_formalPorts, m_ports);
    VhdlStmtPrintBody(out, GetSymTable(), m_statements, indent, "END BLOCK;", true);
}

void CSBlockStmt::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        // Write order: guard, formal generics, formal ports, port map, generic map, statements.
        // The read below must follow it exactly.
        archive.WriteObject(m_guard);
        archive.WriteObject(m_formalGenerics);
        archive.WriteObject(m_formalPorts);
        archive.WriteObject(m_ports);
        archive.WriteObject(m_generics);
        archive.WriteObject(m_statements);
        return;
    }
    archive >> m_guard >> m_formalGenerics >> m_formalPorts >> m_ports >> m_generics >>
        m_statements;
    // The maps and lists come back as separate objects, so they are bound only after all of them
    // are read.
    BindMaps();
}
