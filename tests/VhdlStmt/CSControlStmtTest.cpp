// IF, CASE, loops, NEXT, EXIT, RETURN and NULL: printing, copies during a duplication and
// the archive records, read back in the order a design unit stores them (regions first).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlStmt/CSCaseStmt.h"
#include "VhdlStmt/CSIfStmt.h"
#include "VhdlStmt/CSLoopStmt.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSSignal.h"

namespace {

using treekit::Exprs;
using treekit::KitInt;
using treekit::KitText;
using treekit::Text;

// Adds each argument to a new list in order through a fold over the pack; called with no
// arguments, it returns an empty list.
template <class... Statements> CSStatementArray *List(Statements *...statements)
{
    auto *list = new CSStatementArray;
    (list->Add(statements), ...);
    return list;
}

// ControlStmt holds two boolean signals, a loop parameter and three constants. The constants'
// default values let Simplify fold names of constants the way it folds literals.
class ControlStmt : public treekit::RegionTest {
protected:
    // Returns a new name node on each call, so every use in a tree is its own node.
    CSExpr *Ref(CSName *name) { return new CSNameExpr(name); }
    CSExpr *True() { return new CSEnumLit(std.boolean, std.True); }
    CSLabelName *Label(const char *name) { return Declare(new CSLabelName(name)); }

    CSSignal *a = Declare(new CSSignal("a", std.boolean, CSGuardNone));
    CSSignal *b = Declare(new CSSignal("b", std.boolean, CSGuardNone));
    CSLoopParam *i = Declare(new CSLoopParam("i", std.integer));
    CSConstant *on = Constant("on", std.boolean, new CSEnumLit(std.boolean, std.True));
    CSConstant *off = Constant("off", std.boolean, new CSEnumLit(std.boolean, std.False));
    CSConstant *two = Constant("two", std.integer, new CSIntegerLit(std.integer, 2));

private:
    // Declares the constant in the fixture region and gives it a default value. That value is what
    // Simplify substitutes, for example two folding to 2 in a range.
    CSConstant *Constant(const char *name, CSType *type, CSExpr *value)
    {
        CSConstant *constant = Declare(new CSConstant(name, type));
        constant->SetDefaultValue(value);
        return constant;
    }
};

// At indent level 1 the IF, ELSIF, ELSE and END lines get four spaces and their statements a tab.
// RETURN without a value prints as "RETURN ;".
TEST_F(ControlStmt, IfStatementsPrintTheirBranchesAndEndLine)
{
    CSIfStmt full(List(new CSIfPart(Ref(a), List(new CSReturnStmt(nullptr))),
                       new CSIfPart(Ref(b), List(new CSNullStmt)),
                       new CSIfPart(nullptr, List(new CSReturnStmt(new KitInt(std.integer, 3))))));
    EXPECT_EQ(Text(full, 1), "    IF a THEN\n"
                             "\tRETURN ;\n"
                             "    ELSIF b THEN\n"
                             "\tNULL ;\n"
                             "    ELSE\n"
                             "\tRETURN 3;\n"
                             "    END IF ;\n");
    // With no branches only the END line prints.
    CSIfStmt empty(new CSStatementArray);
    EXPECT_EQ(Text(empty), "END IF ;\n");
    // An ELSE branch without statement list ends the walk.
    CSIfStmt bareElse(List(new CSIfPart(Ref(a), nullptr), new CSIfPart(nullptr, nullptr)));
    EXPECT_EQ(Text(bareElse), "IF a THEN\nEND IF ;\n");
    // A when/else statement prints as an IF preceded by a comment line naming it.
    CSWhenElseStmt conditional(List(new CSIfPart(Ref(a), List(new CSNullStmt))));
    EXPECT_EQ(Text(conditional),
              "-- Actually, a when/else statement\nIF a THEN\n    NULL ;\nEND IF ;\n");
}

TEST_F(ControlStmt, CaseStatementsPrintChoicesAndOthers)
{
    // An alternative with a null choice list prints as WHEN OTHERS, and multiple choices are
    // joined with " | ". The OTHERS alternative has an empty statement list, so nothing prints
    // under it.
    CSWithSelectStmt selected(
        Ref(a), List(new CSWhenPart(Exprs({True(), new CSEnumLit(std.boolean, std.False)}),
                                    List(new CSNullStmt)),
                     new CSWhenPart(nullptr, new CSStatementArray)));
    EXPECT_EQ(Text(selected), "-- Actually, a with/select statement\n"
                              "CASE a IS\n"
                              "WHEN true | false =>\n"
                              "    NULL ;\n"
                              "WHEN OTHERS =>\n"
                              "END CASE ;\n");
}

TEST_F(ControlStmt, LoopsAndJumpsPrintTheirSchemesLabelsAndConditions)
{
    // The label is declared in the region and set on the FOR loop, whose header then prints as
    // "outer:FOR".
    CSLabelName *outer = Label("outer");
    auto *exitWhen = new CSExitStmt(Ref(b), nullptr);
    auto *next = new CSNextStmt(nullptr, nullptr);
    auto *whileLoop = new CSLoopStmt(new CSWhilePart(Ref(a)), List(exitWhen, next));
    // EXIT and NEXT are bound to the loop they leave. The WHILE loop has no label, so they print
    // no name, and the EXIT keeps a doubled space before WHEN.
    exitWhen->SetStatement(whileLoop);
    next->SetStatement(whileLoop);
    auto *nextOuter = new CSNextStmt(Ref(a), nullptr);
    CSLoopStmt forLoop(new CSForPart(i, new KitText(std.integer, "0 TO 3")),
                       List(whileLoop, nextOuter));
    forLoop.SetLabel(outer);
    // Bound to the labelled FOR loop, this NEXT prints that loop's label, "NEXT outer WHEN a".
    nextOuter->SetStatement(&forLoop);
    EXPECT_EQ(Text(forLoop), "outer:FOR i IN 0 TO 3 LOOP\n"
                             "    WHILE a LOOP\n"
                             "\tEXIT  WHEN b;\n"
                             "\tNEXT ;\n"
                             "    END LOOP ;\n"
                             "    NEXT outer WHEN a;\n"
                             "END LOOP ;\n");
    // With no scheme and no body only LOOP and END LOOP print.
    CSLoopStmt plain(nullptr, nullptr);
    EXPECT_EQ(Text(plain), "LOOP\nEND LOOP ;\n");
}

// Each statement alone in a list, simplified: what stays in the list.
TEST_F(ControlStmt, SimplifyingRemovesWhatIsStaticallyDead)
{
    // Each case is a single statement simplified inside a list of its own; the expected text is
    // what that list prints afterwards.
    auto branch = [](CSExpr *condition, CSStatementArray *statements) {
        return new CSIfPart(condition, statements);
    };
    auto assign = [this](CSSignal *target) {
        return new CSVariableAssignment(Ref(target), new CSEnumLit(std.boolean, std.True));
    };
    auto range = [this](int left, int right, CSRangeDir direction) {
        return new CSRangeExpr(std.integer, new CSIntegerLit(std.integer, left),
                               new CSIntegerLit(std.integer, right), direction);
    };
    auto forLoop = [this](CSExpr *over, CSStatementArray *body) {
        return new CSLoopStmt(new CSForPart(i, over), body);
    };
    // what names the case in failure output, statement is the input, and left is the expected text
    // of the list, with "" meaning the statement was removed.
    struct Case {
        const char *what;
        CSStatement *statement;
        const char *left;
    };
    const Case cases[] = {
        {"IF a ELSIF FALSE ELSE: the FALSE branch goes",
         new CSIfStmt(List(branch(Ref(a), List(assign(a))),
                           branch(new CSEnumLit(std.boolean, std.False), List(assign(b))),
                           branch(nullptr, List(assign(b))))),
         "IF a THEN\n    a := true;\nELSE\n    b := true;\nEND IF ;\n"},
        {"IF TRUE THEN a; b ELSE: the statements of the branch",
         new CSIfStmt(
             List(branch(True(), List(assign(a), assign(b))), branch(nullptr, List(assign(a))))),
         "a := true;\nb := true;\n"},
        {"IF FALSE: removed",
         new CSIfStmt(List(branch(new CSEnumLit(std.boolean, std.False), List(assign(a))))), ""},
        {"IF FALSE ELSE b: b",
         new CSIfStmt(List(branch(new CSEnumLit(std.boolean, std.False), List(assign(a))),
                           branch(nullptr, List(assign(b))))),
         "b := true;\n"},
        {"FOR i IN 3 TO 2: removed", forLoop(range(3, 2, CSRangeTo), List(assign(a))), ""},
        {"FOR i IN 2 DOWNTO 3: removed", forLoop(range(2, 3, CSRangeDownTo), List(assign(a))), ""},
        {"FOR i IN 1 TO 4 LOOP NULL: removed once the NULL goes",
         forLoop(range(1, 4, CSRangeTo), List(new CSNullStmt)), ""},
        {"FOR i IN 4 DOWNTO 1 with a statement: stays",
         forLoop(range(4, 1, CSRangeDownTo), List(assign(a))),
         "FOR i IN 4 DOWNTO 1 LOOP\n    a := true;\nEND LOOP ;\n"},
        {"FOR over a range of a signal: stays",
         forLoop(new CSRangeExpr(std.integer, new CSIntegerLit(std.integer, 3), Ref(a), CSRangeTo),
                 List(assign(a))),
         "FOR i IN 3 TO a LOOP\n    a := true;\nEND LOOP ;\n"},
        {"WHILE FALSE: removed",
         new CSLoopStmt(new CSWhilePart(new CSEnumLit(std.boolean, std.False)), List(assign(a))),
         ""},
        {"LOOP NULL: stays with an empty body", new CSLoopStmt(nullptr, List(new CSNullStmt)),
         "LOOP\nEND LOOP ;\n"},
        {"CASE of NULL alternatives: stays, each alternative empty",
         new CSCaseStmt(Ref(a), List(new CSWhenPart(Exprs({True()}), List(new CSNullStmt)),
                                     new CSWhenPart(nullptr, List(new CSNullStmt)))),
         "CASE a IS\nWHEN true =>\nWHEN OTHERS =>\nEND CASE ;\n"},
        {"NULL: removed", new CSNullStmt, ""},
        // Names of constants decide as their values do.
        {"IF off ELSIF on ELSE: the statements of the ELSIF",
         new CSIfStmt(List(branch(Ref(off), List(assign(a))), branch(Ref(on), List(assign(b))),
                           branch(nullptr, List(assign(a))))),
         "b := true;\n"},
        {"WHILE off: removed", new CSLoopStmt(new CSWhilePart(Ref(off)), List(assign(a))), ""},
        {"FOR i IN 3 TO two: removed",
         forLoop(
             new CSRangeExpr(std.integer, new CSIntegerLit(std.integer, 3), Ref(two), CSRangeTo),
             List(assign(a))),
         ""},
        {"FOR i IN 0 TO two: stays over the folded range",
         forLoop(
             new CSRangeExpr(std.integer, new CSIntegerLit(std.integer, 0), Ref(two), CSRangeTo),
             List(assign(a))),
         "FOR i IN 0 TO 2 LOOP\n    a := true;\nEND LOOP ;\n"},
        {"CASE two: stays over the folded selector",
         new CSCaseStmt(Ref(two), List(new CSWhenPart(nullptr, List(assign(a))))),
         "CASE 2 IS\nWHEN OTHERS =>\n    a := true;\nEND CASE ;\n"},
    };
    // The list takes the statement, so Simplify may replace it with the branch's statements or
    // drop it entirely.
    for (const Case &test : cases) {
        CSStatementArray list(test.statement);
        list.Simplify();
        EXPECT_EQ(Text(list), test.left) << test.what;
    }
}

TEST_F(ControlStmt, ALoopIsReportedWhereItsSchemeWasWritten)
{
    int line = 41;
    CSSymTable::CSLexerLineNum = &line;
    auto *scheme = new CSWhilePart(Ref(a));
    line = 50; // the end of the loop, where the analyser builds it
    CSLoopStmt loop(scheme, nullptr);
    // Reset so that no later node reads this local variable after the test returns.
    CSSymTable::CSLexerLineNum = nullptr;
    EXPECT_EQ(loop.GetLineNo(), 41);
    // The source file number is taken from the scheme as well.
    EXPECT_EQ(loop.GetSourceFileNo(), scheme->GetSourceFileNo());
}

// FOR i LOOP l2: NEXT outer WHEN a; EXIT; END LOOP, labelled outer, then an IF and a
// CASE: every kind of this family, with labels in the region as the analyser declares them.
class ControlList : public ControlStmt {
protected:
    ControlList()
    {
        // l2 first: written with the region, the NEXT would pull in its loop.
        CSLabelName *jump = Label("l2");
        CSLabelName *outer = Label("outer");
        // The NEXT carries its own label l2 and is bound to the loop labelled outer, so it prints
        // "NEXT outer WHEN a".
        next = new CSNextStmt(Ref(a), nullptr);
        next->SetLabel(jump);
        exitStmt = new CSExitStmt(nullptr, nullptr);
        loop = new CSLoopStmt(new CSForPart(i, new KitText(std.integer, "0 TO 3")),
                              List(next, exitStmt));
        loop->SetLabel(outer);
        next->SetStatement(loop);
        exitStmt->SetStatement(loop);
        // The list order is loop, then IF, then CASE. Read-back and copy tests index into it by
        // that order.
        list.Add(loop);
        list.Add(new CSIfStmt(List(new CSIfPart(Ref(a), List(new CSNullStmt)),
                                   new CSIfPart(nullptr, List(new CSReturnStmt(Ref(b)))))));
        // The first alternative has a null statement list, the OTHERS alternative a NULL
        // statement.
        list.Add(new CSCaseStmt(Ref(b), List(new CSWhenPart(Exprs({True()}), nullptr),
                                             new CSWhenPart(nullptr, List(new CSNullStmt)))));
    }

    CSStatementArray list;
    CSLoopStmt *loop = nullptr;
    CSNextStmt *next = nullptr;
    CSExitStmt *exitStmt = nullptr;
};

TEST_F(ControlList, ALabelledNextInsideItsLoopReadsBackAfterItsRegion)
{
    // ReadBack reads the region before the list, the order the file header describes.
    auto &&[region, read] = treekit::ReadBack<CSStatementArray>(m_region, list);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Text(*read), Text(list));
    auto *readLoop = static_cast<CSLoopStmt *>(read->GetAt(0));
    auto *readNext = static_cast<CSNextStmt *>(readLoop->GetStatements()->GetAt(0));
    // Both jumps read back bound to the read loop rather than to the original.
    EXPECT_EQ(readNext->GetStatement(), readLoop);
    EXPECT_EQ(static_cast<CSExitStmt *>(readLoop->GetStatements()->GetAt(1))->GetStatement(),
              readLoop);
    // The labels of the region read first name the statements read after them.
    EXPECT_EQ(static_cast<CSLabelName *>(region->LookupHere("l2"))->GetStatement(), readNext);
    EXPECT_EQ(static_cast<CSLabelName *>(region->LookupHere("outer"))->GetStatement(), readLoop);
    // The FOR scheme's variable resolves to the read region's i.
    EXPECT_EQ(static_cast<CSForPart *>(readLoop->GetLoopScheme())->GetVariable(),
              region->LookupHere("i"));
}

TEST_F(ControlList, AStatementReadBeforeItsLabelBindsIt)
{
    // The order here is the reverse of ReadBack: the list is written before the region.
    CSStatementArray *read = nullptr;
    CSSymTable *region = nullptr;
    symkit::RoundTrip(
        [&](CSArchive &ar) {
            ar.WriteObject(&list);
            ar.WriteObject(&m_region);
        },
        [&](CSArchive &ar) { ar >> read >> region; });
    std::unique_ptr<CSSymTable> ownedRegion(region);
    std::unique_ptr<CSStatementArray> owned(read);
    auto *readLoop = static_cast<CSLoopStmt *>(read->GetAt(0));
    // Read before its label, the loop is still bound to the label once the region is read.
    EXPECT_EQ(static_cast<CSLabelName *>(region->LookupHere("outer"))->GetStatement(), readLoop);
}

TEST_F(ControlList, CopiesReferToTheCopiedLoopAndLabels)
{
    // The region is duplicated first so that the copied statements can refer to the copied labels
    // and loop parameter.
    std::unique_ptr<CSSymTable> regionCopy(m_region.Dup(nullptr, nullptr));
    std::unique_ptr<CSStatementArray> copy(list.Dup());
    CSSymTable::DupDone();
    EXPECT_EQ(Text(*copy), Text(list));
    auto *loopCopy = static_cast<CSLoopStmt *>(copy->GetAt(0));
    auto *nextCopy = static_cast<CSNextStmt *>(loopCopy->GetStatements()->GetAt(0));
    EXPECT_NE(loopCopy, loop);
    EXPECT_EQ(nextCopy->GetStatement(), loopCopy);
    EXPECT_EQ(static_cast<CSExitStmt *>(loopCopy->GetStatements()->GetAt(1))->GetStatement(),
              loopCopy);
    EXPECT_EQ(nextCopy->GetLabel(), regionCopy->LookupHere("l2"));
    // The copied label l2 names the copied NEXT, not the original.
    EXPECT_EQ(static_cast<CSLabelName *>(regionCopy->LookupHere("l2"))->GetStatement(), nextCopy);
    EXPECT_EQ(static_cast<CSForPart *>(loopCopy->GetLoopScheme())->GetVariable(),
              regionCopy->LookupHere("i"));
    // A copy leaves no pending next-label position on the loop.
    EXPECT_EQ(loopCopy->GetNextLabelPosition(), nullptr);

    // Outside a duplication a copied NEXT keeps naming the loop: a fresh loop would belong
    // to no list.
    std::unique_ptr<CSExpr> alone(next->Dup());
    // Dup here runs after DupDone, so no duplication is active.
    EXPECT_EQ(static_cast<CSNextStmt *>(alone.get())->GetStatement(), loop);
}

TEST_F(ControlList, ReadersRefuseBranchesAndSchemesOfAnotherKind)
{
    // Writes a one-statement list and reads it back. It returns true only when the read throws
    // CArchiveException, and otherwise deletes what was read and returns false.
    auto refused = [](CSStatement *statement) {
        CSStatementArray wrong(statement);
        CSStatementArray *read = nullptr;
        try {
            symkit::RoundTrip([&](CSArchive &ar) { ar.WriteObject(&wrong); },
                              [&](CSArchive &ar) { ar >> read; });
        } catch (const CArchiveException &) {
            return true;
        }
        delete read;
        return false;
    };
    // An IF whose branch list holds a NULL statement rather than an IF part.
    EXPECT_TRUE(refused(new CSIfStmt(List(new CSNullStmt))));
    // A CASE whose alternative is an IF part.
    EXPECT_TRUE(refused(new CSCaseStmt(nullptr, List(new CSIfPart(nullptr, nullptr)))));
    // A loop whose scheme is a NULL statement.
    EXPECT_TRUE(refused(new CSLoopStmt(new CSNullStmt, nullptr)));
    // A CASE alternative whose choice list holds a null entry.
    EXPECT_TRUE(refused(new CSCaseStmt(nullptr, List(new CSWhenPart(Exprs({nullptr}), nullptr)))));
    // A WHILE scheme with a null condition is read back without error.
    EXPECT_FALSE(refused(new CSLoopStmt(new CSWhilePart(nullptr), nullptr)));
}

} // namespace
