// Breakpoints in connected mode, as the IDE drives them: the sim bp commands with their
// records, messages and report lines, where a run stops and how often, and stepping from
// a breakpoint inside a procedure. Every read has a deadline.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MaxelPeer.h"
#include "ConnectedFixture.h"
#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

using maxeltest::CountOf;
using maxeltest::Describe;
using maxeltest::MaxelPeer;

// Lines of the fixture: 12 and 13 are comments inside the procedure, 14 and 15 its two
// statements, 19 to 22 the process's statements (20 calls the procedure).
const std::string kFixture = KORVAN_FIXTURES "/Maxel/connected/breakpts.vhd";

class MaxelBreakpoint : public maxeltest::ConnectedFixture {
protected:
    static void SetUpTestSuite() { AnalyseFixture(kFixture); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartElaborated({"breakpts"}));
        const std::vector<CSPipeRecord> sources = m_maxel->Command({"sources"});
        ASSERT_EQ(sources.size(), 2u);
        ASSERT_EQ(sources[0].fields[0], "0");
    }
    std::string Reply(const std::vector<std::string> &words) { return maxeltest::ReplyText(m_maxel->Command(words)); }

    // A run command until the run pauses: "time line message" of the stop (the time of
    // the T record in femtoseconds, "?" when time did not move and no T record came; the
    // innermost stack level's line; the B 2 message).
    std::string RunToStop(const std::vector<std::string> &run)
    {
        EXPECT_EQ(Describe(m_maxel->Command(run)), "e\n");
        std::string time = "?";
        std::string line = "?";
        for (const CSPipeRecord &record : m_maxel->WaveUntil(CSPipeRecordId::kStackEnd)) {
            if (record.spec->id == CSPipeRecordId::kTimeNoted)
                time = record.fields[0];
            if (record.spec->id == CSPipeRecordId::kStackLevel && line == "?" &&
                record.fields.size() == 5)
                line = record.fields[4];
            if (record.spec->id == CSPipeRecordId::kStackEnd)
                return time + " " + line + " " + record.fields[1];
        }
        return "no stop";
    }

};


// Each command's reply and message in one session; a refused command changes nothing.
TEST_F(MaxelBreakpoint, CommandsRecordsAndMessages)
{
    const struct {
        std::vector<std::string> words;
        std::string reply;
        std::string output; // a text the output must then hold
    } cases[] = {
        {{"sim", "bp", "set", "0", "12"},
         "yb 0 0 14\n",
         "Note: CSCMD0026: <pipe>: (line 4): No code found at line '12'. Setting breakpoint at "
         "nearest code line '14'"},
        {{"sim", "bp", "set", "-count", "3", "-region", "r1", "-command", "echo hi", "0", "14"},
         "yb 0 0 14 -region r1 -command echo hi -count 3\n",
         ": (line 14): -count 3 -region r1 -command {echo hi}"},
        {{"sim", "bp", "set", "0", "14"}, "yb 0 0 14\n", ""},
        {{"sim", "bp", "set", "0", "15"}, "yb 1 0 15\n", ""},
        {{"sim", "bp", "set", "-disabled", "1", "0", "20"}, "yb 2 0 20 -disabled 1\n",
         ": (line 20): (disabled)"},
        {{"sim", "bp", "delete", "0", "1"}, "yd 0\nyd 1\n", "Deleted break point '1'"},
        {{"sim", "bp", "set", "0", "21"}, "yb 3 0 21\n", ""},
        {{"sim", "bp", "enable", "2"}, "yb 2 0 20\n", ""},
        {{"sim", "bp", "disable", "ALL"}, "yb 2 0 20 -disabled 1\nyb 3 0 21 -disabled 1\n", ""},
        {{"sim", "bp"}, "", "Unknown simulation command 'bp '"},
        {{"sim", "bp", "frob"}, "", "Unknown simulation command 'bp frob'"},
        {{"sim", "change", "x"}, "", "Unknown simulation command 'change'"},
        {{"sim", "bp", "delete", "abc"}, "", "Invalid break point id 'abc'"},
        {{"sim", "bp", "enable", "2", "1x"}, "", "Invalid break point id '1x'"},
        {{"sim", "bp", "clear", "0"}, "", "Invalid break point id '0'"},
        {{"sim", "bp", "set", "x", "14"}, "", "CSCMD0024: <pipe>: (line 19): Malformed 'bp set' command. Invalid file id"},
        {{"sim", "bp", "set", "99", "14"}, "", "CSCMD0024: <pipe>: (line 20): Malformed 'bp set' command. Invalid file id"},
        {{"sim", "bp", "set", "0", "1x"}, "", "Malformed 'bp set' command. Invalid line number"},
        {{"sim", "bp", "set", "0", "999"}, "", "CSCMD0024: <pipe>: (line 22): No code found at specified line"},
        {{"sim", "bp", "set", "0"}, "", "CSCMD0021: <pipe>: (line 23)"},
        {{"sim", "bp", "set"}, "", "CSCMD0021: <pipe>: (line 24)"},
        {{"sim", "bp", "set", "0", "14", "7"}, "", "CSCMD0020: <pipe>: (line 25)"},
        {{"sim", "bp", "set", "0", "14", "-count"}, "", "No value specified for arg '-count'"},
        {{"sim", "bp", "set", "-frob", "1", "0", "14"}, "", "Unknown option '-frob'"},
        {{"sim", "bp", "set", "-delete", "1", "0", "12"}, "", "No code/breakpoint found at line 12"},
        {{"sim", "bp", "set", "-delete", "1", "0", "14"}, "", "No code/breakpoint found at line 14"},
    };
    for (const auto &c : cases) {
        std::string command;
        for (const std::string &word : c.words)
            command += word + " ";
        SCOPED_TRACE(command);
        EXPECT_EQ(Reply(c.words), c.reply);
        if (!c.output.empty()) {
            EXPECT_TRUE(m_maxel->WaitForOutput(c.output, 5000)) << m_maxel->Output();
        }
    }
    // Still the two breakpoints, both disabled; the list reports them.
    EXPECT_EQ(Reply({"sim", "bp", "list"}), "");
    EXPECT_TRUE(m_maxel->WaitForOutputCount(": (line 20): (disabled)", 2, 5000)) << m_maxel->Output();
    EXPECT_TRUE(m_maxel->WaitForOutput("Id=3: ", 5000));
    EXPECT_EQ(Reply({"sim", "bp", "delete", "all"}), "yd 2\nyd 3\n");
    EXPECT_EQ(Reply({"sim", "bp", "list"}), "");
}

// -count 3 stops at the third and sixth pass with the command handed back; a disabled
// breakpoint neither stops nor counts; after deletion the run passes the line.
TEST_F(MaxelBreakpoint, CountsDisabledAndDeleted)
{
    ASSERT_EQ(Reply({"sim", "bp", "set", "-count", "3", "-command", "tb", "0", "14"}),
              "yb 0 0 14 -command tb -count 3\n");
    ASSERT_EQ(Reply({"sim", "bp", "set", "-disabled", "1", "0", "20"}), "yb 1 0 20 -disabled 1\n");
    EXPECT_EQ(RunToStop({"run", "-all"}), "3e6 14 tb");
    EXPECT_TRUE(m_maxel->WaitForOutput("BreakPt (stopped at) 3 ns", 5000)) << m_maxel->Output();
    EXPECT_EQ(RunToStop({"run", "-all"}), "6e6 14 tb");
    // Disabled for two passes: they do not count, so the next stop is three passes later.
    ASSERT_EQ(Reply({"sim", "bp", "disable", "0"}), "yb 0 0 14 -disabled 1 -command tb -count 3\n");
    ASSERT_EQ(Describe(m_maxel->Command({"run", "2", "ns"})), "e\n");
    m_maxel->WaveUntil(CSPipeRecordId::kStopped);
    ASSERT_EQ(Reply({"sim", "bp", "enable", "0"}), "yb 0 0 14 -command tb -count 3\n");
    EXPECT_EQ(RunToStop({"run", "-all"}), "11e6 14 tb");
    ASSERT_EQ(Reply({"sim", "bp", "delete", "0"}), "yd 0\n");
    ASSERT_EQ(Describe(m_maxel->Command({"run", "-all"})), "e\n");
    m_maxel->WaveUntil(CSPipeRecordId::kDone);
    EXPECT_TRUE(m_maxel->WaitForOutput("breakpts passed", 5000)) << m_maxel->Output();
    EXPECT_EQ(CountOf(m_maxel->Output(), "BreakPt (stopped at)"), 3u) << m_maxel->Output();
    EXPECT_EQ(CountOf(m_maxel->Output(), "(line 20): (disabled)"), 1u); // the set's report only
    // The session has ended: no sub-command runs.
    EXPECT_EQ(Reply({"sim", "bp", "set", "0", "14"}), "");
    EXPECT_TRUE(m_maxel->WaitForOutput(
        "Error: Maxel: Last simulation session already ended. Cannot perform 'bp'", 5000));
}

// From a breakpoint inside the procedure: step into the next statement, out of the
// procedure, over the caller's statements.
TEST_F(MaxelBreakpoint, SteppingFromAProcedure)
{
    ASSERT_EQ(Reply({"sim", "bp", "set", "0", "14"}), "yb 0 0 14\n");
    const struct {
        std::vector<std::string> run;
        const char *stop;
    } steps[] = {
        {{"run", "-all"}, "1e6 14 "},    {{"run", "-next"}, "? 15 "},
        {{"run", "-step"}, "? 21 "},     {{"run", "-step"}, "? 22 "},
        {{"run", "-next"}, "? 19 "},     {{"run", "-all"}, "2e6 14 "},
        {{"run", "-stepoutof"}, "? 21 "}, {{"run", "-next"}, "? 22 "},
    };
    for (const auto &step : steps)
        EXPECT_EQ(RunToStop(step.run), step.stop) << step.run.back();
}

} // namespace
