// One architecture-like region with a statement of every concurrent kind and a process of
// the sequential kinds: printed, simplified, printed again, duplicated and read back.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "Expressions/CSActualParams.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/CSWaveExpr.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlStmt/CSForGenerate.h"
#include "VhdlStmt/CSIfStmt.h"
#include "VhdlStmt/CSLoopStmt.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReportStmt.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/CSWaitStmt.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using treekit::Exprs;
using treekit::KitInt;
using treekit::Text;

// The fixture builds its three concurrent statements in m_region, which comes from RegionTest. The
// member initializers at the end run at construction, before SetUp, so Build can use s, t, en and
// severity.
class ArchitectureRegion : public treekit::RegionTest {
protected:
    // SetUp runs once for each test and takes ownership of the whole statement list.
    void SetUp() override { m_statements.reset(Build()); }

    CSSymTable *Child()
    {
        // Each child region gets m_region as its parent and is also added to its children, so
        // duplication and read-back reach it.
        auto *child = new CSSymTable(&m_region, nullptr);
        m_region.AddChild(child);
        return child;
    }
    CSLabelName *Label(CSSymTable *region, const char *name)
    {
        return treekit::Declare(region, new CSLabelName(name));
    }
    CSExpr *Range(int left, int right)
    {
        // This is an ascending range from left TO right. Range(3, 2) is therefore empty, and the
        // FOR loop over it has no iterations.
        return new CSRangeExpr(std.integer, new CSIntegerLit(std.integer, left),
                               new CSIntegerLit(std.integer, right), CSRangeTo);
    }
    // Any nonzero value gives bit1, and zero gives bit0.
    CSExpr *Bit(int value) { return new CSEnumLit(std.bit, value ? std.bit1 : std.bit0); }
    CSExpr *Fs(LONGLONG value) { return new CSPhysicalLit(std.time, value); }
    CSStatement *Assign(CSName *target, CSExpr *value, CSExpr *delay = nullptr)
    {
        // The result is a signal assignment with one waveform element: the value plus an optional
        // delay.
        return new CSSignalAssignment(new CSNameExpr(target),
                                      Exprs({new CSWaveExpr(value, delay)}));
    }
    CSExpr *Severity(int position)
    {
        // position indexes the literals of severity_level, so 0 gives note and 2 gives error.
        return new CSEnumLit(severity, severity->GetLiterals()->GetAt(position));
    }

    // p: IF TRUE / ELSIF FALSE, FOR 3 TO 2, an outer loop left and continued by label, the
    // three WAIT clauses, REPORT and ASSERT with severities, an inertial assignment with
    // REJECT, a variable assignment, then NULL.
    CSProcess *Process()
    {
        // The process's scope holds the loop parameter i, the label outer and the variable count.
        CSSymTable *scope = Child();
        auto *branches = new CSStatementArray(new CSIfPart(
            new CSEnumLit(std.boolean, std.True), new CSStatementArray(Assign(s, Bit(1)))));
        branches->Add(new CSIfPart(new CSEnumLit(std.boolean, std.False),
                                   new CSStatementArray(Assign(s, Bit(0)))));
        auto *statements = new CSStatementArray(new CSIfStmt(branches));

        auto *i = treekit::Declare(scope, new CSLoopParam("i", std.integer));
        statements->Add(
            new CSLoopStmt(new CSForPart(i, Range(3, 2)), new CSStatementArray(Assign(s, Bit(1)))));
        // The outer loop has no scheme, and its body is set only afterwards because NEXT and EXIT
        // point at the loop object itself.
        auto *outer = new CSLoopStmt(nullptr, nullptr);
        outer->SetLabel(Label(scope, "outer"));
        auto *body = new CSStatementArray(new CSNextStmt(new CSNameExpr(en), outer));
        body->Add(new CSExitStmt(nullptr, outer));
        body->Add(new CSNullStmt);
        outer->SetStatements(body);
        statements->Add(outer);

        auto *wait = new CSWaitStmt(nullptr);
        wait->SetSensitivity(Exprs({new CSNameExpr(s), new CSNameExpr(t)}));
        wait->SetCondition(new CSNameExpr(en));
        wait->SetTimeout(Fs(10));
        statements->Add(wait);
        statements->Add(new CSReportStmt(new CSStringLit(std.string, "done", 4), Severity(0)));
        statements->Add(new CSAssertStmt(new CSNameExpr(en),
                                         new CSStringLit(std.string, "t low", 5), Severity(2)));
        // Assign returns a plain CSStatement, so the result is cast back to set the REJECT time.
        auto *assignment = static_cast<CSSignalAssignment *>(Assign(t, Bit(0), Fs(5)));
        assignment->SetRejectExpr(Fs(2));
        statements->Add(assignment);
        auto *count = treekit::Declare(scope, new CSVariable("count", std.integer));
        statements->Add(
            new CSVariableAssignment(new CSNameExpr(count), new KitInt(std.integer, 1)));
        statements->Add(new CSNullStmt);
        // The process takes the scope that holds its declarations, while its label p goes in
        // m_region.
        auto *process = new CSProcess(nullptr, statements);
        process->SetSymTable(scope);
        process->SetLabel(Label(&m_region, "p"));
        process->MakeProcessWaitFlag();
        return process;
    }

    // b: BLOCK (s) holding u1: c PORT MAP (d => t), its map stored compactly.
    CSBlockStmt *Block()
    {
        // The component's interface region holds port d. The scope created below holds label u1
        // and serves as the block's scope.
        CSSymTable *interface = Child();
        auto *component = Declare(new CSComponentName("c"));
        component->SetSymTable(interface);
        component->AddPort(
            treekit::Declare(interface, new CSPort("d", std.bit, CSModeIn, CSGuardNone)));
        CSSymTable *scope = Child();
        auto *instance = new CSCompInst(scope, component);
        instance->SetLabel(Label(scope, "u1"));
        auto *ports = new CSActualParams(nullptr);
        // The association pairs formal 0 of c, which is d, with the actual t.
        ports->Add(new CSActualParamBase(component->GetPorts()->GetName(0), new CSNameExpr(t)));
        instance->SetPorts(ports);
        // en is the block's guard expression.
        auto *block = new CSBlockStmt(scope, new CSNameExpr(en));
        block->SetLabel(Label(&m_region, "b"));
        block->SetStatements(new CSStatementArray(instance));
        return block;
    }

    // g: FOR k IN 0 TO 2 GENERATE with a signal of its own, assigned from s.
    CSForGenerate *Generate()
    {
        CSSymTable *scope = Child();
        // The generate's scope holds both k and local, so each expanded block needs its own copies
        // of them.
        auto *k = treekit::Declare(scope, new CSGenerateParam("k", std.integer));
        auto *local = treekit::Declare(scope, new CSSignal("local", std.bit, CSGuardNone));
        auto *generate = new CSForGenerate(Range(0, 2), k,
                                           new CSStatementArray(Assign(local, new CSNameExpr(s))));
        generate->SetSymTable(scope);
        generate->SetLabel(Label(&m_region, "g"));
        return generate;
    }

    CSStatementArray *Build()
    {
        // The statements are kept in the order process, block, generate; the test reads them at
        // indices 0, 1 and 2.
        auto *list = new CSStatementArray(Process());
        list->Add(Block());
        list->Add(Generate());
        return list;
    }

    // Declare places these in m_region before SetUp runs.
    CSSignal *s = Declare(new CSSignal("s", std.bit, CSGuardNone));
    CSSignal *t = Declare(new CSSignal("t", std.bit, CSGuardNone));
    CSSignal *en = Declare(new CSSignal("en", std.boolean, CSGuardNone));
    treekit::KitScalarType *severity =
        treekit::MakeEnumType(&m_region, "severity_level", {"note", "warning", "error", "failure"});
    std::unique_ptr<CSStatementArray> m_statements;
};

TEST_F(ArchitectureRegion, PrintsSimplifiesDuplicatesAndReadsBackAsSimplified)
{
    // The first golden file records the unsimplified text.
    treekit::ExpectGolden(Text(*m_statements, 1), "VhdlStmt/architecture_region.vhd");

    // Elaboration simplifies each process; blocks and generates keep their contents.
    auto *process = static_cast<CSProcess *>(m_statements->GetAt(0));
    // The test expects Simplify to return null for the process; the text printed afterwards is
    // checked against the second golden file.
    EXPECT_EQ(process->Simplify(), nullptr);
    const std::string simplified = Text(*m_statements, 1);
    treekit::ExpectGolden(simplified, "VhdlStmt/architecture_region_simplified.vhd");

    // A copy in a duplication of the region: the NEXT and EXIT go to the copied loop.
    std::unique_ptr<CSSymTable> regionCopy(m_region.Dup(nullptr, nullptr));
    std::unique_ptr<CSStatementArray> copy(m_statements->Dup());
    CSSymTable::DupDone();
    EXPECT_EQ(Text(*copy, 1), simplified);
    CSStatementArray *copiedBody = copy->GetAt(0)->GetStatements();
    CSStatementArray *body = process->GetStatements();
    // The loop scans the original body for loops without a scheme, which here means outer. Their
    // copies are found at the same positions in the copied body.
    for (int i = 0; i < body->GetSize(); ++i) {
        auto *loop = dynamic_cast<CSLoopStmt *>(body->GetAt(i));
        if (!loop || loop->GetLoopScheme())
            continue;
        auto *copiedLoop = static_cast<CSLoopStmt *>(copiedBody->GetAt(i));
        auto *next = static_cast<CSNextStmt *>(copiedLoop->GetStatements()->GetAt(0));
        auto *exit = static_cast<CSExitStmt *>(copiedLoop->GetStatements()->GetAt(1));
        EXPECT_EQ(next->GetStatement(), copiedLoop);
        EXPECT_EQ(exit->GetStatement(), copiedLoop);
        // The copied loop's label must be the outer declared in the copy of the process scope, not
        // the original.
        EXPECT_EQ(copiedLoop->GetLabel(), copy->GetAt(0)->GetSymTable()->LookupHere("outer"));
    }
    // No reference in the copied region may still point at a symbol of m_region.
    EXPECT_TRUE(treekit::UnmappedReferences(&m_region, regionCopy.get()).empty());

    // ReadBack writes the region and the statements, then reads both back.
    auto &&[readRegion, read] = treekit::ReadBack<CSStatementArray>(m_region, *m_statements);
    EXPECT_EQ(Text(*read, 1), simplified);
    auto *readBlock = static_cast<CSBlockStmt *>(read->GetAt(1));
    auto *readInstance = static_cast<CSCompInst *>(readBlock->GetStatements()->GetAt(0));
    // Because the map is stored compactly, the read ports must report the same formals as the
    // instance's own formal port list.
    EXPECT_EQ(readInstance->GetPorts()->GetFormals(), readInstance->GetFormalPorts());

    // Elaboration expands the generate read back into a block of each index.
    auto *readGenerate = static_cast<CSForGenerate *>(read->GetAt(2));
    std::set<const CSSymTable *> scopes;
    // The indices 0 to 2 cover the generate range, and each iteration yields a block named g_0,
    // g_1 or g_2.
    for (int index = 0; index < 3; ++index) {
        std::unique_ptr<CSBlockStmt> block(
            readGenerate->GenerateBlock(("g_" + std::to_string(index)).c_str(), index));
        scopes.insert(block->GetSymTable());
        // Each block's scope hangs under the read region, not under the generate's scope.
        EXPECT_EQ(block->GetSymTable()->GetParent(), readRegion.get());
        // The block assigns its own copy of the generate's signal, from the region's s.
        auto *assignment = static_cast<CSSignalAssignment *>(block->GetStatements()->GetAt(0));
        auto *target = static_cast<CSNameExpr *>(assignment->GetTarget());
        EXPECT_EQ(target->GetValue(), block->GetSymTable()->LookupHere("local"));
        auto *element = static_cast<CSWaveExpr *>(assignment->GetWaveform()->GetAt(0));
        EXPECT_EQ(static_cast<CSNameExpr *>(element->GetWave())->GetValue(),
                  readRegion->LookupHere("s"));
    }
    // The three scopes must be distinct, and none of them may be the generate's own scope.
    EXPECT_EQ(scopes.size(), 3u);
    EXPECT_EQ(scopes.count(readGenerate->GetSymTable()), 0u);
}

} // namespace
