// CSCompInst, the component instantiation statement: of a component, or directly of an
// entity, architecture or configuration.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "VhdlStmt/CSStatement.h"

class CSActualParamBase;
class CSActualParams;
class CSArchitecture;
class CSBlockConf;
class CSCompConf;
class CSComponentName;
class CSDesignUnit;
class CSElabInfo;
class CSFormalParams;
class CSGenericOverrides;
class CSRTComponent;
class CSSignal;

// What an instance is bound to: the architecture, the block configuration that applies
// inside it, and the generic and port maps that its entity sees. The maps are the
// instance's own unless a configuration supplied maps, in which case they are owned.
struct CSCompBinding {
    CSCompBinding() = default;
    CSCompBinding(const CSCompBinding &) = delete;
    CSCompBinding &operator=(const CSCompBinding &) = delete;
    // Deletes the maps that are not the instance's own.
    ~CSCompBinding();

    CSDesignUnit *unit = nullptr;       // what the binding names; null when unbound
    CSArchitecture *arch = nullptr;     // the architecture to elaborate; null when none
    CSBlockConf *blockConf = nullptr;   // nested block configuration; null when none
    int configured = 0;                 // a configuration applied (specification or component)
    CSActualParams *generics = nullptr; // the maps to install
    CSActualParams *ports = nullptr;
    const CSActualParams *ownGenerics = nullptr; // the instance's maps, not owned
    const CSActualParams *ownPorts = nullptr;
    bool boundGenericMap = false; // the primary binding has a generic map of its own
    // The component ports (interned names) that the actual of each association of a
    // configuration's port map named, by the association of the bound map copied from it.
    std::vector<std::pair<const CSActualParamBase *, const char *>> localPortReads;
};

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
    // The generics whose values the bound entity's generics of the same name take when
    // the generic map leaves them out: the component's (LRM 93 5.2.2), or none while the
    // generic map of a binding indication is installed (LRM 93 5.2.1: a formal it does not
    // associate takes the entity's default). For a direct instance, GetFormalGenerics.
    CSFormalParams *GetLocalGenerics() const;

    // ---- elaboration
    //
    // Elaborates the instance inside upper (the record of the region that holds it): binds
    // it, elaborates or duplicates the bound architecture, records the component and
    // connects its ports. conf is the block configuration of the region, or null.
    void ElaborateComp(CSElabInfo *upper, CSArchitecture *enclosing, CSBlockConf *conf,
                       const CSGenericOverrides *overrides);
    // The unit a configuration binds this component instance to (null when none, after
    // the warning CSVHE0009 where the unit is missing): the component configuration of
    // conf, else the configuration specification of the region, else the entity of the
    // component's name. LRM 93 5.2.2
    CSDesignUnit *ConfigureComponent(CSBlockConf *conf, CSCompConf *&specification,
                                     CSCompConf *&component, CSBlockConf *&nested);
    // The binding of the instance inside upper (null: no path in the messages): the
    // architecture (the empty "none" architecture after CSVHE0022 when the entity has none)
    // and the merged maps. Null arch when unbound.
    void Bind(const CSElabInfo *upper, CSBlockConf *conf, CSCompBinding &binding);
    // Connects every association of the bound port map between upper and lower (the
    // instance of arch, the bound architecture or its copy), with the mode and type
    // checks; then reports the entity ports left unassociated (CSVHE0014, CSVHE0015).
    // Returns the component ports (interned names) that a connected entity port drives.
    std::vector<const char *> ConnectPorts(CSElabInfo *upper, CSElabInfo *lower,
                                           CSArchitecture *arch, const CSCompBinding &binding,
                                           CSRTComponent *component);
    // LRM 93 1.1.1.2, 12.6.2: the local ports of a component instance are signals of the
    // block the instance stands for. One that drives its actual (in ports, the instance's
    // own port map) but has no source, being none of the sourced ones (interned names),
    // has its default value as driving value: a signal made for it in upper, as for the
    // port of a block, becomes a source of the actual.
    void DriveFromUnsourcedLocalPorts(CSElabInfo *upper, CSActualParams *ports,
                                      const std::vector<const char *> &sourced);
    // Connects one association: the formal is the port inside lower, the actual an
    // expression of upper. component is null for the port of a block. statement locates
    // markers and messages.
    static void ConnectPort(CSElabInfo *upper, CSElabInfo *lower, CSActualParamBase *association,
                            CSSignal *formal, CSRTComponent *component, CSStatement *statement);

protected:
    CSCompInst() = default; // dynamic creation

private:
    void SerializeVersion1(CArchive &archive);
    // The signal of upper that stands for the local port of the association, of the
    // port's subtype in the instance (null when the port's type is unconstrained and the
    // actual is no whole object whose subtype it could take).
    CSSignal *MakeLocalPortSignal(CSElabInfo *upper, const CSActualParamBase *association,
                                  const CSSignal *local);
    // Reads the library and full name of the instantiated unit and finds it (CSLIB0005
    // when it is not there).
    void ReadInstantiatedUnit(CArchive &archive);

    CSComponentName *m_component = nullptr; // null for a direct instantiation
    CSDesignUnit *m_unit = nullptr;         // belongs to its library; null for a component
    CSActualParams *m_generics = nullptr;   // the generic map; owned
    CSActualParams *m_ports = nullptr;      // the port map; owned
    bool m_boundGenericMap = false;         // while elaborating: see GetLocalGenerics
    // Made by elaboration: the signals standing for local ports without source, which
    // the run-time signals name, and their subtypes made for the instance.
    std::vector<std::unique_ptr<CSSymbol>> m_localPortSymbols;
};
