// The parse context's state and the life of a design unit inside a design file: the implicit
// context of every unit, context clauses, the names repeated after END, the duplicate-unit
// warning, and the end of a unit with its checks, its save and its release.
#include "Zorak/CSParseContext.h"

#include <cstdarg>
#include <cstring>
#include <iostream>
#include <strings.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSStringHash.h"
#include "Platform/ClassCast.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"
#include "Zorak/CSCompilerMain.h"
#include "Zorak/CSDeclarationActions.h"
#include "Zorak/CSHeapPages.h"
#include "Zorak/CSParseValue.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/CSTokenClassifier.h"

CSSymTable *CSCurrentScope = nullptr;
CSSymTable *CSConfigurationScope = nullptr;
CSDesignUnit *CSCurrentUnit = nullptr;

CSParseContext TheParseContext;

namespace {

const CSError MsgUnitRepeated(CSErr_Warning, "CSVHDL0124",
                              "Design unit '%s' declared more than once in the same file");

// The placeholder text of a name that could not be an identifier.
const char *BadIdentifier()
{
    return CSStringHash::Get("???");
}

void ReportSyntaxErrorF(const char *format, ...) __attribute__((format(printf, 1, 2)));

void ReportSyntaxErrorF(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    va_end(args);
    ReportSyntaxError(text);
}

// The design unit that a use item names; null for LIBRARY clauses and USE lib.ALL.
CSDesignUnit *UnitOfUseItem(const CSUseItem *item)
{
    const auto *unitItem = CLASS_CAST(CSUseLibUnit, item);
    return unitItem ? unitItem->GetUnit() : nullptr;
}

// Two units of one library with one primary name: versions of one design unit.
bool SamePrimaryUnit(const CSDesignUnit *a, const CSDesignUnit *b)
{
    return a && b && a->GetLibrary() == b->GetLibrary() &&
           std::strcmp(a->GetPrimaryName(), b->GetPrimaryName()) == 0;
}

// The outermost region above scope.
CSSymTable *RootOf(CSSymTable *scope)
{
    while (scope->GetParent())
        scope = scope->GetParent();
    return scope;
}

} // namespace

CSParseContext::CSParseContext() = default;

CSParseContext::~CSParseContext()
{
    // A run ended early (too many errors) leaves the unit's placeholders queued. Those of
    // the units kept unsaved go last: nothing reads them any more.
    ReleasePlaceholders();
    for (int i = m_keptPlaceholders.GetUpperBound(); i >= 0; --i)
        delete m_keptPlaceholders.GetAt(i);
}

void CSParseContext::ReleasePlaceholders()
{
    if (m_keepPlaceholders) {
        m_keptPlaceholders.Append(m_placeholders);
        m_keepPlaceholders = false;
    } else {
        for (int i = m_placeholders.GetUpperBound(); i >= 0; --i)
            delete m_placeholders.GetAt(i);
    }
    m_placeholders.RemoveAll();
    ReleaseOpenStatements();
}

// ---------------------------------------------------------------- design-file lifecycle

void CSParseContext::BeginDesignUnit()
{
    CSHeapPages::AdviseGrownHeap();
    m_unitStartMs = MonotonicMs();
    CSCurrentUnit = nullptr;
    // Set at a secondary unit's header and cleared at its END; a parse abandoned in between
    // must not leave it to the next file.
    m_primaryUnit = nullptr;

    CSCurrentScope = new CSSymTable(nullptr, nullptr);
    EnableNameLookup();
    CSSymTable::EnableCache();
    CSConfigurationScope = nullptr;
    m_statementStack.RemoveAll();
    m_subprogramStack.RemoveAll();
    m_statementScopes.clear();
    m_pendingLabel = nullptr;

    // LRM 93 11.2: every design unit starts with LIBRARY std, work; USE std.standard.ALL.
    if (CSLibrary *std = CSLibraries::FindLibrary("std"))
        CSCurrentScope->AddUseClause(new CSUseItem(std));
    if (CSLibrary *work = CSLibraries::FindLibrary("work"))
        CSCurrentScope->AddUseClause(new CSUseItem(work));
    if (CSDesignUnit *standard = CSLibraries::FindUnit("std", "standard"))
        CSCurrentScope->AddUseClause(new CSUseLibUnitItem(standard, nullptr));
}

void CSParseContext::EndDesignUnit()
{
    CSSymTable::SetFakeScope(nullptr);
    if (CSCurrentUnit) {
        CloseUnitScopes();
        SettlePendingCalls();
        SaveCurrentUnit();
        CSCurrentUnit = nullptr;
        CSCurrentScope = nullptr;
    }
    ReleaseUnitObjects();
    if (m_vitalClause) {
        CSCompileUseVital2000 = m_savedVital2000;
        m_vitalClause = 0;
        m_savedVital2000 = 0;
    }
    BeginDesignUnit();
}

void CSParseContext::CloseUnitScopes()
{
    const CSDesignUnitType kind = CSCurrentUnit->GetType();
    if (kind == CSUnitPackageBody || kind == CSUnitArchitecture) {
        // A secondary unit's regions up to its copy of the primary unit's: a subprogram
        // declared in the package or entity without body is reported here.
        while (CSCurrentScope) {
            CheckEndOfRegion(CSCurrentScope, 1, 1, kind == CSUnitPackageBody);
            CSCurrentScope = CSCurrentScope->PopChild();
        }
        return;
    }
    CheckEndOfRegion(CSCurrentScope, 0, kind == CSUnitConfiguration ? 0 : 1, 0);
    CSCurrentScope = CSCurrentScope->PopChild();
}

void CSParseContext::SaveCurrentUnit()
{
    CSDesignUnit *unit = CSCurrentUnit;
    // A saved unit belongs to its library. A saved secondary unit (package body,
    // architecture) goes: no later unit of the run refers to it while it is analysed, as it
    // does to the primary units' declarations, and one asked for by name (a configuration
    // naming an architecture) is read again from the library; so a long run does not hold
    // every unit it analysed. It is cut from the run at its save, and freed on the library's
    // writer thread once its archive is made there (SaveAndRelease). A unit that is not saved
    // (an error was counted, or the save failed) stays with its library: the later units of
    // the run are analysed against it, so that an error in one unit does not refuse the units
    // that name it. Its expressions may name placeholders, which then stay as long as it
    // does.
    const CSDesignUnitType kind = unit->GetType();
    const bool release = kind == CSUnitPackageBody || kind == CSUnitArchitecture;
    bool saved = false;
    if (CSError::ErrorCount == 0) {
        unit->SetSource(CSSymTable::CSLexerFileName);
        // A unit released goes with its save.
        const CString name = CSGlobalDebugLevel > 0 ? unit->GetFullName() : CString();
        if (CSGlobalDebugLevel > 0)
            PrintTimeMs(name + ": Parse Time:", TakeUnitTime());
        saved = (release ? unit->SaveAndRelease() : unit->Save(0)) != 0;
        if (CSGlobalDebugLevel > 0)
            PrintTimeMs(name + ": Disk IO Time:", TakeUnitTime());
    }
    if (saved)
        return;
    if (CSLibrary *library = unit->GetLibrary()) {
        library->KeepUnsavedUnit(unit);
        m_keepPlaceholders = true;
    } else {
        delete unit;
    }
}

long CSParseContext::TakeUnitTime()
{
    const long long now = MonotonicMs();
    const long long elapsed = now - m_unitStartMs;
    m_unitStartMs = now;
    return static_cast<long>(elapsed);
}

void CSParseContext::RegisterUnitName(const char *name)
{
    if (!m_unitNames.insert(name).second)
        ReportAtScanner(MsgUnitRepeated, name);
}

void CSParseContext::ClearUnitNames()
{
    m_unitNames.clear();
}

void CSParseContext::ReleaseUnitObjects()
{
    // A configuration specification broken off may have left a component's region, freed
    // below, for lookups to search first.
    CSSymTable::SetFakeScope(nullptr);
    DropPendingInterface();
    DiscardGroupParts();
    m_pendingCalls.clear();
    m_nestedOwners.clear();
    m_guardSignals.clear();
    if (CSCurrentUnit) {
        // The unit's END never came: its regions, the current one among them, go with it.
        ReleaseLabelPlaceholders(CSCurrentUnit->GetSymbolTable());
        delete CSCurrentUnit;
        CSCurrentUnit = nullptr;
    } else if (CSCurrentScope) {
        ReleaseLabelPlaceholders(RootOf(CSCurrentScope));
        delete RootOf(CSCurrentScope);
    }
    CSCurrentScope = nullptr;
    ReleasePlaceholders();
}

void CSParseContext::QueuePlaceholder(CSSymbol *placeholder)
{
    m_placeholders.Add(placeholder);
}

// ---------------------------------------------------------------------- context clauses

void CSParseContext::AddLibraryClause(char *name)
{
    if (std::strcmp(name, "vital2000") == 0 && !m_vitalClause) {
        m_vitalClause = 1;
        m_savedVital2000 = CSCompileUseVital2000;
        CSCompileUseVital2000 = 1;
    }
    if (CSLibrary *library = CSLibraries::FindLibrary(name))
        CSCurrentScope->AddUseClause(new CSUseItem(library));
    else
        ReportSyntaxErrorF("Invalid library name '%s'", name);
    FreeTokenText(name);
}

bool CSParseContext::IsOwnUnit(const CSDesignUnit *unit) const
{
    return SamePrimaryUnit(m_primaryUnit ? m_primaryUnit : CSCurrentUnit, unit);
}

void CSParseContext::AddUseUnitClause(CSLibrary *library, CSDesignUnit *unit)
{
    if (IsOwnUnit(unit))
        return;
    CSCurrentScope->AddUseClause(new CSUseLibUnit(library, unit));
    if (CSCurrentUnit && unit)
        CSCurrentUnit->AddExternUnit(unit);
}

void CSParseContext::AddUseItemClause(CSDesignUnit *unit, CSSymbol *item)
{
    if (item && item->IsOverloadedSymbol()) {
        CSSymbol *first = static_cast<CSOverloadedSymbol *>(item)->GetAt(0);
        delete item;
        item = first;
    }
    if (IsOwnUnit(unit))
        return;
    CSCurrentScope->AddUseClause(new CSUseLibUnitItem(unit, item));
    if (CSCurrentUnit)
        CSCurrentUnit->AddExternUnit(unit);
}

void CSParseContext::RecordContextUnits()
{
    CSUseContext *context = CSCurrentScope ? CSCurrentScope->GetContext() : nullptr;
    if (!CSCurrentUnit || !context)
        return;
    for (int i = context->GetUpperBound(); i >= 0; --i) {
        CSDesignUnit *named = UnitOfUseItem(context->GetAt(i));
        if (!named)
            continue;
        if (SamePrimaryUnit(named, CSCurrentUnit)) {
            // A unit never depends on an older version of itself.
            delete context->GetAt(i);
            context->RemoveAt(i);
            CSCurrentScope->ClearCacheForChild();
        } else {
            CSCurrentUnit->AddExternUnit(named);
        }
    }
}

// ---------------------------------------------------------------------- names after END

const char *CSParseContext::CheckIdentifier(const char *text)
{
    if (text && text[0] != '"' && text[0] != '\'')
        return text;
    ReportSyntaxErrorF("Invalid identifier '%s'", text ? text : "???");
    return BadIdentifier();
}

void CSParseContext::CheckEndLabel(const char *kind, const char *expected, const char *found)
{
    if (expected == found || !found || (expected && std::strcmp(expected, found) == 0))
        return;
    const CString expecting = expected ? CString("(") + expected + ")" : CString("no label at all");
    ReportSyntaxErrorF("%s label '%s' at the end does not match. Expecting %s.", kind, found,
                       static_cast<const char *>(expecting));
}

void CSParseContext::CheckEndKeyword(const char *expected, const char *found)
{
    if (!expected || !found || strcasecmp(expected, found) == 0)
        return;
    ReportSyntaxErrorF("Keyword '%s' at the end does not match. Expecting '%s'", found, expected);
}
