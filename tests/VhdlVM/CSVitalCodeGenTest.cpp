// The code of VITAL calls that built-in objects run, on an analysed architecture: the
// bindings that stay valid go to the epilog and the body holds the call and what changes
// (a variable element filled ahead of the call and assigned back after it); a call inside
// a function runs the VHDL body; a concurrent wire delay of 0 ns is absorbed into the net,
// one of a longer delay keeps its process; a call site past the last object position runs
// the VHDL body.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "AnalysedElabKit.h"
#include "ArchElabKit.h"
#include "Expressions/CSFunctionCall.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSVitalObjects.h"

namespace {

using namespace elabtest;

constexpr const char *kHeader = "library ieee;\n"
                                "use ieee.std_logic_1164.all;\n"
                                "use ieee.vital_timing.all;\n"
                                "use ieee.vital_primitives.all;\n";

// The epilog of the record as generated, without its end.
std::string EpilogListing(CSElabInfo *record)
{
    const CSCodeWords &epilog = record->GetData()->m_aCode[CSSection_Epilog];
    return epilog.IsEmpty() ? "" : CodeListing(epilog.GetData(), epilog.GetSize() - 2);
}

// The listings of the top record's first process and epilog, and of the subprogram when
// named, after the design's analysis and elaboration; a failed analysis as its text. Slots
// of the packages' record depend on the packages: they are left out.
std::string BodyAndEpilog(const std::string &design, const std::string &subprogram)
{
    const AnalysedRun run = ElaborateAnalysedTop(design, {"top(a)"}, [&subprogram] {
        CSElabInfo *record = TopRecord();
        if (!record)
            return std::string("no top\n");
        std::string text =
            "== body\n" + ProcessCode(record, 0) + "== epilog\n" + EpilogListing(record);
        if (!subprogram.empty())
            text += "== " + subprogram + "\n" + SubprogramListing(subprogram);
        return text;
    });
    if (!run.analysis.empty())
        return "analysis: " + run.analysis;
    return std::regex_replace(run.text, std::regex(R"(u\(\*global\*\):[0-9]+)"),
                              "u(*global*):n");
}

TEST(CSVitalCodeGen, BindingsRunOnceAndTheBodyHoldsTheCallsAndWhatChanges)
{
    const std::string design = kHeader + std::string(R"(
entity top is
end entity;
architecture a of top is
  constant ST : VitalStateTableType(0 to 1, 0 to 2) := (('0', '-', '0'), ('1', '-', '1'));
  signal a, b, y, z : std_ulogic := '0';
  function inverted(x : std_ulogic) return std_ulogic is
  begin
    return VitalINV(x);
  end function;
begin
  process (a, b)
    variable v : std_logic_vector(0 to 1) := "00";
    variable prev, din : std_logic_vector(0 to 0) := "0";
  begin
    y <= VitalAND2(a, b);
    VitalStateTable(v(1), prev, ST, din);
    z <= inverted(v(1));
  end process;
end architecture;
)");
    const std::string text = BodyAndEpilog(design, "inverted");
    // The process: the calls (objects 0 and 1), v(1) fetched before the state table and
    // assigned back after it; the function's call of VitalINV calls the VHDL body.
    EXPECT_EQ(text, "== body\n"
                    "Marker p*, p*\n"
                    "VitalStep #0\n"
                    "DriveInt s16, s-1\n"
                    "Marker p*, p*\n"
                    "PosByte s-1, s24, s2\n"
                    "VitalStep #1\n"
                    "PosByteWrite s-1, s24, s2\n"
                    "MarkedNewProc p*, p*\n"
                    "NewProc #(inverted)\n"
                    "PosByte.L u(inverted):0, u(top):24, u(top):2\n"
                    "CallProc #(inverted)\n"
                    "DoneFunc1 s-1\n"
                    "DriveIntEnd s18, s-1\n"
                    "EndProcess\n"
                    "End\n"
                    // The bindings: a and b by their value slots, the default result map in
                    // the packages' record, the result; v(1)'s temporary, prev, ST, din.
                    "== epilog\n"
                    "VitalArg #0, #0, s12\n"
                    "VitalArg #1, #0, s14\n"
                    "VitalArg.L #2, #0, u(*global*):n\n"
                    "VitalArg #3, #0, s-1\n"
                    "VitalArg #0, #1, s-1\n"
                    "VitalArg #1, #1, s30\n"
                    "VitalArg #2, #1, s7\n"
                    "VitalArg #3, #1, s32\n"
                    "== inverted\n"
                    "MarkedNewProc p*, p*\n"
                    "NewProc #(vitalinv)\n"
                    "Load.L u(vitalinv):0, u(inverted):0\n"
                    "CompositeMove.L u(vitalinv):1, u(*global*):n\n"
                    "CallProc #(vitalinv)\n"
                    "DoneFunc1 s-1\n"
                    "Return\n"
                    "End\n");
}

// The paths of a path delay: a positional aggregate of 'LAST_EVENT of ports makes the
// object read the ports (965, 942) and only the condition that is no literal is stored
// ahead of the call (728, 772); with an input change time of another kind (a variable) the
// input change times are stored ahead of each call instead (782), and all-TRUE conditions
// are marked once (966); named paths are an ordinary constant built before each call.
TEST(CSVitalCodeGen, PathsOfPortsAreReadFromTheSignalsAndOtherPathsStoredEachRun)
{
    const std::string design = kHeader + std::string(R"(
entity top is
  port (clk, rn : in std_ulogic := '0';
        q, qa, qn : out std_logic);
end entity;
architecture a of top is
begin
  process (clk, rn)
    variable gd, gda, gdn : VitalGlitchDataType;
    variable since : time := 0 ns;
  begin
    VitalPathDelay01(q, gd, "q", clk, ((clk'last_event, (1 ns, 2 ns), true),
                                       (rn'last_event, (3 ns, 4 ns), rn = '1')));
    VitalPathDelay01(qa, gda, "qa", clk, ((since, (1 ns, 2 ns), true),
                                          (rn'last_event, (3 ns, 4 ns), true)));
    VitalPathDelay01(qn, gdn, "qn", clk, (0 => (clk'last_event, (1 ns, 2 ns), true)));
  end process;
end architecture;
)");
    // The first call: only rn = '1' ahead of it; the second: both input change times; the
    // third: the whole aggregate. The epilog computes the first two arrays once; 965 and 942
    // for the first, 966 for the second.
    EXPECT_EQ(BodyAndEpilog(design, ""),
                    "== body\n"
                    "Marker p*, p*\n"
                    "Eq3 s-1, s4\n"
                    "ConstPosWord #1, s-2, s25\n"
                    "FieldWordWrite #2, s-1, s-2\n"
                    "VitalStep #0\n"
                    "Marker p*, p*\n"
                    "ConstPosWord #0, s-1, s31\n"
                    "FieldWideWrite #0, s19, s-1\n"
                    "LastEventScalar s-3, s4\n"
                    "ConstPosWord #1, s-4, s31\n"
                    "FieldWideWrite #0, s-3, s-4\n"
                    "VitalStep #1\n"
                    "MarkedLoad p*, p*\n"
                    "Load s-4, s7\n"
                    "LoadOne s-3\n"
                    "Load s-2, s7\n"
                    "CreateArrayAgg #261, s-1, s-4\n"
                    "CreateRecord s-5, s-5, p*\n"
                    "LastEventScalar s-7, s1\n"
                    "FieldWideWrite #0, s-7, s-5\n"
                    "FieldCompositeWrite #1, s36, s-5\n"
                    "FieldWordWrite #2, s26, s-5\n"
                    "AggSetComposite s-1, s7, s-5\n"
                    "ReleaseComposite s-5\n"
                    "AggCheckComplete s-1\n"
                    "VitalArg #4, #2, s-1\n"
                    "VitalStep #2\n"
                    "ReleaseComposite s-1\n"
                    "EndProcess\n"
                    "End\n"
                    "== epilog\n"
                    "VitalSigScalar #0, #0, s6\n"
                    "VitalArg #1, #0, s13\n"
                    "CompositeMove s23, s24\n"
                    "VitalArg #2, #0, s23\n"
                    "VitalArg #3, #0, s1\n"
                    "Load.L u(top):-3, u(*global*):n\n"
                    "Load.L u(top):-2, u(*global*):n\n"
                    "Mul.L u(top):-1, u(top):26, u(*global*):n\n"
                    "Add.L u(top):-1, u(top):-1, u(*global*):n\n"
                    "CreateArrayAgg #261, s25, s-3\n"
                    "CreateRecord s-4, s-4, p*\n"
                    "LastEventScalar s-6, s1\n"
                    "FieldWideWrite #0, s-6, s-4\n"
                    "FieldCompositeWrite #1, s27, s-4\n"
                    "FieldWordWrite #2, s26, s-4\n"
                    "AggSetCompositePos #0, #0, s25, s-4\n"
                    "ReleaseComposite s-4\n"
                    "CreateRecord s-4, s-4, p*\n"
                    "LastEventScalar s-6, s4\n"
                    "FieldWideWrite #0, s-6, s-4\n"
                    "FieldCompositeWrite #1, s28, s-4\n"
                    "Eq3 s-5, s4\n"
                    "FieldWordWrite #2, s-5, s-4\n"
                    "AggSetCompositePos #0, #1, s25, s-4\n"
                    "ReleaseComposite s-4\n"
                    "VitalArg #4, #0, s25\n"
                    "VitalInitPath #0, #2, #1\n"
                    "VitalPathSig #0, #0, s1\n"
                    "VitalPathSig #1, #0, s4\n"
                    "VitalArg.L #5, #0, u(*global*):n\n"
                    "VitalArg #6, #0, s7\n"
                    "VitalArg #7, #0, s26\n"
                    "VitalArg #8, #0, s26\n"
                    "VitalArg #9, #0, s26\n"
                    "VitalInit #0\n"
                    "VitalSigScalar #0, #1, s9\n"
                    "VitalArg #1, #1, s15\n"
                    "CompositeMove s29, s30\n"
                    "VitalArg #2, #1, s29\n"
                    "VitalArg #3, #1, s1\n"
                    "Load.L u(top):-3, u(*global*):n\n"
                    "Load.L u(top):-2, u(*global*):n\n"
                    "Mul.L u(top):-1, u(top):26, u(*global*):n\n"
                    "Add.L u(top):-1, u(top):-1, u(*global*):n\n"
                    "CreateArrayAgg #261, s31, s-3\n"
                    "CreateRecord s-4, s-4, p*\n"
                    "FieldWideWrite #0, s19, s-4\n"
                    "FieldCompositeWrite #1, s32, s-4\n"
                    "FieldWordWrite #2, s26, s-4\n"
                    "AggSetCompositePos #0, #0, s31, s-4\n"
                    "ReleaseComposite s-4\n"
                    "CreateRecord s-4, s-4, p*\n"
                    "LastEventScalar s-6, s4\n"
                    "FieldWideWrite #0, s-6, s-4\n"
                    "FieldCompositeWrite #1, s33, s-4\n"
                    "FieldWordWrite #2, s26, s-4\n"
                    "AggSetCompositePos #0, #1, s31, s-4\n"
                    "ReleaseComposite s-4\n"
                    "VitalArg #4, #1, s31\n"
                    "VitalPathConstCond #1\n"
                    "VitalArg.L #5, #1, u(*global*):n\n"
                    "VitalArg #6, #1, s7\n"
                    "VitalArg #7, #1, s26\n"
                    "VitalArg #8, #1, s26\n"
                    "VitalArg #9, #1, s26\n"
                    "VitalInit #1\n"
                    "VitalSigScalar #0, #2, s11\n"
                    "VitalArg #1, #2, s17\n"
                    "CompositeMove s34, s35\n"
                    "VitalArg #2, #2, s34\n"
                    "VitalArg #3, #2, s1\n"
                    "VitalArg.L #5, #2, u(*global*):n\n"
                    "VitalArg #6, #2, s7\n"
                    "VitalArg #7, #2, s26\n"
                    "VitalArg #8, #2, s26\n"
                    "VitalArg #9, #2, s26\n"
                    "VitalInit #2\n");
}

// The run-time signal named name (the declared name alone), or null.
CSRTSignal *SignalNamed(const std::string &name)
{
    for (int id = 0; id < CSRTSignal::GetNumSignals(); ++id) {
        CString text;
        CSRTSignal::GetSignal(id)->GetSignalName(text);
        if (name == text.c_str())
            return CSRTSignal::GetSignal(id);
    }
    return nullptr;
}

TEST(CSVitalCodeGen, AWireOfZeroDelayIsAbsorbedAndALongerOneKeepsItsProcess)
{
    const std::string design = kHeader + std::string(R"(
entity top is
end entity;
architecture a of top is
  signal d, w2 : std_ulogic := '0';
begin
  -- w0 is not among the listed signals of the top architecture: a listed signal is
  -- observed, and a wire collapses only into a signal that nothing observes.
  unlisted : block
    signal w0 : std_ulogic := '0';
  begin
    VitalWireDelay(w0, d, VitalZeroDelay01);
  end block;
  VitalWireDelay(w2, d, 2 ns);
  d <= '1' after 5 ns, '0' after 10 ns;
end architecture;
)");
    for (const bool noWireOpt : {false, true}) {
        SCOPED_TRACE(noWireOpt ? "wires kept" : "wires absorbed");
        TopUnit top{"top(a)"};
        top.runUntil = "8 ns";
        top.noWireOpt = noWireOpt;
        const AnalysedRun run = ElaborateAnalysedTop(design, top, [] {
            CSRTSignal *d = SignalNamed("d"), *w0 = SignalNamed("w0"), *w2 = SignalNamed("w2");
            if (!d || !w0 || !w2)
                return std::string("missing signals\n");
            return "w0 mapped to d: " + std::to_string(w0->GetMapping() == d->GetMapping()) +
                   ", w2 mapped: " + std::to_string(w2->IsMapped()) + ", at 8 ns d w0 w2 = " +
                   std::to_string(d->GetIntValue()) + std::to_string(w0->GetIntValue()) +
                   std::to_string(w2->GetIntValue()) + "\n";
        });
        ASSERT_EQ(run.analysis, "");
        // At 8 ns d is '1' (code 3) and w0 with it; w2 follows at 7 ns.
        EXPECT_EQ(run.text, std::string("w0 mapped to d: ") + (noWireOpt ? "0" : "1") +
                                ", w2 mapped: 0, at 8 ns d w0 w2 = 333\n");
    }
}

// The opcodes of the instructions that code generation of the call adds to the record's body.
std::string CallCode(CSElabInfo *record, CSFunctionCall *call)
{
    CSCodeSectionScope body(*record, CSSection_Body);
    CSCodeStream *stream = record->GetCodeStream();
    // The stream keeps what earlier calls added: only the instructions after them count.
    const POSITION last = stream->GetTailPosition();
    call->CodeGen(record, nullptr, CSModeValue);
    std::string opcodes;
    POSITION at = last;
    if (at)
        stream->GetNext(at);
    else
        at = stream->GetHeadPosition();
    while (at) {
        const int opcode = stream->GetNext(at)->GetOpcode();
        if (opcode == CSOp_VitalStep || opcode == CSOp_CallProc)
            opcodes += std::string(opcodes.empty() ? "" : " ") + CSGetOpcodeInfo(opcode)->name;
    }
    return opcodes;
}

// Object positions are 16-bit words: the call site at position 0x7FFF still gets an
// object, the one after it runs the VHDL body.
TEST(CSVitalCodeGen, ACallPastTheLastObjectPositionRunsTheBody)
{
    const std::string design = kHeader + std::string(R"(
entity top is
end entity;
architecture a of top is
  constant ST : VitalStateTableType(0 to 0, 0 to 2) := (0 => ('-', '-', '1'));
  signal a : std_ulogic := '0';
begin
  process (a)
    variable r : std_ulogic;
    variable prev, din : std_logic_vector(0 to 0) := "0";
  begin
    VitalStateTable(r, prev, ST, din);
  end process;
end architecture;
)");
    const AnalysedRun run = ElaborateAnalysedTop(design, {"top(a)"}, [] {
        CSElabInfo *record = TopRecord();
        const auto *process =
            record ? dynamic_cast<const CSProcess *>(record->GetArch()->GetStatements()->GetAt(0))
                   : nullptr;
        if (!process)
            return std::string("no process\n");
        CSFunctionCall *call =
            static_cast<CSProcedureCall *>(process->GetStatements()->GetAt(0))->GetProc();
        std::string text = std::to_string(record->GetVitalObjects().GetSize()) + " object\n";
        while (record->GetVitalObjects().GetSize() < CSVitalObjects::kMaxPosition)
            record->AddVitalObject(CSVitalNewObject(CSVF_BUF));
        text += "at 0x7FFF: " + CallCode(record, call) + "\n";
        text += "after it: " + CallCode(record, call) + "\n";
        return text + std::to_string(record->GetVitalObjects().GetSize()) + " objects\n";
    });
    ASSERT_EQ(run.analysis, "");
    EXPECT_EQ(run.text, "1 object\nat 0x7FFF: VitalStep\nafter it: CallProc\n32768 objects\n");
}

} // namespace
