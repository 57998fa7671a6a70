// Configurations: matching instances, the lookups of the lists, copying, printing and the
// archive records of component and block configurations and of the configuration unit.
#include "VhdlBase/CSConfiguration.h"

#include <cstring>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/VhdlTypesInternal.h"

// Component configurations (CSCompConf) bind instances, selected by label list or by OTHERS/ALL,
// to a unit with optional generic and port maps and a nested block configuration. Block
// configurations (CSBlockConf) tie a label to a scope whose table holds the component
// configurations, together with sub-blocks and an optional generate range. CSConfiguration owns
// the top, unlabelled block configuration of the architecture it configures. The arrays own their
// elements, search them by name or by pointer, and insert whole lists while keeping their order.
// Each Serialize writes fields in the order its load reads them, and a unit that cannot be found
// is reported to the libraries.
IMPLEMENT_SERIAL(CSCompConf, CSObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSCompConfArray, CObArray, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSBlockConf, CSObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSBlockConfArray, CObArray, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSConfiguration, CSDesignUnit, VERSIONABLE_SCHEMA | 2)

namespace {

// The binding byte of a stored component configuration.
constexpr BYTE kOpen = 0;
// kOwnUnit and kPrimaryUnit both store a unit; they differ only in the m_unitFromPrimary flag that
// is restored on load.
constexpr BYTE kOwnUnit = 1;
constexpr BYTE kPrimaryUnit = 2;

// Interned names compare as pointers.
bool SameName(const CSSymbol *a, const CSSymbol *b)
{
    // Null on either side never matches, even when both are null.
    return a && b && a->GetNameStr() == b->GetNameStr();
}

// The name of an architecture unit's own name symbol, else of the unit's symbol.
const char *ArchitectureName(const CSDesignUnit *unit)
{
    // A unit that is not an architecture, or has no architecture name symbol, falls back to its
    // own symbol's name, and then to "" if it has none.
    auto *architecture = dynamic_cast<const CSArchitecture *>(unit);
    if (architecture && architecture->GetArchName())
        return architecture->GetArchName()->GetNameStr();
    return unit && unit->GetSymbol() ? unit->GetSymbol()->GetNameStr() : "";
}

void PrintMap(std::ostream &out, int indent, const char *keyword, const CSActualParams *map)
{
    // An absent or empty map prints nothing, not even a line break.
    if (!map || !map->GetSize())
        return;
    out << std::endl;
    CSSymbol::IndentVhdl(out, indent + 1);
    out << keyword;
    map->PrintVhdl(out, indent + 2, 1);
}

// The labels of a component configuration being copied. A block configuration belongs to
// a configuration unit, which is never duplicated: refused before anything is copied.
CStringArray *CopyLabels(const CSCompConf &other)
{
    // The check comes before the label copy, and m_blockConf is left out of the copy constructor,
    // so a copy never shares the original's block configuration.
    if (other.GetBlockConf())
        CSINTERR("Invalid dup");
    return other.GetLabels() ? new CStringArray(*other.GetLabels()) : nullptr;
}

template <class List> void DeleteElements(List &list)
{
    // Elements are deleted from the last one to the first; the array still holds the dangling
    // pointers afterwards, so this is only called from destructors.
    for (int i = list.GetUpperBound(); i >= 0; --i)
        delete list.GetAt(i);
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSCompConf

CSCompConf::CSCompConf(CSComponentName *component, CSDesignUnit *unit)
    : m_component(component), m_unit(unit)
{
}

// The bound unit is shared rather than copied, while the labels and both maps are copied so that
// the copy owns them.
CSCompConf::CSCompConf(const CSCompConf &other)
    : CSObject(other), m_labels(CopyLabels(other)),
      m_component(CSMapWhileDuplicating(other.m_component)), m_unit(other.m_unit),
      m_generics(other.m_generics ? other.m_generics->Dup() : nullptr),
      m_ports(other.m_ports ? other.m_ports->Dup() : nullptr), m_archName(other.m_archName),
      m_unitFromPrimary(other.m_unitFromPrimary)
{
}

CSCompConf::~CSCompConf()
{
    // The unit is not deleted here: the configuration only refers to it.
    delete m_labels;
    delete m_generics;
    delete m_ports;
    delete m_blockConf;
}

void CSCompConf::SetLabels(CStringArray *labels)
{
    // Each setter takes ownership of the new object and deletes the old one, except when the same
    // pointer is set again, which would otherwise free it.
    if (labels != m_labels)
        delete m_labels;
    m_labels = labels;
}

void CSCompConf::SetGenerics(CSActualParams *map)
{
    if (map != m_generics)
        delete m_generics;
    m_generics = map;
}

void CSCompConf::SetPorts(CSActualParams *map)
{
    if (map != m_ports)
        delete m_ports;
    m_ports = map;
}

const char *CSCompConf::GetArchName() const
{
    // An empty name gives null, which lets PrintBinding take the name from the unit itself.
    return m_archName.IsEmpty() ? nullptr : static_cast<const char *>(m_archName);
}

const char *CSCompConf::GetName() const
{
    if (m_component)
        return m_component->GetNameStr();
    // Falls back to the unit's full name when no component is named, and to "" when nothing is
    // bound.
    return m_unit ? static_cast<const char *>(m_unit->GetFullName()) : "";
}

CSFormalParams *CSCompConf::GetFormalGenerics() const
{
    // InterfaceOf gives a configuration's entity, or the unit itself when it is a CSEntity,
    // otherwise null; with an open binding both getters return null.
    const CSEntity *entity = CSConfiguration::InterfaceOf(m_unit);
    return entity ? entity->GetGenerics() : nullptr;
}

CSFormalParams *CSCompConf::GetFormalPorts() const
{
    const CSEntity *entity = CSConfiguration::InterfaceOf(m_unit);
    return entity ? entity->GetPorts() : nullptr;
}

int CSCompConf::Match(const CSCompInst *instance) const
{
    // The component name is checked first, so a specification for another component never matches,
    // even one with OTHERS or ALL.
    if (!SameName(m_component, instance->GetComponent()))
        return 0;
    if (IsOthersOrAll())
        return 1;
    const CSLabelName *label = instance->GetLabel();
    // An unlabelled instance can only be matched by OTHERS or ALL.
    if (!label)
        return 0;
    // In this branch the label list is read without a null check, so a labelled specification is
    // expected to carry its list.
    for (int i = m_labels->GetUpperBound(); i >= 0; --i) {
        if (std::strcmp(m_labels->GetAt(i), label->GetNameStr()) == 0)
            return 1;
    }
    return 0;
}

void CSCompConf::PrintVhdl(std::ostream &out, int indent) const
{
    CSSymbol::IndentVhdl(out, indent);
    out << "FOR ";
    if (IsAll()) {
        out << "ALL";
    } else if (IsOthers()) {
        out << "OTHERS";
    } else {
        // Labels print comma-separated, for example "FOR u1, u2:comp USE ENTITY lib.e(a)".
        for (int i = 0; i < m_labels->GetSize(); ++i)
            out << (i ? ", " : "") << m_labels->GetAt(i);
    }
    out << ":" << (m_component ? m_component->GetNameStr() : "") << " USE ";
    if (m_unit)
        CSConfiguration::PrintBinding(out, m_unit, GetArchName());
    else
        out << "OPEN";
    PrintMap(out, indent, "GENERIC MAP", m_generics);
    PrintMap(out, indent, "PORT MAP", m_ports);
    out << ";";
    // A nested block configuration prints inside its own FOR of the bound architecture, and the
    // outer FOR then needs its own END FOR.
    if (m_blockConf) {
        out << std::endl;
        CSSymbol::IndentVhdl(out, indent + 1);
        out << "FOR " << ArchitectureName(m_unit) << std::endl;
        if (m_blockConf->GetSymTable())
            VhdlTypesPrintRegion(m_blockConf->GetSymTable(), out, indent + 2);
        m_blockConf->PrintVhdl(out, indent + 2);
        CSSymbol::IndentVhdl(out, indent + 1);
        out << "END FOR;" << std::endl;
        CSSymbol::IndentVhdl(out, indent);
        out << "END FOR;";
    }
    out << std::endl;
}

void CSCompConf::ReadBinding(CArchive &archive)
{
    CString library;
    CString fullName;
    // Reads the library, full name, block configuration and architecture name in the order the
    // store writes them after the binding byte.
    archive >> library >> fullName >> m_blockConf >> m_archName;
    m_unit = CSLibraries::FindUnit(library, fullName);
    // On failure m_unit stays null and the binding reads as open from then on.
    if (!m_unit)
        CSLibraries::ReportMissingUnit(library, fullName, nullptr);
}

void CSCompConf::Serialize(CArchive &archive)
{
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_labels);
        CSWriteSymbolRef(archive, m_component);
        archive.WriteObject(m_ports);
        archive.WriteObject(m_generics);
        // The byte records whether a unit follows and which kind it is; only a stored unit is
        // followed by its names, block configuration and architecture name.
        const BYTE bound = !m_unit ? kOpen : m_unitFromPrimary ? kPrimaryUnit : kOwnUnit;
        archive << bound;
        if (!m_unit)
            return;
        archive << m_unit->GetLibrary()->GetName() << m_unit->GetFullName();
        archive.WriteObject(m_blockConf);
        archive << m_archName;
        return;
    }
    archive >> m_labels;
    CSReadSymbolRef(archive, m_component);
    archive >> m_ports >> m_generics;
    BYTE bound;
    archive >> bound;
    // Any byte above the largest known kind rejects the stream.
    if (bound > kPrimaryUnit)
        VhdlTypesRefuse();
    m_unitFromPrimary = bound == kPrimaryUnit;
    if (bound != kOpen)
        ReadBinding(archive);
}

// ---------------------------------------------------------------------------------------
// CSCompConfArray

CSCompConfArray::~CSCompConfArray()
{
    DeleteElements(*this);
}

void CSCompConfArray::Serialize(CArchive &archive)
{
    SerializeElements(archive, RUNTIME_CLASS(CSCompConf), Elements::owned, false);
}

void CSCompConfArray::InsertAt(int i, const CSCompConfArray *list)
{
    // Inserting from the last element to the first at the same position keeps the order: inserting
    // [a, b, c] at 2 places c, then b in front of it, then a, giving a, b, c from index 2.
    for (int k = list->GetUpperBound(); k >= 0; --k)
        InsertAt(i, list->GetAt(k));
}

CSCompConf *CSCompConfArray::Lookup(const CSCompInst *instance) const
{
    // The first match in list order wins, and OTHERS/ALL entries count as matches here; this
    // differs from the label lookup below.
    for (int i = 0; i < GetSize(); ++i) {
        if (GetAt(i)->Match(instance))
            return GetAt(i);
    }
    return nullptr;
}

CSCompConf *CSCompConfArray::Lookup(const CSComponentName *component) const
{
    // The search runs backwards, so the last configuration for the component in the list wins.
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (SameName(GetAt(i)->GetComponent(), component))
            return GetAt(i);
    }
    return nullptr;
}

CSCompConf *CSCompConfArray::Lookup(const CSComponentName *component, const char *label) const
{
    // LRM 93 5.2: OTHERS stands for the instances that no other specification names, so a
    // configuration naming the label answers before it, wherever it is in the list.
    CSCompConf *covering = nullptr;
    for (int i = GetUpperBound(); i >= 0; --i) {
        CSCompConf *conf = GetAt(i);
        // A null component widens the search to configurations of every component.
        if (component && !SameName(conf->GetComponent(), component))
            continue;
        if (conf->IsOthersOrAll()) {
            // The backward scan keeps the first OTHERS/ALL it meets, which is the last one in the
            // list. For example, with [OTHERS:c, u1:c], "u1" returns the u1 entry and "u2" returns
            // OTHERS.
            covering = covering ? covering : conf;
            continue;
        }
        const CStringArray *labels = conf->GetLabels();
        // A null label skips every labelled entry, so only a covering OTHERS/ALL can answer.
        for (int k = 0; label && k < labels->GetSize(); ++k) {
            if (std::strcmp(labels->GetAt(k), label) == 0)
                return conf;
        }
    }
    return covering;
}

CSCompConfArray *CSCompConfArray::Dup() const
{
    auto *copy = new CSCompConfArray;
    // Each element goes through the copy constructor, which refuses any element that has a block
    // configuration.
    for (int i = 0; i < GetSize(); ++i)
        copy->Add(new CSCompConf(*GetAt(i)));
    return copy;
}

void CSCompConfArray::PrintVhdl(std::ostream &out, int indent) const
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->PrintVhdl(out, indent);
}

// ---------------------------------------------------------------------------------------
// CSBlockConf

CSBlockConf::CSBlockConf(CSLabelName *label, CSSymTable *scope) : m_label(label), m_scope(scope) {}

CSBlockConf::~CSBlockConf()
{
    // The scope is not deleted: it belongs to the region tree.
    delete m_subBlocks;
    delete m_range;
}

CSCompConfArray *CSBlockConf::GetCompConfs() const
{
    // The component configurations live in the scope's table, so a block configuration without a
    // scope has none.
    return m_scope ? m_scope->GetCompConfs() : nullptr;
}

CSCompConf *CSBlockConf::Lookup(const CSCompInst *instance) const
{
    CSCompConfArray *confs = GetCompConfs();
    return confs ? confs->Lookup(instance) : nullptr;
}

CSBlockConf *CSBlockConf::LookupBlock(const CSLabelName *label) const
{
    // Matching is by label pointer identity; LookupBlockByName below matches by name instead, and
    // both return the last match in the list.
    return m_subBlocks ? m_subBlocks->Lookup(label) : nullptr;
}

CSBlockConf *CSBlockConf::LookupBlockByName(const CSLabelName *label) const
{
    return m_subBlocks ? m_subBlocks->LookupByName(label) : nullptr;
}

void CSBlockConf::PrintVhdl(std::ostream &out, int indent) const
{
    // An unlabelled (top) block prints no FOR/END FOR of its own, only its sub-blocks at the same
    // indent.
    if (m_label) {
        CSSymbol::IndentVhdl(out, indent);
        out << "FOR " << m_label->GetNameStr() << std::endl;
        if (m_scope)
            VhdlTypesPrintRegion(m_scope, out, indent + 1);
    }
    if (m_subBlocks)
        m_subBlocks->PrintVhdl(out, m_label ? indent + 1 : indent);
    if (m_label) {
        CSSymbol::IndentVhdl(out, indent);
        out << "END FOR;" << std::endl;
    }
}

void CSBlockConf::Serialize(CArchive &archive)
{
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        // The fields are written as label, scope, sub-blocks, range, and the load reads them back
        // in the same order.
        CSWriteSymbolRef(archive, m_label);
        archive.WriteObject(m_scope);
        archive.WriteObject(m_subBlocks);
        archive.WriteObject(m_range);
        return;
    }
    CSReadSymbolRef(archive, m_label);
    // The scope belongs to the region tree, which takes it when it reads its children.
    m_scope = static_cast<CSSymTable *>(archive.ReadObject(RUNTIME_CLASS(CSSymTable)));
    archive >> m_subBlocks >> m_range;
}

// ---------------------------------------------------------------------------------------
// CSBlockConfArray

CSBlockConfArray::~CSBlockConfArray()
{
    DeleteElements(*this);
}

void CSBlockConfArray::Serialize(CArchive &archive)
{
    SerializeElements(archive, RUNTIME_CLASS(CSBlockConf), Elements::owned, false);
}

void CSBlockConfArray::InsertAt(int i, const CSBlockConfArray *list)
{
    for (int k = list->GetUpperBound(); k >= 0; --k)
        InsertAt(i, list->GetAt(k));
}

CSBlockConf *CSBlockConfArray::Lookup(const CSLabelName *label) const
{
    for (int i = GetUpperBound(); label && i >= 0; --i) {
        if (GetAt(i)->GetLabel() == label)
            return GetAt(i);
    }
    return nullptr;
}

CSBlockConf *CSBlockConfArray::LookupByName(const CSLabelName *label) const
{
    for (int i = GetUpperBound(); label && i >= 0; --i) {
        if (SameName(GetAt(i)->GetLabel(), label))
            return GetAt(i);
    }
    return nullptr;
}

void CSBlockConfArray::PrintVhdl(std::ostream &out, int indent) const
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->PrintVhdl(out, indent);
}

// ---------------------------------------------------------------------------------------
// CSConfiguration

CSConfiguration::CSConfiguration()
{
    // The default constructor only marks the unit kind and is used for dynamic creation during
    // loading.
    SetType(CSUnitConfiguration);
}

CSConfiguration::CSConfiguration(const char *name, CSEntity *entity)
    : CSDesignUnit(name, nullptr), m_unit(entity)
{
    SetType(CSUnitConfiguration);
}

CSConfiguration::~CSConfiguration()
{
    // The configuration owns its top block, and through it the sub-blocks and ranges.
    delete m_topBlock;
}

void CSConfiguration::SetArchitecture(CSArchitecture *architecture)
{
    m_unit = architecture;
    // Replacing the architecture discards every block configuration made so far and starts a new
    // unlabelled one on the configuration's own table.
    delete m_topBlock;
    m_topBlock = new CSBlockConf(nullptr, GetSymbolTable());
}

CSArchitecture *CSConfiguration::GetArchitecture() const
{
    // Null when the configured unit is not an architecture, for example right after construction
    // with an entity.
    return dynamic_cast<CSArchitecture *>(m_unit);
}

CSEntity *CSConfiguration::InterfaceOf(const CSDesignUnit *unit)
{
    // For a configuration this returns its entity, not the configuration itself.
    if (auto *configuration = dynamic_cast<const CSConfiguration *>(unit))
        return configuration->GetEntity();
    return dynamic_cast<CSEntity *>(const_cast<CSDesignUnit *>(unit));
}

void CSConfiguration::PrintBinding(std::ostream &out, const CSDesignUnit *unit,
                                   const char *archName)
{
    // Entities and architectures print as "ENTITY lib.name(arch)"; any other unit prints as
    // "CONFIGURATION lib.fullname".
    const bool entity = unit->GetType() == CSUnitEntity || unit->GetType() == CSUnitArchitecture;
    out << (entity ? "ENTITY" : "CONFIGURATION") << " " << unit->GetLibrary()->GetName() << ".";
    if (!entity) {
        out << unit->GetFullName();
        return;
    }
    // An architecture's full name holds its architecture already: each is named once.
    out << unit->GetName();
    // An architecture bound without an explicit name supplies its own architecture name, for
    // example "ENTITY lib.e(rtl)".
    if (!archName && unit->GetType() == CSUnitArchitecture)
        archName = ArchitectureName(unit);
    if (archName)
        out << "(" << archName << ")";
}

void CSConfiguration::PrintVhdl(std::ostream &out) const
{
    // An unbound configuration still prints, with an empty name after OF.
    out << "CONFIGURATION " << GetName() << " OF "
        << (m_unit ? static_cast<const char *>(m_unit->GetPrimaryName()) : "") << " IS "
        << std::endl;
    CSSymbol::IndentVhdl(out, 1);
    out << "FOR " << ArchitectureName(m_unit) << std::endl;
    // The configuration's own declarations come before the block configurations.
    if (GetSymbolTable())
        GetSymbolTable()->PrintVhdl(out, 2);
    if (m_topBlock)
        m_topBlock->PrintVhdl(out, 2);
    CSSymbol::IndentVhdl(out, 1);
    out << "END FOR;" << std::endl;
    out << "END CONFIGURATION " << GetName() << ";" << std::endl << std::endl;
}

void CSConfiguration::Serialize(CArchive &archive)
{
    CSDesignUnit::Serialize(archive);
    if (archive.IsStoring()) {
        // Only the unit's full name is stored; on load it is looked up again in the
        // configuration's own library.
        archive << (m_unit ? m_unit->GetFullName() : CString());
        archive.WriteObject(m_topBlock);
        return;
    }
    CString fullName;
    archive >> fullName;
    // A configuration that is not yet in a library searches with an empty library name.
    const char *library = GetLibrary() ? static_cast<const char *>(GetLibrary()->GetName()) : "";
    // A configured unit that is not there stops the configuration: the report makes the
    // library refuse the unit, and nothing dereferences the missing unit.
    m_unit = dynamic_cast<CSEntity *>(CSLibraries::FindUnit(library, fullName));
    if (!m_unit)
        CSLibraries::ReportMissingUnit(library, fullName, nullptr);
    archive >> m_topBlock;
}
