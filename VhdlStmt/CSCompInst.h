// CSCompInst, the component instantiation statement: of a component, or directly of an
// entity, architecture or configuration.
#pragma once

#include "VhdlStmt/CSStatement.h"

class CSActualParams;
class CSComponentName;
class CSDesignUnit;
class CSFormalParams;

class CSCompInst : public CSStatement {
    DECLARE_SERIAL(CSCompInst)

public:
    // An instance in the region, of a component or of a unit; no maps yet.
    CSCompInst(CSSymTable *scope, CSComponentName *component);
    CSCompInst(CSSymTable *scope, CSDesignUnit *unit);
    // The component maps through the running duplication; the unit stays the same.
    CSCompInst(const CSCompInst &other);
    ~CSCompInst() override;

    // The prefix, then (version 2) a flag byte, the unit's library and full name, the
    // component as a reference, and the maps, in the compact form where the formals are
    // known.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSCompInst(*this); }
    // "u:comp" or "u:ENTITY lib.e(a)", then the maps.
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsACompInst() const override { return 1; }

    void SetComponent(CSComponentName *component) { m_component = component; }
    CSComponentName *GetComponent() const { return m_component; }
    void SetInstantiatedUnit(CSDesignUnit *unit) { m_unit = unit; }
    CSDesignUnit *GetInstantiatedUnit() const { return m_unit; }
    // Each setter deletes the map it replaces.
    void SetGenerics(CSActualParams *map);
    void SetPorts(CSActualParams *map);
    CSActualParams *GetGenerics() const { return m_generics; }
    CSActualParams *GetPorts() const { return m_ports; }
    // The component's name, or the instantiated unit's full name.
    const char *GetName() const;
    // The component's interface lists; for a direct instantiation those of the entity (or
    // architecture) instantiated or configured; null when there are none.
    CSFormalParams *GetFormalGenerics() const;
    CSFormalParams *GetFormalPorts() const;

protected:
    CSCompInst() = default; // dynamic creation

private:
    void SerializeVersion1(CArchive &archive);
    // Reads the library and full name of the instantiated unit and finds it (CSLIB0005
    // when it is not there).
    void ReadInstantiatedUnit(CArchive &archive);

    CSComponentName *m_component = nullptr; // null for a direct instantiation
    CSDesignUnit *m_unit = nullptr;         // belongs to its library; null for a component
    CSActualParams *m_generics = nullptr;   // the generic map; owned
    CSActualParams *m_ports = nullptr;      // the port map; owned
};
