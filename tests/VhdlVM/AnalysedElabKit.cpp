// The analysed-package elaboration kit.
#include "AnalysedElabKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSPathUtil.h"
#include "ElabTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTMonitor.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSTTable.h"

namespace elabtest {

namespace {

constexpr int kWatchdogSeconds = 60;

// Reads a unit of work (or std), entering it among the loaded packages; false when the
// library does not hold it.
bool Load(const char *library, const std::string &unit)
{
    CSDesignUnit *found = CSLibraries::FindUnit(library, unit.c_str());
    if (!found)
        return false;
    CSDesignUnitArrayRef &loaded = CSLibraries::GetAllPackages();
    for (int i = 0; i < loaded.GetSize(); ++i) {
        if (loaded[i] == found)
            return true;
    }
    loaded.Add(found);
    return true;
}

// The overrides of the pairs, as the simulator's front end makes them.
void AddOverrides(CSGenericOverrides &list, const std::vector<Override> &overrides)
{
    for (const Override &override : overrides)
        list.Add(new CSGenericOverride(override.name.c_str(), override.value.c_str()));
}

// The run-time signal of a signal of the top record: the one before its value slot, or for
// a composite the signal that owns the composite.
CSRTSignal *RunTimeSignal(const CSSignal *signal)
{
    const CSType *type = signal->GetType();
    if (type && type->IsScalarType())
        return CSElabInfo::GetSignalScalar(signal->GetEId());
    const CSRTComposite *value = CSElabInfo::GetCompositeValueById(signal->GetEId());
    return dynamic_cast<CSRTSignal *>(value->GetSigOwner());
}

void ListSignal(const CSSymbol *symbol)
{
    const auto *signal = dynamic_cast<const CSSignal *>(symbol);
    if (!signal || dynamic_cast<const CSImplicitSignal *>(signal) || signal->GetEId().IsNull())
        return;
    if (CSRTSignal *column = RunTimeSignal(signal))
        CSRTKernel::Monitor->Add(new CSRTListMonitorItem(column, signal->GetNameStr()));
}

void ListTopSignals(const CSArchitecture *top)
{
    const CSFormalParams *ports = top->GetPorts();
    for (int i = 0; ports && i < ports->GetSize(); ++i)
        ListSignal(ports->GetName(i));
    const CSSymHash *symbols = top->GetThisUnitSymTable()->GetLocalSymbols();
    for (int i = 0; symbols && i < symbols->GetSize(); ++i) {
        if (!dynamic_cast<const CSPort *>(symbols->GetAt(i)))
            ListSignal(symbols->GetAt(i));
    }
}

// Runs the elaborated design to the time with the top's signals listed.
void RunTop(CSArchitecture *top, const std::string &until)
{
    ListTopSignals(top);
    CSRTKernel::PrepareRun();
    CSRTKernel::SetSimStopTime(CSAdjustToResolution(CSType::ParseTime(until.c_str(), nullptr)));
    try {
        CSRTKernel::Run();
    } catch (const CException &) {
        std::cout << "-- the run ended by its exception\n";
    }
    CSRTKernel::FlushOutputs();
}

void ElaborateTop(CSDesignUnit *unit, const TopUnit &top)
{
    CSGlobalOptionNoWireOpt = top.noWireOpt ? 1 : 0;
    CSGlobalOptionNoIfOpt = top.noIfOpt ? 1 : 0;
    static CSGenericOverrides topOnly, all; // read by the inspection
    AddOverrides(topOnly, top.g);
    AddOverrides(all, top.G);
    CSSdfSpecArray *sdf = top.sdf ? top.sdf() : nullptr;
    CSElabInfo *record = nullptr;
    if (auto *configuration = dynamic_cast<CSConfiguration *>(unit))
        record = configuration->TopElaborate(sdf, &topOnly, &all);
    else if (auto *architecture = dynamic_cast<CSArchitecture *>(unit))
        record = architecture->TopElaborate(nullptr, sdf, &topOnly, &all);
    if (record && !top.runUntil.empty() && CSError::ErrorCount == 0)
        RunTop(record->GetArch(), top.runUntil);
}

// The reports of the elaboration, then inspect's text (or the "*global*" objects). With a
// top unit, it is elaborated after the packages with the overrides.
// The installation that holds the analyser: its library map names ieee, which the units of
// work may use, as the simulator finds it.
void UseAnalyserInstallation()
{
    const std::filesystem::path root =
        std::filesystem::path(KORVAN_ZORAK).parent_path().parent_path().parent_path();
    setenv("KORVANEDA", root.c_str(), 1);
    CSSetKorvanEnv(KORVAN_ZORAK);
}

std::string ElaborateInChild(const std::vector<std::string> &packages,
                             const std::function<std::string()> &inspect, const TopUnit *top)
{
    CSGlobalOptionSilent = 1;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    // Every way out leaves the reports on standard error again, not on the gone stream.
    const std::unique_ptr<void, void (*)(void *)> uninstall(
        &reports, [](void *) { CSError::UnInstallStream(); });
    // A fresh library set: the child inherits whatever libraries and packages' record
    // the tests before it made in this process.
    delete CSLibraries::AllLibraries;
    UseAnalyserInstallation();
    // The operator designators carry their operator ids once the reserved words are known.
    InitRwords(nullptr);
    CSInitializeStdLibs("work", "work.kvl");
    Load("std", "standard");
    for (const std::string &name : packages) {
        if (!Load("work", name))
            return "package " + name + " is not in work\n";
        Load("work", name + "(body)");
    }
    CSDesignUnit *unit = top ? CSLibraries::FindUnit("work", top->name.c_str()) : nullptr;
    if (top && !unit)
        return "unit " + top->name + " is not in work\n";
    // Run-time errors write the VHDL call stack to the standard output.
    std::streambuf *output = std::cout.rdbuf(reports.rdbuf());
    korvantest::ScopedThrowingExit exitThrows;
    // The monitor comes before the design's processes, as in the simulator.
    if (top && !top->runUntil.empty())
        CSRTKernel::CreateMonitorProcess();
    try {
        CSLibraries::ElaboratePackages();
        if (unit)
            ElaborateTop(unit, *top);
    } catch (const CSSimException &) {
        reports << "-- elaboration stopped by the run-time error\n";
    } catch (const korvantest::ExitCalled &exit) {
        // An internal error: what the elaboration wrote is the diagnosis.
        std::cout.rdbuf(output);
        return reports.str() + "-- the run ended with status " + std::to_string(exit.status) + "\n";
    }
    std::string inspection;
    try {
        inspection = inspect ? inspect() : GlobalObjects();
    } catch (const CSSimException &) {
        reports << "-- the inspection stopped by the run-time error\n";
    } catch (const korvantest::ExitCalled &exit) {
        std::cout.rdbuf(output);
        return reports.str() + "-- the run ended with status " + std::to_string(exit.status) + "\n";
    }
    std::cout.rdbuf(output);
    return reports.str() + inspection;
}

AnalysedRun Analyse(const std::string &vhdl, const std::function<std::string()> &child)
{
    korvantest::TempDir dir;
    if (!korvantest::WriteFile(dir.File("design.vhd"), vhdl))
        return {"cannot write the design file", ""};
    const korvantest::ProgramResult analysis = korvantest::RunProgram(
        {KORVAN_ZORAK, "-s", "design.vhd"}, [&] { std::filesystem::current_path(dir.Path()); },
        kWatchdogSeconds);
    if (analysis.status != 0)
        return {"status " + std::to_string(analysis.status) + "\n" + analysis.output, ""};
    const std::string text = korvantest::RunInChildForText(
        [&] {
            std::filesystem::current_path(dir.Path());
            return child();
        },
        kWatchdogSeconds);
    return {"", text};
}

} // namespace

std::string ElaborateAgain(const std::vector<std::string> &packages,
                           const std::function<std::string()> &inspect)
{
    return ElaborateInChild(packages, inspect, nullptr);
}

AnalysedRun ElaborateAnalysedTop(const std::string &vhdl, const TopUnit &top,
                                 const std::function<std::string()> &inspect)
{
    return Analyse(vhdl, [&] {
        return ElaborateInChild(
            {}, inspect ? inspect : [] { return TopObjects(); }, &top);
    });
}

AnalysedRun RunAnalysedTop(const std::string &vhdl, const TopUnit &top)
{
    return Analyse(vhdl, [&] {
        return ElaborateInChild(
            {}, [] { return "-- list\n" + korvantest::ReadFile("velmar.lst"); }, &top);
    });
}

CSElabInfo *TopRecord()
{
    for (CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (record->IsArch() && !record->GetHierParent())
            return record;
    }
    return nullptr;
}

std::string TopObjects()
{
    const CSElabInfo *top = TopRecord();
    if (!top)
        return "";
    std::ostringstream objects;
    top->PrintObjects(objects);
    return objects.str();
}

AnalysedRun ElaborateAnalysed(const std::string &vhdl, const std::vector<std::string> &packages,
                              const std::function<std::string()> &inspect)
{
    return Analyse(vhdl, [&] { return ElaborateInChild(packages, inspect, nullptr); });
}

std::string GlobalObjects()
{
    for (const CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (std::string(record->GetName()) == "*global*") {
            std::ostringstream objects;
            record->PrintObjects(objects);
            return objects.str();
        }
    }
    return "";
}

std::vector<const short *> SubprogramInstructions(const std::string &name)
{
    std::vector<const short *> instructions;
    for (const CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        const short *code = record->GetCombinedCode();
        if (!record->IsSubprogram() || !code || name != record->GetName())
            continue;
        for (int at = 0; code[at] != CSOp_Sentinel;) {
            const int length = CSInstructionLength(code + at);
            if (length <= 0)
                break;
            instructions.push_back(code + at);
            at += length;
        }
        break;
    }
    return instructions;
}

namespace {

// The name of the record that owns unit, with the unit's index in the record's frame when
// it is not the first; "?" and the number for a unit nobody owns.
std::string UnitName(int unit)
{
    CSElabInfoBase *entry = CSElabInfoBase::GetElabInfo(unit);
    if (!entry)
        return "?" + std::to_string(unit);
    std::string name = entry->GetParent()->GetName();
    if (entry->GetUnitIndex() > 0)
        name += "+" + std::to_string(entry->GetUnitIndex());
    return name;
}

// Replaces every match of pattern in text: its group 1 is kept, the unit number of its
// group 2 is written as the unit's name between open and close.
std::string NameUnits(const std::string &text, const std::regex &pattern, const char *open,
                      const char *close)
{
    std::string result;
    auto rest = text.cbegin();
    for (std::sregex_iterator match(text.cbegin(), text.cend(), pattern), done; match != done;
         ++match) {
        result.append(rest, (*match)[0].first);
        result += (*match)[1].str() + open + UnitName(std::stoi((*match)[2].str())) + close;
        rest = (*match)[0].second;
    }
    return result.append(rest, text.cend());
}

} // namespace

std::string SubprogramListing(const std::string &name)
{
    const std::vector<const short *> instructions = SubprogramInstructions(name);
    if (instructions.empty())
        return "";
    const short *first = instructions.front();
    const short *end = instructions.back() + CSInstructionLength(instructions.back());
    return CodeListing(first, static_cast<int>(end - first));
}

std::string CodeListing(const short *code, int words)
{
    // Pointer-table indices and unit numbers depend on what the process made before: the
    // one is hidden, the other written as the name of the unit's record (the unit word of
    // a long storage operand, and the callee's unit that starts a call).
    std::string text =
        std::regex_replace(Instructions(code, words), std::regex(R"(\bp[0-9]+\b)"), "p*");
    text = NameUnits(text, std::regex(R"(\b(u)([0-9]+):)"), "(", "):");
    return NameUnits(text, std::regex(R"(((?:^|\n)(?:NewProc|CallProc|CallRecursive) #)([0-9]+))"),
                     "(", ")");
}

std::string LinesStartingWith(const std::string &text, const std::string &prefix)
{
    std::istringstream lines(text);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            result += line + "\n";
    }
    return result;
}

std::string SharedVariables(const std::vector<ObjectCase> &cases)
{
    std::string text;
    for (const ObjectCase &c : cases)
        text += "    shared variable " + std::string(c.name) + " : " + c.type +
                " := " + c.expression + ";\n";
    return text;
}

void ExpectObjectValues(const std::string &text, const std::string &label,
                        const std::vector<ObjectCase> &cases)
{
    for (const ObjectCase &c : cases) {
        EXPECT_NE(text.find(label + c.name + " = " + c.value + "\n"), std::string::npos)
            << c.expression << "\n"
            << text;
    }
}

std::vector<std::string> ObjectNames(const std::vector<ObjectCase> &cases)
{
    std::vector<std::string> names;
    for (const ObjectCase &c : cases)
        names.push_back(c.name);
    return names;
}

std::string InitialValueCode(const std::string &package, const std::vector<std::string> &objects)
{
    CSElabInfo *global = nullptr;
    for (CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (std::string(record->GetName()) == "*global*")
            global = record;
    }
    auto *unit = dynamic_cast<CSPackage *>(CSLibraries::FindUnit("work", package.c_str()));
    if (!global || !unit)
        return "no elaborated package " + package + "\n";
    std::string text;
    for (const std::string &name : objects) {
        text += "-- " + name + "\n";
        // The unit's own region first: a package body's objects are not in its package's.
        CSSymbol *symbol = unit->GetThisUnitSymTable()->LookupHere(name.c_str());
        auto *object = dynamic_cast<CSName *>(
            symbol ? symbol : unit->GetSymbolTable()->LookupHere(name.c_str()));
        CSExpr *value = object ? object->GetDefaultValue() : nullptr;
        if (!value) {
            text += "no initial value\n";
            continue;
        }
        global->SetCurCodeSection(CSSection_Prolog);
        const CSEId result = CSExpr::ExprCodeGen(value, global, nullptr, CSModeValue);
        result.Done(global, value, 0);
        global->GenCode();
        CSCodeWords &code = *global->GetCodeForCurSection();
        // Without the sentinel; a pointer operand's table index depends on what the process
        // did before, so it is listed as "p*".
        text += std::regex_replace(Instructions(code.GetData(), code.GetSize() - 1),
                                   std::regex(R"(\bp[0-9]+\b)"), "p*");
        code.RemoveAll();
    }
    return text;
}

std::string FixtureText(const std::string &name)
{
    return korvantest::ReadFile(std::string(KORVAN_FIXTURES) + "/" + name);
}

namespace {

CSSymbol *FindItem(const char *unit, const char *item)
{
    CSDesignUnit *package = CSLibraries::FindUnit("work", unit);
    CSSymTable *region = package ? package->GetSymbolTable() : nullptr;
    return region ? region->LookupHere(item) : nullptr;
}

} // namespace

CSEId IdOf(const char *unit, const char *item)
{
    CSSymbol *symbol = FindItem(unit, item);
    return symbol ? symbol->GetEId() : CSEId();
}

Regenerated RegenerateValue(const char *unit, const char *constant, bool inSubprogram)
{
    auto *name = dynamic_cast<CSName *>(FindItem(unit, constant));
    CSExpr *value = name ? name->GetDefaultValue() : nullptr;
    if (!value)
        return {std::string("no constant ") + constant, CSEId(), nullptr};
    CSSymTable region(nullptr, nullptr);
    auto *record = new CSElabInfo(&region, 0, "regenerated", 8);
    record->ClearAutoDelete();
    CSProcedureName subprogram("regenerated", nullptr, 0);
    if (inSubprogram)
        record->SetSubprogram(&subprogram);
    record->SetCurCodeSection(CSSection_Prolog);
    const CSEId result = value->CodeGen(record, nullptr, 0);
    record->GenCode();
    CSCodeWords &code = *record->GetCodeForCurSection();
    std::istringstream lines(Instructions(code.GetData(), code.GetSize() - 1));
    std::string opcodes;
    for (std::string line; std::getline(lines, line);)
        opcodes += (opcodes.empty() ? "" : " ") + line.substr(0, line.find_first_of(" ."));
    code.RemoveAll();
    CSElabInfoBase *entry = result.IsStackId() || result.IsNull()
                                ? nullptr
                                : CSElabInfoBase::GetElabInfo(result.GetUnit());
    const CSRTComposite *composite =
        entry && entry->GetParent()->IsComposite(result)
            ? CSFrameSlot::GetObject<CSRTComposite>(CSElabInfoBase::GetData(result))
            : nullptr;
    record->DeleteEInfo();
    return {opcodes, result, composite};
}

std::string DumpedValue(const std::string &dump, const std::string &name)
{
    std::istringstream lines(dump);
    const std::string key = ":" + name;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find(" = ");
        if (equals != std::string::npos && equals >= key.size() &&
            line.compare(equals - key.size(), key.size(), key) == 0)
            return line.substr(equals + 3);
    }
    return "missing " + name;
}

} // namespace elabtest
