// Processes and generates: printing with their regions, simplification of a process, copies
// and the archive records.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlStmt/CSForGenerate.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using treekit::KitEnum;
using treekit::KitRef;
using treekit::KitText;

std::string Text(const CSStatement &statement, int level = 0)
{
    std::ostringstream out;
    statement.PrintVhdl(out, level);
    return out.str();
}

class ConcurrentStmt : public treekit::RegionTest {
protected:
    CSSymTable *ChildRegion()
    {
        auto *child = new CSSymTable(&m_region, nullptr);
        m_region.AddChild(child);
        return child;
    }
    CSStatement *Assign(CSSymbol *target, const char *value)
    {
        auto *waveform = new CSExprArray;
        waveform->Add(new KitText(std.bit, value));
        return new CSSignalAssignment(new KitRef(target), waveform);
    }

    CSSignal *s = Declare(new CSSignal("s", std.bit, CSGuardNone));
    CSSignal *t = Declare(new CSSignal("t", std.bit, CSGuardNone));
};

TEST_F(ConcurrentStmt, AProcessPrintsItsSensitivityDeclarationsAndStatements)
{
    CSSymTable *scope = ChildRegion();
    treekit::Declare(scope, new CSVariable("count", std.integer));
    auto *sensitivity = new CSExprArray;
    sensitivity->Add(new KitRef(s));
    sensitivity->Add(new KitRef(t));
    CSProcess process(sensitivity, new CSStatementArray(Assign(t, "'1'")));
    process.SetSymTable(scope);
    process.SetLabel(Declare(new CSLabelName("p1")));
    process.MakePostponed();
    EXPECT_EQ(Text(process, 1), "    p1: POSTPONED PROCESS(s, t)\n"
                                "\tVARIABLE count:integer;\n"
                                "    BEGIN\n"
                                "\tt <= '1';\n"
                                "    END PROCESS;\n");
    EXPECT_TRUE(process.IsAProcess() && process.HasSensitivity());
    CSProcess bare(nullptr, nullptr);
    EXPECT_EQ(Text(bare), "PROCESS\nBEGIN\nEND PROCESS;\n");
}

TEST_F(ConcurrentStmt, ASimplifiedProcessLosesItsNullStatementsAndStays)
{
    auto *statements = new CSStatementArray(new CSNullStmt);
    statements->Add(Assign(s, "'0'"));
    statements->Add(new CSNullStmt);
    CSProcess process(nullptr, statements);
    EXPECT_EQ(process.Simplify(), nullptr);
    ASSERT_EQ(process.GetStatements()->GetSize(), 1);
    EXPECT_TRUE(process.GetStatements()->GetAt(0)->IsSigAssignmentStmt());
}

TEST_F(ConcurrentStmt, AGenerateWithoutDeclarationsPrintsNoBegin)
{
    CSSymTable *empty = ChildRegion();
    CSIfGenerate ifGenerate(new KitEnum(std.True), new CSStatementArray(Assign(s, "'1'")));
    ifGenerate.SetSymTable(empty);
    EXPECT_EQ(Text(ifGenerate), "IF true GENERATE\n    s <= '1';\nEND GENERATE;\n");

    CSSymTable *scope = ChildRegion();
    auto *parameter = treekit::Declare(scope, new CSGenerateParam("g", std.integer));
    treekit::Declare(scope, new CSSignal("local", std.bit, CSGuardNone));
    CSForGenerate forGenerate(new KitText(std.integer, "0 TO 2"), parameter,
                              new CSStatementArray(Assign(s, "'0'")));
    forGenerate.SetSymTable(scope);
    forGenerate.SetLabel(Declare(new CSLabelName("gen")));
    EXPECT_EQ(Text(forGenerate), "gen:FOR g IN 0 TO 2 GENERATE\n"
                                 "    SIGNAL local:bit;\n"
                                 "BEGIN\n"
                                 "    s <= '0';\n"
                                 "END GENERATE;\n");
    EXPECT_TRUE(forGenerate.IsAGenerate() && ifGenerate.IsAGenerate());
    EXPECT_TRUE(forGenerate.GetGenerateDataLoc().IsNull());
}

TEST_F(ConcurrentStmt, ProcessesAndGeneratesReadBackAndCopyIntoTheCopiedRegion)
{
    CSSymTable *processScope = ChildRegion();
    CSSymTable *generateScope = ChildRegion();
    auto *parameter = treekit::Declare(generateScope, new CSGenerateParam("g", std.integer));
    auto *sensitivity = new CSExprArray;
    sensitivity->Add(new KitRef(s));
    auto *process = new CSProcess(sensitivity, new CSStatementArray(Assign(t, "'1'")));
    process->SetSymTable(processScope);
    process->MakeProcessWaitFlag();
    auto *generate = new CSForGenerate(new KitText(std.integer, "0 TO 2"), parameter,
                                       new CSStatementArray(process));
    generate->SetSymTable(generateScope);
    generate->SetLabel(Declare(new CSLabelName("gen")));
    CSStatementArray list(generate);
    list.Add(new CSIfGenerate(new KitEnum(std.False), nullptr));

    CSSymTable *region = nullptr;
    CSStatementArray *read = nullptr;
    symkit::RoundTrip(
        [&](CSArchive &ar) {
            ar.WriteObject(&m_region);
            ar.WriteObject(&list);
        },
        [&](CSArchive &ar) { ar >> region >> read; });
    std::unique_ptr<CSSymTable> readRegion(region);
    std::unique_ptr<CSStatementArray> owned(read);
    std::ostringstream original, again;
    list.PrintVhdl(original, 0);
    read->PrintVhdl(again, 0);
    EXPECT_EQ(again.str(), original.str());
    auto *readGenerate = static_cast<CSForGenerate *>(read->GetAt(0));
    EXPECT_EQ(readGenerate->GetSymTable(), region->GetChild(1));
    EXPECT_EQ(readGenerate->GetGenerateParam(), region->GetChild(1)->LookupHere("g"));
    EXPECT_NE(readGenerate->GetStatements()->GetAt(0)->DoesProcessWait(), 0);

    std::unique_ptr<CSSymTable> regionCopy(m_region.Dup(nullptr, nullptr));
    std::unique_ptr<CSStatementArray> copy(list.Dup());
    CSSymTable::DupDone();
    auto *generateCopy = static_cast<CSForGenerate *>(copy->GetAt(0));
    EXPECT_EQ(generateCopy->GetSymTable(), regionCopy->GetChild(1));
    EXPECT_EQ(generateCopy->GetGenerateParam(), regionCopy->GetChild(1)->LookupHere("g"));
    EXPECT_EQ(generateCopy->GetStatements()->GetAt(0)->GetSymTable(), regionCopy->GetChild(0));
    EXPECT_TRUE(generateCopy->GetGenerateDataLoc().IsNull());
}

} // namespace
