// The search of the elaborated hierarchy by path name ("/tb/u1/clk", ":work:pkg:sig",
// "u1/*", "mem(3)") that the simulator's commands and scripts use to name signals and
// variables, and the one-level path form of a record.
#include "VhdlVM/CSElabInfo.h"

#include <string>
#include <vector>

#include "Common/CSError.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTAttrFuncs.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTSearchFilter.h"
#include "VhdlVM/CSRTSignal.h"

namespace {

const CSError MsgNotFound(CSErr_Note, "CSVHE0024", "Could not find signal/object(s) '%s'");

// Character literals and extended identifiers are quoted: they keep their case, blanks
// and separators.
bool IsQuote(char c)
{
    return c == '\'' || c == '\\';
}

bool IsSeparator(char c)
{
    return c == '/' || c == ':';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The index after the quoted part that starts at at: it ends at the next equal quote
// character, and a doubled one inside stands for itself.
size_t QuotedEnd(const std::string &text, size_t at)
{
    const char quote = text[at];
    size_t i = at + 1;
    while (i < text.size()) {
        if (text[i] != quote)
            ++i;
        else if (i + 1 < text.size() && text[i + 1] == quote)
            i += 2;
        else
            return i + 1;
    }
    return i;
}

// The names of a text, cut at white space, upper case folded to lower case outside
// quoted parts.
std::vector<std::string> CutNames(const char *text)
{
    const std::string all = text ? text : "";
    std::vector<std::string> names;
    std::string name;
    for (size_t i = 0; i < all.size();) {
        const char c = all[i];
        if (IsQuote(c)) {
            const size_t end = QuotedEnd(all, i);
            name.append(all, i, end - i);
            i = end;
            continue;
        }
        if (IsBlank(c)) {
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else {
            name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        ++i;
    }
    if (!name.empty())
        names.push_back(name);
    return names;
}

// The levels of a name, split at the separators outside quoted parts; the first level
// of an absolute name keeps a leading colon.
void SplitLevels(const std::string &name, CStringArray &levels)
{
    std::string level;
    size_t i = 0;
    if (!name.empty() && IsSeparator(name[0])) {
        level = ":";
        i = 1;
    }
    while (i < name.size()) {
        if (IsQuote(name[i])) {
            const size_t end = QuotedEnd(name, i);
            level.append(name, i, end - i);
            i = end;
            continue;
        }
        if (IsSeparator(name[i])) {
            levels.Add(CString(level));
            level.clear();
        } else {
            level += name[i];
        }
        ++i;
    }
    levels.Add(CString(level));
}

// The name as the message shows it: every separator outside quoted parts a colon.
std::string ShownName(const std::string &name)
{
    std::string shown;
    for (size_t i = 0; i < name.size();) {
        if (IsQuote(name[i])) {
            const size_t end = QuotedEnd(name, i);
            shown.append(name, i, end - i);
            i = end;
            continue;
        }
        shown += IsSeparator(name[i]) ? ':' : name[i];
        ++i;
    }
    return shown;
}

// Cuts the selection off a last level and returns it: the text from the first "." or
// "(" after the level's first character, or after the closing backslash of an extended
// identifier ("(3)" of "mem(3)", ".f" of "\R x\.f").
CString CutSelection(CString &level)
{
    const std::string text = level.c_str();
    const size_t from = !text.empty() && text[0] == '\\' ? QuotedEnd(text, 0) : 1;
    const size_t at = from < text.size() ? text.find_first_of(".(", from) : std::string::npos;
    if (at == std::string::npos)
        return CString();
    level = CString(text.substr(0, at));
    return CString(text.substr(at));
}

// The symbol the level names in the region (and the region it extends), when it is a
// name; overloaded names (subprograms, enumeration literals) name no object.
CSName *LookupName(CSSymTable *region, const CString &level)
{
    CSSymbol *symbol = region->LookupHere(level.c_str());
    if (symbol && symbol->IsOverloadedSymbol()) {
        delete symbol; // a set of homographs made for this lookup
        return nullptr;
    }
    return symbol && symbol->IsName() ? static_cast<CSName *>(symbol) : nullptr;
}

// An architecture's own region inside its entity's: where the names of an instance are
// declared. Null for a record without one.
CSSymTable *InstanceRegion(const CSElabInfo *record)
{
    const CSSymTable *table = record ? record->GetSymTable() : nullptr;
    return table && table->GetNumChildren() > 0 ? table->GetChild(0) : nullptr;
}

// The run-time signal of an elaborated signal name: in the slot before its value.
CSRTSignal *SignalOf(const CSName *name)
{
    CSEId before = name->GetEId();
    CSElabInfo::IncrementId(before, -1);
    if (!CSElabInfoBase::GetElabInfo(before.GetUnit()))
        return nullptr;
    return CSRTSignalInSlot(CSElabInfoBase::GetData(before));
}

// Hands every signal of the region to the filter, those of the region it extends first;
// returns how many.
int AddRegionSignals(CSRTSearchFilter &filter, CSSymTable *region, CSElabInfo *record)
{
    int added = 0;
    if (region->IsExtended() && region->GetParent())
        added += AddRegionSignals(filter, region->GetParent(), record);
    for (int i = 0; i < region->GetLocalSymbolCount(); ++i) {
        CSSymbol *symbol = region->GetLocalSymbols()->GetAt(i);
        if (!symbol->IsName() || !symbol->IsSignal() || symbol->IsAlias() ||
            symbol->GetEId().IsNull())
            continue;
        CSRTSignal *signal = SignalOf(static_cast<CSName *>(symbol));
        if (!signal)
            continue;
        CString path = record->GetInstPathName(symbol);
        filter.AddSignal(signal, path, record);
        ++added;
    }
    return added;
}

} // namespace

const char *CSElabInfo::GetPathNameRelative(CString &path) const
{
    if (const char *label = GetLabel())
        path = label;
    else if (const CSArchitecture *arch = GetArch())
        path = arch->GetPrimaryName();
    else
        return path;
    if (!m_pHierParent)
        path = ":" + path;
    path += ":";
    return path;
}

CString CSElabInfo::GetInstPathName(const CSSymbol *symbol) const
{
    return CSRTGetObjectPathName(symbol, 0, this);
}

void CSElabInfo::FindSignals(CSRTSearchFilter &filter, const char *names, const char *file,
                             int line, int relative)
{
    for (const std::string &name : CutNames(names))
        FindSignal(filter, CString(name), file, line, relative);
}

void CSElabInfo::FindSignal(CSRTSearchFilter &filter, const CString &name, const char *file,
                            int line, int relative)
{
    CStringArray levels;
    SplitLevels(name.c_str(), levels);
    if (FindSignal(filter, levels, relative))
        return;
    const std::string shown = ShownName(name.c_str());
    if (line < 0)
        MsgNotFound.PrintSource(file, shown.c_str());
    else
        MsgNotFound.PrintSourceL(file, line, shown.c_str());
}

int CSElabInfo::FindSignal(CSRTSearchFilter &filter, CStringArray &levels, int relative)
{
    if (levels.GetSize() == 0)
        return 0;
    const CString selection = CutSelection(levels.ElementAt(levels.GetUpperBound()));
    CSElabInfo *record = nullptr;
    CSSymbol *object = nullptr;
    CSSymTable *region = nullptr;
    if (!FindPath(levels, record, object, region, relative))
        return 0;
    // Values read now and later through the match's ids are this record's own.
    record->InstallFrame();
    if (!object)
        return AddRegionSignals(filter, region, record) > 0 ? 1 : 0;
    if (!object->IsName() || object->IsAlias() || object->GetEId().IsNull())
        return 0;
    auto *name = static_cast<CSName *>(object);
    if (!object->IsSignal()) {
        if (!filter.AllowVariables() || !(name->IsVariable() || name->IsConstant()))
            return 0;
        filter.AddVar(name, record, selection.IsEmpty() ? nullptr : selection.c_str());
        return 1;
    }
    CSRTSignal *signal = SignalOf(name);
    if (signal && !selection.IsEmpty())
        signal = signal->MatchName((CString(name->GetNameStr()) + selection).c_str());
    if (!signal)
        return 0;
    CString path = record->GetInstPathName(object) + selection;
    filter.AddSignal(signal, path, record);
    return 1;
}

int CSElabInfo::FindPath(CStringArray &levels, CSElabInfo *&record, CSSymbol *&object,
                         CSSymTable *&region, int relative)
{
    object = nullptr;
    region = nullptr;
    CSSymTable *current = nullptr;
    if (relative) {
        record = this;
        current = InstanceRegion(this);
    } else {
        record = FindTopEInfo(levels, current);
    }
    if (!record || !current || levels.GetSize() == 0)
        return 0;
    // In a package exactly one level remains.
    if (record != this && levels.GetSize() != 1)
        return 0;
    for (int i = 0; i < levels.GetSize(); ++i) {
        const CString &level = levels[i];
        const bool last = i == levels.GetUpperBound();
        if (last && level == "*") {
            region = current;
            return 1;
        }
        CSName *name = LookupName(current, level);
        if (!name)
            return 0;
        if (last) {
            object = name;
            region = current;
            return 1;
        }
        CSStatement *statement =
            name->IsLabelName() ? static_cast<CSLabelName *>(name)->GetStatement() : nullptr;
        if (!statement)
            return 0;
        if (statement->IsACompInst()) {
            const CSRTComponent *component =
                record->FindComponent(static_cast<CSCompInst *>(statement));
            record = component ? component->GetElabInfo() : nullptr;
            current = InstanceRegion(record);
        } else if (statement->GetSymTable()) {
            // A block, generate or process, or a labelled loop with a for scheme: the loop's
            // parameter is found there, so that a probe can tell the user it cannot follow it.
            current = statement->GetSymTable();
        } else {
            return 0;
        }
        if (!record || !current)
            return 0;
    }
    return 0;
}

CSElabInfo *CSElabInfo::FindTopEInfo(CStringArray &levels, CSSymTable *&region)
{
    region = nullptr;
    if (levels.GetSize() > 0 && levels[0].GetLength() > 0 && levels[0][0] == ':') {
        CString own;
        GetPathName(own);
        if (levels[0] == own.Left(own.GetLength() - 1)) {
            levels.RemoveAt(0);
            region = InstanceRegion(this);
            return this;
        }
        CSLibrary *library =
            levels.GetSize() > 1 ? CSLibraries::FindLibrary(levels[0].Mid(1).c_str()) : nullptr;
        if (library) {
            CSDesignUnit *package =
                CSLibraries::GetElabPackage(library, (levels[1] + "(body)").c_str());
            if (!package)
                package = CSLibraries::GetElabPackage(library, levels[1].c_str());
            if (package) {
                levels.RemoveAt(0, 2);
                region = package->GetThisUnitSymTable();
                return CSElabInfo::GetPackagesRecord();
            }
        }
        // Neither this record's path nor a package: an ordinary relative name.
        levels.SetAt(0, levels[0].Mid(1));
    }
    region = InstanceRegion(this);
    return this;
}
