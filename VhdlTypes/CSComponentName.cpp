// Component declarations: the interface lists, printing, copying and the archive record.
#include "VhdlTypes/CSComponentName.h"

#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/VhdlTypesInternal.h"

// Keeps a component's region, which belongs to the region tree, and its owned generic and port
// lists, each made on the first append. A copy duplicates both lists and, when a symbol map is
// available, maps the region to its copy. The destructor deletes only the lists.
IMPLEMENT_SERIAL(CSComponentName, CSName, VERSIONABLE_SCHEMA | 1)

namespace {

void AppendFormal(CSFormalParams *&list, CSName *name)
{
    if (!list)
        list = new CSFormalParams;
    list->Add(new CSFormalParam(name));
}

} // namespace

// Without a symbol map the copy shares the original's region.
CSComponentName::CSComponentName(const CSComponentName &other)
    : CSName(other),
      m_symTable(CSSymTable::SymbolMapAvailable ? CSSymTable::SymbolTableMap(other.m_symTable)
                                                : other.m_symTable),
      m_generics(other.m_generics ? other.m_generics->Dup() : nullptr),
      m_ports(other.m_ports ? other.m_ports->Dup() : nullptr)
{
}

CSComponentName::~CSComponentName()
{
    delete m_generics;
    delete m_ports;
}

void CSComponentName::AddGeneric(CSGeneric *generic)
{
    AppendFormal(m_generics, generic);
}

void CSComponentName::AddPort(CSPort *port)
{
    AppendFormal(m_ports, port);
}

// Passing the current list keeps it, and passing null deletes the list and leaves none.
void CSComponentName::SetGenerics(CSFormalParams *generics)
{
    if (generics != m_generics)
        delete m_generics;
    m_generics = generics;
}

void CSComponentName::SetPorts(CSFormalParams *ports)
{
    if (ports != m_ports)
        delete m_ports;
    m_ports = ports;
}

void CSComponentName::PrintVhdl(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    out << "COMPONENT " << GetNameStr() << " IS" << std::endl;
    if (m_generics)
        m_generics->PrintClause(out, indent + 1, "GENERIC");
    if (m_ports)
        m_ports->PrintClause(out, indent + 1, "PORT");
    if (m_symTable)
        VhdlTypesPrintRegion(m_symTable, out, indent + 1);
    IndentVhdl(out, indent);
    out << "END COMPONENT ;" << std::endl;
}

void CSComponentName::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring()) {
        // The region, the generics and the ports must be written in the order the loading branch
        // reads them.
        archive.WriteObject(m_symTable);
        archive.WriteObject(m_generics);
        archive.WriteObject(m_ports);
        return;
    }
    // The region belongs to the region tree, which takes it when it reads its children.
    m_symTable = static_cast<CSSymTable *>(archive.ReadObject(RUNTIME_CLASS(CSSymTable)));
    archive >> m_generics;
    archive >> m_ports;
}
