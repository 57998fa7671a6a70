// Legal VHDL that the system does not support, and the limits of the elaboration's tables:
// each ends with a counted error that names the construct and its line (status 1 for the
// analyser), never an internal error.
#include <gtest/gtest.h>

#include <string>

#include "AnalysedElabKit.h"
#include "Common/CSError.h"
#include "ElabTestKit.h"
#include "Expressions/CSAggregateExpr.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

using elabtest::ElaborateAnalysed;

// Constructs the analyser turns away with its counted error at their line.
TEST(CSUnsupportedElab, AnalyserRefusesConstructsAtTheirLine)
{
    struct Case {
        const char *what;
        std::string vhdl;
        std::string report;
    };
    const Case cases[] = {
        {"'DRIVING in a process",
         "entity e is port (s : inout bit); end entity e;\n"
         "architecture a of e is\n"
         "begin\n"
         "    process (s) begin\n"
         "        assert s'driving;\n"
         "    end process;\n"
         "end architecture a;\n",
         "Error: CSVHDL0221: design.vhd: (line 5): Attributes 'DRIVING/'DRIVING_VALUE not "
         "supported\n"},
        {"'DRIVING_VALUE in a procedure",
         "package p is\n"
         "    procedure show(signal s : inout bit);\n"
         "end package p;\n"
         "package body p is\n"
         "    procedure show(signal s : inout bit) is\n"
         "    begin\n"
         "        report bit'image(s'driving_value);\n"
         "    end procedure show;\n"
         "end package body p;\n",
         "Error: CSVHDL0221: design.vhd: (line 7): Attributes 'DRIVING/'DRIVING_VALUE not "
         "supported\n"},
        // An element of an aggregate target must be a name (LRM 93 8.5).
        {"an aggregate element of an aggregate target",
         "package p is\n"
         "    type int_vector is array (natural range <>) of integer;\n"
         "    type holder is record\n"
         "        v : int_vector(0 to 1);\n"
         "        n : integer;\n"
         "    end record;\n"
         "    procedure split(h : holder; a, b, n : out integer);\n"
         "end package p;\n"
         "package body p is\n"
         "    procedure split(h : holder; a, b, n : out integer) is\n"
         "    begin\n"
         "        ((a, b), n) := h;\n"
         "    end procedure split;\n"
         "end package body p;\n",
         "Error: CSVHDL0216: design.vhd: (line 12): An element of an aggregate serving as a "
         "target of an assignment must not be an aggregate\n"},
    };
    for (const Case &c : cases) {
        const elabtest::AnalysedRun run = ElaborateAnalysed(c.vhdl, {});
        EXPECT_EQ(run.analysis.rfind("status 1\n", 0), 0u) << c.what << "\n" << run.analysis;
        EXPECT_NE(run.analysis.find(c.report), std::string::npos) << c.what << "\n" << run.analysis;
        EXPECT_EQ(run.analysis.find("Internal"), std::string::npos) << c.what;
    }
}

// Every unit number but one is taken when the same packages are elaborated once more: the
// packages' record takes the last, and the function's record is refused at the function.
TEST(CSUnsupportedElab, TheUnitLimitIsACountedAbortAtTheRegion)
{
    const std::string vhdl = "package p is\n"
                             "    function f(x : integer) return integer;\n"
                             "end package p;\n"
                             "package body p is\n"
                             "    function f(x : integer) return integer is\n"
                             "    begin\n"
                             "        return x + 1;\n"
                             "    end function f;\n"
                             "end package body p;\n"
                             "use work.p.all;\n"
                             "package q is\n"
                             "    constant d : integer := f(3);\n"
                             "end package q;\n";
    const elabtest::AnalysedRun run = ElaborateAnalysed(vhdl, {"p", "q"}, [] {
        while (CSElabInfoBase::GetNumElabs() < CSElabInfoBase::kMaxUnits - 1)
            new CSElabInfo(nullptr, 0, "filler", 1);
        const std::string first =
            elabtest::LinesStartingWith(elabtest::GlobalObjects(), ":work:q:");
        return first +
               elabtest::ElaborateAgain({"p", "q"}, [] { return std::string("not stopped\n"); });
    });
    ASSERT_EQ(run.analysis, "");
    EXPECT_EQ(run.text, ":work:q:d = 4\n"
                        "Abort: CSVHE0123: design.vhd: (line 5): Elaborating 'f' exceeds the limit "
                        "of 32768 design units, subprograms and 32768-slot parts of their frames, "
                        "which is not supported\n"
                        "-- the run ended with status 1\n");
}

// A library not written by the analyser may hold an aggregate target with an aggregate
// element (legal in later VHDL): the statement is left out with a counted error at the
// element's line.
class CSUnsupportedCodeGen : public elabtest::ElabTest {};

TEST_F(CSUnsupportedCodeGen, NestedAggregateTargetIsACountedErrorAtTheElement)
{
    const CSType *integer = CSSymTable::IntegerType;
    CSVariable *a = Variable("a", const_cast<CSType *>(integer));
    CSVariable *b = Variable("b", const_cast<CSType *>(integer));
    Elaborate();
    PrologText();
    auto *inner = elabtest::OnLine(12, [&] {
        auto *aggregate = new CSAggregateExpr(new CSAggElement(elabtest::Ref(b)));
        aggregate->Add(new CSAggElement(elabtest::Ref(a)));
        return aggregate;
    });
    auto *target = new CSAggregateExpr(new CSAggElement(elabtest::Ref(a)));
    target->Add(new CSAggElement(inner));
    CSVariableAssignment assignment(target, elabtest::Ref(b));
    ClearOutput();
    CSError::ClearErrors();
    EXPECT_NO_THROW(assignment.StmtCodeGen(m_record, nullptr));
    EXPECT_EQ(Output(),
              "Error: CSVHE0121: (line 12): Nested aggregate targets are not supported\n");
    EXPECT_EQ(CSError::GetErrCount(), 1);
}

} // namespace
