// CSBindingIndication, a binding indication as the grammar hands it over: the entity aspect,
// the generic and port maps and the architecture named in a configuration specification.
#pragma once

class CSActualParams;
class CSCompConf;
class CSDesignUnit;
class CSSymTable;

struct CSBindingIndication {
    CSBindingIndication() = default;
    CSBindingIndication(const CSBindingIndication &) = delete;
    CSBindingIndication &operator=(const CSBindingIndication &) = delete;
    ~CSBindingIndication(); // deletes the maps still held

    // The entity, architecture or configuration of the entity aspect; null when no aspect
    // was written, or its unit was not found (reported), or for OPEN.
    CSDesignUnit *unit = nullptr;
    // USE OPEN: instances stay unbound.
    bool open = false;
    CSActualParams *generics = nullptr; // owned until a configuration takes them
    CSActualParams *ports = nullptr;    // owned until a configuration takes them
    // ENTITY e(a) of a configuration specification: a, not looked up; null otherwise.
    const char *archName = nullptr;
};

// The grammar's helpers of entity aspects and configuration specifications.

// The binding (null after a syntax error: the maps are deleted) takes the maps.
CSBindingIndication *AddBindingMaps(CSBindingIndication *binding, CSActualParams *generics,
                                    CSActualParams *ports);
// The region of the component a configuration specification names (null: none), in which
// the actuals of its maps are looked up.
CSSymTable *ComponentScopeOf(const CSCompConf *configuration);
// A primary unit named by a simple name in an entity aspect: the unit a library or use
// clause makes visible, else the unit of work (CSVHDL0193: the name should be qualified).
CSDesignUnit *FindPrimaryUnit(const char *name);
