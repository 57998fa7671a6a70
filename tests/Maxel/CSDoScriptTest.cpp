// The batch -do script: each command's effect on the list monitor and its messages, with
// their script locations, line numbers across cut long lines, and a script that cannot be
// opened. Each script runs in a child, against a fresh list monitor.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <unistd.h>

#include "AnalysedElabKit.h"
#include "Common/CSError.h"
#include "DoScriptCases.h"
#include "Maxel/CSDoScript.h"
#include "TestSupport.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTMonitor.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSTTable.h"

namespace {

// The script run from its directory as "s.do": the messages, the error count and the
// monitor's settings afterwards.
std::string RunScript(const std::string &script)
{
    return korvantest::RunInChildForText([&script] {
        korvantest::TempDir dir;
        if (!korvantest::WriteFile(dir.File("s.do"), script) || chdir(dir.Path().c_str()) != 0)
            return std::string("no script");
        std::ostringstream out;
        CSError::InstallStream(&out);
        CSSetResolution(1, 1);
        ReadDoScript("s.do", nullptr);
        auto *monitor = static_cast<CSRTListMonitor *>(CSRTKernel::CreateMonitorProcess());
        const int64_t end = monitor->GetEndTime();
        out << "errors " << CSError::ErrorCount << "; style " << CSRTListMonitor::GetStyle()
            << " deltas " << CSRTListMonitor::GetPrintDeltas() << " collapse "
            << CSRTListMonitor::GetCollapseDeltas() << " window " << monitor->GetStartTime() << ".."
            << (end == INT64_MAX ? std::string("end") : std::to_string(end));
        return out.str();
    });
}

TEST(DoScript, CommandsChangeTheListMonitorOrReportAtTheirLine)
{
    for (const doscripttest::ScriptCase &c : doscripttest::ScriptCases())
        EXPECT_EQ(RunScript(c.script), c.result) << c.script.substr(0, 60);
}

TEST(DoScript, AScriptThatCannotBeOpenedIsOneErrorAtItsCleanedName)
{
    EXPECT_EQ(korvantest::RunInChildForText([] {
                  std::ostringstream out;
                  CSError::InstallStream(&out);
                  ReadDoScript("no/./such/../s.do", nullptr);
                  return out.str() + std::to_string(CSError::ErrorCount);
              }),
              "Error: CSCM0001: no/s.do: Could not open file for reading\n1");
}

// add list finds its signals below the top instance: one column each, named by its path
// without the top's; a name that matches nothing is a note at its line.
TEST(DoScript, AddListMakesAColumnForEachSignalItsNamesFind)
{
    const elabtest::AnalysedRun run = elabtest::ElaborateAnalysedTop(
        elabtest::FixtureText("elab/hierarchy_search.vhd"), {"tb(behav)", {}, {}}, [] {
            CSElabInfo *top = elabtest::TopRecord();
            std::ostringstream out;
            CSError::InstallStream(&out);
            korvantest::WriteFile("s.do", "add list clk U1/*\n# a comment\n"
                                          "add list mem(2) :work:pkg:sig nosuch\n");
            ReadDoScript("s.do", top);
            auto *monitor = static_cast<CSRTListMonitor *>(CSRTKernel::CreateMonitorProcess());
            for (int i = 0; i < monitor->GetNumItems(); ++i) {
                const auto *item = static_cast<const CSRTListMonitorItem *>(monitor->GetItem(i));
                out << "column " << item->GetName().c_str() << " of "
                    << item->GetSignal()->GetParseName()->GetNameStr()
                    << item->GetSignal()->GetSuffix() << "\n";
            }
            out << "errors " << CSError::ErrorCount << "\n";
            CSError::UnInstallStream();
            return out.str();
        });
    ASSERT_EQ(run.analysis, "");
    EXPECT_EQ(run.text, "Note: CSVHE0024: s.do: (line 3): Could not find signal/object(s) "
                        "'nosuch'\n"
                        "column clk of clk\n"
                        "column u1:clk of clk\n"
                        "column u1:\\Data Bus\\ of \\Data Bus\\\n"
                        "column u1:count of count\n"
                        "column mem(2) of mem(2)\n"
                        "column :work:pkg:sig of sig\n"
                        "errors 0\n");
}

} // namespace
