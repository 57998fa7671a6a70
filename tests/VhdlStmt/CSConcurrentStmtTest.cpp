// Processes and generates: printing with their regions, simplification of a process, copies
// and the archive records.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/CSWaveExpr.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/CSForGenerate.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using treekit::KitText;
using treekit::Text;

class ConcurrentStmt : public treekit::RegionTest {
protected:
    // Creates a region whose parent is m_region and registers it as a child, so child indexes
    // follow call order. The read-back test relies on its first call being child 0 and its second
    // being child 1.
    CSSymTable *ChildRegion()
    {
        auto *child = new CSSymTable(&m_region, nullptr);
        m_region.AddChild(child);
        return child;
    }
    // Builds "target <= value;" with one waveform element. The element's value is printed text of
    // type bit, and the second argument, nullptr, gives it no delay.
    CSStatement *Assign(CSName *target, const char *value)
    {
        auto *waveform = new CSExprArray;
        waveform->Add(new CSWaveExpr(new KitText(std.bit, value), nullptr));
        return new CSSignalAssignment(new CSNameExpr(target), waveform);
    }

    // Declared in the fixture region after the base class has built it, so every test starts with
    // two bit signals s and t.
    CSSignal *s = Declare(new CSSignal("s", std.bit, CSGuardNone));
    CSSignal *t = Declare(new CSSignal("t", std.bit, CSGuardNone));
};

// The process's declarations are printed from the region set with SetSymTable, and the sensitivity
// names appear in the order they were added. At indent level 1 the header, BEGIN and END lines get
// four spaces and the lines inside get a tab.
TEST_F(ConcurrentStmt, AProcessPrintsItsSensitivityDeclarationsAndStatements)
{
    CSSymTable *scope = ChildRegion();
    treekit::Declare(scope, new CSVariable("count", std.integer));
    auto *sensitivity = new CSExprArray;
    sensitivity->Add(new CSNameExpr(s));
    sensitivity->Add(new CSNameExpr(t));
    CSProcess process(sensitivity, new CSStatementArray(Assign(t, "'1'")));
    process.SetSymTable(scope);
    process.SetLabel(Declare(new CSLabelName("p1")));
    process.MakePostponed();
    EXPECT_EQ(Text(process, 1), "    p1: POSTPONED PROCESS(s, t)\n"
                                "\tVARIABLE count:integer;\n"
                                "    BEGIN\n"
                                "\tt <= '1';\n"
                                "    END PROCESS;\n");
    // HasSensitivity holds here because a sensitivity list was passed in.
    EXPECT_TRUE(process.IsAProcess() && process.HasSensitivity());
    // With null sensitivity and statement lists only the keywords print, with no parentheses and
    // no indent at the default level.
    CSProcess bare(nullptr, nullptr);
    EXPECT_EQ(Text(bare), "PROCESS\nBEGIN\nEND PROCESS;\n");
}

// A NULL statement leads the list and another follows the assignment, so both ends of the list are
// covered by the removal.
TEST_F(ConcurrentStmt, ASimplifiedProcessLosesItsNullStatementsAndStays)
{
    auto *statements = new CSStatementArray(new CSNullStmt);
    statements->Add(Assign(s, "'0'"));
    statements->Add(new CSNullStmt);
    CSProcess process(nullptr, statements);
    // Simplify is expected to return nullptr while the process itself keeps its one remaining
    // statement.
    EXPECT_EQ(process.Simplify(), nullptr);
    ASSERT_EQ(process.GetStatements()->GetSize(), 1);
    EXPECT_TRUE(process.GetStatements()->GetAt(0)->IsSigAssignmentStmt());
}

TEST_F(ConcurrentStmt, AGenerateWithoutDeclarationsPrintsNoBegin)
{
    // An empty region, so no declarations print and the IF generate prints no BEGIN.
    CSSymTable *empty = ChildRegion();
    CSIfGenerate ifGenerate(new CSEnumLit(std.boolean, std.True),
                            new CSStatementArray(Assign(s, "'1'")));
    ifGenerate.SetSymTable(empty);
    EXPECT_EQ(Text(ifGenerate), "IF true GENERATE\n    s <= '1';\nEND GENERATE;\n");

    CSSymTable *scope = ChildRegion();
    // The generate parameter is declared in the generate's own region, next to a local signal;
    // that signal's declaration is what makes BEGIN print.
    auto *parameter = treekit::Declare(scope, new CSGenerateParam("g", std.integer));
    treekit::Declare(scope, new CSSignal("local", std.bit, CSGuardNone));
    CSForGenerate forGenerate(new KitText(std.integer, "0 TO 2"), parameter,
                              new CSStatementArray(Assign(s, "'0'")));
    forGenerate.SetSymTable(scope);
    // The label prints as "gen:" with no space before FOR.
    forGenerate.SetLabel(Declare(new CSLabelName("gen")));
    EXPECT_EQ(Text(forGenerate), "gen:FOR g IN 0 TO 2 GENERATE\n"
                                 "    SIGNAL local:bit;\n"
                                 "BEGIN\n"
                                 "    s <= '0';\n"
                                 "END GENERATE;\n");
    EXPECT_TRUE(forGenerate.IsAGenerate() && ifGenerate.IsAGenerate());
    // A generate that has only been built, and never expanded, has no generate data location.
    EXPECT_TRUE(forGenerate.GetGenerateDataLoc().IsNull());
}

// Both generate kinds are read back through one list. The IF generate has a null statement list
// and must still survive the archive.
TEST_F(ConcurrentStmt, ProcessesAndGeneratesReadBackAndCopyIntoTheCopiedRegion)
{
    CSSymTable *processScope = ChildRegion();
    CSSymTable *generateScope = ChildRegion();
    auto *parameter = treekit::Declare(generateScope, new CSGenerateParam("g", std.integer));
    auto *sensitivity = new CSExprArray;
    sensitivity->Add(new CSNameExpr(s));
    auto *process = new CSProcess(sensitivity, new CSStatementArray(Assign(t, "'1'")));
    process->SetSymTable(processScope);
    // The wait flag set here must come back through the archive, which the DoesProcessWait check
    // below confirms.
    process->MakeProcessWaitFlag();
    auto *generate = new CSForGenerate(new KitText(std.integer, "0 TO 2"), parameter,
                                       new CSStatementArray(process));
    generate->SetSymTable(generateScope);
    generate->SetLabel(Declare(new CSLabelName("gen")));
    CSStatementArray list(generate);
    list.Add(new CSIfGenerate(new CSEnumLit(std.boolean, std.False), nullptr));

    // ReadBack returns the region it read together with the list. Its children match the originals
    // by index, so child 1 is the generate's region.
    auto &&[region, read] = treekit::ReadBack<CSStatementArray>(m_region, list);
    EXPECT_EQ(Text(*read), Text(list));
    auto *readGenerate = static_cast<CSForGenerate *>(read->GetAt(0));
    EXPECT_EQ(readGenerate->GetSymTable(), region->GetChild(1));
    EXPECT_EQ(readGenerate->GetGenerateParam(), region->GetChild(1)->LookupHere("g"));
    EXPECT_NE(readGenerate->GetStatements()->GetAt(0)->DoesProcessWait(), 0);

    // The region is duplicated before the list so that the copied statements can point at the
    // copied regions and parameter. DupDone then closes the duplication; the checks below depend
    // on that order.
    std::unique_ptr<CSSymTable> regionCopy(m_region.Dup(nullptr, nullptr));
    std::unique_ptr<CSStatementArray> copy(list.Dup());
    CSSymTable::DupDone();
    auto *generateCopy = static_cast<CSForGenerate *>(copy->GetAt(0));
    EXPECT_EQ(generateCopy->GetSymTable(), regionCopy->GetChild(1));
    EXPECT_EQ(generateCopy->GetGenerateParam(), regionCopy->GetChild(1)->LookupHere("g"));
    // The nested process is copied too, and its region maps to child 0 of the copy.
    EXPECT_EQ(generateCopy->GetStatements()->GetAt(0)->GetSymTable(), regionCopy->GetChild(0));
    EXPECT_TRUE(generateCopy->GetGenerateDataLoc().IsNull());
}

// FOR k IN left TO right GENERATE with a signal of its own and s <= k.
struct GenerateOver {
    // Creates a child region of parent holding the parameter k and a signal "local" of s's type.
    // It then builds a for-generate over left TO right whose only statement assigns k to s. The
    // generate is owned here, and its region is registered as a child of parent.
    GenerateOver(CSSymTable *parent, CSType *type, CSExpr *left, CSExpr *right, CSSignal *s)
    {
        scope = new CSSymTable(parent, nullptr);
        parent->AddChild(scope);
        k = treekit::Declare(scope, new CSGenerateParam("k", type));
        treekit::Declare(scope, new CSSignal("local", s->GetType(), CSGuardNone));
        auto *waveform = new CSExprArray;
        waveform->Add(new CSWaveExpr(new CSNameExpr(k), nullptr));
        generate = std::make_unique<CSForGenerate>(
            new CSRangeExpr(type, left, right, CSRangeTo), k,
            new CSStatementArray(new CSSignalAssignment(new CSNameExpr(s), waveform)));
        generate->SetSymTable(scope);
    }

    CSSymTable *scope;
    CSGenerateParam *k;
    std::unique_ptr<CSForGenerate> generate;
};

// Each expansion must make new regions and symbols while leaving the generate, its region and its
// parameter k untouched.
TEST_F(ConcurrentStmt, EachGeneratedBlockHasARegionOfItsOwnHoldingItsIndex)
{
    GenerateOver over(&m_region, std.integer, new CSIntegerLit(std.integer, 0),
                      new CSIntegerLit(std.integer, 2), s);
    const std::string before = Text(*over.generate);
    const int children = m_region.GetNumChildren();
    std::vector<std::unique_ptr<CSBlockStmt>> blocks;
    for (int index = 0; index < 3; ++index) {
        const std::string label = "g" + std::to_string(index);
        // GenerateBlock(label, index) returns a new block owned by the caller, here kept in blocks
        // so each stays alive for the checks after the loop.
        blocks.emplace_back(over.generate->GenerateBlock(label.c_str(), index));
        CSBlockStmt *block = blocks.back().get();
        CSSymTable *scope = block->GetSymTable();
        ASSERT_NE(scope, nullptr);
        // The block gets a new region, not the generate's. That region hangs off m_region, the
        // parent of the generate's region.
        EXPECT_NE(scope, over.scope);
        EXPECT_EQ(scope->GetParent(), &m_region);
        EXPECT_TRUE(m_region.IsChild(scope));
        // The block's label is declared under the given name in m_region and points back at the
        // block. No guard expression is set.
        EXPECT_EQ(block->GetLabel(), m_region.LookupHere(label.c_str()));
        EXPECT_EQ(block->GetLabel()->GetStatement(), block);
        EXPECT_EQ(block->GetGuardExpr(), nullptr);

        // Each block region holds its own copy of k. That copy is locally static, and its default
        // value is an integer literal equal to the index and carrying the range's line number.
        auto *k = dynamic_cast<CSGenerateParam *>(scope->LookupHere("k"));
        ASSERT_NE(k, nullptr);
        EXPECT_NE(k, over.k);
        EXPECT_EQ(k->IsLocallyStatic(), 1);
        auto *value = dynamic_cast<CSIntegerLit *>(k->GetDefaultValue());
        ASSERT_NE(value, nullptr);
        int position = -1;
        EXPECT_TRUE(value->GetDiscretePos(position) && position == index);
        EXPECT_EQ(value->GetLineNo(), over.generate->GetRange()->GetLineNo());
        // The statements refer to the copied parameter, so folding them gives the index.
        auto *assignment = static_cast<CSSignalAssignment *>(block->GetStatements()->GetAt(0));
        auto *element = static_cast<CSWaveExpr *>(assignment->GetWaveform()->GetAt(0));
        ASSERT_TRUE(element->GetWave()->IsNameExpr());
        EXPECT_EQ(static_cast<CSNameExpr *>(element->GetWave())->GetValue(), k);
        EXPECT_EQ(static_cast<CSNameExpr *>(assignment->GetTarget())->GetValue(), s);
        assignment->EvalStaticExprs();
        EXPECT_EQ(Text(*assignment), "s <= " + std::to_string(index) + ";\n");
    }
    EXPECT_NE(blocks[0]->GetSymTable(), blocks[1]->GetSymTable());
    EXPECT_NE(blocks[1]->GetSymTable(), blocks[2]->GetSymTable());
    // Exactly one region is added to m_region per expansion, three in all.
    EXPECT_EQ(m_region.GetNumChildren(), children + 3);
    EXPECT_EQ(Text(*over.generate), before);
    // The original parameter stays non-static with no default, so later expansions start from the
    // unexpanded generate.
    EXPECT_EQ(over.k->IsLocallyStatic(), 0);
    EXPECT_EQ(over.k->GetDefaultValue(), nullptr);
    // No symbol map is left open after the expansions.
    EXPECT_EQ(CSSymTable::SymbolMapAvailable, 0);
    // An expanded block prints as a BLOCK under its iteration label, for example "g2:BLOCK IS".
    EXPECT_NE(Text(*blocks[2]).find("g2:BLOCK IS\n"), std::string::npos) << Text(*blocks[2]);
}

// Inside an iteration the generate's label names the iteration: an attribute of the label
// in the copied statements refers to the iteration's label, the original keeps the
// generate's, and a later copy no longer renames it.
TEST_F(ConcurrentStmt, TheGeneratesLabelInsideAnIterationNamesTheIteration)
{
    GenerateOver over(&m_region, std.integer, new CSIntegerLit(std.integer, 0),
                      new CSIntegerLit(std.integer, 1), s);
    // The label is declared in m_region before it is set on the generate, so the attribute below
    // can name it.
    CSLabelName *gen = Declare(new CSLabelName("gen"));
    over.generate->SetLabel(gen);
    auto *waveform = new CSExprArray;
    // A 'PATH_NAME attribute whose target is the generate's label, added as a second statement
    // after "s <= k".
    waveform->Add(
        new CSWaveExpr(new CSAttrExpr(std.string, gen, CSAttrPathName, nullptr), nullptr));
    over.generate->GetStatements()->Add(new CSSignalAssignment(new CSNameExpr(t), waveform));
    // Returns the attribute target from statement 1, the assignment to t added above.
    const auto pathPrefix = [](const CSStatementArray *statements) {
        const auto *assignment = static_cast<const CSSignalAssignment *>(statements->GetAt(1));
        const auto *element = static_cast<const CSWaveExpr *>(assignment->GetWaveform()->GetAt(0));
        return static_cast<const CSAttrExpr *>(element->GetWave())->GetTarget();
    };
    for (int index = 0; index < 2; ++index) {
        // Iteration labels take the form "gen(0)" and "gen(1)".
        const std::string label = "gen(" + std::to_string(index) + ")";
        std::unique_ptr<CSBlockStmt> block(over.generate->GenerateBlock(label.c_str(), index));
        EXPECT_EQ(pathPrefix(block->GetStatements()), block->GetLabel()) << label;
        EXPECT_STREQ(block->GetLabel()->GetNameStr(), label.c_str());
    }
    EXPECT_EQ(pathPrefix(over.generate->GetStatements()), gen);
    std::unique_ptr<CSSymTable> regionCopy(over.scope->Dup(nullptr, nullptr));
    std::unique_ptr<CSStatementArray> copy(over.generate->GetStatements()->Dup());
    CSSymTable::DupDone();
    EXPECT_EQ(pathPrefix(copy.get()), gen);
}

TEST_F(ConcurrentStmt, AGenerateOverAnEnumerationGetsTheLiteralAtTheIndex)
{
    // Three literals declared in m_region give the enumeration positions 0, 1 and 2.
    auto *literals = new CSSymbolArray;
    for (const char *name : {"red", "green", "blue"})
        literals->Add(Declare(new CSEnumLiteral(name)));
    auto *color = new CSEnumType("color", &m_region, literals);
    // The bounds are given by position, 0 and 2, so the range spans red to blue.
    GenerateOver over(&m_region, color, new CSEnumLit(color, 0), new CSEnumLit(color, 2), s);
    // Index 1 must give the literal at position 1, green, as the copied parameter's value.
    std::unique_ptr<CSBlockStmt> block(over.generate->GenerateBlock("g", 1));
    auto *k = static_cast<CSGenerateParam *>(block->GetSymTable()->LookupHere("k"));
    auto *value = dynamic_cast<CSEnumLit *>(k->GetDefaultValue());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetPos(), 1);
    EXPECT_STREQ(value->GetSymbol()->GetNameStr(), "green");
}

TEST_F(ConcurrentStmt, AGenerateOverANonDiscreteRangeCannotBeExpanded)
{
    // Real bounds give a range that is not discrete.
    GenerateOver over(&m_region, std.real, new KitText(std.real, "0.0"),
                      new KitText(std.real, "1.0"), s);
    // Turns the exit that the error path takes into an ExitCalled exception, so the test survives
    // it.
    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    // Error reports go to a local stream. It is uninstalled before the checks so that later
    // reports never write into it once it is gone.
    CSError::InstallStream(&reports);
    // The delete only matters if GenerateBlock returned instead of exiting.
    EXPECT_THROW(delete over.generate->GenerateBlock("g", 0), korvantest::ExitCalled);
    CSError::UnInstallStream();
    EXPECT_NE(reports.str().find("Bad Type for for-generate"), std::string::npos) << reports.str();
    // The failed expansion leaves no symbol map open either.
    EXPECT_EQ(CSSymTable::SymbolMapAvailable, 0);
}

} // namespace
