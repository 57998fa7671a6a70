// CSBlockStmt, the block statement, also the block that elaboration builds for one
// iteration of a FOR GENERATE.
#pragma once

#include "VhdlStmt/CSStatement.h"

class CSActualIParam;
class CSActualParams;
class CSFormalParams;

class CSBlockStmt : public CSStatement {
    DECLARE_SERIAL(CSBlockStmt)

public:
    // A block of the region, guarded when a guard is given; no interface yet.
    CSBlockStmt(CSSymTable *scope, CSExpr *guard);
    // The maps are bound to the copied interface lists.
    CSBlockStmt(const CSBlockStmt &other);
    ~CSBlockStmt() override;

    // The prefix, the guard, the formal generics and ports, the port map before the
    // generic map, the statements.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSBlockStmt(*this); }
    // BLOCK (guard) IS, the header, the region's declarations, BEGIN, the statements.
    void PrintVhdl(std::ostream &out, int indent) const override;
    CSStatementArray *GetStatements() const override { return m_statements; }
    int IsABlock() const override { return 1; }

    // Each setter deletes what it replaces; a map is bound to its interface list.
    void SetFormalGenerics(CSFormalParams *generics);
    void SetFormalPorts(CSFormalParams *ports);
    void SetGenerics(CSActualParams *map);
    void SetPorts(CSActualParams *map);
    void SetStatements(CSStatementArray *statements);
    void SetGuardExpr(CSExpr *guard);
    CSFormalParams *GetFormalGenerics() const { return m_formalGenerics; }
    CSFormalParams *GetFormalPorts() const { return m_formalPorts; }
    CSActualParams *GetGenerics() const { return m_generics; }
    CSActualParams *GetPorts() const { return m_ports; }
    CSExpr *GetGuardExpr() const { return m_guard; }
    // The guard process of a guarded block, which keeps the signal GUARD up to date.
    void ElabGuardExpr(CSElabInfo *info);

    // The block's generics then its ports, elaborated into the record of the enclosing
    // instance, each port connected to its actual. LRM 93 12.2
    void ElabInterface(CSElabInfo *info);
    void ElabGenerics(CSElabInfo *info);
    void ElabPorts(CSElabInfo *info);

protected:
    CSBlockStmt() = default; // dynamic creation

private:
    // Each map knows the interface list it associates with.
    void BindMaps();
    // A generic associated piece by piece.
    void ElabGenericPieces(CSElabInfo *info, CSName *generic, const CSActualIParam *individual);

    CSFormalParams *m_formalGenerics = nullptr; // owned
    CSFormalParams *m_formalPorts = nullptr;    // owned
    CSActualParams *m_generics = nullptr;       // the generic map; owned
    CSActualParams *m_ports = nullptr;          // the port map; owned
    CSStatementArray *m_statements = nullptr;   // owned
    CSExpr *m_guard = nullptr;                  // owned
};
