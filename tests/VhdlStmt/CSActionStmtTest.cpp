// The statements that act: signal and variable assignments, WAIT, REPORT and ASSERT: delay
// mechanisms, printing, copies and the archive records.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "Expressions/CSActualParams.h"
#include "Expressions/CSFunctionCall.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSReportStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/CSWaitStmt.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using treekit::KitEnum;
using treekit::KitInt;
using treekit::KitRef;
using treekit::KitText;
using treekit::Text;

class ActionStmt : public treekit::RegionTest {
protected:
    CSExpr *Ref(CSSymbol *symbol) { return new KitRef(symbol); }
    CSExpr *Time(const char *text) { return new KitText(std.time, text); }
    CSExprArray *Waveform(std::initializer_list<const char *> elements)
    {
        auto *list = new CSExprArray;
        for (const char *element : elements)
            list->Add(new KitText(std.bit, element));
        return list;
    }

    CSSignal *s = Declare(new CSSignal("s", std.bit, CSGuardNone));
    CSSignal *t = Declare(new CSSignal("t", std.bit, CSGuardNone));
    CSVariable *v = Declare(new CSVariable("v", std.integer));
};

TEST_F(ActionStmt, SignalAssignmentsPrintTheirDelayMechanism)
{
    CSSignalAssignment inertial(Ref(s), Waveform({"'1'", "'0' AFTER 5 ns"}));
    EXPECT_EQ(Text(inertial), "s <= '1', '0' AFTER 5 ns;\n");
    inertial.SetRejectExpr(Time("2 ns"));
    EXPECT_EQ(Text(inertial), "s <= REJECT 2 ns INERTIAL '1', '0' AFTER 5 ns;\n");

    // TRANSPORT never keeps a reject time; a reject time makes it inertial again.
    inertial.SetDelayMechanism(CSDelayTransport);
    EXPECT_EQ(inertial.GetRejectExpr(), nullptr);
    EXPECT_EQ(Text(inertial), "s <= TRANSPORT '1', '0' AFTER 5 ns;\n");
    inertial.SetRejectExpr(Time("1 ns"));
    EXPECT_EQ(inertial.GetDelayMechanism(), CSDelayInertial);

    CSSignalAssignment unaffected(Ref(s), nullptr);
    EXPECT_EQ(Text(unaffected, 1), "    s <= UNAFFECTED;\n");
    EXPECT_TRUE(unaffected.IsAssignmentStmt() && unaffected.IsSigAssignmentStmt());
    EXPECT_FALSE(unaffected.IsVarAssignmentStmt());

    CSVariableAssignment variable(Ref(v), new KitInt(std.integer, 7));
    EXPECT_EQ(Text(variable), "v := 7;\n");
    EXPECT_TRUE(variable.IsAssignmentStmt() && variable.IsVarAssignmentStmt());
}

TEST_F(ActionStmt, TargetsAreDeletedOnlyWhenAsked)
{
    CSSignalAssignment assignment(Ref(s), nullptr);
    CSExpr *kept = assignment.GetTarget();
    assignment.SetTarget(Ref(t), 0);
    std::unique_ptr<CSExpr> stillOurs(kept); // not deleted by the setter
    assignment.SetTarget(Ref(s), 1);
    EXPECT_EQ(Text(assignment), "s <= UNAFFECTED;\n");

    CSVariableAssignment variable(Ref(v), nullptr);
    std::unique_ptr<CSExpr> value(new KitInt(std.integer, 1));
    variable.SetValue(value.get(), 0);
    variable.SetValue(nullptr, 0); // the value stays the caller's
    EXPECT_EQ(Text(variable), "v := ;\n");
}

TEST_F(ActionStmt, WaitPrintsTheClausesItHas)
{
    CSLabelName *label = Declare(new CSLabelName("w"));
    CSWaitStmt bare(nullptr);
    EXPECT_EQ(Text(bare), "WAIT;\n");
    CSWaitStmt full(label);
    EXPECT_EQ(label->GetStatement(), &full);
    auto *names = new CSExprArray;
    names->Add(Ref(s));
    names->Add(Ref(t));
    full.SetSensitivity(names);
    full.SetCondition(Ref(s));
    full.SetTimeout(Time("10 ns"));
    EXPECT_EQ(Text(full), "w:WAIT ON s, t UNTIL s FOR 10 ns;\n");
    CSWaitStmt timeout(nullptr);
    timeout.SetTimeout(Time("1 ns"));
    EXPECT_EQ(Text(timeout), "WAIT FOR 1 ns;\n");
}

// Continuation lines repeat neither the label nor POSTPONED: "l:REPORT" on the second line
// would not be VHDL.
TEST_F(ActionStmt, ReportAndAssertPrintClausesOnLinesOfTheirOwn)
{
    CSLabelName *label = Declare(new CSLabelName("check"));
    CSAssertStmt assertion(Ref(s), new KitText(std.string, "\"bad\""),
                           new KitText(nullptr, "ERROR"));
    assertion.SetLabel(label);
    assertion.MakePostponed();
    EXPECT_EQ(Text(assertion, 1), "    check: POSTPONED ASSERT s\n"
                                  "    REPORT \"bad\"\n"
                                  "    SEVERITY ERROR;\n");
    CSAssertStmt bare(Ref(s), nullptr, nullptr);
    EXPECT_EQ(Text(bare), "ASSERT s;\n");
    CSAssertStmt severityOnly(Ref(s), nullptr, new KitText(nullptr, "NOTE"));
    EXPECT_EQ(Text(severityOnly), "ASSERT s\nSEVERITY NOTE;\n");
    CSReportStmt report(new KitText(std.string, "\"done\""), nullptr);
    EXPECT_EQ(Text(report), "REPORT \"done\";\n");
    report.SetSeverityExpr(new KitText(nullptr, "NOTE"));
    EXPECT_EQ(Text(report), "REPORT \"done\"\nSEVERITY NOTE;\n");
    CSReportStmt severity(nullptr, new KitText(nullptr, "FAILURE"));
    EXPECT_EQ(Text(severity), "SEVERITY FAILURE;\n");
}

TEST_F(ActionStmt, EveryKindReadsBackAndCopiesAsItPrints)
{
    CSSignalAssignment assignment(Ref(s), Waveform({"'1'"}));
    assignment.SetRejectExpr(Time("2 ns"));
    CSSignalAssignment transport(Ref(t), nullptr);
    transport.SetDelayMechanism(CSDelayTransport);
    CSVariableAssignment variable(Ref(v), new KitInt(std.integer, 3));
    CSWaitStmt wait(nullptr);
    wait.SetCondition(Ref(s));
    CSAssertStmt assertion(Ref(s), new KitText(std.string, "\"m\""), nullptr);
    for (const CSStatement *statement : std::initializer_list<const CSStatement *>{
             &assignment, &transport, &variable, &wait, &assertion}) {
        treekit::ReadBack<CSStatement> read(m_region, *statement);
        ASSERT_NE(read.read, nullptr);
        EXPECT_EQ(read.read->GetRuntimeClass(), statement->GetRuntimeClass());
        EXPECT_EQ(Text(*read.read), Text(*statement));
        std::unique_ptr<CSExpr> copy(static_cast<const CSExpr *>(statement)->Dup());
        EXPECT_EQ(Text(*static_cast<CSStatement *>(copy.get())), Text(*statement));
    }
}

// The delay byte holds the mechanism in bit 0; the other bits are ignored.
TEST_F(ActionStmt, AStoredMechanismByteOfThreeReadsAsTransport)
{
    CSSignalAssignment assignment(Ref(s), Waveform({"'1'"}));
    assignment.SetRejectExpr(Time("2 ns"));
    std::string bytes = symkit::StoredBytes([&](CSArchive &ar) {
        ar.WriteObject(&m_region);
        ar.WriteObject(&assignment);
    });
    ASSERT_EQ(bytes.back(), '\0');
    bytes.back() = '\x03';
    korvantest::TempDir dir;
    korvantest::WriteFile(dir.File("a"), bytes);
    CFile file(dir.File("a").c_str(), CFile::modeRead);
    CSArchive archive(&file, CArchive::load);
    CSSymTable *region = nullptr;
    CSSignalAssignment *read = nullptr;
    archive >> region >> read;
    archive.Close();
    std::unique_ptr<CSSymTable> ownedRegion(region);
    std::unique_ptr<CSSignalAssignment> owned(read);
    EXPECT_EQ(read->GetDelayMechanism(), CSDelayTransport);
    EXPECT_EQ(read->GetRejectExpr(), nullptr);
}

// "p(n => 3)", the call resolved among the one procedure p (n : integer).
TEST_F(ActionStmt, AProcedureCallPrintsCopiesAndReadsBackItsBoundCall)
{
    auto *parameters = new CSSymTable(&m_region, nullptr);
    m_region.AddChild(parameters);
    auto *procedure = Declare(new CSProcedureName("p", parameters, 0));
    auto *formals = new CSFormalParams;
    formals->Add(
        new CSFormalParam(treekit::Declare(parameters, new CSConstantParam("n", std.integer))));
    procedure->SetFormals(formals);
    auto *candidates = new CSOverloadedSymbol(procedure);
    candidates->Add(procedure);
    auto *actuals = new CSActualParams(nullptr);
    actuals->Add(new CSActualParamBase(nullptr, new KitInt(std.integer, 3)));
    auto *call = new CSFunctionCall(candidates, actuals);
    call->ResolveType();
    ASSERT_EQ(call->GetSubprogramName(), procedure);
    CSProcedureCall statement(call);
    statement.SetLabel(Declare(new CSLabelName("c1")));
    const std::string text = Text(statement, 1);
    EXPECT_EQ(text.rfind("    c1:p(", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), ");\n") << text;

    std::unique_ptr<CSExpr> copy(statement.Dup());
    auto *copied = static_cast<CSProcedureCall *>(copy.get());
    EXPECT_NE(copied->GetProc(), statement.GetProc());
    EXPECT_EQ(copied->GetProc()->GetSubprogramName(), procedure);
    EXPECT_EQ(Text(*copied, 1), text);

    treekit::ReadBack<CSStatement> read(m_region, statement);
    auto *readCall = static_cast<CSProcedureCall *>(read.read.get());
    EXPECT_EQ(Text(*readCall, 1), text);
    const CSProcedureName *callee = readCall->GetProc()->GetSubprogramName();
    ASSERT_NE(callee, nullptr);
    EXPECT_STREQ(callee->GetNameStr(), "p");
    EXPECT_EQ(callee->GetSymOwner(), read.region.get());
    EXPECT_EQ(readCall->GetLabel(), read.region->LookupHere("c1"));
}

} // namespace
