// Configurations: CSCompConf, one component configuration or configuration specification;
// CSBlockConf, one block configuration; their owning lists; and CSConfiguration, the
// configuration declaration unit that names an architecture and owns the top block
// configuration.
#pragma once

#include <ostream>

#include "Common/CSObject.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"
#include "VhdlBase/CSDesignUnit.h"

class CSActualParams;
class CSArchitecture;
class CSBlockConf;
class CSBlockConfArray;
class CSCompInst;
class CSComponentName;
class CSElabInfo;
class CSEntity;
class CSExpr;
class CSGenericOverrides;
class CSSdfSpecArray;
class CSFormalParams;
class CSLabelName;
class CSSymTable;

// Which instances of a component are bound to which unit (or OPEN), with which maps.
class CSCompConf : public CSObject {
    DECLARE_SERIAL(CSCompConf)

public:
    // ALL instances of the component, bound to unit (null: OPEN); no maps.
    CSCompConf(CSComponentName *component, CSDesignUnit *unit);
    // Made while a region is duplicated: the component maps to its copy, the unit stays,
    // the copy has no block configuration. One with a block configuration is never copied
    // (internal error).
    CSCompConf(const CSCompConf &other);
    CSCompConf &operator=(const CSCompConf &) = delete;
    ~CSCompConf() override;

    // The labels, the component as a reference, the port map before the generic map, a
    // byte 1 when bound (2 when the unit is the primary binding's), then the unit's library
    // and full name, the block configuration and the architecture name. A bound unit no longer in its library is reported
    // (CSLIB0005) and the configuration reads back OPEN.
    void Serialize(CArchive &archive) override;
    // FOR labels:component USE ENTITY lib.e(a) or OPEN, the maps, the block configuration.
    virtual void PrintVhdl(std::ostream &out, int indent) const;

    // Null labels: ALL; an empty list: OTHERS. Deletes the list it replaces.
    void SetLabels(CStringArray *labels);
    CStringArray *GetLabels() const { return m_labels; }
    int IsAll() const { return m_labels ? 0 : 1; }
    int IsOthers() const { return m_labels && m_labels->IsEmpty() ? 1 : 0; }
    int IsOthersOrAll() const { return IsAll() || IsOthers() ? 1 : 0; }
    int IsAllOrOthers() const { return IsOthersOrAll(); }
    int IsOpen() const { return m_unit ? 0 : 1; }

    CSComponentName *GetComponent() const { return m_component; }
    void SetInstantiatedUnit(CSDesignUnit *unit) { m_unit = unit; }
    CSDesignUnit *GetInstantiatedUnit() const { return m_unit; }
    // An incremental binding without entity aspect of its own carries the unit of one of its
    // instances' configuration specifications, which need not be every instance's.
    void SetUnitFromPrimary() { m_unitFromPrimary = true; }
    bool IsUnitFromPrimary() const { return m_unitFromPrimary; }
    // Each setter deletes the map it replaces.
    void SetGenerics(CSActualParams *map);
    void SetPorts(CSActualParams *map);
    CSActualParams *GetGenerics() const { return m_generics; }
    CSActualParams *GetPorts() const { return m_ports; }
    // Null when the binding names no architecture.
    void SetArchName(const char *name) { m_archName = name; }
    const char *GetArchName() const;
    // Set once; the previous one is not deleted.
    void SetBlockConf(CSBlockConf *blockConf) { m_blockConf = blockConf; }
    CSBlockConf *GetBlockConf() const { return m_blockConf; }
    // The component's name, or the bound unit's full name without component.
    const char *GetName() const;
    // The interface lists of the entity that the bound unit stands for; null for OPEN.
    CSFormalParams *GetFormalGenerics() const;
    CSFormalParams *GetFormalPorts() const;
    // 1 when the configuration applies to the instance of a component: the same component
    // name, and ALL, OTHERS or the instance's label among the listed ones (exact text).
    int Match(const CSCompInst *instance) const;

protected:
    CSCompConf() = default; // dynamic creation

private:
    void ReadBinding(CArchive &archive);

    CStringArray *m_labels = nullptr;       // owned; null: ALL, empty: OTHERS
    CSComponentName *m_component = nullptr; // not owned
    CSDesignUnit *m_unit = nullptr;         // belongs to its library; null: OPEN
    CSActualParams *m_generics = nullptr;   // owned
    CSActualParams *m_ports = nullptr;      // owned
    CString m_archName;                     // empty without architecture
    CSBlockConf *m_blockConf = nullptr;     // owned
    bool m_unitFromPrimary = false;         // see SetUnitFromPrimary
};

// Owns its component configurations.
class CSCompConfArray : public CTypedPtrArray<CObArray, CSCompConf *> {
    DECLARE_SERIAL(CSCompConfArray)

public:
    CSCompConfArray() = default;
    CSCompConfArray(const CSCompConfArray &) = delete;
    CSCompConfArray &operator=(const CSCompConfArray &) = delete;
    ~CSCompConfArray() override;

    void Serialize(CArchive &archive) override;
    CSCompConf **GetData() { return reinterpret_cast<CSCompConf **>(CObArray::GetData()); }
    CSCompConf *&ElementAt(int i)
    {
        return reinterpret_cast<CSCompConf *&>(CObArray::ElementAt(i));
    }
    using CTypedPtrArray::operator[];
    CSCompConf *&operator[](int i) { return ElementAt(i); }
    using CTypedPtrArray::InsertAt;
    void InsertAt(int i, const CSCompConfArray *list);

    // The first configuration, from index 0, that matches the instance; null when none.
    CSCompConf *Lookup(const CSCompInst *instance) const;
    // The last configuration of a component of the same name; null when none.
    CSCompConf *Lookup(const CSComponentName *component) const;
    // From the last: the first of a component of the same name (any with a null one) that
    // lists the label, else the last that is ALL or OTHERS; null when none.
    CSCompConf *Lookup(const CSComponentName *component, const char *label) const;
    // Copies of every configuration (inside a running duplication).
    CSCompConfArray *Dup() const;
    void PrintVhdl(std::ostream &out, int indent) const;
};

// One block configuration: the configured block or generate (none for the top), the
// region holding its component configurations, nested block configurations and an index.
class CSBlockConf : public CSObject {
    DECLARE_SERIAL(CSBlockConf)

public:
    CSBlockConf(CSLabelName *label, CSSymTable *scope);
    CSBlockConf(const CSBlockConf &) = delete;
    CSBlockConf &operator=(const CSBlockConf &) = delete;
    ~CSBlockConf() override;

    // The label as a reference, the scope as a reference, the sub-blocks, the range.
    void Serialize(CArchive &archive) override;
    // FOR label, the region's declarations, the sub-blocks, END FOR; without label only
    // the sub-blocks. The range is not printed.
    virtual void PrintVhdl(std::ostream &out, int indent) const;

    // Set once: the setters store.
    void SetRange(CSExpr *range) { m_range = range; }
    CSExpr *GetRange() const { return m_range; }
    void SetSubBlocks(CSBlockConfArray *subBlocks) { m_subBlocks = subBlocks; }
    CSBlockConfArray *GetSubBlocks() const { return m_subBlocks; }
    CSLabelName *GetLabel() const { return m_label; }
    CSSymTable *GetSymTable() const { return m_scope; }

    // The component configurations of the region; null without any.
    CSCompConfArray *GetCompConfs() const;
    // The configuration of the region that applies to the instance; null when none.
    CSCompConf *Lookup(const CSCompInst *instance) const;
    // The nested block configuration of exactly this label, or of a label of the same
    // name; searched from the last, null without sub-blocks or label.
    CSBlockConf *LookupBlock(const CSLabelName *label) const;
    CSBlockConf *LookupBlockByName(const CSLabelName *label) const;

protected:
    CSBlockConf() = default; // dynamic creation

private:
    CSLabelName *m_label = nullptr;          // not owned; null for the top
    CSSymTable *m_scope = nullptr;           // belongs to the region tree
    CSBlockConfArray *m_subBlocks = nullptr; // owned
    CSExpr *m_range = nullptr;               // the generate index; owned
};

// Owns its block configurations.
class CSBlockConfArray : public CTypedPtrArray<CObArray, CSBlockConf *> {
    DECLARE_SERIAL(CSBlockConfArray)

public:
    CSBlockConfArray() = default;
    CSBlockConfArray(const CSBlockConfArray &) = delete;
    CSBlockConfArray &operator=(const CSBlockConfArray &) = delete;
    ~CSBlockConfArray() override;

    void Serialize(CArchive &archive) override;
    CSBlockConf **GetData() { return reinterpret_cast<CSBlockConf **>(CObArray::GetData()); }
    CSBlockConf *&ElementAt(int i)
    {
        return reinterpret_cast<CSBlockConf *&>(CObArray::ElementAt(i));
    }
    using CTypedPtrArray::operator[];
    CSBlockConf *&operator[](int i) { return ElementAt(i); }
    using CTypedPtrArray::InsertAt;
    void InsertAt(int i, const CSBlockConfArray *list);

    // From the last: the block configuration of this very label, or of one of the same
    // name; null when none or without label.
    CSBlockConf *Lookup(const CSLabelName *label) const;
    CSBlockConf *LookupByName(const CSLabelName *label) const;
    void PrintVhdl(std::ostream &out, int indent) const;
};

// The configuration declaration.
class CSConfiguration : public CSDesignUnit {
    DECLARE_SERIAL(CSConfiguration)

public:
    // A configuration of the work library configuring entity; no top block yet.
    CSConfiguration(const char *name, CSEntity *entity);
    CSConfiguration(const CSConfiguration &) = delete;
    CSConfiguration &operator=(const CSConfiguration &) = delete;
    ~CSConfiguration() override;

    // The design-unit record, the configured unit's full name, the top block
    // configuration. A configured unit missing from the library is reported (CSLIB0005)
    // and left null.
    void Serialize(CArchive &archive) override;
    // CONFIGURATION c OF e IS, FOR a, the declarations and the block configuration,
    // END FOR, END CONFIGURATION.
    void PrintVhdl(std::ostream &out) const override;

    // The architecture becomes the configured unit, and the top block configuration the
    // configuration of the unit's own region. Called once by the analyser.
    void SetArchitecture(CSArchitecture *architecture);
    CSEntity *GetEntity() const { return m_unit; }
    // The configured unit when it is an architecture.
    CSArchitecture *GetArchitecture() const;
    CSBlockConf *GetBlockConfig() const { return m_topBlock; }
    // Top-level elaboration of the configured architecture with the top block configuration
    // (CSArchSpecialize.cpp); with CSGlobalExportSpecialized the configuration is written as
    // VHDL text to "<name>.topcfg" first. Null when the architecture is missing.
    CSElabInfo *TopElaborate(CSSdfSpecArray *sdf, const CSGenericOverrides *g,
                             const CSGenericOverrides *G);

    // The entity (or architecture) whose interface lists a binding to unit uses: the unit
    // itself, or the unit that a configuration configures; null otherwise.
    static CSEntity *InterfaceOf(const CSDesignUnit *unit);
    // "ENTITY lib.e(a)" or "CONFIGURATION lib.c": the unit named once with its
    // architecture, archName when given, else the unit's own when it is an architecture.
    static void PrintBinding(std::ostream &out, const CSDesignUnit *unit, const char *archName);

protected:
    CSConfiguration(); // dynamic creation

private:
    CSEntity *m_unit = nullptr;        // belongs to its library; null when not found
    CSBlockConf *m_topBlock = nullptr; // owned
};
