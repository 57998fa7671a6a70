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
    const AnalysedRun run = ElaborateAnalysedTop(design, {"top(a)"}, [] {
        CSElabInfo *record = TopRecord();
        if (!record)
            return std::string("no top\n");
        return "== body\n" + ProcessCode(record, 0) + "== epilog\n" + EpilogListing(record) +
               "== inverted\n" + SubprogramListing("inverted");
    });
    ASSERT_EQ(run.analysis, "");
    // Slots of the packages' record depend on the packages: they are left out.
    const std::string text =
        std::regex_replace(run.text, std::regex(R"(u\(\*global\*\):[0-9]+)"), "u(*global*):n");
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
                    "Marker p*, p*\n"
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
                    "Marker p*, p*\n"
                    "NewProc #(vitalinv)\n"
                    "Load.L u(vitalinv):0, u(inverted):0\n"
                    "CompositeMove.L u(vitalinv):1, u(*global*):n\n"
                    "CallProc #(vitalinv)\n"
                    "DoneFunc1 s-1\n"
                    "Return\n"
                    "End\n");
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
  signal d, w0, w2 : std_ulogic := '0';
begin
  VitalWireDelay(w0, d, VitalZeroDelay01);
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
