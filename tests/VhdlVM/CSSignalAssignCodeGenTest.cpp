// Signal assignments of analysed processes: the code of each delay and target form, the
// processes' driver lists, the signal actuals of procedure calls, the IF statements that
// become conditional instructions, and CSVHE0023. The processes of the fixture's
// architecture are generated one by one into the architecture's record, each as the
// enclosing process of its statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AnalysedElabKit.h"
#include "ArchElabKit.h"
#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "ElabTestKit.h"
#include "Expressions/CSNameExpr.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/VhdlStmtInternal.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSTTable.h"

namespace {

using elabtest::ElaborateAnalysed;

constexpr const char *kFixture = "elab/signal_assignments.vhd";

// The code of the current section of record as CodeListing gives it; the section is emptied.
std::string TakeListing(CSElabInfo *record)
{
    record->GenCode();
    CSCodeWords &code = *record->GetCodeForCurSection();
    std::string text = elabtest::CodeListing(code.GetData(), code.GetSize() - 1);
    code.RemoveAll();
    return text;
}

void GenerateStatements(CSStatementArray *statements, CSElabInfo *record)
{
    for (int i = 0; statements && i < statements->GetSize(); ++i) {
        CSStatement *statement = statements->GetAt(i);
        if (CSSymTable *scope = statement->GetSymTable())
            scope->Elaborate(record, 1);
        statement->StmtCodeGen(record, nullptr);
    }
}

// In the child: the fixture's architecture with its declarations elaborated into a record
// of its own (its signals made by running the prolog); null when work does not hold it.
CSElabInfo *ElaborateArchitecture(CSArchitecture *&arch)
{
    arch = dynamic_cast<CSArchitecture *>(CSLibraries::FindUnit("work", "sa(a)"));
    if (!arch)
        return nullptr;
    CSElabInfo *record = elabtest::DeclarationsRecord(arch, "sa");
    record->ConsumePrologCode();
    return record;
}

// Which parts of a process are generated with the process as the enclosing one.
enum class Enclosing {
    Everywhere,
    NotInDeclarations, // subprograms declared in the process have none
    Nowhere,
};

// A process's declarations, then its statements into the body section, with the process
// as the enclosing one where enclosing says.
void GenerateProcess(CSProcess *process, CSElabInfo *record, Enclosing enclosing)
{
    record->SetEnclosingProcess(enclosing == Enclosing::Everywhere ? process : nullptr);
    record->SetCurCodeSection(CSSection_Prolog);
    if (CSSymTable *scope = process->GetSymTable())
        scope->Elaborate(record, 1);
    record->ConsumePrologCode();
    record->SetEnclosingProcess(enclosing == Enclosing::Nowhere ? nullptr : process);
    record->SetCurCodeSection(CSSection_Body);
    GenerateStatements(process->GetStatements(), record);
    record->SetEnclosingProcess(nullptr);
}

std::string LabelOf(const CSProcess *process)
{
    return process->GetLabel()->GetNameStr();
}

// In the child: for each process of the architecture "-- <label>", its body's code,
// "epilog:" and the epilog's code when it has any, and "drivers:" with its driver list.
std::string ProcessesOf(Enclosing enclosing)
{
    CSArchitecture *arch = nullptr;
    CSElabInfo *record = ElaborateArchitecture(arch);
    if (!record)
        return "no architecture sa(a)\n";
    std::string text;
    CSStatementArray *statements = arch->GetStatements();
    for (int i = 0; statements && i < statements->GetSize(); ++i) {
        auto *process = dynamic_cast<CSProcess *>(statements->GetAt(i));
        if (!process)
            continue;
        text += "-- " + LabelOf(process) + "\n";
        GenerateProcess(process, record, enclosing);
        text += TakeListing(record);
        if (!record->IsSectionEmpty(CSSection_Epilog)) {
            record->SetCurCodeSection(CSSection_Epilog);
            text += "epilog:\n" + TakeListing(record);
        }
        text += "drivers:";
        for (const CSExpr *driver : process->GetDrivers())
            text += " " + VhdlStmtText(driver);
        text += "\n";
        process->ClearDrivers();
    }
    return text;
}

// In the child: the processes whose labels start with prefix generated as above and made
// run-time processes, each with a driver of every signal of its driver list (simple names
// of scalar signals in these processes), the epilog run, then the kernel run to each stop
// time (in ps); after each "<t> ps:" and the watched signals' values (positions).
std::string RunProcesses(const std::string &prefix, const std::vector<const char *> &watched,
                         const std::vector<int> &stops)
{
    CSArchitecture *arch = nullptr;
    CSElabInfo *record = ElaborateArchitecture(arch);
    if (!record)
        return "no architecture sa(a)\n";
    CSStatementArray *statements = arch->GetStatements();
    for (int i = 0; statements && i < statements->GetSize(); ++i) {
        auto *process = dynamic_cast<CSProcess *>(statements->GetAt(i));
        if (!process || LabelOf(process).compare(0, prefix.size(), prefix) != 0)
            continue;
        GenerateProcess(process, record, Enclosing::Everywhere);
        auto *running = new CSRTDynProcess(record, process);
        record->SetCurCodeSection(CSSection_Prolog);
        record->AddCode(new CSCodeNewProcess(running));
        for (const CSExpr *driver : process->GetDrivers()) {
            if (!driver->IsNameExpr())
                return "a driver the test does not make: " + VhdlStmtText(driver) + "\n";
            const CSEId &signal = static_cast<const CSNameExpr *>(driver)->GetValue()->GetEIdRef();
            record->AddCode(new CSSingleCode(CSOp_AddDriver4, signal));
        }
        record->ConsumePrologCode();
        process->ClearDrivers();
    }
    // The epilog's instructions become its code, which the run's preparation runs once.
    if (!record->IsSectionEmpty(CSSection_Epilog)) {
        record->SetCurCodeSection(CSSection_Epilog);
        record->AddCode(new CSMiscCode(CSOp_End));
        record->GenCode();
    }
    std::vector<CSRTSignal *> signals;
    for (const char *name : watched)
        signals.push_back(
            CSElabInfo::GetSignalScalar(arch->GetThisUnitSymTable()->LookupHere(name)->GetEId()));
    std::ostringstream text;
    const int64_t perPs = 1000 / CSResolutionFull;
    CSRTKernel::PrepareRun();
    for (const int stop : stops) {
        CSRTKernel::SetSimStopTime(stop * perPs);
        CSRTKernel::Run();
        text << stop << " ps:";
        for (size_t k = 0; k < signals.size(); ++k) {
            const CSRTSignal *signal = signals[k];
            text << " " << watched[k] << "="
                 << (signal->GetType() == CSRTData_Byte ? signal->GetCharValue()
                                                        : signal->GetIntValue());
        }
        text << "\n";
    }
    return text.str();
}

// The run in a child, with the switch given to it and what was reported.
std::string RunInChild(bool noIfOpt, const std::string &prefix,
                       const std::vector<const char *> &watched, const std::vector<int> &stops)
{
    const int saved = std::exchange(CSGlobalOptionNoIfOpt, noIfOpt ? 1 : 0);
    const elabtest::AnalysedRun run =
        ElaborateAnalysed(elabtest::FixtureText(kFixture), {"sigs"}, [&] {
            std::ostringstream reports;
            CSError::InstallStream(&reports);
            std::string text;
            try {
                text = RunProcesses(prefix, watched, stops);
            } catch (const CSSimException &) {
                text = "-- the run stopped at " + std::to_string(CSRTKernel::CurrentTime) + "\n";
            } catch (const korvantest::ExitCalled &) {
                // The kernel ends the program after a run-time error.
                text = "-- the run ended at " + std::to_string(CSRTKernel::CurrentTime) + "\n";
            }
            CSError::UnInstallStream();
            return reports.str() + text;
        });
    CSGlobalOptionNoIfOpt = saved;
    EXPECT_EQ(run.analysis, "");
    return run.text;
}

// The same, with what was reported while generating (an internal error ends it).
std::string GenerateProcesses(Enclosing enclosing)
{
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    std::string text;
    try {
        text = ProcessesOf(enclosing);
    } catch (const korvantest::ExitCalled &exit) {
        text = "-- the run ended with status " + std::to_string(exit.status) + "\n";
    }
    CSError::UnInstallStream();
    return reports.str() + text;
}

// What the child wrote, by process label: the lines after "-- <label>" up to the next.
std::map<std::string, std::string> ByProcess(const std::string &text)
{
    std::map<std::string, std::string> sections;
    std::istringstream lines(text);
    std::string *current = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 3, "-- ") == 0)
            current = &sections[line.substr(3)];
        else if (current)
            *current += line + "\n";
    }
    return sections;
}

// The opcode names of a section's listing before its epilog, blank-separated.
std::string Opcodes(const std::string &section)
{
    std::istringstream lines(section.substr(0, section.find("epilog:")));
    std::string names;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 8, "drivers:") == 0)
            break;
        names += (names.empty() ? "" : " ") + line.substr(0, line.find(' '));
    }
    return names;
}

// The first line of a section that starts with start; "" when none.
std::string Line(const std::string &section, const std::string &start)
{
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, start.size(), start) == 0)
            return line;
    }
    return "";
}

// The subprograms of package sigs whose RETURN statements select their value.
const char *const kSubprograms[] = {"pick", "pick_real", "pick_vector", "pick_natural", "leave"};

// In the child: the processes, then "-- <name>" and the code of each subprogram of
// kSubprograms.
std::string ProcessesAndSubprograms(Enclosing enclosing)
{
    std::string text = GenerateProcesses(enclosing);
    for (const char *name : kSubprograms)
        text += std::string("-- ") + name + "\n" + elabtest::SubprogramListing(name);
    return text;
}

struct Generated {
    std::string text;
    std::map<std::string, std::string> sections;
};

Generated Generate(bool noIfOpt, Enclosing enclosing = Enclosing::Everywhere)
{
    // The child that elaborates inherits the switch.
    const int saved = std::exchange(CSGlobalOptionNoIfOpt, noIfOpt ? 1 : 0);
    const elabtest::AnalysedRun run =
        ElaborateAnalysed(elabtest::FixtureText(kFixture), {"sigs"},
                          [=] { return ProcessesAndSubprograms(enclosing); });
    CSGlobalOptionNoIfOpt = saved;
    EXPECT_EQ(run.analysis, "");
    return {run.text, ByProcess(run.text)};
}

class CSSignalAssignCodeGen : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        optimised = new Generated(Generate(false));
        plain = new Generated(Generate(true));
    }
    static void TearDownTestSuite()
    {
        delete optimised;
        delete plain;
        optimised = plain = nullptr;
    }
    static Generated *optimised;
    static Generated *plain;
};

Generated *CSSignalAssignCodeGen::optimised = nullptr;
Generated *CSSignalAssignCodeGen::plain = nullptr;

struct CodeCase {
    const char *section;
    std::string opcodes;
    const char *what;
};

void ExpectOpcodes(const Generated &generated, const CodeCase &c)
{
    const auto found = generated.sections.find(c.section);
    ASSERT_NE(found, generated.sections.end()) << c.section << "\n" << generated.text;
    EXPECT_EQ(Opcodes(found->second), c.opcodes) << c.section << ": " << c.what << "\n"
                                                 << found->second;
}

// The instructions of a process's body before its final WAIT.
constexpr const char *kWaitForever = " WaitSensStart Wait ResetWait";

std::string Body(const char *opcodes)
{
    return std::string(opcodes) + kWaitForever;
}

TEST_F(CSSignalAssignCodeGen, DelayMechanismsAndTargetForms)
{
    const CodeCase cases[] = {
        {"positive_delay", Body("Marker DelayUnchecked DriveInt ClearSimFlags"),
         "a positive literal delay needs no check"},
        {"rejecting", Body("Marker Reject Delay DriveInt ClearSimFlags"),
         "REJECT: the first delay is checked against the limit"},
        {"transporting", Body("Marker Transport Delay DriveInt ClearSimFlags"), "TRANSPORT"},
        {"no_delay", Body("MarkedDriveInt DriveInt MarkedDriveInt DriveInt"),
         "no AFTER, and AFTER 0 ns: no delay instruction, no 950"},
        {"three_elements",
         Body("MarkedDriveInt DriveInt DelayNext DriveInt DelayNext DriveInt ClearSimFlags"),
         "later elements must come later"},
        {"computed_delay", Body("Marker Delay DriveInt ClearSimFlags"),
         "a computed delay is checked at run time"},
        {"fill", Body("Marker DriveArrayElements"), "(OTHERS => '1') onto a composite"},
        {"slice", Body("Marker MakeSlice AssignComposite ReleaseComposite"),
         "a composite target that is no simple name"},
        {"whole_record",
         Body("Marker CreateRecord FieldWordWrite FieldWordWrite AssignComposite "
              "ReleaseComposite"),
         "a record aggregate onto a record signal"},
        {"aggregate_target", Body("Marker CheckAggLengthLHS PosByte DriveInt PosByte DriveInt"),
         "an aggregate target: each element driven"},
        {"null_scalar", Body("MarkedDriveInt DriveInt DelayNext DriveNull ClearSimFlags"),
         "a null transaction after a value"},
        {"null_slice",
         Body("Marker MakeSlice AssignComposite ReleaseComposite DelayNext MakeSlice "
              "NullComposite ReleaseComposite ClearSimFlags"),
         "a null transaction on a composite that is no simple name"},
        {"checked",
         Body("Marker CheckValue DriveInt DelayNext CheckValue DriveInt ClearSimFlags "
              "MarkedDriveInt DriveInt"),
         "a scalar target of a narrower subtype: each value checked by its statement"},
    };
    for (const CodeCase &c : cases)
        ExpectOpcodes(*optimised, c);
    korvantest::ExpectGolden(optimised->text,
                             std::string(KORVAN_FIXTURES) + "/elab/signal_assignments.txt");
}

// The opcode names of a section's epilog, blank-separated.
std::string EpilogOpcodes(const std::string &section)
{
    const size_t epilog = section.find("epilog:\n");
    return epilog == std::string::npos ? "" : Opcodes(section.substr(epilog + 8));
}

// The range check of a signal's driving values is attached once per statement, before the
// run, and only where a value may lie outside the target's subtype.
TEST_F(CSSignalAssignCodeGen, RangeCheckSetUpInTheEpilog)
{
    struct Case {
        const char *process, *optimised, *plain, *what;
    } cases[] = {
        {"checked", "SubtypeCheck", "SubtypeCheck", "n <= i, i after 1 ns; then n <= 3: once"},
        {"checked_element", "IndexWordSig1 SubtypeCheck", "IndexWordSig1 SubtypeCheck",
         "a BIT element needs none, an element of a narrower subtype through its reference"},
        {"if_checked", "SubtypeCheck SubtypeCheck", "SubtypeCheck SubtypeCheck",
         "literals into a subtype with a computed bound, once per statement (such an IF "
         "stays ordinary branches)"},
        {"if_literals", "", "", "BIT literals"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EpilogOpcodes(optimised->sections.at(c.process)), c.optimised)
            << c.process << ": " << c.what << "\n"
            << optimised->sections.at(c.process);
        EXPECT_EQ(EpilogOpcodes(plain->sections.at(c.process)), c.plain)
            << c.process << ": " << c.what << "\n"
            << plain->sections.at(c.process);
    }
    // On the signal's own slot, the one the body drives.
    const std::string &checked = optimised->sections.at("checked");
    const std::string slot = Line(checked, "SubtypeCheck ").substr(13);
    EXPECT_NE(checked.find("DriveInt " + slot + ","), std::string::npos) << checked;
}

TEST_F(CSSignalAssignCodeGen, DriverListsHoldTheLongestStaticPrefixes)
{
    struct Case {
        const char *process, *drivers, *what;
    } cases[] = {
        {"prefixes", "v r.a r.b", "v(3) then v leave v; r.a and r.b stay apart"},
        {"aggregate_target", "t s", "each element of an aggregate target"},
        {"slice", "v(0 TO 1)", "a static slice"},
        {"calls", "t v s", "OUT and INOUT signal actuals, the procedures' own targets exempt"},
        {"local_procedure", "i", "a procedure declared in the process drives for it"},
        {"nested_calls", "t", "a parameter passed on to another call is the caller's to drive"},
        {"if_literals", "s", "an optimised IF registers its target"},
        {"if_element", "v(1)", "an optimised IF of element targets"},
        {"if_variables", "", "variables have no drivers"},
    };
    for (const Case &c : cases) {
        const std::string &section = optimised->sections.at(c.process);
        const size_t at = section.find("drivers:");
        ASSERT_NE(at, std::string::npos) << section;
        std::string drivers = section.substr(at + 8, section.find('\n', at) - at - 8);
        if (!drivers.empty())
            drivers.erase(0, 1);
        EXPECT_EQ(drivers, c.drivers) << c.process << ": " << c.what;
    }
}

TEST_F(CSSignalAssignCodeGen, SmallIfStatementsBecomeConditionalInstructions)
{
    const CodeCase cases[] = {
        {"if_literals", Body("Marker SelectDriveInt"), "BIT literals in both branches"},
        {"if_signal_values",
         Body("MarkedJumpZ JumpZ MarkedDriveInt DriveInt Jump MarkedDriveInt DriveInt"),
         "a signal's value in a branch: ordinary branches"},
        {"if_one_signal", Body("MarkedCondDriveInt CondDriveInt"), "one branch, a signal's value"},
        {"if_delays", Body("Marker SelectDelay SelectDriveInt ClearSimFlags"),
         "different delays chosen by the condition"},
        {"if_same_delay", Body("Marker DelayUnchecked SelectDriveReal ClearSimFlags"),
         "one delay for both REAL values"},
        {"if_element", Body("Marker SelectMove PosDriveInt"),
         "an element target: chosen into a temporary, then driven"},
        {"if_checked",
         Body("MarkedJumpZ JumpZ Marker CheckValue DriveInt Jump Marker CheckValue DriveInt"),
         "values that need the subtype check: ordinary branches, each value checked by its "
         "statement when it is the one assigned"},
        {"if_variables",
         Body("MarkedScheduleReaders ScheduleReaders SelectMove "
              "MarkedScheduleReaders ScheduleReaders CondMove "
              "MarkedScheduleReaders ScheduleReaders SelectMove2 "
              "MarkedScheduleReaders ScheduleReaders SelectMove CheckNatural"),
         "variables: select, conditional move, 64-bit select, select with its subtype check"},
        {"if_composites",
         Body("MarkedScheduleReaders ScheduleReaders SelectCopy "
              "MarkedScheduleReaders ScheduleReaders CondCopy "
              "Marker SelectDrivePhys Marker CondDrivePhys Marker CondAssignComposite"),
         "composite variables, physical and record signals"},
        {"if_declined",
         Body("MarkedJumpZ JumpZ MarkedScheduleReaders ScheduleReaders LoadOne "
              "MarkedScheduleReaders ScheduleReaders LoadTwo "
              "MarkedJumpZ JumpZ MarkedScheduleReaders ScheduleReaders LoadOne Jump "
              "MarkedJumpZ JumpZ MarkedScheduleReaders ScheduleReaders LoadTwo "
              "MarkedJumpZ JumpZ MarkedScheduleReaders ScheduleReaders LoadOne Jump "
              "MarkedDriveInt DriveInt "
              "MarkedJumpZ JumpZ Marker Transport DriveInt ClearSimFlags Jump "
              "Marker Transport DriveInt ClearSimFlags"),
         "two statements, ELSIF, mixed kinds, TRANSPORT"},
        {"pick", "Marker SelectMove Return End", "RETURN of INTEGER names"},
        {"pick_real", "Marker SelectMove2 Return End", "RETURN of REAL names"},
        {"pick_vector", "Marker SelectComposite ReleaseComposite ReleaseComposite Return End",
         "RETURN of array names"},
        {"pick_natural", "Marker SelectMove CheckNatural Return End",
         "RETURN into NATURAL keeps its subtype check"},
        {"leave", "Return End", "a procedure's RETURN in both branches, a plain condition"},
    };
    for (const CodeCase &c : cases)
        ExpectOpcodes(*optimised, c);
}

TEST_F(CSSignalAssignCodeGen, WithoutTheIfOptimisationEveryIfBranches)
{
    for (const auto &[name, section] : plain->sections) {
        const std::string opcodes = Opcodes(section);
        EXPECT_EQ(opcodes.find("Select"), std::string::npos) << name << "\n" << section;
        EXPECT_EQ(opcodes.find("Cond"), std::string::npos) << name << "\n" << section;
        if (name.compare(0, 3, "if_") == 0 || name.compare(0, 4, "pick") == 0 || name == "leave") {
            EXPECT_NE(opcodes.find("JumpZ"), std::string::npos) << name << "\n" << section;
        }
    }
    // The assignments that are not in an IF are generated alike.
    for (const char *process : {"positive_delay", "three_elements", "null_slice", "calls"})
        EXPECT_EQ(plain->sections.at(process), optimised->sections.at(process)) << process;
}

// A procedure declared in a process but generated without its enclosing process: its
// assignment to a signal that is not its parameter is refused and nothing is registered.
TEST(CSSignalAssignErrors, SignalAssignmentInAProcedureWithoutEnclosingProcess)
{
    const Generated generated = Generate(false, Enclosing::NotInDeclarations);
    const std::string message =
        "Error: CSVHE0023: design.vhd: (line 240): Bad signal assignment. Target is not a "
        "subprogram parameter and the containing subprogram does not have an enclosing "
        "process\n";
    EXPECT_EQ(elabtest::LinesStartingWith(generated.text, "Error"), message) << generated.text;
    EXPECT_NE(generated.sections.at("local_procedure").find("drivers:\n"), std::string::npos)
        << "nothing registered";
    EXPECT_NE(generated.sections.at("calls").find("drivers: t v s\n"), std::string::npos)
        << "parameters need no enclosing process";
}

// A signal assignment outside a subprogram needs the process it is generated for: without
// one elaboration's own bookkeeping is wrong, and the program ends.
TEST(CSSignalAssignErrors, SignalAssignmentWithoutEnclosingProcessIsAnInternalError)
{
    const Generated generated = Generate(false, Enclosing::Nowhere);
    EXPECT_NE(generated.text.find("Internal Error: "), std::string::npos) << generated.text;
    EXPECT_NE(generated.text.find("design.vhd: (line 126): Bad target. Prefix is a function call?"),
              std::string::npos)
        << generated.text;
    EXPECT_NE(generated.text.find("-- the run ended with status"), std::string::npos)
        << generated.text;
}

// A value outside the target's subtype chosen by an optimised IF is found as by the
// ordinary branches.
TEST(CSSignalAssignErrors, RangeViolationChosenByAnOptimisedIf)
{
    struct Case {
        const char *call, *what;
    } cases[] = {
        {"pick_natural(true, -1)", "a RETURN into NATURAL"},
        {"through_natural(true, -5)", "a variable of subtype NATURAL"},
    };
    for (const Case &c : cases) {
        for (const int noIfOpt : {0, 1}) {
            const std::string text = elabtest::FixtureText(kFixture) +
                                     "use work.sigs.all;\npackage bad is\n    constant k : "
                                     "integer := " +
                                     c.call + ";\nend package bad;\n";
            const int saved = std::exchange(CSGlobalOptionNoIfOpt, noIfOpt);
            const elabtest::AnalysedRun run = ElaborateAnalysed(text, {"sigs", "bad"});
            CSGlobalOptionNoIfOpt = saved;
            ASSERT_EQ(run.analysis, "");
            EXPECT_NE(run.text.find("CSSIM0023"), std::string::npos)
                << c.what << ", NoIfOpt " << noIfOpt << "\n"
                << run.text;
            EXPECT_NE(run.text.find("elaboration stopped by the run-time error"), std::string::npos)
                << run.text;
        }
    }
}

// The generated code run by the kernel: delays, rejection, the waveform's later elements,
// a delay chosen by an optimised IF, each with and without the IF optimisation.
TEST(CSSignalAssignRun, TransactionsTakeEffectAtTheirTimes)
{
    const std::string expected = "14000 ps: pi=0 pt=0 pr=0 w3=0 id=2\n"
                                 "15500 ps: pi=0 pt=1 pr=1 w3=0 id=2\n"
                                 "16500 ps: pi=0 pt=0 pr=0 w3=0 id=2\n"
                                 "25000 ps: pi=0 pt=0 pr=0 w3=1 id=2\n";
    for (const bool noIfOpt : {false, true}) {
        const std::string text = RunInChild(noIfOpt, "run_", {"pi", "pt", "pr", "w3", "id"},
                                            {2500, 3500, 14000, 15500, 16500, 25000});
        EXPECT_EQ(text, "2500 ps: pi=0 pt=0 pr=0 w3=1 id=-2147483648\n"
                        "3500 ps: pi=0 pt=0 pr=0 w3=1 id=2\n" +
                            expected)
            << "NoIfOpt " << noIfOpt;
    }
}

// A value outside a signal's subtype chosen by a small IF ends the run at the assignment
// that computes it (LRM 93 8.4.1), with or without the IF optimisation: such an IF stays
// ordinary branches.
TEST(CSSignalAssignRun, RangeViolationOfASignalChosenByAnOptimisedIf)
{
    for (const bool noIfOpt : {false, true}) {
        EXPECT_EQ(RunInChild(noIfOpt, "bad_", {"nd"}, {1000}),
                  "    At design.vhd: (line 427)\n        Instance = :sa(a):\n"
                  "Error: CSSIM0023: design.vhd: (line 427): Value 9 out of range (0, 7)\n"
                  "-- the run stopped at 0\n")
            << "NoIfOpt " << noIfOpt;
    }
}

} // namespace
