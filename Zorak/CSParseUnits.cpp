// Design units made at their headers (packages, package bodies, entities, architectures,
// configurations), tied to their primary units, and the checks of a complete region.
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Platform/ClassCast.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSDeclarationActions.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"

namespace {

const CSError MsgPackageNotFound(CSErr_Abort, "CSVHDL0060",
                                 "Package '%s' not found. can't continue");
const CSError MsgNotAPackage(CSErr_Abort, "CSVHDL0061", "'%s' is not a package. can't continue");
const CSError MsgNotAnEntity(CSErr_Abort, "CSVHDL0153", "'%s' is not an ENTITY. can't continue");
const CSError MsgNoEntity(CSErr_Abort, "CSVHDL0154",
                          "Could not find the named entity for architecture/configuration '%s'");
const CSError MsgNotAPrimaryUnit(CSErr_Abort, "CSVHDL0155",
                                 "'%s' is not a primary design unit of library 'work'");
const CSError MsgNotAnEntityName(CSErr_Abort, "CSVHDL0170", "'%s' is not an ENTITY name");
const CSError MsgNoArchitecture(CSErr_Abort, "CSVHDL0171", "Could not find ARCHITECTURE '%s.%s'");
const CSError MsgUnqualifiedUnit(CSErr_Error, "CSVHDL0193",
                                 "Invalid design unit name '%s'. Try qualifying it by a library "
                                 "name");
const CSError MsgUndefinedLabel(CSErr_Error, "CSVHDL0210",
                                "Undefined label '%s' referenced in attribute specification");
const CSError MsgNoFullType(CSErr_Error, "CSVHDL0212",
                            "No type definition for incomplete type '%s' given");
const CSError MsgNoBody(CSErr_Error, "CSVHDL0213", "No body for '%s'");
const CSError MsgConfigurationNamedAsEntity(CSErr_Abort, "CSVHDL0234",
                                            "CONFIGUARION and ENTITY names cannot be the same "
                                            "-- '%s'");
const CSError MsgDeferredNeverSet(CSErr_Error, "CSVHDL0278",
                                  "Deferred constant '%s' is never assigned a value");

// The header of a subprogram as the message names it.
std::string HeaderText(const CSProcedureName *subprogram)
{
    std::ostringstream header;
    subprogram->PrintHeader(header, 0);
    std::string text = header.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

// ------------------------------------------------------------------------- design units

void CSParseContext::PrintParsingBanner(const char *kind, const char *name, const char *inner)
{
    if (CSGlobalOptionSilent)
        return;
    std::cout << "Parsing " << kind << ":" << name;
    if (inner)
        std::cout << "(" << inner << ")";
    const char *file = CSSymTable::CSLexerFileName;
    std::cout << " @ line " << (file ? file : "") << ":" << ScannerLine() << std::endl;
}

void CSParseContext::AdoptPrimaryUnit(CSDesignUnit *unit)
{
    CSCurrentUnit = unit;
    unit->SetSymbolTable(CSCurrentScope);
    unit->SetCurrentSource(CSSymTable::CSLexerFileName);
    CSCurrentScope->SetSource();
    RecordContextUnits();
}

void CSParseContext::AdoptSecondaryUnit(CSDesignUnit *unit, CSDesignUnit *primary)
{
    auto *own = new CSSymTable(nullptr, nullptr);
    unit->GetSymbolTable()->AddSpecialChild(own);
    if (CSUseContext *context = CSCurrentScope->GetContext()) {
        for (int i = 0; i < context->GetSize(); ++i) {
            const CSUseItem *item = context->GetAt(i);
            const auto *unitItem = CLASS_CAST(CSUseLibUnit, item);
            CSDesignUnit *named = unitItem ? unitItem->GetUnit() : nullptr;
            if (named && named->GetLibrary() == primary->GetLibrary() &&
                std::strcmp(named->GetPrimaryName(), primary->GetPrimaryName()) == 0)
                continue;
            own->AddUseClause(static_cast<CSUseItem *>(item->Dup()));
            if (named)
                unit->AddExternUnit(named);
        }
    }
    unit->SetCurrentSource(CSSymTable::CSLexerFileName);
    // The context clause's region has given what it held.
    delete CSCurrentScope;
    CSCurrentScope = own;
    own->SetSource();
}

void CSParseContext::BeginPackage(const char *name)
{
    RegisterUnitName(name);
    PrintParsingBanner("Package", name);
    AdoptPrimaryUnit(new CSPackage(name, nullptr));
}

void CSParseContext::BeginSecondaryUnit(CSDesignUnit *primary,
                                        const std::function<CSDesignUnit *()> &make)
{
    // The secondary unit's copy of the primary unit's region takes its symbols as its own
    // (the copy marks them internal); the primary unit, saved, is left as it is, also while
    // its archive or a unit that refers to it is still being written.
    m_primaryUnit = primary;
    CSDesignUnit *unit = make();
    CSCurrentUnit = unit;
    RegisterUnitName(unit->GetFullName());
    AdoptSecondaryUnit(unit, primary);
}

void CSParseContext::BeginPackageBody(const char *name)
{
    PrintParsingBanner("Package Body", name);
    CSDesignUnit *found = CSLibraries::FindUnit("work", name);
    if (!found)
        ReportAtScanner(MsgPackageNotFound, name);
    else if (found->GetType() != CSUnitPackage)
        ReportAtScanner(MsgNotAPackage, name);
    if (!found || found->GetType() != CSUnitPackage)
        return; // an exit function that returns leaves the header without a unit
    auto *package = static_cast<CSPackage *>(found);
    BeginSecondaryUnit(package, [package] { return new CSPackageBody(package); });
}

void CSParseContext::BeginEntity(const char *name)
{
    RegisterUnitName(name);
    PrintParsingBanner("Entity", name);
    AdoptPrimaryUnit(new CSEntity(name, nullptr));
    DiscardPendingFormals();
    delete m_generics;
    delete m_ports;
    m_generics = m_ports = nullptr;
}

void CSParseContext::SetEntityInterface()
{
    DiscardPendingFormals(); // a clause that a syntax error broke off
    auto *entity = static_cast<CSEntity *>(CSCurrentUnit);
    if (entity && m_generics)
        entity->SetGenerics(m_generics);
    if (entity && m_ports)
        entity->SetPorts(m_ports);
    m_generics = m_ports = nullptr;
    m_formalList = nullptr;
}

void CSParseContext::BeginArchitecture(const char *name, CSDesignUnit *unit)
{
    auto *entity = dynamic_cast<CSEntity *>(unit);
    if (!unit)
        ReportAtScanner(MsgNoEntity, name);
    else if (!entity || unit->GetType() != CSUnitEntity)
        ReportAtScanner(MsgNotAnEntity, static_cast<const char *>(unit->GetName()));
    if (!entity || unit->GetType() != CSUnitEntity)
        return; // an exit function that returns leaves the header without a unit
    PrintParsingBanner("Architecture", static_cast<const char *>(entity->GetName()), name);
    BeginSecondaryUnit(entity, [name, entity] { return new CSArchitecture(name, entity); });
}

void CSParseContext::BeginConfiguration(const char *name, CSDesignUnit *unit)
{
    RegisterUnitName(name);
    auto *entity = dynamic_cast<CSEntity *>(unit);
    if (!unit)
        ReportAtScanner(MsgNoEntity, name);
    else if (!entity || unit->GetType() != CSUnitEntity)
        ReportAtScanner(MsgNotAnEntity, static_cast<const char *>(unit->GetName()));
    else if (std::strcmp(entity->GetName(), name) == 0)
        ReportAtScanner(MsgConfigurationNamedAsEntity, name);
    if (!entity || unit->GetType() != CSUnitEntity || std::strcmp(entity->GetName(), name) == 0)
        return; // an exit function that returns leaves the header without a unit
    PrintParsingBanner("Configuration", name);
    // Labels of the configured design are looked up in other units' regions meanwhile.
    CSSymTable::DisableCache();
    AdoptPrimaryUnit(new CSConfiguration(name, entity));
    CSConfigurationScope = entity->GetSymbolTable();
    m_configurationScope = CSCurrentScope;
}

void CSParseContext::EndConfiguration(const char *name, const char *endName)
{
    CheckEndLabel("Configuration", name, endName);
    CSConfigurationScope = nullptr;
    if (m_configurationScope)
        CSCurrentScope = m_configurationScope;
    m_configurationScope = nullptr;
}

void CSParseContext::SetConfiguredArchitecture(const char *name)
{
    auto *configuration = dynamic_cast<CSConfiguration *>(CSCurrentUnit);
    if (!configuration || !configuration->GetEntity())
        return;
    auto *architecture =
        static_cast<CSArchitecture *>(FindEntityAspectUnit(configuration->GetEntity(), name));
    if (!architecture)
        return; // an exit function that returns leaves the configuration without it
    configuration->SetArchitecture(architecture);
    configuration->AddExternUnit(architecture);
    // The architecture's own region is the special child below its copy of the entity's.
    CSSymTable *scope = architecture->GetSymbolTable();
    if (scope && scope->GetNumChildren() > 0)
        scope = scope->GetChild(0);
    CSConfigurationScope = scope;
}

CSDesignUnit *CSParseContext::FindEntityAspectUnit(CSDesignUnit *unit, const char *archName)
{
    if (!unit)
        return nullptr;
    if (unit->GetType() != CSUnitEntity)
        ReportAtScanner(MsgNotAnEntityName, static_cast<const char *>(unit->GetFullName()));
    if (unit->GetType() != CSUnitEntity || !archName)
        return unit->GetType() == CSUnitEntity ? unit : nullptr;
    const CString fullName = unit->GetPrimaryName() + "(" + archName + ")";
    const char *library = unit->GetLibrary()->GetName();
    CSDesignUnit *architecture = CSLibraries::FindUnit(library, fullName);
    if (!architecture || architecture->GetType() != CSUnitArchitecture)
        ReportAtScanner(MsgNoArchitecture, library, static_cast<const char *>(fullName));
    return architecture && architecture->GetType() == CSUnitArchitecture ? architecture : nullptr;
}

CSDesignUnit *CSParseContext::LookupWorkPrimaryUnit(const char *name, int report)
{
    if (report)
        ReportAtScanner(MsgUnqualifiedUnit, name);
    CSDesignUnit *unit = CSLibraries::FindUnit("work", name);
    if (!unit && !report)
        ReportAtScanner(MsgNotAPrimaryUnit, name);
    return unit;
}

// ------------------------------------------------------------------------ end of a region

void CSParseContext::CheckEndOfRegion(CSSymTable *scope, int checkBodies, int checkLabels,
                                      int checkDeferred)
{
    // Attribute specifications of labels that no statement of the region declared: the
    // placeholder named by them is freed once no specification names it any more.
    if (CSAttrValues *values = scope->GetAttrs()) {
        for (int i = values->GetUpperBound(); i >= 0; --i) {
            CSAttrStore *store = values->GetAt(i);
            CSSymbol *label = store->GetTarget();
            if (!IsUnknownName(label))
                continue;
            MsgUndefinedLabel.PrintSourceL(CSSymTable::CSLexerFileName, label->GetLineNo(),
                                           label->GetNameStr());
            values->RemoveAt(i);
            delete store;
            bool stillNamed = false;
            for (int j = 0; j < values->GetSize() && !stillNamed; ++j)
                stillNamed = values->GetAt(j)->GetTarget() == label;
            if (!stillNamed)
                delete label;
        }
    }
    if (checkLabels)
        CheckConfiguredLabels(scope);

    CSSymHash *symbols = scope->GetLocalSymbols();
    for (int i = scope->GetLocalSymbolCount() - 1; i >= 0; --i) {
        CSSymbol *symbol = symbols->GetAt(i);
        // An alias of a subprogram is marked as one too, but has no body of its own.
        if (auto *subprogram = CLASS_CAST(CSProcedureName, symbol)) {
            if (checkBodies && !subprogram->HasBody() && !subprogram->IsImplicit()) {
                ReportAtScanner(MsgNoBody, HeaderText(subprogram).c_str());
                continue;
            }
        }
        const auto *completed = CLASS_CAST(CSIncompleteType, symbol);
        if (symbol->IsType() && static_cast<CSType *>(symbol)->IsIncompleteType() &&
            !(completed && completed->GetFinalType())) {
            ReportAtScanner(MsgNoFullType, symbol->GetNameStr());
        } else if (checkDeferred && symbol->IsName() && !symbol->IsAlias() &&
                   static_cast<CSName *>(symbol)->IsDeferredConstant()) {
            // An alias of a constant counts as deferred in the tree, but is no declaration
            // that a package body completes.
            ReportAtScanner(MsgDeferredNeverSet, symbol->GetNameStr());
        }
    }
}
