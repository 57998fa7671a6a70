// Instances and configuration specifications of the parse context: component instances and
// direct instances of entities, architectures and configurations with their maps checked,
// the component specifications and binding indications of configuration specifications, and
// the generic and port maps of block headers.
#include <string>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Platform/CString.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSBindingIndication.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"

namespace {

// Builds and checks the parse nodes for instantiations, configuration specifications and block
// headers. The instance makers each record m_droppedLists in m_droppedBeforeInstance before the
// maps are parsed, and EndInstance then attaches the maps and label and calls CheckInstanceMaps,
// which compares the two counts to tell whether a map was dropped after an earlier report. A
// configuration specification is first built by MakeComponentSpecification, which checks its
// labels against specifications already in the current scope. ApplyBindingIndication then
// registers it and checks its maps against the bound entity's interface, and CheckConfiguredLabels
// checks a scope's registered labels against its instances. The block header setters consume the
// formals held in m_generics and m_ports and clear them.
const CSError MsgNotAComponent(CSErr_Error, "CSVHDL0169", "'%s' is not a COMPONENT name");
const CSError MsgNotAConfiguration(CSErr_Abort, "CSVHDL0172", "'%s' is not a CONFIGURATION name");
const CSError MsgOthersAllSeen(CSErr_Error, "CSVHDL0187",
                               "OTHERS/ALL already seen for configuration specification of "
                               "component '%s'");
const CSError MsgLabelConfigured(CSErr_Error, "CSVHDL0188",
                                 "Configuration specification of component '%s:%s' already seen");
const CSError MsgNoEntityAspect(CSErr_Error, "CSVHDL0189", "Missing entity aspect");
const CSError MsgMapsWithOpen(CSErr_Error, "CSVHDL0190",
                              "Can't have port/generic maps when the entity aspect is OPEN");
const CSError MsgNotAnInstanceLabel(CSErr_Error, "CSVHDL0211",
                                    "Label '%s' referenced in component specification is NOT a "
                                    "component instantiation label");
const CSError MsgOtherComponent(CSErr_Error, "CSVHDL0314",
                                "Instance '%s' is not an instance of component '%s' that its "
                                "configuration specification names");
const CSError MsgEntityLacksList(CSErr_Error, "CSVHDL0233",
                                 "Component '%s' has %s(s) that cannot be associated with entity "
                                 "'%s.%s' because it has no %ss");
const CSError MsgAllConflicts(CSErr_Error, "CSVHDL0247",
                              "Configuration specification with ALL conflicts with previous "
                              "configurations");
const CSError MsgMissingInEntity(CSErr_Error, "CSVHDL0254",
                                 "Component '%s' has %s '%s' that is missing in entity '%s.%s'");
const CSError MsgComponentEntityType(CSErr_Error, "CSVHDL0255",
                                     "Type mismatch for %s '%s' between component '%s' and "
                                     "entity '%s.%s'");

// Returns the symbol only when it is a CSComponentName that also answers IsComponentName; any
// other symbol, including null, gives null.
CSComponentName *AsComponent(CSSymbol *name)
{
    auto *component = dynamic_cast<CSComponentName *>(name);
    return component && component->IsComponentName() ? component : nullptr;
}

// A direct instance of the unit, which the unit being analysed now depends on.
CSCompInst *MakeUnitInstance(CSDesignUnit *unit)
{
    // A null unit means the entity aspect or configuration was not found or was rejected, and
    // nothing is recorded.
    if (!unit)
        return nullptr;
    // The dependency is recorded only while a unit is being analysed; outside one, the instance is
    // still built.
    if (CSCurrentUnit)
        CSCurrentUnit->AddExternUnit(unit);
    return new CSCompInst(CSCurrentScope, unit);
}

// Re-points references to one name onto another.
class Rebinder : public CSExprIterHelper {
public:
    Rebinder(const CSName *from, CSName *to) : m_from(from), m_to(to) {}

    // Called for each node the iteration visits. Only name expressions whose value is this exact
    // formal object, compared by pointer, are redirected.
    void ActOn(CSExpr *expr) override
    {
        if (expr->IsNameExpr() && static_cast<CSNameExpr *>(expr)->GetValue() == m_from)
            static_cast<CSNameExpr *>(expr)->ReplaceValue(m_to);
    }

private:
    const CSName *m_from;
    CSName *m_to;
};

// The actuals of a block header's maps are expressions of the enclosing region, where the
// block's own generics and ports are not yet declared: a reference to one of them names
// the object of that name outside the block. (b : block generic (n : integer); generic map
// (n => n)) takes the enclosing n.
void RebindToEnclosing(CSActualParams *map, const CSFormalParams *formals)
{
    // With no current scope or no parent scope, the loop does not run and the map stays as parsed.
    CSSymTable *outer = CSCurrentScope ? CSCurrentScope->GetParent() : nullptr;
    for (int i = 0; outer && formals && i < formals->GetSize(); ++i) {
        const CSName *formal = formals->GetName(i);
        CSLookupResult found = outer->Lookup(formal->GetNameStr(), 1);
        auto *enclosing = dynamic_cast<CSName *>(found.Get());
        // A formal with no object of that name outside the block keeps its references to the
        // formal.
        if (!enclosing)
            continue;
        Rebinder rebinder(formal, enclosing);
        // Every actual of the map is walked once for each formal; associations without an actual
        // are skipped.
        for (int k = 0; k < map->GetSize(); ++k) {
            if (CSExpr *actual = map->GetAt(k)->GetActual())
                actual->Iterate(&rebinder);
        }
    }
}

// LRM 93 5.2.2: without maps, each generic or port of the component is associated with the
// entity's one of the same name, which must exist and have the same base type.
void MatchComponentToEntity(const CSFormalParams *component, const CSFormalParams *entity,
                            const char *componentName, const char *library, const char *entityName,
                            const char *kind)
{
    // A component with no items of this kind needs nothing from the entity.
    if (!component || component->GetSize() == 0)
        return;
    if (!entity || entity->GetSize() == 0) {
        // Reported once for the whole list; kind fills both word slots, so "port" gives "has
        // port(s)" and "has no ports".
        ReportAtScanner(MsgEntityLacksList, componentName, kind, library, entityName, kind);
        return;
    }
    for (int i = 0; i < component->GetSize(); ++i) {
        const CSName *item = component->GetName(i);
        const CSName *match = entity->GetName(item);
        if (!match) {
            ReportAtScanner(MsgMissingInEntity, componentName, kind, item->GetNameStr(), library,
                            entityName);
        } else if (item->GetType() && match->GetType() &&
                   item->GetType()->GetBaseType() != match->GetType()->GetBaseType()) {
            ReportAtScanner(MsgComponentEntityType, kind, item->GetNameStr(), componentName,
                            library, entityName);
        }
    }
}

} // namespace

CSStatement *CSParseContext::MakeComponentInstance(CSSymbol *name)
{
    // Records the dropped-list count before this instance's maps are parsed; CheckInstanceMaps
    // compares the count against it.
    m_droppedBeforeInstance = m_droppedLists;
    CSComponentName *component = AsComponent(name);
    if (!component) {
        // A null symbol is reported with an empty name.
        ReportAtScanner(MsgNotAComponent, name ? name->GetNameStr() : "");
        return nullptr;
    }
    return new CSCompInst(CSCurrentScope, component);
}

CSStatement *CSParseContext::MakeEntityInstance(CSDesignUnit *unit, const char *archName)
{
    m_droppedBeforeInstance = m_droppedLists;
    // If FindEntityAspectUnit gives null, so does this, and EndInstance then frees the maps.
    return MakeUnitInstance(FindEntityAspectUnit(unit, archName));
}

CSDesignUnit *CSParseContext::CheckConfigurationUnit(CSDesignUnit *unit)
{
    if (!unit)
        return nullptr;
    // Any other kind of unit is reported under its full name and rejected.
    if (unit->GetType() != CSUnitConfiguration) {
        ReportAtScanner(MsgNotAConfiguration, static_cast<const char *>(unit->GetFullName()));
        return nullptr;
    }
    return unit;
}

CSStatement *CSParseContext::MakeConfigurationInstance(CSDesignUnit *unit)
{
    m_droppedBeforeInstance = m_droppedLists;
    return MakeUnitInstance(CheckConfigurationUnit(unit));
}

CSStatement *CSParseContext::EndInstance(CSStatement *statement, CSActualParams *generics,
                                         CSActualParams *ports, CSLabelName *label)
{
    // Expects the result of one of the instance makers above, each of which gives a CSCompInst or
    // null.
    auto *instance = static_cast<CSCompInst *>(statement);
    if (!instance) {
        // With no instance, the parsed maps are freed here so they are not leaked.
        delete generics;
        delete ports;
        return nullptr;
    }
    instance->SetGenerics(generics);
    instance->SetPorts(ports);
    if (label)
        instance->SetLabel(label);
    // Runs after the maps and label are attached, since the checks read them through the instance.
    CheckInstanceMaps(instance);
    return instance;
}

void CSParseContext::CheckInstanceMaps(CSCompInst *instance)
{
    const std::string name = instance->GetName();
    // A map dropped after a report (null now) is not checked again as a missing one.
    const bool dropped = m_droppedLists != m_droppedBeforeInstance;
    if (instance->GetGenerics() || !dropped) {
        const int errors = CSError::ErrorCount;
        CheckGenericMap(instance->GetFormalGenerics(), instance->GetGenerics(), instance,
                        name.c_str());
        // Associations are checked only if the map check added no error, so one faulty map is not
        // reported twice.
        if (CSError::ErrorCount == errors)
            CheckGenericsAssociated(instance->GetFormalGenerics(), instance->GetGenerics(),
                                    instance);
    }
    // Without a port map, if a list was dropped, the ports were already reported and are not
    // checked again.
    if (!instance->GetPorts() && dropped)
        return;
    // An instance without a port map still names the defaulted inputs it leaves out.
    if (!instance->GetPorts() && instance->GetFormalPorts())
        instance->SetPorts(new CSActualParams(nullptr));
    CheckPortMap(instance->GetFormalPorts(), instance->GetPorts(), instance, name.c_str(), 0);
    // If the placeholder map is still empty after the check, it is removed and the instance keeps
    // no port map.
    if (instance->GetPorts() && instance->GetPorts()->GetSize() == 0)
        instance->SetPorts(nullptr);
}

void CSParseContext::CheckConfiguredLabels(CSSymTable *scope)
{
    const CSCompConfArray *configurations = scope->GetCompConfs();
    // Specifications and their labels are walked from last to first; a null array starts the index
    // at -1, so that loop does not run.
    for (int i = configurations ? configurations->GetSize() - 1 : -1; i >= 0; --i) {
        const CSCompConf *configuration = configurations->GetAt(i);
        const CStringArray *labels = configuration->GetLabels();
        for (int j = labels ? labels->GetSize() - 1 : -1; j >= 0; --j) {
            const char *label = labels->GetAt(j);
            CSSymbol *found = scope->IsSymbolDefined(label, -1, 0);
            const auto *name = dynamic_cast<const CSLabelName *>(found);
            if (name && name->GetStatement() && name->GetStatement()->IsACompInst()) {
                // The instance is one of the configured component, not of another
                // component, an entity or a configuration.
                const auto *instance = static_cast<const CSCompInst *>(name->GetStatement());
                const CSComponentName *component = instance->GetComponent();
                // Compared by pointer against the component object that the specification names.
                if (component != configuration->GetComponent())
                    MsgOtherComponent.PrintSourceL(CSSymTable::CSLexerFileName,
                                                   found->GetLineNo(), label,
                                                   configuration->GetComponent()->GetNameStr());
                // A component instance label is never reported as a non-instance, whether or not
                // its component matched.
                continue;
            }
            // LRM 93 5.2: each label names a component instance of the region.
            if (!found || (found->IsName() && static_cast<const CSName *>(found)->IsUnknown()))
                ReportAtScanner(MsgNotAnInstanceLabel, label);
            else
                MsgNotAnInstanceLabel.PrintSourceL(CSSymTable::CSLexerFileName, found->GetLineNo(),
                                                   label);
        }
    }
}

CSCompConf *CSParseContext::MakeComponentSpecification(CStringArray *labels, CSSymbol *name)
{
    CSComponentName *component = AsComponent(name);
    if (!component) {
        ReportAtScanner(MsgNotAComponent, name ? name->GetNameStr() : "");
        // Once the name is rejected, the label list is freed here.
        delete labels;
        return nullptr;
    }
    auto *configuration = new CSCompConf(component, nullptr);
    configuration->SetLabels(labels);
    // With no earlier specification in this scope, there is nothing to conflict with.
    const CSCompConfArray *registered = CSCurrentScope->GetCompConfs();
    if (!registered)
        return configuration;
    // LRM 93 5.2: ALL or OTHERS ends the instances a later specification may name.
    if (const CSCompConf *last = registered->Lookup(component)) {
        if (last->IsOthersOrAll()) {
            ReportAtScanner(MsgOthersAllSeen, component->GetNameStr());
            // Each conflict is reported, but the specification is still returned rather than
            // rejected.
            return configuration;
        }
        // An ALL specification after any earlier one for the same component conflicts with it; for
        // example, "for u1 : c" followed by "for all : c".
        if (configuration->IsAll()) {
            ReportAtScanner(MsgAllConflicts);
            return configuration;
        }
    }
    // Each named label already configured for this component is reported on its own, from last to
    // first.
    for (int i = labels ? labels->GetSize() - 1 : -1; i >= 0; --i) {
        const char *label = labels->GetAt(i);
        if (registered->Lookup(component, label))
            ReportAtScanner(MsgLabelConfigured, label, component->GetNameStr());
    }
    return configuration;
}

void CSParseContext::ApplyBindingIndication(CSCompConf *configuration, CSBindingIndication *binding)
{
    // A specification rejected by MakeComponentSpecification arrives here as null and nothing is
    // registered.
    if (!configuration)
        return;
    if (!binding || (!binding->unit && !binding->open)) {
        ReportAtScanner(MsgNoEntityAspect);
        CSCurrentScope->AddCompConf(configuration); // left unbound
        return;
    }
    if (binding->open) {
        // OPEN takes no maps; any maps given are reported but not attached.
        if (binding->generics || binding->ports)
            ReportAtScanner(MsgMapsWithOpen);
        CSCurrentScope->AddCompConf(configuration);
        return;
    }
    CSDesignUnit *unit = binding->unit;
    configuration->SetInstantiatedUnit(unit);
    configuration->SetGenerics(binding->generics);
    configuration->SetPorts(binding->ports);
    // Clearing these pointers hands the maps to the specification, so the binding's destructor
    // does not free them.
    binding->generics = binding->ports = nullptr;
    // A null or empty architecture name leaves the specification without one.
    if (binding->archName && *binding->archName)
        configuration->SetArchName(binding->archName);
    CSCurrentScope->AddCompConf(configuration);
    CSActualParams *generics = configuration->GetGenerics();
    CSActualParams *ports = configuration->GetPorts();
    // The bound unit becomes a dependency of the current unit only when the binding carries a map.
    if ((generics || ports) && CSCurrentUnit)
        CSCurrentUnit->AddExternUnit(unit);

    const CSComponentName *component = configuration->GetComponent();
    const CSEntity *entity = CSConfiguration::InterfaceOf(unit);
    const std::string name = configuration->GetName();
    // An unknown library or entity is shown as an empty name in the messages.
    const std::string library =
        unit->GetLibrary() ? static_cast<const char *>(unit->GetLibrary()->GetName()) : "";
    const std::string entityName =
        entity ? static_cast<const char *>(entity->GetPrimaryName()) : "";
    // LRM 93 5.2.1.2: the formals of a binding's maps are the entity's generics and ports;
    // the component's stand in while the entity's interface is not known.
    CSNullExpr where; // the maps' messages name the configuration specification's line
    // Given a map, the map itself is checked; without one, the component's generics are matched by
    // name and base type against the entity's.
    if (generics) {
        CheckGenericMap(entity ? entity->GetGenerics() : component->GetGenerics(), generics, &where,
                        name.c_str());
    } else if (entity) {
        MatchComponentToEntity(component->GetGenerics(), entity->GetGenerics(), name.c_str(),
                               library.c_str(), entityName.c_str(), "generic");
    }
    if (ports) {
        // Ports follow the same rule as the generics above.
        CheckPortMap(entity ? entity->GetPorts() : component->GetPorts(), ports, &where,
                     name.c_str(), 1);
    } else if (entity) {
        MatchComponentToEntity(component->GetPorts(), entity->GetPorts(), name.c_str(),
                               library.c_str(), entityName.c_str(), "port");
    }
}

void CSParseContext::SetBlockGenericMap(CSLabelName *label, CSBlockStmt *block, CSActualParams *map)
{
    // Takes the generic clause parsed into m_generics and clears the member, so the next block
    // header starts with none.
    CSFormalParams *formals = m_generics;
    m_generics = nullptr;
    // Without a block, both the formals and the map are freed here.
    if (!block) {
        delete formals;
        delete map;
        return;
    }
    if (formals)
        block->SetFormalGenerics(formals);
    const int errors = CSError::ErrorCount;
    if (map) {
        const std::string name = std::string(label ? label->GetNameStr() : "") + ": BLOCK";
        // Rebinding must come before the map check, so that the check sees the enclosing objects
        // rather than the block's own generics.
        RebindToEnclosing(map, block->GetFormalGenerics());
        CheckGenericMap(block->GetFormalGenerics(), map, block, name.c_str());
        block->SetGenerics(map);
    }
    // Also runs with a null map, but is skipped when the map check added errors.
    if (CSError::ErrorCount == errors)
        CheckGenericsAssociated(block->GetFormalGenerics(), map, block);
}

void CSParseContext::SetBlockPortMap(CSLabelName *label, CSBlockStmt *block, CSActualParams *map)
{
    // Takes the port clause from m_ports and clears the member, as SetBlockGenericMap does for
    // generics.
    CSFormalParams *formals = m_ports;
    m_ports = nullptr;
    if (!block) {
        delete formals;
        delete map;
        return;
    }
    if (formals)
        block->SetFormalPorts(formals);
    const std::string name = std::string(label ? label->GetNameStr() : "") + ": BLOCK";
    if (map) {
        // Port map actuals belong to the enclosing region, so names of the block's generics are
        // redirected as well as names of its ports.
        RebindToEnclosing(map, block->GetFormalGenerics());
        RebindToEnclosing(map, block->GetFormalPorts());
        CheckPortMap(block->GetFormalPorts(), map, block, name.c_str(), 0);
        block->SetPorts(map);
    } else if (formals) {
        // Without a map every input is left unassociated and needs its default.
        CheckPortMap(block->GetFormalPorts(), nullptr, block, name.c_str(), 0);
    }
}

// Frees only the maps the binding still holds; ApplyBindingIndication nulls its pointers once it
// hands them on.
CSBindingIndication::~CSBindingIndication()
{
    delete generics;
    delete ports;
}

// Attaches the parsed maps, which the binding then holds; with no binding, the maps are freed and
// null is returned.
CSBindingIndication *AddBindingMaps(CSBindingIndication *binding, CSActualParams *generics,
                                    CSActualParams *ports)
{
    if (!binding) {
        delete generics;
        delete ports;
        return nullptr;
    }
    binding->generics = generics;
    binding->ports = ports;
    return binding;
}

CSSymTable *ComponentScopeOf(const CSCompConf *configuration)
{
    // Gives null for a null specification or one with no component.
    const CSComponentName *component = configuration ? configuration->GetComponent() : nullptr;
    return component ? component->GetSymTable() : nullptr;
}

// Looks first among the design units visible in the current scope, then falls back to the parse
// context's work library lookup.
CSDesignUnit *FindPrimaryUnit(const char *name)
{
    if (CSDesignUnit *unit = CSCurrentScope ? CSCurrentScope->LookForDesignUnit(name) : nullptr)
        return unit;
    return TheParseContext.LookupWorkPrimaryUnit(name, 1);
}
