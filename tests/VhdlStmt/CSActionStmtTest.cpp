// The statements that act: signal and variable assignments, WAIT, REPORT and ASSERT: delay
// mechanisms, printing, copies and the archive records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Expressions/CSActualParams.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSTypeConversion.h"
#include "Expressions/CSWaveExpr.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReportStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/CSWaitStmt.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using treekit::KitEnum;
using treekit::KitInt;
using treekit::KitScalarType;
using treekit::KitText;
using treekit::Text;

// Fixture for the statements that act: it declares two bit signals s and t and an integer variable
// v in the test region, so each test can build targets, waveforms and conditions over names that
// the region owns.
class ActionStmt : public treekit::RegionTest {
protected:
    // Each call makes a new name expression over a declared name; the statement that receives it
    // holds that expression, and the name itself stays in the region.
    CSExpr *Ref(CSName *name) { return new CSNameExpr(name); }
    // The time expression prints exactly the text given, so a delay such as "5 ns" appears in the
    // output as written.
    CSExpr *Time(const char *text) { return new KitText(std.time, text); }
    // Elements "value" or "value AFTER delay".
    CSExprArray *Waveform(std::initializer_list<const char *> elements)
    {
        // Each element becomes one waveform expression pairing a bit-typed value with an optional
        // delay, added in the order given.
        auto *list = new CSExprArray;
        for (std::string element : elements) {
            // For "'0' AFTER 5 ns" find returns 3: the value is the first 3 characters "'0'", and
            // the delay text starts at offset 3 + 7, the length of " AFTER ", giving "5 ns".
            const size_t after = element.find(" AFTER ");
            // Without " AFTER " find returns npos, the delay stays null and substr(0, npos) keeps
            // the whole element as the value.
            CSExpr *delay =
                after == std::string::npos ? nullptr : Time(element.c_str() + after + 7);
            list->Add(
                new CSWaveExpr(new KitText(std.bit, element.substr(0, after).c_str()), delay));
        }
        return list;
    }

    // Members initialise in declaration order while the fixture is built, so s, t and v are in the
    // region before any test body runs.
    CSSignal *s = Declare(new CSSignal("s", std.bit, CSGuardNone));
    CSSignal *t = Declare(new CSSignal("t", std.bit, CSGuardNone));
    CSVariable *v = Declare(new CSVariable("v", std.integer));
};

TEST_F(ActionStmt, SignalAssignmentsPrintTheirDelayMechanism)
{
    // Inertial delay is the default and is not printed while there is no reject time; once a
    // reject time is set, the printer spells out "REJECT ... INERTIAL" before the waveform.
    CSSignalAssignment inertial(Ref(s), Waveform({"'1'", "'0' AFTER 5 ns"}));
    EXPECT_EQ(Text(inertial), "s <= '1', '0' AFTER 5 ns;\n");
    inertial.SetRejectExpr(Time("2 ns"));
    EXPECT_EQ(Text(inertial), "s <= REJECT 2 ns INERTIAL '1', '0' AFTER 5 ns;\n");

    // TRANSPORT never keeps a reject time; a reject time makes it inertial again.
    inertial.SetDelayMechanism(CSDelayTransport);
    EXPECT_EQ(inertial.GetRejectExpr(), nullptr);
    EXPECT_EQ(Text(inertial), "s <= TRANSPORT '1', '0' AFTER 5 ns;\n");
    inertial.SetRejectExpr(Time("1 ns"));
    // Setting a reject time on a transport assignment switches its mechanism back to inertial.
    EXPECT_EQ(inertial.GetDelayMechanism(), CSDelayInertial);

    // A null waveform stands for UNAFFECTED; the indent level 1 adds four leading spaces.
    CSSignalAssignment unaffected(Ref(s), nullptr);
    EXPECT_EQ(Text(unaffected, 1), "    s <= UNAFFECTED;\n");
    // A signal assignment answers yes both to the general assignment test and to the
    // signal-specific one, but no to the variable one.
    EXPECT_TRUE(unaffected.IsAssignmentStmt() && unaffected.IsSigAssignmentStmt());
    EXPECT_FALSE(unaffected.IsVarAssignmentStmt());

    // A variable assignment takes a single value expression rather than a waveform, and prints
    // with ":=".
    CSVariableAssignment variable(Ref(v), new KitInt(std.integer, 7));
    EXPECT_EQ(Text(variable), "v := 7;\n");
    EXPECT_TRUE(variable.IsAssignmentStmt() && variable.IsVarAssignmentStmt());
}

TEST_F(ActionStmt, TargetsAreDeletedOnlyWhenAsked)
{
    CSSignalAssignment assignment(Ref(s), nullptr);
    CSExpr *kept = assignment.GetTarget();
    // A second argument of 0 leaves the old target alive and hands it back to the caller, which is
    // why it is wrapped in a unique_ptr on the next line.
    assignment.SetTarget(Ref(t), 0);
    std::unique_ptr<CSExpr> stillOurs(kept); // not deleted by the setter
    // With 1 the setter deletes the target it replaces, here the expression over t set just
    // before.
    assignment.SetTarget(Ref(s), 1);
    EXPECT_EQ(Text(assignment), "s <= UNAFFECTED;\n");

    CSVariableAssignment variable(Ref(v), nullptr);
    std::unique_ptr<CSExpr> value(new KitInt(std.integer, 1));
    // The value stays owned by the unique_ptr; with 0 neither this call nor the next deletes it. A
    // null value then prints as nothing between ":=" and ";".
    variable.SetValue(value.get(), 0);
    variable.SetValue(nullptr, 0); // the value stays the caller's
    EXPECT_EQ(Text(variable), "v := ;\n");
}

TEST_F(ActionStmt, WaitPrintsTheClausesItHas)
{
    CSLabelName *label = Declare(new CSLabelName("w"));
    // A WAIT with no label and no clauses prints the bare keyword.
    CSWaitStmt bare(nullptr);
    EXPECT_EQ(Text(bare), "WAIT;\n");
    // Giving the label to the constructor links the label back to the statement, which
    // GetStatement then returns.
    CSWaitStmt full(label);
    EXPECT_EQ(label->GetStatement(), &full);
    auto *names = new CSExprArray;
    names->Add(Ref(s));
    names->Add(Ref(t));
    full.SetSensitivity(names);
    full.SetCondition(Ref(s));
    full.SetTimeout(Time("10 ns"));
    // The label is printed with a colon and no space, then each clause that was set, separated by
    // single spaces.
    EXPECT_EQ(Text(full), "w:WAIT ON s, t UNTIL s FOR 10 ns;\n");
    CSWaitStmt timeout(nullptr);
    // With only a timeout set, only the FOR clause is printed.
    timeout.SetTimeout(Time("1 ns"));
    EXPECT_EQ(Text(timeout), "WAIT FOR 1 ns;\n");
}

// Continuation lines repeat neither the label nor POSTPONED: "l:REPORT" on the second line
// would not be VHDL.
TEST_F(ActionStmt, ReportAndAssertPrintClausesOnLinesOfTheirOwn)
{
    CSLabelName *label = Declare(new CSLabelName("check"));
    // The severity is plain text with no type, so it prints exactly "ERROR".
    CSAssertStmt assertion(Ref(s), new KitText(std.string, "\"bad\""),
                           new KitText(nullptr, "ERROR"));
    assertion.SetLabel(label);
    assertion.MakePostponed();
    // Indent level 1 applies to every line of the statement; the label and POSTPONED appear only
    // on the first line.
    EXPECT_EQ(Text(assertion, 1), "    check: POSTPONED ASSERT s\n"
                                  "    REPORT \"bad\"\n"
                                  "    SEVERITY ERROR;\n");
    CSAssertStmt bare(Ref(s), nullptr, nullptr);
    // With neither report nor severity the whole assertion stays on one line.
    EXPECT_EQ(Text(bare), "ASSERT s;\n");
    CSAssertStmt severityOnly(Ref(s), nullptr, new KitText(nullptr, "NOTE"));
    // A severity without a report message still starts its own line.
    EXPECT_EQ(Text(severityOnly), "ASSERT s\nSEVERITY NOTE;\n");
    CSReportStmt report(new KitText(std.string, "\"done\""), nullptr);
    EXPECT_EQ(Text(report), "REPORT \"done\";\n");
    report.SetSeverityExpr(new KitText(nullptr, "NOTE"));
    EXPECT_EQ(Text(report), "REPORT \"done\"\nSEVERITY NOTE;\n");
    // A report statement with a null message prints only its severity clause.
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
    // Every statement kind goes through an archive round trip and a Dup, and both results must
    // print like the original.
    for (const CSStatement *statement : std::initializer_list<const CSStatement *>{
             &assignment, &transport, &variable, &wait, &assertion}) {
        // ReadBack is given the region together with the statement; it exposes the statement read
        // back and the region read with it.
        treekit::ReadBack<CSStatement> read(m_region, *statement);
        ASSERT_NE(read.read, nullptr);
        // Comparing runtime classes shows that the reader rebuilt the exact statement kind and not
        // a base class.
        EXPECT_EQ(read.read->GetRuntimeClass(), statement->GetRuntimeClass());
        EXPECT_EQ(Text(*read.read), Text(*statement));
        // Dup is reached through CSExpr, so these statements are also expressions in this
        // hierarchy; the copy is cast back to CSStatement to print it.
        std::unique_ptr<CSExpr> copy(static_cast<const CSExpr *>(statement)->Dup());
        EXPECT_EQ(Text(*static_cast<CSStatement *>(copy.get())), Text(*statement));
    }
}

// The delay byte holds the mechanism in bit 0; the other bits are ignored.
TEST_F(ActionStmt, AStoredMechanismByteOfThreeReadsAsTransport)
{
    // The reject time makes the stored mechanism inertial, so the byte before it is changed is 0.
    CSSignalAssignment assignment(Ref(s), Waveform({"'1'"}));
    assignment.SetRejectExpr(Time("2 ns"));
    // The region is written before the statement so that the statement's references to s can be
    // resolved when it is loaded.
    std::string bytes = symkit::StoredBytes([&](CSArchive &ar) {
        ar.WriteObject(&m_region);
        ar.WriteObject(&assignment);
    });
    // The mechanism is the last byte written, asserted 0 before it is overwritten.
    ASSERT_EQ(bytes.back(), '\0');
    // 3 has bit 0 set, so the loader takes it as transport and, as with SetDelayMechanism, keeps
    // no reject time.
    bytes.back() = '\x03';
    korvantest::TempDir dir;
    korvantest::WriteFile(dir.File("a"), bytes);
    CFile file(dir.File("a").c_str(), CFile::modeRead);
    CSArchive archive(&file, CArchive::load);
    CSSymTable *region = nullptr;
    CSSignalAssignment *read = nullptr;
    // Objects are read in the order they were written: the region, then the statement.
    archive >> region >> read;
    archive.Close();
    // The loader allocates both objects; since unique_ptrs are destroyed in reverse order, the
    // statement goes first and the region its names point into goes last.
    std::unique_ptr<CSSymTable> ownedRegion(region);
    std::unique_ptr<CSSignalAssignment> owned(read);
    EXPECT_EQ(read->GetDelayMechanism(), CSDelayTransport);
    EXPECT_EQ(read->GetRejectExpr(), nullptr);
}

// "p(n => 3)", the call resolved among the one procedure p (n : integer).
TEST_F(ActionStmt, AProcedureCallPrintsCopiesAndReadsBackItsBoundCall)
{
    // A child table of the region holds the procedure's parameters, so the formal n travels with
    // the region when it is stored.
    auto *parameters = new CSSymTable(&m_region, nullptr);
    m_region.AddChild(parameters);
    auto *procedure = Declare(new CSProcedureName("p", parameters, 0));
    auto *formals = new CSFormalParams;
    formals->Add(
        new CSFormalParam(treekit::Declare(parameters, new CSConstantParam("n", std.integer))));
    procedure->SetFormals(formals);
    // The overload set holds a single candidate; ResolveType picks it, and the assertion checks
    // that the call is bound to p.
    auto *candidates = new CSOverloadedSymbol(procedure);
    candidates->Add(procedure);
    auto *actuals = new CSActualParams(nullptr);
    // The association has a null formal, so it is positional.
    actuals->Add(new CSActualParamBase(nullptr, new KitInt(std.integer, 3)));
    auto *call = new CSFunctionCall(candidates, actuals);
    call->ResolveType();
    ASSERT_EQ(call->GetSubprogramName(), procedure);
    CSProcedureCall statement(call);
    statement.SetLabel(Declare(new CSLabelName("c1")));
    const std::string text = Text(statement, 1);
    // rfind with start 0 is a prefix test; only the two ends of the text are checked, and the
    // association printed between them is not pinned down.
    EXPECT_EQ(text.rfind("    c1:p(", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), ");\n") << text;

    std::unique_ptr<CSExpr> copy(statement.Dup());
    auto *copied = static_cast<CSProcedureCall *>(copy.get());
    // The copy owns a distinct call expression but still names the original procedure p.
    EXPECT_NE(copied->GetProc(), statement.GetProc());
    EXPECT_EQ(copied->GetProc()->GetSubprogramName(), procedure);
    EXPECT_EQ(Text(*copied, 1), text);

    treekit::ReadBack<CSStatement> read(m_region, statement);
    auto *readCall = static_cast<CSProcedureCall *>(read.read.get());
    EXPECT_EQ(Text(*readCall, 1), text);
    const CSProcedureName *callee = readCall->GetProc()->GetSubprogramName();
    ASSERT_NE(callee, nullptr);
    EXPECT_STREQ(callee->GetNameStr(), "p");
    // After reading, the callee is a symbol owned by the read region, and the label is found by
    // lookup in that same region.
    EXPECT_EQ(callee->GetSymOwner(), read.region.get());
    EXPECT_EQ(readCall->GetLabel(), read.region->LookupHere("c1"));
}

// The statements over the tree's own names: targets that are simple, indexed, slice and
// selected names, waveforms of waveform elements, WAIT clauses naming signals and an
// attribute, a bound procedure call. Each prints, reads back and copies with its names
// pointing into the region it was read or copied with.
class NamedStmt : public treekit::RegionTest {
protected:
    // Helpers for the named-statement tests; each returns a new expression that the statement
    // receiving it holds.
    static CSExpr *Name(CSName *name) { return new CSNameExpr(name); }
    // Any nonzero value gives the literal '1', zero gives '0'.
    CSExpr *Bit(int value) { return new CSEnumLit(std.bit, value ? std.bit1 : std.bit0); }
    // A physical literal counted in the base unit of time, so Fs(5) prints "5 fs".
    CSExpr *Fs(LONGLONG value) { return new CSPhysicalLit(std.time, value); }
    CSExpr *Int(int value) { return new CSIntegerLit(std.integer, value); }
    static CSExpr *Wave(CSExpr *value, CSExpr *delay = nullptr)
    {
        return new CSWaveExpr(value, delay);
    }
    CSExpr *Element(CSName *array, int index)
    {
        // Builds array(index) with a single integer index.
        return new CSIndexedExpr(Name(array), treekit::Exprs({Int(index)}));
    }
    CSExpr *Slice(CSName *array, int left, int right)
    {
        // Builds array(left TO right) over an integer range, e.g. Slice(w, 0, 1) prints "w(0 TO
        // 1)".
        return new CSSliceExpr(Name(array), treekit::IntegerRange(std.integer, left, right));
    }
    CSSymTable *Child()
    {
        // The new table is added under the region so it is stored and copied with it.
        auto *child = new CSSymTable(&m_region, nullptr);
        m_region.AddChild(child);
        return child;
    }
    // p (n : integer) called with the actual given, or q without parameters.
    CSFunctionCall *BoundCall(CSExpr *actual)
    {
        // Each call creates a new parameter table and declares a new procedure in the region: p
        // with formal n and one positional association when an actual is given, otherwise q with
        // no formals and null actuals.
        CSSymTable *parameters = Child();
        auto *procedure = Declare(new CSProcedureName(actual ? "p" : "q", parameters, 0));
        CSActualParams *actuals = nullptr;
        if (actual) {
            auto *formals = new CSFormalParams;
            formals->Add(new CSFormalParam(
                treekit::Declare(parameters, new CSConstantParam("n", std.integer))));
            procedure->SetFormals(formals);
            actuals = new CSActualParams(nullptr);
            actuals->Add(new CSActualParamBase(nullptr, actual));
        }
        auto *candidates = new CSOverloadedSymbol(procedure);
        candidates->Add(procedure);
        auto *call = new CSFunctionCall(candidates, actuals);
        // With one candidate, resolution binds the call to the procedure just declared.
        call->ResolveType();
        return call;
    }
    CSProcedureCall *Call(CSExpr *actual) { return new CSProcedureCall(BoundCall(actual)); }

    // The names that the expressions of the statement refer to: declared names and the
    // fields of selected names.
    static std::vector<const CSSymbol *> NamesIn(const CSStatement &statement)
    {
        // Iterate calls ActOn for each expression it reaches; each kind of expression contributes
        // the symbol it refers to: the name's value, the attribute's target signal, the call's
        // procedure, the selected name's field.
        struct Collector : CSExprIterHelper {
            void ActOn(CSExpr *expr) override
            {
                if (expr->IsNameExpr())
                    names.push_back(static_cast<CSNameExpr *>(expr)->GetValue());
                if (expr->IsAttrExpr())
                    names.push_back(static_cast<CSAttrExpr *>(expr)->GetTarget());
                if (expr->IsFunctionCall())
                    names.push_back(static_cast<CSFunctionCall *>(expr)->GetSubprogramName());
                if (auto *selected = dynamic_cast<CSSelectedExpr *>(expr))
                    names.push_back(selected->GetFieldSymbol());
            }
            std::vector<const CSSymbol *> names;
        } collector;
        // Only the expression parts are walked; a label is not among them and is never collected.
        for (CSExpr *part : Parts(statement))
            part->Iterate(&collector);
        return collector.names;
    }
    static std::vector<CSExpr *> Parts(const CSStatement &statement)
    {
        std::vector<CSExpr *> parts;
        auto add = [&](CSExpr *expr) {
            if (expr)
                parts.push_back(expr);
        };
        // A null list, as for UNAFFECTED or an absent sensitivity list, adds nothing.
        auto addList = [&](const CSExprArray *list) {
            for (int i = 0; list && i < list->GetSize(); ++i)
                add(list->GetAt(i));
        };
        // The branch is chosen by dynamic type; the assertion is tested inside the report branch,
        // so it adds its condition after the message and severity.
        if (auto *signal = dynamic_cast<const CSSignalAssignment *>(&statement)) {
            add(signal->GetTarget());
            addList(signal->GetWaveform());
            add(signal->GetRejectExpr());
        } else if (auto *variable = dynamic_cast<const CSVariableAssignment *>(&statement)) {
            add(variable->GetTarget());
            add(variable->GetValue());
        } else if (auto *wait = dynamic_cast<const CSWaitStmt *>(&statement)) {
            addList(wait->GetSensitivity());
            add(wait->GetCondition());
            add(wait->GetTimeout());
        } else if (auto *call = dynamic_cast<const CSProcedureCall *>(&statement)) {
            add(call->GetProc());
        } else if (auto *report = dynamic_cast<const CSReportStmt *>(&statement)) {
            add(report->GetReportExpr());
            add(report->GetSeverityExpr());
            if (auto *assertion = dynamic_cast<const CSAssertStmt *>(&statement))
                add(assertion->GetCondition());
        }
        return parts;
    }
    // The names of the statement that are not symbols of the tree.
    static std::vector<std::string> NamesOutside(const CSStatement &statement,
                                                 const CSSymTable *tree)
    {
        // A name counts as inside the tree when its address is among the objects collected from
        // it.
        const std::set<const void *> objects = treekit::TreeObjects(tree);
        std::vector<std::string> outside;
        for (const CSSymbol *name : NamesIn(statement)) {
            if (!objects.count(name))
                outside.push_back(CSSymbol::NameOf(name));
        }
        return outside;
    }

    // Field f lives in its own child table, so r.f refers to a field symbol that is still part of
    // the region's tree.
    CSSymTable *fields = Child();
    CSRecordField *f = treekit::Declare(fields, new CSRecordField("f", std.bit));
    CSSignal *s = Declare(new CSSignal("s", std.bit, CSGuardNone));
    CSSignal *t = Declare(new CSSignal("t", std.bit, CSGuardNone));
    CSSignal *w = Declare(new CSSignal("w", std.string, CSGuardNone));
    CSSignal *en = Declare(new CSSignal("en", std.boolean, CSGuardNone));
    CSVariable *v = Declare(new CSVariable("v", std.integer));
    CSVariable *x = Declare(new CSVariable("x", std.real));
    CSVariable *r = Declare(new CSVariable("r", std.record));
    // An enumeration with four literals; index 2 is "error", used in the assertion case.
    KitScalarType *severity =
        treekit::MakeEnumType(&m_region, "severity_level", {"note", "warning", "error", "failure"});
};

TEST_F(NamedStmt, StatementsOverNamesPrintReadBackAndCopyOntoTheirRegion)
{
    struct Case {
        const char *what;
        std::function<CSStatement *()> make;
        const char *text;
    };
    // Each case pairs a maker that builds a new statement with the exact text that the statement,
    // its read-back and its copy must all print.
    const std::vector<Case> cases = {
        {"variable, simple name", [&] { return new CSVariableAssignment(Name(v), Int(7)); },
         "v := 7;\n"},
        {"variable, converted value",
         [&] {
             // Converting the real variable x to integer prints in function-call form,
             // "integer(x)".
             return new CSVariableAssignment(Name(v), new CSTypeConversion(std.integer, Name(x)));
         },
         "v := integer(x);\n"},
        {"variable, selected name",
         [&] { return new CSVariableAssignment(new CSSelectedExpr(Name(r), f), Bit(1)); },
         "r.f := '1';\n"},
        {"signal, indexed name, two elements",
         [&] {
             return new CSSignalAssignment(Element(w, 3),
                                           treekit::Exprs({Wave(Bit(1)), Wave(Bit(0), Fs(5))}));
         },
         "w(3) <= '1', '0' AFTER 5 fs;\n"},
        {"signal, slice, TRANSPORT",
         [&] {
             auto *assignment =
                 new CSSignalAssignment(Slice(w, 0, 1), treekit::Exprs({Wave(Slice(w, 2, 3))}));
             assignment->SetDelayMechanism(CSDelayTransport);
             return assignment;
         },
         "w(0 TO 1) <= TRANSPORT w(2 TO 3);\n"},
        {"signal, REJECT, a signal after a delay",
         [&] {
             auto *assignment =
                 new CSSignalAssignment(Name(s), treekit::Exprs({Wave(Name(t), Fs(9))}));
             assignment->SetRejectExpr(Fs(2));
             return assignment;
         },
         "s <= REJECT 2 fs INERTIAL t AFTER 9 fs;\n"},
        {"signal, UNAFFECTED", [&] { return new CSSignalAssignment(Name(s), nullptr); },
         "s <= UNAFFECTED;\n"},
        {"WAIT ON a name and an element, UNTIL, FOR",
         [&] {
             auto *wait = new CSWaitStmt(nullptr);
             wait->SetSensitivity(treekit::Exprs({Name(s), Element(w, 1)}));
             wait->SetCondition(Name(en));
             wait->SetTimeout(Fs(10));
             return wait;
         },
         "WAIT ON s, w(1) UNTIL en FOR 10 fs;\n"},
        {"WAIT UNTIL an attribute",
         [&] {
             auto *wait = new CSWaitStmt(nullptr);
             // The attribute holds s directly rather than through a name expression; the collector
             // reaches it through GetTarget.
             wait->SetCondition(new CSAttrExpr(std.boolean, s, CSAttrEvent, nullptr));
             return wait;
         },
         "WAIT UNTIL s'EVENT;\n"},
        {"ASSERT a signal with its severity",
         [&] {
             // The string literal is given with its length 3; the severity is the third literal of
             // the enumeration.
             return new CSAssertStmt(Name(en), new CSStringLit(std.string, "low", 3),
                                     new CSEnumLit(severity, severity->GetLiterals()->GetAt(2)));
         },
         "ASSERT en\nREPORT \"low\"\nSEVERITY error;\n"},
        {"procedure call naming a variable", [&] { return Call(Name(v)); }, "p(n=>v);\n"},
        {"procedure call without parameters", [&] { return Call(nullptr); }, "q;\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CSStatement> statement(c.make());
        EXPECT_EQ(Text(*statement), c.text);
        // Every case refers to at least one name, so the checks on names outside the tree below
        // always have something to test.
        EXPECT_FALSE(NamesIn(*statement).empty());

        treekit::ReadBack<CSStatement> read(m_region, *statement);
        ASSERT_NE(read.read, nullptr);
        EXPECT_EQ(read.read->GetRuntimeClass(), statement->GetRuntimeClass());
        EXPECT_EQ(Text(*read.read), c.text);
        // Reading back keeps the same number of names, and the next line checks that each resolves
        // into the read region.
        EXPECT_EQ(NamesIn(*read.read).size(), NamesIn(*statement).size());
        EXPECT_EQ(NamesOutside(*read.read, read.region.get()), std::vector<std::string>{});

        // The region is copied before the statement and DupDone follows both copies; the last
        // check shows the copy's names then point into the region copy.
        std::unique_ptr<CSSymTable> regionCopy(m_region.Dup(nullptr, nullptr));
        std::unique_ptr<CSStatement> copy(
            static_cast<CSStatement *>(static_cast<const CSExpr *>(statement.get())->Dup()));
        CSSymTable::DupDone();
        EXPECT_EQ(Text(*copy), c.text);
        EXPECT_EQ(NamesOutside(*copy, regionCopy.get()), std::vector<std::string>{});
    }
}

// Elaboration folds what is static: a constant's value replaces its name in the value, the
// index of a target and a delay; the names of signals and variables stay.
TEST_F(NamedStmt, FoldingReplacesConstantsAndKeepsTheNamesAssignedTo)
{
    // The constant's default value 3 is what folding puts in place of its name.
    auto *three = Declare(new CSConstant("three", std.integer));
    three->SetDefaultValue(Int(3));
    auto *delay = Declare(new CSConstant("delay", std.time));
    delay->SetDefaultValue(Fs(4));
    CSVariableAssignment variable(Name(v), Name(three));
    // Folding replaces the value "three" with 3, while the target v stays a name expression.
    variable.EvalStaticExprs();
    EXPECT_EQ(Text(variable), "v := 3;\n");
    EXPECT_EQ(variable.GetTarget()->IsNameExpr(), 1);

    // The index "three" folds to 3, and both the element delay and the reject time "delay" fold to
    // 4 fs; the waveform value s stays a signal name.
    CSSignalAssignment signal(new CSIndexedExpr(Name(w), treekit::Exprs({Name(three)})),
                              treekit::Exprs({Wave(Name(s), Name(delay))}));
    signal.SetRejectExpr(Name(delay));
    signal.EvalStaticExprs();
    EXPECT_EQ(Text(signal), "w(3) <= REJECT 4 fs INERTIAL s AFTER 4 fs;\n");
}

// A reader refuses what nothing can assign to, drive or wait on: a literal or a conversion
// as the target, a waveform element that is a bare value, a sensitivity list entry that is
// no name.
TEST_F(NamedStmt, ReadersRefuseTargetsWaveformsAndSensitivityListsOfAnotherKind)
{
    // Builds a WAIT whose only clause is the sensitivity list given.
    auto waitOn = [&](CSExprArray *names) {
        auto *wait = new CSWaitStmt(nullptr);
        wait->SetSensitivity(names);
        return wait;
    };
    // Writes the region and the statement and reads both back; a CArchiveException counts as
    // refusal. The written statement is owned by the unique_ptr either way, and whatever was read
    // is deleted on both paths.
    auto refused = [&](CSStatement *written) {
        std::unique_ptr<CSStatement> statement(written);
        CSSymTable *region = nullptr;
        CSStatement *read = nullptr;
        try {
            symkit::RoundTrip(
                [&](CSArchive &ar) {
                    ar.WriteObject(&m_region);
                    ar.WriteObject(statement.get());
                },
                [&](CSArchive &ar) { ar >> region >> read; });
        } catch (const CArchiveException &) {
            delete region;
            return true;
        }
        delete read;
        delete region;
        return false;
    };
    // A literal as the target of a signal assignment.
    EXPECT_TRUE(refused(new CSSignalAssignment(Int(1), treekit::Exprs({Wave(Bit(1))}))));
    // A bare value in place of a waveform element.
    EXPECT_TRUE(refused(new CSSignalAssignment(Name(s), treekit::Exprs({Bit(1)}))));
    // The first element is valid, but the second is a bare name, and one such element is enough to
    // be refused.
    EXPECT_TRUE(refused(new CSSignalAssignment(Name(s), treekit::Exprs({Wave(Bit(1)), Name(t)}))));
    EXPECT_TRUE(refused(new CSVariableAssignment(Int(1), Int(2))));
    EXPECT_TRUE(
        refused(new CSVariableAssignment(new CSTypeConversion(std.integer, Name(x)), Int(2))));
    // A selected name, a slice with UNAFFECTED, and null target and value are all accepted.
    EXPECT_FALSE(refused(new CSVariableAssignment(new CSSelectedExpr(Name(r), f), Bit(0))));
    EXPECT_FALSE(refused(new CSSignalAssignment(Slice(w, 0, 1), nullptr)));
    EXPECT_FALSE(refused(new CSVariableAssignment(nullptr, nullptr)));
    EXPECT_TRUE(refused(waitOn(treekit::Exprs({Name(s), Bit(1)}))));
    // An attribute accepted as an UNTIL condition is refused as a sensitivity list entry.
    EXPECT_TRUE(
        refused(waitOn(treekit::Exprs({new CSAttrExpr(std.boolean, s, CSAttrEvent, nullptr)}))));
    // A process whose sensitivity list holds a procedure call is refused, as is any entry that is
    // no name.
    EXPECT_TRUE(refused(new CSProcess(treekit::Exprs({BoundCall(Name(v))}), nullptr)));
    // Indexed names, slices and simple names are all accepted in a sensitivity list.
    EXPECT_FALSE(refused(waitOn(treekit::Exprs({Element(w, 1), Slice(w, 0, 1), Name(s)}))));
    EXPECT_FALSE(refused(new CSProcess(treekit::Exprs({Name(s), Element(w, 2)}), nullptr)));
}

} // namespace
