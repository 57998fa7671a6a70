// Elaboration of component instances: the binding of an instance (configuration
// specification, component configuration or default binding), the generic and port maps
// its entity sees, the elaboration of the bound architecture, and the checks of each port
// association before it is connected.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSNameExpr.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTCompConn.h"

namespace {

const CSError MsgNoEntity(CSErr_Warning, "CSVHE0009",
                          "Could not find entity/arch named '%s'. Ignoring component "
                          "instantiation");
const CSError MsgNoSuchPort(CSErr_Error, "CSVHE0010", "No port by the name '%s' in entity '%s'");
const CSError MsgModeIncompatible(CSErr_Error, "CSVHE0011",
                                  "Component port '%s' of mode '%s' is incompatible with "
                                  "entity port's mode of '%s'");
const CSError MsgModeMismatch(CSErr_Warning, "CSVHE0012",
                              "Component port '%s' of mode '%s' does not match entity port's "
                              "mode of '%s'. Using mode '%s'");
const CSError MsgInputOpen(CSErr_Warning, "CSVHE0014",
                           "Input port '%s' of '%s' is left OPEN and it does not have a default "
                           "value");
const CSError MsgUnconstrainedOpen(CSErr_Error, "CSVHE0015",
                                   "Unconstrained port '%s' of '%s' with no default value cannot "
                                   "be left OPEN");
const CSError MsgPortTypeMismatch(CSErr_Error, "CSVHE0017",
                                  "Component port '%s' type mismatch between the component and "
                                  "its design unit");
const CSError MsgNoArchitecture(CSErr_Warning, "CSVHE0022",
                                "No ARCHITECTURE found for ENTITY '%s'. Using ENTITY itself");

// The name of the empty architecture that stands in for a missing one.
constexpr const char *kNoneArchitecture = "none";

// The unit of that full name in the library (every library when null); the packages it
// brought along are elaborated before the design goes on.
CSDesignUnit *FindUnitElaboratingPackages(const char *library, const char *fullName)
{
    const int packages = CSLibraries::GetPackageCount();
    CSDesignUnit *unit = CSLibraries::FindUnit(library, fullName);
    if (CSLibraries::GetPackageCount() != packages)
        CSLibraries::ElaboratePackages();
    return unit;
}

// Whether the symbol is declared in the scope or in a scope nested in it.
bool DeclaredWithin(const CSSymbol *symbol, const CSSymTable *scope)
{
    for (const CSSymTable *owner = symbol->GetSymOwner(); owner; owner = owner->GetParent()) {
        if (owner == scope)
            return true;
    }
    return false;
}

// The expressions that the formals of a component declaration stand for in one instance:
// their defaults, overridden by the instance's associations. Keys are interned name texts.
class BindingMap {
public:
    BindingMap(const CSComponentName *component, const CSCompInst *instance)
    {
        AddDefaults(component->GetGenerics());
        AddDefaults(component->GetPorts());
        AddActuals(instance->GetGenerics());
        AddActuals(instance->GetPorts());
    }

    // The expression of the formal; null when it has none.
    const CSExpr *Find(const CSSymbol *formal) const
    {
        auto found = m_map.find(formal->GetNameStr());
        return found == m_map.end() ? nullptr : found->second;
    }

private:
    void AddDefaults(const CSFormalParams *formals)
    {
        for (int i = 0; formals && i < formals->GetSize(); ++i) {
            const CSName *formal = formals->GetName(i);
            if (formal->HasDefaultValue())
                m_map[formal->GetNameStr()] = formal->GetDefaultValue();
        }
    }
    // From the last association to the first, so that the first association of a formal
    // is the one that stays.
    void AddActuals(const CSActualParams *map)
    {
        for (int i = map ? map->GetSize() - 1 : -1; i >= 0; --i) {
            const CSActualParamBase *association = map->GetAt(i);
            if (association->GetName() && association->GetActual())
                m_map[association->GetName()->GetNameStr()] = association->GetActual();
        }
    }

    std::unordered_map<const char *, const CSExpr *> m_map;
};

// Installed while the actual of a binding's association is copied: a reference to a
// formal of the component declaration becomes a copy of what the instance associates with
// it. A component port without association leaves the entity port open. LRM 93 5.2.1.2
class _CSNameConfig : public CSNameExprDupHelper {
public:
    // A configuration declaration names the component as its own analysis read it: the
    // formals it names are declared in that copy's scope (configuredScope), not in the
    // instance's.
    _CSNameConfig(const BindingMap &map, const CSSymTable *componentScope,
                  const CSSymTable *configuredScope = nullptr)
        : m_map(map), m_scope(componentScope), m_configuredScope(configuredScope)
    {
    }

    CSExpr *Intercept(const CSNameExpr *expr) override
    {
        const CSName *name = expr->GetValue();
        if (!name || !(DeclaredWithin(name, m_scope) ||
                       (m_configuredScope && DeclaredWithin(name, m_configuredScope))))
            return nullptr;
        if (const CSExpr *bound = m_map.Find(name)) {
            if (name->IsPort())
                m_readPorts.push_back(name->GetNameStr());
            return bound->Dup();
        }
        if (name->IsPort())
            m_openPort = true;
        return nullptr;
    }
    // Whether the last copy met a component port that the instance leaves open.
    bool TakeOpenPort()
    {
        const bool open = m_openPort;
        m_openPort = false;
        return open;
    }
    // The component ports (interned names) that the last copy replaced.
    std::vector<const char *> TakeReadPorts() { return std::exchange(m_readPorts, {}); }

private:
    const BindingMap &m_map;
    const CSSymTable *m_scope;
    const CSSymTable *m_configuredScope;
    bool m_openPort = false;
    std::vector<const char *> m_readPorts;
};

// Whether an expression of the list names an object declared within the scope.
class NamesWithin : public CSExprIterHelper {
public:
    explicit NamesWithin(const CSSymTable *scope) : m_scope(scope) {}

    void ActOn(CSExpr *expr) override
    {
        if (!expr->IsNameExpr())
            return;
        const CSName *name = static_cast<const CSNameExpr *>(expr)->GetValue();
        m_found = m_found || (name && DeclaredWithin(name, m_scope));
    }
    bool Found(CSExprArray *list)
    {
        if (list)
            list->Iterate(this);
        return m_found;
    }
    bool Found(CSExpr *expr)
    {
        if (expr)
            expr->Iterate(this);
        return m_found;
    }

private:
    const CSSymTable *m_scope;
    bool m_found = false;
};

// What copy() copies from the component declaration, with the component's generics
// replaced by what the instance associates with them (their defaults where it does not).
template <class Copy> auto CopyForInstance(const CSCompInst *instance, Copy &&copy)
{
    const BindingMap map(instance->GetComponent(), instance);
    _CSNameConfig names(map, instance->GetComponent()->GetSymTable());
    CSNameExprDupHelper *previous = CSNameExpr::DupInterceptor;
    CSNameExpr::DupInterceptor = &names;
    auto copied = copy();
    CSNameExpr::DupInterceptor = previous;
    return copied;
}

// The value of the component port's default in the instance; null without default.
CSExpr *InstanceDefault(const CSCompInst *instance, const CSName *port)
{
    if (!port->HasDefaultValue())
        return nullptr;
    return CopyForInstance(instance, [&] { return port->GetDefaultValue()->Dup(); });
}

// LRM 93 1.1.1.2, 5.2.1.2: an input of the component that the instance leaves open holds
// its default, computed with the generic values of the instance; the entity port bound to
// it takes that value. The default copied with the component's generics replaced by what
// the instance associates with them, as an association of the component port; null when
// the association is not such an input.
std::unique_ptr<CSActualParamBase> OpenComponentInput(const CSCompInst *instance,
                                                      const CSActualParamBase *association)
{
    const CSComponentName *component = instance->GetComponent();
    CSName *name = association->GetName();
    if (!component || association->GetActual() || !name || name->GetMode() != CSModeIn ||
        !name->HasDefaultValue() || !DeclaredWithin(name, component->GetSymTable()))
        return nullptr;
    return std::make_unique<CSActualParamBase>(name, InstanceDefault(instance, name));
}

// Whether a port of this mode is a source of its actual. LRM 93 12.6.1
bool DrivesActual(CSPortMode mode)
{
    return mode == CSModeOut || mode == CSModeInout || mode == CSModeBuffer;
}

// Adds the component ports (interned names) that the association of the bound port map
// reads: the one it names when the map is the instance's own, else those the actual of
// the configuration's association named.
void AddLocalPortsRead(const CSCompBinding &binding, const CSActualParamBase *association,
                       const CSComponentName *component, std::vector<const char *> &ports)
{
    if (binding.ports == binding.ownPorts) {
        const CSName *name = association->GetName();
        if (component && DeclaredWithin(name, component->GetSymTable()))
            ports.push_back(name->GetNameStr());
        return;
    }
    for (const auto &[read, port] : binding.localPortReads) {
        if (read == association)
            ports.push_back(port);
    }
}

// Whether the constraint of a component port's subtype names the component's generics:
// the subtype has other bounds in each instance.
bool NamesComponentGenerics(CSType *type, const CSComponentName *component)
{
    if (type->IsElaborated())
        return false;
    NamesWithin generics(component->GetSymTable());
    if (auto *array = dynamic_cast<CSCArrayType *>(type))
        return generics.Found(array->GetRanges());
    return generics.Found(type->GetRangeConstraint(0));
}

// A component port's default that an association took has its declared subtype; one that
// depends on the component's generics has other bounds in each instance and cannot be
// elaborated once in the enclosing record: the value takes the subtype of the entity port
// (made for this instance), whose length the association checks anyway.
void TakeInstanceSubtype(CSExpr *actual, const CSName *port, const CSComponentName *component)
{
    auto *subtype = actual ? dynamic_cast<const CSCArrayType *>(actual->GetType()) : nullptr;
    const CSType *portType = port->GetType();
    if (subtype && !subtype->IsElaborated() && portType && !portType->IsUnConstrained() &&
        NamesWithin(component->GetSymTable()).Found(subtype->GetRanges()))
        actual->SetType(portType);
}

// Whether some association of the map has a formal of that name: the two maps may name the
// interfaces of different architectures of one entity.
bool AssociatesFormal(const CSActualParams *map, const CSName *formal)
{
    for (int i = 0; i < map->GetSize(); ++i) {
        const CSName *name = map->GetAt(i)->GetName();
        if (name && std::strcmp(name->GetNameStr(), formal->GetNameStr()) == 0)
            return true;
    }
    return false;
}

// The map the entity sees through the configurations: the component configuration's
// associations, then those of the configuration specification for formals the first does
// not associate; each actual copied through the binding map, the component ports it names
// added to reads (when given). own is the instance's own map where it stands for the
// default map of a primary binding without a map of the kind, under a component
// configuration's (else null): its associations for formals the component configuration
// does not associate follow as they are, each reading its local port. LRM 93 5.2.1 Null
// when neither configuration has a map of the kind.
CSActualParams *MergeMaps(const CSActualParams *specification, const CSActualParams *component,
                          const CSActualParams *own, _CSNameConfig &names,
                          std::vector<std::pair<const CSActualParamBase *, const char *>> *reads)
{
    if (!specification && !component)
        return nullptr;
    const CSActualParams *first = component ? component : specification;
    auto *merged = new CSActualParams(first->GetFormals());
    auto copy = [&](const CSActualParamBase *association) {
        CSNameExprDupHelper *previous = CSNameExpr::DupInterceptor;
        CSNameExpr::DupInterceptor = &names;
        CSActualParamBase *duplicate = association->Dup();
        CSNameExpr::DupInterceptor = previous;
        if (names.TakeOpenPort())
            duplicate->ReplaceActual(nullptr);
        for (const char *port : names.TakeReadPorts()) {
            if (reads)
                reads->emplace_back(duplicate, port);
        }
        merged->Add(duplicate);
    };
    for (int i = 0; i < first->GetSize(); ++i)
        copy(first->GetAt(i));
    const CSActualParams *primary = specification ? specification : own;
    for (int i = 0; component && primary && i < primary->GetSize(); ++i) {
        const CSActualParamBase *association = primary->GetAt(i);
        const CSName *formal = association->GetName();
        if (!formal || AssociatesFormal(component, formal))
            continue;
        if (primary == specification) {
            copy(association);
            continue;
        }
        CSActualParamBase *duplicate = association->Dup();
        if (reads)
            reads->emplace_back(duplicate, formal->GetNameStr());
        merged->Add(duplicate);
    }
    return merged;
}

// The interface objects of the architecture's entity part.
int NumPorts(const CSArchitecture *arch)
{
    return arch->GetPorts() ? arch->GetPorts()->GetSize() : 0;
}

// The mode check of an association: 1 when it is connected, with the warning CSVHE0012
// where the entity port's mode is used instead of the component's. LRM 93 1.1.1.2
int CheckMode(const CSActualParamBase *association, const CSSignal *port, const CSExpr *where)
{
    const CSPortMode component = association->GetName()->GetMode();
    const CSPortMode entity = port->GetMode();
    if (component == entity)
        return 1;
    bool accepted = false;
    switch (component) {
    case CSModeIn:
        accepted = entity == CSModeInout;
        break;
    case CSModeOut:
        accepted = entity == CSModeInout || entity == CSModeBuffer;
        break;
    case CSModeInout:
        accepted = entity != CSModeLinkage;
        break;
    default:
        break;
    }
    const char *name = association->GetName()->GetNameStr();
    if (!accepted) {
        MsgModeIncompatible.PrintExpr(where, name, CSPortModeString(component),
                                      CSPortModeString(entity));
        return 0;
    }
    MsgModeMismatch.PrintExpr(where, name, CSPortModeString(component), CSPortModeString(entity),
                              CSPortModeString(entity));
    return 1;
}

int BaseTypesMatch(const CSType *a, const CSType *b)
{
    return a && b && CSType::MatchType(a->GetBaseType(), b->GetBaseType());
}

// The type check of an association: the actual against the port for a port that reads
// it, the formal part against the actual's signal for one that drives it.
int CheckType(const CSActualParamBase *association, const CSSignal *port)
{
    const CSExpr *actual = association->GetActual();
    if (!actual)
        return 1;
    // The pieces of an individual association were checked against the elements of the
    // formal it names: that formal's type must be the port's.
    if (!association->IsSimpleParam() && dynamic_cast<const CSActualIParam *>(association))
        return BaseTypesMatch(association->GetName()->GetType(), port->GetType());
    const CSPortMode mode = port->GetMode();
    if (mode == CSModeIn || mode == CSModeInout)
        return BaseTypesMatch(actual->GetType(), port->GetType());
    const CSExpr *formalPart = association->GetFormal();
    const CSExpr *signal = association->GetActualNameWithin();
    if (formalPart && signal && (mode == CSModeOut || mode == CSModeBuffer))
        return BaseTypesMatch(formalPart->GetType(), signal->GetType());
    return 1;
}

// LRM 93 1.3.2: the entity aspect of an incremental binding names the design entity of the
// primary binding made in the architecture (the analyser refuses any other), and may name an
// architecture of the entity that the primary binding names without one. A configuration
// declaration of that design entity binds by its unit, which brings the configuration's
// block configuration. A unit carried over from the primary binding is no aspect of the
// incremental binding's own.
bool RefinesThePrimaryBinding(const CSCompConf &component, const CSCompConf &specification)
{
    const CSDesignUnit *chosen = component.GetInstantiatedUnit();
    const CSDesignUnit *entity = specification.GetInstantiatedUnit();
    if (!chosen || !entity || component.IsUnitFromPrimary())
        return false;
    if (chosen->GetType() == CSUnitConfiguration)
        return true;
    return chosen->GetType() == CSUnitArchitecture &&
           entity->GetType() == CSUnitEntity && !specification.GetArchName() &&
           chosen->GetLibrary() == entity->GetLibrary() &&
           chosen->GetPrimaryName() == entity->GetPrimaryName();
}

} // namespace

CSCompBinding::~CSCompBinding()
{
    if (generics != ownGenerics)
        delete generics;
    if (ports != ownPorts)
        delete ports;
}

CSDesignUnit *CSCompInst::ConfigureComponent(CSBlockConf *conf, CSCompConf *&specification,
                                             CSCompConf *&component, CSBlockConf *&nested)
{
    nested = nullptr;
    component = conf ? conf->Lookup(this) : nullptr;
    if (component && !component->GetInstantiatedUnit())
        component = nullptr; // no entity aspect: the configuration does not bind
    const CSCompConfArray *specifications = GetSymTable() ? GetSymTable()->GetCompConfs() : nullptr;
    specification = specifications ? specifications->Lookup(this) : nullptr;

    if (!component && !specification) {
        // LRM 93 5.2.2: the entity of the component's name, in any library.
        CSDesignUnit *unit = FindUnitElaboratingPackages(nullptr, m_component->GetNameStr());
        if (!unit || unit->GetType() != CSUnitEntity) {
            MsgNoEntity.PrintExpr(this, m_component->GetNameStr());
            return nullptr;
        }
        return unit;
    }
    if (component)
        nested = component->GetBlockConf();
    if (component && (!specification || RefinesThePrimaryBinding(*component, *specification)))
        return component->GetInstantiatedUnit();
    // The configuration specification's binding is the primary one (LRM 93 5.2.1): a
    // component configuration of the instance binds incrementally. Without an entity aspect
    // of its own it carries the unit of one of its instances' specifications, which need
    // not be this instance's.
    CSDesignUnit *unit = specification->GetInstantiatedUnit();
    const char *archName = specification->GetArchName();
    if (!unit || !archName || !*archName)
        return unit;
    if (unit->GetType() != CSUnitEntity) {
        CSError::InternalError(this, __FILE__, __LINE__, "primary comp. conf. not an entity");
        return nullptr;
    }
    const CString fullName = unit->GetName() + "(" + archName + ")";
    CSLibrary *library = unit->GetLibrary();
    CSDesignUnit *arch =
        FindUnitElaboratingPackages(library ? library->GetName().c_str() : nullptr, fullName);
    if (!arch)
        MsgNoEntity.PrintExpr(this, fullName.c_str());
    return arch;
}

void CSCompInst::Bind(const CSElabInfo *upper, CSBlockConf *conf, CSCompBinding &binding)
{
    const int packages = CSLibraries::GetPackageCount();
    CSCompConf *specification = nullptr;
    CSCompConf *component = nullptr;
    binding.ownGenerics = binding.generics = m_generics;
    binding.ownPorts = binding.ports = m_ports;
    if (m_component) {
        binding.unit = ConfigureComponent(conf, specification, component, binding.blockConf);
        // An instance bound OPEN has no unit and nothing to report.
        const bool open = specification && specification->IsOpen();
        if (!binding.unit && !open) {
            CString path;
            if (upper)
                upper->GetInstName(path);
            if (path.IsEmpty() || path[path.GetLength() - 1] != ':')
                path += ":";
            std::cerr << "\tInstance path = " << path.c_str() << CSSymbol::NameOf(GetLabel())
                      << std::endl;
        }
    } else {
        binding.unit = m_unit;
    }
    if (specification || component) {
        binding.configured = 1;
        const BindingMap map(m_component, this);
        const CSComponentName *configured = component ? component->GetComponent() : nullptr;
        _CSNameConfig names(map, m_component->GetSymTable(),
                            configured ? configured->GetSymTable() : nullptr);
        auto generics = [](const CSCompConf *c) { return c ? c->GetGenerics() : nullptr; };
        auto ports = [](const CSCompConf *c) { return c ? c->GetPorts() : nullptr; };
        // The instance's own map stands for the default map of a configuration
        // specification without one.
        auto own = [&](CSActualParams *map, auto kind) {
            return specification && !kind(specification) ? map : nullptr;
        };
        if (CSActualParams *merged = MergeMaps(generics(specification), generics(component),
                                               own(m_generics, generics), names, nullptr))
            binding.generics = merged;
        // The configuration specification's binding is the primary one when there is one.
        binding.boundGenericMap = generics(specification ? specification : component) != nullptr;
        if (CSActualParams *merged = MergeMaps(ports(specification), ports(component),
                                               own(m_ports, ports), names, &binding.localPortReads))
            binding.ports = merged;
    }
    CSDesignUnit *unit = binding.unit;
    if (unit && unit->GetType() == CSUnitConfiguration) {
        auto *configuration = static_cast<CSConfiguration *>(unit);
        binding.blockConf = configuration->GetBlockConfig();
        unit = configuration->GetArchitecture();
    }
    if (CSLibraries::GetPackageCount() != packages)
        CSLibraries::ElaboratePackages();
    if (!unit)
        return;
    if (unit->GetType() == CSUnitEntity) {
        auto *entity = static_cast<CSEntity *>(unit);
        CSLibrary *library = entity->GetLibrary();
        const int before = CSLibraries::GetPackageCount();
        unit = library ? library->GetLastCompiledArch(entity->GetName()) : nullptr;
        if (CSLibraries::GetPackageCount() != before)
            CSLibraries::ElaboratePackages();
        if (!unit) {
            // LRM 93 1.2: an entity alone describes a design entity without behaviour.
            MsgNoArchitecture.PrintExpr(this, entity->GetName().c_str());
            unit = new CSArchitecture(kNoneArchitecture, entity);
            if (library)
                library->AddUnitTmp(unit);
        }
    }
    if (unit->GetType() != CSUnitArchitecture) {
        CSError::InternalError(this, __FILE__, __LINE__, "Invalid design unit");
        return;
    }
    binding.arch = static_cast<CSArchitecture *>(unit);
}

std::vector<const char *> CSCompInst::ConnectPorts(CSElabInfo *upper, CSElabInfo *lower,
                                                   CSArchitecture *arch,
                                                   const CSCompBinding &binding,
                                                   CSRTComponent *component)
{
    const CSActualParams *ports = binding.ports;
    const char *entityName = arch->GetName().c_str();
    std::vector<bool> associated(NumPorts(arch), false);
    std::vector<const char *> sourced;
    for (int i = 0; ports && i < ports->GetSize(); ++i) {
        CSActualParamBase *association = ports->GetAt(i);
        if (!association->GetName()) {
            CSError::InternalError(this, __FILE__, __LINE__, "No formal name?");
            continue;
        }
        const CSExpr *where = association->GetActual() ? association->GetActual() : this;
        int position = i; // associations usually follow the ports' order
        CSSignal *port = arch->GetFormalPortByName(association->GetName(), position);
        if (!port) {
            MsgNoSuchPort.PrintExpr(where, association->GetName()->GetNameStr(), entityName);
            continue;
        }
        // A rejected association still counts: the port is not reported as open too.
        associated[position] = true;
        bool accepted = CheckMode(association, port, where) != 0;
        if (accepted && !CheckType(association, port)) {
            MsgPortTypeMismatch.PrintExpr(where, association->GetName()->GetNameStr());
            accepted = false;
        }
        // The entity port is the source of the local ports it is associated with, unless
        // it only reads them. A rejected association is reported already: it adds none.
        if (!accepted || DrivesActual(port->GetMode()))
            AddLocalPortsRead(binding, association, m_component, sourced);
        if (!accepted)
            continue;
        const std::unique_ptr<CSActualParamBase> opened = OpenComponentInput(this, association);
        if (opened)
            association = opened.get();
        if (m_component)
            TakeInstanceSubtype(association->GetActual(), port, m_component);
        ConnectPort(upper, lower, association, port, component, this);
    }
    for (int i = 0; i < NumPorts(arch); ++i) {
        const CSName *port = arch->GetPorts()->GetName(i);
        if (associated[i] || port->HasDefaultValue())
            continue;
        // LRM 93 1.1.1.2: an unassociated port takes its default; an unconstrained one
        // cannot be left without bounds.
        if (port->GetType() && port->GetType()->IsUnConstrained())
            MsgUnconstrainedOpen.PrintExpr(this, port->GetNameStr(), entityName);
        else if (port->GetMode() == CSModeIn)
            MsgInputOpen.PrintExpr(this, port->GetNameStr(), entityName);
    }
    return sourced;
}

void CSCompInst::DriveFromUnsourcedLocalPorts(CSElabInfo *upper, CSActualParams *ports,
                                              const std::vector<const char *> &sourced)
{
    for (int i = 0; m_component && ports && i < ports->GetSize(); ++i) {
        CSActualParamBase *association = ports->GetAt(i);
        const CSSignal *local = CSSignalOf(association->GetName());
        if (!local || !association->GetActual() || !DrivesActual(local->GetMode()) ||
            std::find(sourced.begin(), sourced.end(), local->GetNameStr()) != sourced.end())
            continue;
        // A conversion function of the local port would run in a component record, which
        // an unbound instance does not have.
        const CSExpr *formalPart = association->GetFormal();
        if (formalPart && !formalPart->IsTypeConversion())
            continue;
        if (CSSignal *signal = MakeLocalPortSignal(upper, association, local))
            ConnectPort(upper, upper, association, signal, nullptr, this);
    }
}

CSSignal *CSCompInst::MakeLocalPortSignal(CSElabInfo *upper, const CSActualParamBase *association,
                                          const CSSignal *local)
{
    CSType *type = local->GetType();
    if (!type)
        return nullptr;
    if (NamesComponentGenerics(type, m_component)) {
        type = CopyForInstance(this, [&] { return type->DupType(); });
        if (!type)
            return nullptr;
        type->SetSymOwner(local->GetType()->GetSymOwner());
        m_localPortSymbols.emplace_back(type);
    } else if (type->IsUnConstrained()) {
        // LRM 93 1.1.1.2: the port takes the subtype of its actual, a whole object here.
        const CSExpr *actual = association->GetActual();
        if (association->GetFormal() || !actual->IsNameExpr())
            return nullptr;
        type = const_cast<CSType *>(actual->GetType());
    }
    // Only its driving matters: nothing reads the local port of an INOUT association.
    auto *signal = new CSPort(local->GetNameStr(), type, CSModeOut, local->GetGuardKind());
    m_localPortSymbols.emplace_back(signal);
    signal->SetLineNo(local->GetLineNo());
    signal->SetSymOwner(local->GetSymOwner());
    signal->SetDefaultValue(InstanceDefault(this, local));
    TakeInstanceSubtype(signal->GetDefaultValue(), signal, m_component);
    signal->ElaborateSafe(upper);
    upper->ConsumePrologCode();
    return signal;
}

void CSCompInst::ElaborateComp(CSElabInfo *upper, CSArchitecture *enclosing, CSBlockConf *conf,
                               const CSGenericOverrides *overrides)
{
    CSCompBinding binding;
    Bind(upper, conf, binding);
    if (!binding.arch) {
        // An unbound instance gives no local port a source.
        DriveFromUnsourcedLocalPorts(upper, m_ports, {});
        return;
    }
    // The bound maps are the instance's while its architecture is elaborated and its ports
    // connected; its own come back afterwards, also after a run-time error.
    struct InstalledMaps {
        InstalledMaps(CSCompInst &instance, const CSCompBinding &binding)
            : instance(instance), generics(instance.m_generics), ports(instance.m_ports)
        {
            instance.m_generics = binding.generics;
            instance.m_ports = binding.ports;
            instance.m_boundGenericMap = binding.boundGenericMap;
        }
        ~InstalledMaps()
        {
            instance.m_generics = generics;
            instance.m_ports = ports;
            instance.m_boundGenericMap = false;
        }
        InstalledMaps(const InstalledMaps &) = delete;
        InstalledMaps &operator=(const InstalledMaps &) = delete;
        CSCompInst &instance;
        CSActualParams *generics;
        CSActualParams *ports;
    } installed(*this, binding);
    if (binding.configured)
        m_unit = binding.arch;
    CSArchitecture *arch = binding.arch;
    CSElabInfo *lower = arch->Elaborate(this, upper, arch, binding.blockConf, overrides);
    if (!lower)
        return;
    auto *component = new CSRTComponent(this, lower);
    upper->AddComponent(component);
    // Code generated in the upper record from here on reaches the instance's frame.
    lower->InstallFrame();
    const std::vector<const char *> sourced = ConnectPorts(upper, lower, arch, binding, component);
    // The enclosing architecture goes on with its own frame, also where an instance of its
    // own entity shares its unit numbers.
    upper->InstallFrame();
    DriveFromUnsourcedLocalPorts(upper, installed.ports, sourced);
}
