// The items of a configuration declaration: block configurations of blocks and generate
// statements (with generate indexes), nested level by level, and component configurations
// with their optional block configuration of the bound architecture.
#include <cstring>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSExpr.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlStmt/CSForGenerate.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSBindingIndication.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"

namespace {

const CSError MsgUnknownBlockLabel(CSErr_Error, "CSVHDL0236",
                                   "Unknown label '%s' in block configuration");
const CSError MsgNotABlockLabel(CSErr_Error, "CSVHDL0237",
                                "Label '%s' is not a label for a block/generate statement");
const CSError MsgNotAForGenerate(CSErr_Error, "CSVHDL0238",
                                 "Label '%s' is not a label for a FOR-GENERATE statement. Range "
                                 "expression not allowed here");
const CSError MsgIndexType(CSErr_Error, "CSVHDL0239",
                           "Index/Range specified in block configuration for label '%s' does "
                           "not have the same type as the range for the corresponding "
                           "for-generate");
const CSError MsgSeeStatement(CSErr_Error, "CSVHDL0240",
                              "Hint for error above: See definition of statement at label '%s'");
const CSError MsgDuplicateBlock(CSErr_Error, "CSVHDL0241",
                                "Duplicate configuration for block label '%s'");
const CSError MsgIndexNotStatic(CSErr_Error, "CSVHDL0253",
                                "Index specification for a for-generate label must be a constant "
                                "expression (globally static)");

// The report of a label, and the hint at the declaration of the symbol found under it.
void ReportLabel(const CSError &message, const char *label, const CSSymbol *found)
{
    // The error sits at the scanner position; the hint points at the found symbol's declaration,
    // and an unknown label gets none.
    ReportAtScanner(message, label);
    if (found)
        MsgSeeStatement.PrintSymbol(found, label);
}

// The index specification checked against the generate parameter's type; false after a
// report that refuses it.
bool CheckGenerateIndex(CSExpr *&index, const CSForGenerate *generate, const CSLabelName *label)
{
    // The index is finalized against the generate parameter's type; with no parameter there is no
    // expected type and the type check below is skipped.
    const CSGenerateParam *parameter = generate->GetGenerateParam();
    const CSType *type = parameter ? parameter->GetType() : nullptr;
    // The error count tells a bad index already reported apart from one that went bad silently.
    const int errorsBefore = CSError::GetErrCount();
    TheParseContext.FinalizeExpression(index, type, 1, 1);
    // A literal that the type refuses keeps its own type (or none) without a report.
    const bool reported = CSError::GetErrCount() != errorsBefore;
    // Already reported: refuse without a second message. A silent failure falls through to
    // MsgIndexType.
    if (index->IsBad() && reported)
        return false;
    if (type &&
        (index->IsBad() || !index->GetType() || index->GetBaseType() != type->GetBaseType())) {
        ReportLabel(MsgIndexType, label->GetNameStr(), label);
        return false;
    }
    // A non-static index is reported but still accepted. On a false return the caller deletes
    // index.
    if (!index->IsGloballyStatic())
        ReportAtScanner(MsgIndexNotStatic);
    return true;
}

} // namespace

// The items go to the top block configuration of the current configuration; if the unit is no
// configuration or has none, they are freed.
void CSParseContext::EndTopBlockConfiguration(CSBlockConfArray *items)
{
    auto *configuration = dynamic_cast<CSConfiguration *>(CSCurrentUnit);
    CSBlockConf *top = configuration ? configuration->GetBlockConfig() : nullptr;
    if (!top) {
        delete items;
        return;
    }
    top->SetSubBlocks(items);
}

CSBlockConf *CSParseContext::BeginBlockConfiguration(const char *label, CSExpr *index)
{
    if (!CSConfigurationScope || !label) {
        delete index;
        return nullptr;
    }
    // Only the configured region itself is searched, not enclosing ones.
    CSSymbol *found = CSConfigurationScope->LookupHere(label);
    // An overloaded lookup result is deleted here, as in EndComponentBinding; such a label cannot
    // name a block and is reported as unknown.
    if (found && found->IsOverloadedSymbol()) {
        delete found;
        found = nullptr;
        ReportAtScanner(MsgUnknownBlockLabel, label);
        delete index;
        return nullptr;
    }
    auto *labelName = dynamic_cast<CSLabelName *>(found);
    CSStatement *statement = labelName ? labelName->GetStatement() : nullptr;
    const CSError *refusal = nullptr;
    // Refusals in order: no label, label of something other than a block or generate, then an
    // index given for a label that is not a FOR-GENERATE. Example: "for b(3)" on a block label
    // gives MsgNotAForGenerate.
    if (!labelName)
        refusal = &MsgUnknownBlockLabel;
    else if (!statement || !(statement->IsAGenerate() || statement->IsABlock()))
        refusal = &MsgNotABlockLabel;
    else if (index && !dynamic_cast<CSForGenerate *>(statement))
        refusal = &MsgNotAForGenerate;
    if (refusal) {
        ReportLabel(*refusal, label, found);
        delete index;
        return nullptr;
    }
    // The refusals above guarantee statement is a CSForGenerate whenever index is set.
    if (index && !CheckGenerateIndex(index, static_cast<CSForGenerate *>(statement), labelName)) {
        delete index;
        return nullptr;
    }
    // OpenScope pushes a scope that EndBlockConfiguration pops; nested items then look labels up
    // in the statement's own table, and the region stays unchanged if it has none.
    auto *blockConf = new CSBlockConf(labelName, OpenScope());
    blockConf->SetRange(index);
    if (CSSymTable *inner = statement->GetSymTable())
        CSConfigurationScope = inner;
    return blockConf;
}

// A null blockConf means Begin refused and opened no scope, so only the items are freed and
// nothing is popped.
CSBlockConf *CSParseContext::EndBlockConfiguration(CSBlockConf *blockConf, CSBlockConfArray *items)
{
    if (!blockConf) {
        delete items;
        return nullptr;
    }
    blockConf->SetSubBlocks(items);
    // The configured region returns to the table that owns the label, the one searched when this
    // configuration began.
    CSConfigurationScope = blockConf->GetLabel()->GetSymOwner();
    CSCurrentScope = CSCurrentScope->PopChild();
    return blockConf;
}

CSBlockConfArray *CSParseContext::AddConfigurationItem(CSBlockConfArray *list, CSBlockConf *item)
{
    if (!item)
        return list;
    // The first item needs no duplicate check.
    if (!list) {
        list = new CSBlockConfArray;
        list->Add(item);
        return list;
    }
    // Two configurations of one label clash when either lacks an index; two indexed ones are both
    // kept and their indexes are not compared. Example: "for g(1)" then "for g(2)" is allowed,
    // "for g" then "for g(1)" is refused and the new item deleted.
    for (int i = 0; i < list->GetSize(); ++i) {
        const CSBlockConf *earlier = list->GetAt(i);
        // LRM 93 1.3.1: one block configuration per block, or per index of a generate.
        if (earlier->GetLabel() == item->GetLabel() &&
            (!item->GetRange() || !earlier->GetRange())) {
            ReportAtScanner(MsgDuplicateBlock, item->GetLabel()->GetNameStr());
            delete item;
            return list;
        }
    }
    list->Add(item);
    return list;
}

// ------------------------------------------------------------- component configurations

namespace {

const CSError MsgEmptyBinding(CSErr_Error, "CSVHDL0235",
                              "Component config. with an entity aspect MUST have generic and/or "
                              "port maps specified");
const CSError MsgNotComponentLabel(CSErr_Error, "CSVHDL0242",
                                   "Label '%s' is NOT a component label");
const CSError MsgNoPrimaryBinding(CSErr_Error, "CSVHDL0243",
                                  "Primary binding indication for label '%s' is missing in "
                                  "architecture '%s'");
const CSError MsgDifferentBindings(CSErr_Error, "CSVHDL0245",
                                   "All components being configured without a binding "
                                   "indication MUST be bound to the same entity aspect");
const CSError MsgIncrementalAspect(CSErr_Error, "CSVHDL0293",
                                   "The entity aspect for label '%s' must name what its primary "
                                   "binding indication in architecture '%s' names");
const CSError MsgOtherComponent(CSErr_Error, "CSVHDL0246",
                                "Label '%s' is not an an instantiation of COMPONENT '%s'");
const CSError MsgNoDefaultBinding(CSErr_Abort, "CSVHDL0248",
                                  "Could not generate a default binding indication for a "
                                  "component configuration (%s) without an explicit binding "
                                  "indication");
const CSError MsgBlockOfConfiguration(CSErr_Abort, "CSVHDL0249",
                                      "Design unit '%s' is a CONFIGURATION. Not expecting a block "
                                      "configuration for this");
const CSError MsgPackageBinding(CSErr_Abort, "CSVHDL0250",
                                "Cannot use PACKAGE '%s' to configure a component");
const CSError MsgBlockName(CSErr_Abort, "CSVHDL0251",
                           "Block name '%s' must match architecture name '%s' being configured");
const CSError MsgOpenBinding(CSErr_Abort, "CSVHDL0252",
                             "Primary binding indication for label '%s' in arch '%s' is OPEN. "
                             "Cannot specify a block configuration for this");

// A component configuration being read: the configuration (null until its binding is done,
// or after an error), and the regions to restore at its END.
struct ComponentConfigurationLevel {
    // Set by EndComponentBinding once a configuration is accepted; stays null when it was refused
    // or deleted.
    CSCompConf *configuration;
    // Saved by BeginComponentConfiguration and restored by EndComponentConfiguration.
    CSSymTable *configurationScope;
    CSSymTable *currentScope;
};

// A function-local static shared by every parse context: BeginComponentConfiguration pushes,
// EndComponentConfiguration pops, ForgetComponentConfigurations empties.
std::vector<ComponentConfigurationLevel> &OpenComponentConfigurations()
{
    static std::vector<ComponentConfigurationLevel> open;
    return open;
}

bool SameComponent(const CSComponentName *a, const CSComponentName *b)
{
    // Names are compared case-sensitively; a null component never matches.
    return a && b && std::strcmp(a->GetNameStr(), b->GetNameStr()) == 0;
}

// The instance a label of the configured region labels; null for anything else.
CSCompInst *InstanceOfLabel(const CSSymbol *symbol)
{
    const auto *label = dynamic_cast<const CSLabelName *>(symbol);
    CSStatement *statement = label ? label->GetStatement() : nullptr;
    return statement && statement->IsACompInst() ? static_cast<CSCompInst *>(statement) : nullptr;
}

CSArchitecture *ConfiguredArchitecture()
{
    auto *configuration = dynamic_cast<CSConfiguration *>(CSCurrentUnit);
    return configuration ? configuration->GetArchitecture() : nullptr;
}

// An empty string when no architecture is configured, so message formatting always gets text.
const char *ArchitectureFullName()
{
    CSArchitecture *architecture = ConfiguredArchitecture();
    return architecture ? static_cast<const char *>(architecture->GetFullName()) : "";
}

// The configuration specification of the configured region for the component and label.
const CSCompConf *ConfigurationSpecification(const CSCompConf *configuration, const char *label)
{
    // Null when no region is being configured or it has no specification for this component and
    // label.
    const CSCompConfArray *specifications =
        CSConfigurationScope ? CSConfigurationScope->GetCompConfs() : nullptr;
    return specifications ? specifications->Lookup(configuration->GetComponent(), label) : nullptr;
}

// What an entity aspect binds to: OPEN, or an entity (a unit of that library and primary
// name: a unit read back from the library is another object) with the name of one of its
// architectures or none; a configuration stands for the architecture it configures.
struct AspectTarget {
    bool open;
    const CSDesignUnit *entity;
    const char *architecture;
};

// A configuration is replaced by the architecture it configures, and an architecture's own name
// overrides archName; the entity field holds the resulting unit, compared only through SameEntity.
AspectTarget TargetOf(const CSDesignUnit *unit, const char *archName, bool open)
{
    if (const auto *configuration = dynamic_cast<const CSConfiguration *>(unit))
        unit = configuration->GetArchitecture();
    const auto *architecture = dynamic_cast<const CSArchitecture *>(unit);
    if (architecture && architecture->GetArchName())
        archName = architecture->GetArchName()->GetNameStr();
    return {open, unit, archName};
}

bool SameEntity(const CSDesignUnit *a, const CSDesignUnit *b)
{
    // Library and primary names are compared without case, so two objects for the same unit match;
    // a unit without a library matches nothing.
    return a && b && a->GetLibrary() && b->GetLibrary() &&
           a->GetLibrary()->GetName().CompareNoCase(b->GetLibrary()->GetName()) == 0 &&
           a->GetPrimaryName().CompareNoCase(b->GetPrimaryName()) == 0;
}

// LRM 93 1.3.2: an entity aspect in an incremental binding indication names OPEN when the
// primary binding is OPEN; else the primary binding's entity, and its architecture when the
// primary binding names one.
bool NamesThePrimaryBinding(const CSCompConf &primary, const CSBindingIndication &incremental)
{
    // Example: primary ENTITY work.e(rtl) against incremental ENTITY work.e gives false, because
    // the named architecture is missing; against ENTITY work.e(RTL) it gives true. A primary with
    // no architecture accepts any architecture named.
    const AspectTarget bound =
        TargetOf(primary.GetInstantiatedUnit(), primary.GetArchName(), primary.IsOpen());
    const AspectTarget named = TargetOf(incremental.unit, incremental.archName, incremental.open);
    // If either side is OPEN, they agree only when both are.
    if (bound.open || named.open)
        return bound.open == named.open;
    if (!SameEntity(bound.entity, named.entity))
        return false;
    return !bound.architecture ||
           (named.architecture && strcasecmp(bound.architecture, named.architecture) == 0);
}

// Removes the labels of the configuration (from the last) that keep refuses.
template <class Keep> void FilterLabels(CSCompConf *configuration, Keep &&keep)
{
    // Walking from the end keeps RemoveAt from shifting labels not yet visited; a null label list
    // leaves nothing to filter.
    CStringArray *labels = configuration->GetLabels();
    for (int i = labels ? labels->GetSize() - 1 : -1; i >= 0; --i) {
        if (!keep(static_cast<const char *>(labels->GetAt(i))))
            labels->RemoveAt(i);
    }
}

// The unit the instances of the listed labels are bound to by the configured architecture's
// specifications (or by default); null after an error or without labels.
CSDesignUnit *BindingOfLabels(CSCompConf *configuration)
{
    // The first kept label fixes the unit; a later label bound to a different object is reported
    // and removed. A label refused for an OPEN binding does not count as first, so the next label
    // sets the unit instead.
    CSDesignUnit *unit = nullptr;
    bool first = true;
    FilterLabels(configuration, [&](const char *label) {
        CSDesignUnit *bound = nullptr;
        if (const CSCompConf *specification = ConfigurationSpecification(configuration, label)) {
            if (specification->IsOpen()) {
                ReportAtScanner(MsgOpenBinding, label, ArchitectureFullName());
                return false;
            }
            bound = specification->GetInstantiatedUnit();
            // ENTITY e(a): the configuration specification binds the architecture.
            if (bound && bound->GetType() == CSUnitEntity && specification->GetArchName())
                bound = TheParseContext.FindEntityAspectUnit(bound, specification->GetArchName());
        } else {
            // LRM 93 5.2.2: the default binding, an entity of the component's name.
            bound = CSLibraries::FindUnit(nullptr, configuration->GetComponent()->GetNameStr());
        }
        // Bindings agree only when they are the same object, and a null default binding counts as
        // a unit like any other.
        if (!first && bound != unit) {
            ReportAtScanner(MsgDifferentBindings);
            return false;
        }
        unit = bound;
        first = false;
        return true;
    });
    return unit;
}

// A configuration whose every named label was refused configures nothing: it is deleted
// rather than left to stand for OTHERS.
bool DropWithoutLabels(CSCompConf *configuration)
{
    // A null label list does not count as empty and is kept; after a true return the configuration
    // is gone and must not be touched.
    if (!configuration->GetLabels() || !configuration->GetLabels()->IsEmpty())
        return false;
    delete configuration;
    return true;
}

} // namespace

// Fills the labels with every instance of the same component in the configured region, walked from
// last local symbol to first; without a configured region the labels stay as they were.
void CSParseContext::CollectComponentLabels(CSCompConf *configuration)
{
    if (!CSConfigurationScope)
        return;
    const bool others = configuration->IsOthers();
    // Configurations already added at this level; for OTHERS their labels are skipped below.
    const CSCompConfArray *configured = CSCurrentScope->GetCompConfs();
    auto *labels = new CStringArray;
    CSSymHash *symbols = CSConfigurationScope->GetLocalSymbols();
    for (int i = CSConfigurationScope->GetLocalSymbolCount() - 1; i >= 0; --i) {
        CSSymbol *symbol = symbols->GetAt(i);
        const CSCompInst *instance =
            symbol->GetEntityTag() == CSTagLabel ? InstanceOfLabel(symbol) : nullptr;
        if (!instance || !SameComponent(instance->GetComponent(), configuration->GetComponent()))
            continue;
        // OTHERS: the instances that no configuration of this level names yet.
        if (others && configured &&
            configured->Lookup(configuration->GetComponent(), symbol->GetNameStr()))
            continue;
        labels->Add(symbol->GetNameStr());
    }
    configuration->SetLabels(labels);
}

void CSParseContext::BeginComponentConfiguration(CSCompConf *configuration)
{
    // The level is pushed before the binding is read, saving both scopes; the binding indication
    // is then read with the component's scope as fake scope.
    OpenComponentConfigurations().push_back({nullptr, CSConfigurationScope, CSCurrentScope});
    CSSymTable::SetFakeScope(ComponentScopeOf(configuration));
}

void CSParseContext::EndComponentBinding(CSCompConf *configuration, CSBindingIndication *binding)
{
    // Reset first so every early return leaves no fake scope behind.
    CSSymTable::SetFakeScope(nullptr);
    // With no configuration or no configured architecture it is deleted, and the pushed level
    // keeps a null configuration.
    if (!configuration || !ConfiguredArchitecture()) {
        delete configuration;
        return;
    }
    // Explicit labels must each instantiate this component; the rest are reported and removed, and
    // an emptied configuration is deleted.
    if (!configuration->IsOthersOrAll()) {
        FilterLabels(configuration, [&](const char *label) {
            CSSymbol *found = CSConfigurationScope->LookupHere(label);
            const CSCompInst *instance = InstanceOfLabel(found);
            if (instance && SameComponent(instance->GetComponent(), configuration->GetComponent()))
                return true;
            if (instance) {
                ReportAtScanner(MsgOtherComponent, label,
                                configuration->GetComponent()->GetNameStr());
                MsgSeeStatement.PrintSymbol(found, label);
            } else {
                ReportAtScanner(MsgNotComponentLabel, label);
            }
            // Overloaded lookup results are deleted after use, as in BeginBlockConfiguration.
            if (found && found->IsOverloadedSymbol())
                delete found;
            return false;
        });
        if (DropWithoutLabels(configuration))
            return;
    } else {
        CollectComponentLabels(configuration);
    }
    // A binding with no entity aspect, OPEN, generic map or port map is reported and then handled
    // as if absent.
    if (binding && !binding->unit && !binding->open && !binding->generics && !binding->ports) {
        ReportAtScanner(MsgEmptyBinding);
        binding = nullptr;
    }
    // Without a binding the configuration joins the current level unchanged, where
    // CollectComponentLabels's OTHERS check will see it.
    if (!binding) {
        CSCurrentScope->AddCompConf(configuration);
        OpenComponentConfigurations().back().configuration = configuration;
        return;
    }
    // Labels without a primary specification pass; those whose specification disagrees with the
    // entity aspect are reported and removed.
    if (binding->unit || binding->open) {
        // An incremental binding with an entity aspect: the primary binding's must agree.
        FilterLabels(configuration, [&](const char *label) {
            const CSCompConf *specification = ConfigurationSpecification(configuration, label);
            if (!specification || NamesThePrimaryBinding(*specification, *binding))
                return true;
            ReportAtScanner(MsgIncrementalAspect, label, ArchitectureFullName());
            return false;
        });
        if (DropWithoutLabels(configuration))
            return;
    } else {
        // Incremental binding (LRM 93 5.2.1): the architecture's specification gave the unit.
        FilterLabels(configuration, [&](const char *label) {
            const CSCompConf *specification = ConfigurationSpecification(configuration, label);
            if (!specification) {
                ReportAtScanner(MsgNoPrimaryBinding, label, ArchitectureFullName());
                return false;
            }
            // Only the first label visited, the last in the list, fills the binding from its
            // specification; later labels are checked to have one but not compared.
            if (!binding->unit && !binding->open) {
                binding->unit = specification->GetInstantiatedUnit();
                binding->open = specification->IsOpen();
                binding->archName = specification->GetArchName();
            }
            return true;
        });
        configuration->SetUnitFromPrimary();
        if (DropWithoutLabels(configuration))
            return;
    }
    // Only a configuration that survived every filter is applied and recorded as the innermost
    // open one.
    ApplyBindingIndication(configuration, binding);
    OpenComponentConfigurations().back().configuration = configuration;
}

// Null when no level is open or the innermost one's configuration was refused.
CSCompConf *CSParseContext::OpenComponentConfiguration() const
{
    return OpenComponentConfigurations().empty()
               ? nullptr
               : OpenComponentConfigurations().back().configuration;
}

CSCompConf *CSParseContext::BeginComponentBlockConfiguration(CSCompConf *configuration,
                                                             const char *blockName)
{
    if (!configuration || !ConfiguredArchitecture())
        return configuration;
    CSComponentName *component = configuration->GetComponent();
    // Explicit labels with no unit yet take the one their bindings share; a disagreement or
    // failure leaves the configuration without a block configuration.
    if (configuration->GetLabels() && !configuration->GetLabels()->IsEmpty() &&
        !configuration->GetInstantiatedUnit()) {
        CSDesignUnit *unit = BindingOfLabels(configuration);
        if (!unit)
            return configuration;
        configuration->SetInstantiatedUnit(unit);
    }
    CSDesignUnit *unit = configuration->GetInstantiatedUnit();
    // Nothing bound: the default is the entity named like the component, and anything else is
    // refused.
    if (!unit) {
        unit = CSLibraries::FindUnit(nullptr, component->GetNameStr());
        if (!unit || unit->GetType() != CSUnitEntity) {
            ReportAtScanner(MsgNoDefaultBinding, component->GetNameStr());
            return configuration;
        }
    }
    // A configuration or package cannot have a block configuration; an architecture must carry the
    // block name, and an entity takes the architecture that the block name picks.
    switch (unit->GetType()) {
    case CSUnitConfiguration:
        ReportAtScanner(MsgBlockOfConfiguration, static_cast<const char *>(unit->GetPrimaryName()));
        return configuration;
    case CSUnitArchitecture: {
        const char *own = static_cast<CSArchitecture *>(unit)->GetArchName()->GetNameStr();
        // Example: bound architecture rtl with "for beh" reports MsgBlockName("beh", "rtl"); a
        // missing block name is reported with empty text.
        if (!blockName || std::strcmp(own, blockName) != 0) {
            ReportAtScanner(MsgBlockName, blockName ? blockName : "", own);
            return configuration;
        }
        break;
    }
    case CSUnitEntity:
        unit = FindEntityAspectUnit(unit, blockName);
        break;
    default:
        ReportAtScanner(MsgPackageBinding, static_cast<const char *>(unit->GetPrimaryName()));
        return configuration;
    }
    // FindEntityAspectUnit may find nothing; the configuration then gets no block configuration.
    if (!unit)
        return configuration;
    configuration->SetInstantiatedUnit(unit);
    // Labels inside are now looked up in the bound unit, and OpenScope pushes a scope for the
    // block configuration; the unit is also recorded as an external unit of the current one.
    CSConfigurationScope = unit->GetThisUnitSymTable();
    configuration->SetBlockConf(new CSBlockConf(nullptr, OpenScope()));
    CSCurrentUnit->AddExternUnit(unit);
    return configuration;
}

void CSParseContext::EndComponentBlockConfiguration(CSCompConf *configuration,
                                                    CSBlockConfArray *items)
{
    // No block configuration means Begin refused, so the items are freed instead.
    CSBlockConf *blockConf = configuration ? configuration->GetBlockConf() : nullptr;
    if (!blockConf) {
        delete items;
        return;
    }
    blockConf->SetSubBlocks(items);
}

void CSParseContext::EndComponentConfiguration()
{
    if (OpenComponentConfigurations().empty())
        return;
    // Both scopes saved at the matching Begin are restored; the configuration itself is not
    // deleted here.
    const ComponentConfigurationLevel closed = OpenComponentConfigurations().back();
    OpenComponentConfigurations().pop_back();
    CSConfigurationScope = closed.configurationScope;
    CSCurrentScope = closed.currentScope;
}

void CSParseContext::ForgetComponentConfigurations()
{
    // Drops every open level without restoring any saved scope.
    OpenComponentConfigurations().clear();
}
