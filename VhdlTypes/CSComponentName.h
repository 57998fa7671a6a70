// CSComponentName, a component declaration with its region and its generic and port lists.
#pragma once

#include "VhdlTypes/CSName.h"

class CSFormalParams;
class CSGeneric;
class CSPort;
class CSSymTable;

class CSComponentName : public CSName {
    DECLARE_SERIAL(CSComponentName)

public:
    explicit CSComponentName(const char *name) : CSName(name, nullptr) {}
    // During a table duplication the region maps to its copy; the lists are copied.
    CSComponentName(const CSComponentName &other);
    ~CSComponentName() override; // deletes the lists, not the region

    // The name part, then the region, the generics and the ports as objects.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSComponentName(*this); }
    // Elaboration supplies the body, which does nothing.
    void Elaborate(CSElabInfo *info) override {}
    CSEntityTag GetEntityTag() const override { return CSTagComponent; }
    // COMPONENT name IS, the GENERIC and PORT clauses, the region, END COMPONENT.
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsComponentName() const override { return 1; }
    int IsVhdlObject() const override { return 0; }

    void SetSymTable(CSSymTable *table) { m_symTable = table; }
    CSSymTable *GetSymTable() const { return m_symTable; }
    CSFormalParams *GetGenerics() const { return m_generics; }
    CSFormalParams *GetPorts() const { return m_ports; }
    // Append the name to its list, made on first use.
    void AddGeneric(CSGeneric *generic);
    void AddPort(CSPort *port);
    // Delete the previous list and take the new one.
    void SetGenerics(CSFormalParams *generics);
    void SetPorts(CSFormalParams *ports);

protected:
    CSComponentName() = default; // dynamic creation

private:
    CSSymTable *m_symTable = nullptr;     // the component's region; belongs to the region tree
    CSFormalParams *m_generics = nullptr; // owned; null without generic clause
    CSFormalParams *m_ports = nullptr;    // owned; null without port clause
};

inline void CSReadSymbolRef(CArchive &archive, CSComponentName *&component)
{
    CSReadSymbolRefOf(archive, component, RUNTIME_CLASS(CSComponentName));
}
