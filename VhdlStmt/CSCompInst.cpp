// Component instantiations: the interface of what is instantiated, copying, printing and
// the archive records of both versions.
#include "VhdlStmt/CSCompInst.h"

#include "Expressions/CSActualParams.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlStmt/VhdlStmtInternal.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/VhdlTypesInternal.h"

// Implements component instantiation statements, which instantiate either a declared component or
// a design unit directly. The formal generics and ports come from the component, or from the
// entity that CSConfiguration::InterfaceOf gives for the unit. The maps are bound to those formals
// when copied and when written compactly. The archive record has two versions. Version 1 holds the
// component reference, the port and generic maps as objects, and a direct byte followed by the
// unit's names. Version 2 opens with a flag byte that says whether a unit follows and whether each
// map uses the compact form, which needs known formals. Units are stored by library and full name
// and looked up again in the reading process's libraries.
IMPLEMENT_SERIAL(CSCompInst, CSStatement, VERSIONABLE_SCHEMA | 2)

namespace {

// Bits of the version 2 flag byte.
constexpr BYTE kDirect = 0x1;          // a unit is instantiated directly
constexpr BYTE kCompactGenerics = 0x2; // the generic map is stored in the compact form
constexpr BYTE kCompactPorts = 0x4;    // the port map likewise
// Reading refuses a flag byte with any bit outside these three.
constexpr BYTE kKnownFlags = kDirect | kCompactGenerics | kCompactPorts;
// The schema written by IMPLEMENT_SERIAL above; reading accepts only this and version 1.
constexpr unsigned kFlagsVersion = 2;

// A map with known formals in the compact form, else as an object.
void WriteMap(CArchive &archive, CSActualParams *map, bool compact, const CSFormalParams *formals)
{
    // The non-compact form writes the map as a whole object, so a null map is written as well.
    if (!compact) {
        archive.WriteObject(map);
        return;
    }
    // Binds the map to the instance's formals before writing it compactly; the reader rebuilds the
    // map against the same formals.
    map->SetFormals(formals);
    map->SerializeCompact(archive);
}

void ReadMap(CArchive &archive, CSActualParams *&map, bool compact, const CSFormalParams *formals)
{
    if (!compact) {
        archive >> map;
        return;
    }
    // The formals of the instance read so far say what the stored actuals fill.
    if (!formals)
        VhdlTypesRefuse();
    // A compact map is rebuilt as a fresh map on the formals and then filled from the archive.
    map = new CSActualParams(formals);
    map->SerializeCompact(archive);
}

} // namespace

CSCompInst::CSCompInst(CSSymTable *scope, CSComponentName *component)
    : CSStatement(scope, nullptr), m_component(component)
{
}

CSCompInst::CSCompInst(CSSymTable *scope, CSDesignUnit *unit)
    : CSStatement(scope, nullptr), m_unit(unit)
{
}

// The unit pointer is shared with the original, while both maps are deep copies.
CSCompInst::CSCompInst(const CSCompInst &other)
    : CSStatement(other), m_component(CSMapWhileDuplicating(other.m_component)),
      m_unit(other.m_unit), m_generics(other.m_generics ? other.m_generics->Dup() : nullptr),
      m_ports(other.m_ports ? other.m_ports->Dup() : nullptr)
{
    // The copied maps associate with the copied component's interface.
    if (m_generics)
        m_generics->SetFormals(GetFormalGenerics());
    if (m_ports)
        m_ports->SetFormals(GetFormalPorts());
}

CSCompInst::~CSCompInst()
{
    // Only the maps are deleted; the component and the unit are not owned by the instance.
    delete m_generics;
    delete m_ports;
}

void CSCompInst::SetGenerics(CSActualParams *map)
{
    VhdlStmtReplace(m_generics, map);
}

void CSCompInst::SetPorts(CSActualParams *map)
{
    VhdlStmtReplace(m_ports, map);
}

const char *CSCompInst::GetName() const
{
    if (m_component)
        return m_component->GetNameStr();
    // The component's name comes first, then a direct unit's full name; with neither the result is
    // an empty string.
    return m_unit ? static_cast<const char *>(m_unit->GetFullName()) : "";
}

CSFormalParams *CSCompInst::GetFormalGenerics() const
{
    if (m_component)
        return m_component->GetGenerics();
    // For a direct unit the interface is that of the entity InterfaceOf finds, and null when it
    // finds none.
    const CSEntity *entity = CSConfiguration::InterfaceOf(m_unit);
    return entity ? entity->GetGenerics() : nullptr;
}

CSFormalParams *CSCompInst::GetLocalGenerics() const
{
    // Null once m_boundGenericMap is set; otherwise this is the same list as GetFormalGenerics.
    return m_boundGenericMap ? nullptr : GetFormalGenerics();
}

CSFormalParams *CSCompInst::GetFormalPorts() const
{
    if (m_component)
        return m_component->GetPorts();
    const CSEntity *entity = CSConfiguration::InterfaceOf(m_unit);
    return entity ? entity->GetPorts() : nullptr;
}

void CSCompInst::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    if (m_component) {
        out << m_component->GetNameStr() << " ";
    } else if (m_unit) {
        // A direct unit prints its binding through CSConfiguration::PrintBinding instead of a
        // plain name.
        CSConfiguration::PrintBinding(out, m_unit, nullptr);
    }
    const std::pair<const char *, const CSActualParams *> maps[] = {{"GENERIC MAP", m_generics},
                                                                    {"PORT MAP", m_ports}};
    // Example: an empty generic map and a port map with two associations print the name, a new
    // line, PORT MAP with the two associations, and the closing ;.
    for (const auto &[keyword, map] : maps) {
        if (!map || !map->GetSize())
            continue;
        out << std::endl;
        CSSymbol::IndentVhdl(out, indent);
        out << keyword;
        map->PrintVhdl(out, indent + 1, 1);
    }
    // The terminator is printed even when neither map printed anything.
    out << ";" << std::endl;
}

void CSCompInst::ReadInstantiatedUnit(CArchive &archive)
{
    CString library;
    CString fullName;
    // Library name, then full name, in the order Serialize writes them.
    archive >> library >> fullName;
    m_unit = CSLibraries::FindUnit(library, fullName);
    // A missing unit is reported and m_unit stays null, and reading then continues with the rest
    // of the record.
    if (!m_unit) {
        CSLibraries::ReportMissingUnit(library, fullName, this);
        return;
    }
    // What the name stands for is used as an entity, an architecture or a configuration.
    if (!CSConfiguration::InterfaceOf(m_unit) && !dynamic_cast<CSConfiguration *>(m_unit))
        VhdlTypesRefuse();
}

void CSCompInst::SerializeVersion1(CArchive &archive)
{
    // Version 1 order: component reference, port map, generic map, direct byte, unit names. The
    // ports come before the generics here, unlike version 2.
    CSReadSymbolRef(archive, m_component);
    archive >> m_ports >> m_generics;
    BYTE direct;
    archive >> direct;
    if (direct)
        ReadInstantiatedUnit(archive);
}

void CSCompInst::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        // Example: a direct unit with both maps and a known interface gives 0x1|0x2|0x4 = 7, and a
        // component instance with only a port map gives 0x4.
        BYTE flags = m_unit ? kDirect : 0;
        // A map whose formals are unknown is stored as a full object, because the compact form can
        // only be read back against formals.
        flags |= m_generics && GetFormalGenerics() ? kCompactGenerics : 0;
        flags |= m_ports && GetFormalPorts() ? kCompactPorts : 0;
        archive << flags;
        // The unit names precede the component reference, as the reader expects.
        if (m_unit)
            archive << m_unit->GetLibrary()->GetName() << m_unit->GetFullName();
        CSWriteSymbolRef(archive, m_component);
        WriteMap(archive, m_generics, flags & kCompactGenerics, GetFormalGenerics());
        WriteMap(archive, m_ports, flags & kCompactPorts, GetFormalPorts());
        return;
    }
    // Archives without class records count as version 1.
    const unsigned version = VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSCompInst));
    if (version == 1) {
        SerializeVersion1(archive);
        return;
    }
    // Versions that this system never wrote are damage.
    if (version != kFlagsVersion)
        VhdlTypesRefuse();
    BYTE flags;
    archive >> flags;
    if (flags & ~kKnownFlags)
        VhdlTypesRefuse();
    // The unit and component must be known before the maps, because GetFormalGenerics and
    // GetFormalPorts supply the formals that compact maps are read against.
    if (flags & kDirect)
        ReadInstantiatedUnit(archive);
    CSReadSymbolRef(archive, m_component);
    // Version 2 reads the generic map before the port map, matching the write order above.
    ReadMap(archive, m_generics, flags & kCompactGenerics, GetFormalGenerics());
    ReadMap(archive, m_ports, flags & kCompactPorts, GetFormalPorts());
}
