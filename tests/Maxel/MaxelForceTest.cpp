// Forces, releases and the driver report in connected mode, as the IDE drives them: the
// forced values seen through wave probes, the refusals, stacked forces released, the
// driver report's lines, and random force lines. Every read has a deadline.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ConnectedFixture.h"
#include "MaxelPeer.h"
#include "MaxelTestKit.h"
#include "WaveDecoder.h"

namespace {

using maxeltest::Describe;
using maxeltest::WaveChange;
using maxeltest::WaveDecoder;

const std::string kFixture = KORVAN_FIXTURES "/Maxel/connected/forces.vhd";
constexpr int64_t kNs = 1000000; // femtoseconds

class MaxelForce : public maxeltest::ConnectedFixture {
protected:
    static void SetUpTestSuite() { AnalyseFixture(kFixture); }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartElaborated({"forces"})); }

    std::string Reply(const std::vector<std::string> &words)
    {
        return maxeltest::ReplyText(m_maxel->Command(words));
    }
    // A command with no reply but its "e".
    void Quiet(const std::vector<std::string> &words)
    {
        std::string line;
        for (const std::string &word : words)
            line += word + " ";
        EXPECT_EQ(Describe(m_maxel->Command(words)), "e\n") << line;
    }
    // Probes the names; their wave ids in order from 0 (scalars only).
    void Probe(const std::vector<std::string> &names)
    {
        for (const std::string &name : names)
            ASSERT_NE(Reply({"wave", name}), "") << name;
    }
    // Runs for ns and decodes the wave records until the stop.
    void RunFor(int ns)
    {
        ASSERT_EQ(Describe(m_maxel->Command({"run", std::to_string(ns), "ns"})), "e\n");
        Decode(m_maxel->WaveUntil(CSPipeRecordId::kStopped));
    }
    void RunToEnd()
    {
        ASSERT_EQ(Describe(m_maxel->Command({"run", "-all"})), "e\n");
        Decode(m_maxel->WaveUntil(CSPipeRecordId::kDone));
    }
    void Decode(const std::vector<CSPipeRecord> &records)
    {
        for (const CSPipeRecord &record : records) {
            std::string error;
            EXPECT_TRUE(m_decoder.Take(record, error)) << error;
        }
    }
    // The changes of the wave id as "ns:value", the last of each time step.
    std::string Changes(int32_t id) const
    {
        std::map<int64_t, std::string> last;
        const auto found = m_decoder.Changes().find(id);
        if (found != m_decoder.Changes().end()) {
            for (const WaveChange &change : found->second)
                last[change.time] = change.value;
        }
        std::string text;
        for (const auto &[time, value] : last)
            text += (text.empty() ? "" : " ") + std::to_string(time / kNs) + ":" + value;
        return text;
    }

    WaveDecoder m_decoder;
};

// The values the signals take, seen through probes: a freeze ignores the drivers until the
// release, a deposit lasts until they change, a repeated force toggles until its release,
// a cancel ends a force at its time, a deposit keeps its last value, a drive resolves with
// the other sources, and a drive on a port reaches the unresolved actual as a deposit.
TEST_F(MaxelForce, ForcedValuesSeenThroughProbes)
{
    Probe({"count", "idle", "wired", "plain", "outer", "bits(1)", "bits(0)", "ratio", "delay"});
    Quiet({"sim", "force", "idle", "5"});
    Quiet({"sim", "force", "-freeze", "count", "100"});
    RunFor(25);
    Quiet({"sim", "release", "count"});
    RunFor(10);
    // 35 ns
    Quiet({"sim", "force", "-deposit", "count", "50"});
    Quiet({"sim", "force", "idle", "-repeat", "20", "ns", "0", ",", "1", "10", "ns"});
    Quiet({"sim", "force", "-deposit", "plain", "1", "0,", "0", "10", "ns,", "1", "20", "ns"});
    Quiet({"sim", "force", "bits", "16#A"});
    Quiet({"sim", "force", "ratio", "-cancel", "@60", "ns", "9.5"});
    Quiet({"sim", "force", "delay", "2 us"});
    RunFor(55);
    // 90 ns
    Quiet({"sim", "noforce", "idle", "delay"});
    Quiet({"sim", "force", "-cancel", "25", "ns", "count", "77"});
    Quiet({"sim", "force", "-drive", "wired", "1"});
    Quiet({"sim", "force", "-drive", "leaf:p", "0"});
    EXPECT_TRUE(m_maxel->WaitForOutput(
        "Warning: CSCMD0017: Cannot create driver for plain because it is not a resolved type. "
        "Will Deposit value instead",
        5000))
        << m_maxel->Output();
    RunFor(60);
    // 150 ns
    Quiet({"sim", "release", "wired", "plain"});
    RunToEnd();

    std::string count = "0:100 25:2 30:3 35:50 40:4 50:5 60:6 70:7 80:8 90:77 115:11";
    std::string delay = "10:1000 20:2000 30:3000 35:2000000 90:9000"; // picoseconds
    for (int i = 12; i <= 50; ++i)
        count += " " + std::to_string(10 * i) + ":" + std::to_string(i);
    for (int i = 10; i <= 50; ++i)
        delay += " " + std::to_string(10 * i) + ":" + std::to_string(i * 1000);
    EXPECT_EQ(Changes(0), count);
    EXPECT_EQ(Changes(1), "0:5 35:0 45:1 55:0 65:1 75:0 85:1 90:0");
    // std_logic positions: '0' 2, '1' 3, 'X' 1.
    EXPECT_EQ(Changes(2), "0:2 90:1 150:2");
    EXPECT_EQ(Changes(3), "35:3 45:2 55:3 90:2");
    EXPECT_EQ(Changes(4), "0:3 35:7 45:3 55:7 90:3");
    // 5 is bits, probed with its element 1 (6); 7 is bits(0), which stays '0'.
    EXPECT_EQ(Changes(6), "35:3");
    EXPECT_EQ(Changes(7), "");
    EXPECT_EQ(Changes(8).substr(0, 37), "10:0.5 20:1 30:1.5 35:9.5 60:3 70:3.5");
    EXPECT_EQ(Changes(9), delay);
}

// Each refused command says why and changes nothing: the design's values stay what its
// drivers make them. After the end no force runs at all.
TEST_F(MaxelForce, RefusedCommandsChangeNothing)
{
    Probe({"count", "plain", "bits(0)"});
    RunFor(15);
    const struct {
        std::vector<std::string> words;
        std::string output;
    } cases[] = {
        {{"sim", "force", "-drive", "plain", "1"}, "-drive not allowed for a non-resolved signal"},
        {{"sim", "force", "nosuch", "1"}, "Could not find signal 'nosuch'"},
        {{"sim", "force", "*", "1"}, "Wildcard not allowed in a force command"},
        {{"sim", "force", ":forces:*", "1"}, "Wildcard not allowed in a force command"},
        {{"sim", "force", "both", "1"},
         "force allowed only on scalars and one-dimensional arrays of character types"},
        {{"sim", "force", "count", "x"}, "Bad value 'x' causing a type mismatch or a parse error"},
        {{"sim", "force", "count", "1", "10", "ns", "2"}, "missing time value after last force value"},
        {{"sim", "force", "bits", "1010"}, "Array size mismatch. Expecting 8 elements, got 4"},
        {{"sim", "force", "bits", "16#A#"}, "Bad character '#' in based integer specification"},
        {{"sim", "force", "-repeat", "5", "ns", "count", "0", ",", "1", "10", "ns"},
         "repeat time must be >= the duration of the force waveform"},
        {{"sim", "force"}, "CSCMD0016: <pipe>: (line 17): Malformed 'force' command: Reason: "
                           "missing signal name"},
        {{"sim", "change"}, "CSCMD0015: <pipe>: (line 18): Unknown simulation command 'change'"},
        {{"sim", "drivers", "*"},
         "Warning: CSCMD0029: <pipe>: (line 19): Malformed 'drivers' command. Reason: Wildcard not "
         "allowed in a force command"},
        {{"sim", "drivers", "nosuch"}, "Could not find signal 'nosuch'"},
    };
    for (const auto &c : cases) {
        Quiet(c.words);
        EXPECT_TRUE(m_maxel->WaitForOutput(c.output, 5000)) << c.output << "\n" << m_maxel->Output();
    }
    // Numbers out of every range are bad values, not errors that count towards the limit
    // (eleven of those would end the session).
    for (const char *value : {"99999999999999999999", "1E99999", "99999999999999999999 hr"}) {
        for (int i = 0; i < 4; ++i)
            Quiet({"sim", "force", std::strchr(value, 'h') ? "delay" : "count", value});
    }
    Quiet({"sim", "force", "ratio", "1.0e999"});
    EXPECT_TRUE(m_maxel->WaitForOutputCount("Reason: Bad value '", 13, 5000)) << m_maxel->Output();
    EXPECT_EQ(maxeltest::CountOf(m_maxel->Output(), "CSVHLIT"), 0u) << m_maxel->Output();
    // "sim" alone does nothing.
    const size_t before = m_maxel->Output().size();
    Quiet({"sim"});
    EXPECT_EQ(m_maxel->Output().size(), before);
    RunToEnd();
    std::string count;
    for (int i = 1; i <= 50; ++i)
        count += (i > 1 ? " " : "") + std::to_string(10 * i) + ":" + std::to_string(i);
    EXPECT_EQ(Changes(0), count);
    EXPECT_EQ(Changes(1), "");
    EXPECT_EQ(Changes(3), ""); // bits(0), after bits at 2
    EXPECT_EQ(maxeltest::CountOf(m_maxel->Output(), "CSCMD0017"), 0u);
    for (const char *word : {"force", "release", "drivers"}) {
        Quiet({"sim", word, "count", "1"});
        EXPECT_TRUE(m_maxel->WaitForOutput(
            std::string("Error: Maxel: Last simulation session already ended. Cannot perform '") +
                word + "'",
            5000));
    }
}

// Two forces stacked on one signal, the first with a cancellation still pending and the
// second with a value still to come, are released together: nothing of either is left,
// the signal follows its driver, and the run passes the cancel time.
TEST_F(MaxelForce, StackedForcesReleasedTogether)
{
    Probe({"count", "ratio"});
    Quiet({"sim", "force", "-cancel", "30", "ns", "count", "5"});
    Quiet({"sim", "force", "count", "6", "20", "ns"});
    Quiet({"sim", "force", "-cancel", "30", "ns", "ratio", "7.5"});
    Quiet({"sim", "force", "-deposit", "ratio", "8.5", "20", "ns"});
    RunFor(15);
    Quiet({"sim", "release", "count", "ratio"});
    Quiet({"sim", "drivers", "count"});
    EXPECT_TRUE(m_maxel->WaitForOutput("Signal 'count' has 1 source\n    1. Driver ==> 1\n", 5000))
        << m_maxel->Output();
    RunFor(40);
    // A second release finds nothing to release.
    Quiet({"sim", "release", "count"});
    RunToEnd();
    std::string count = "0:5 15:1";
    for (int i = 2; i <= 50; ++i)
        count += " " + std::to_string(10 * i) + ":" + std::to_string(i);
    EXPECT_EQ(Changes(0), count);
    EXPECT_EQ(Changes(1).substr(0, 29), "0:7.5 15:0.5 20:1 30:1.5 40:2");
    EXPECT_TRUE(m_maxel->WaitForOutput("forces passed", 5000));
}

// The driver report of each kind of signal, as standard output shows it.
TEST_F(MaxelForce, DriverReports)
{
    RunFor(12);
    Quiet({"sim", "drivers", "idle", "late", "wired", "both", "outer", "bits(2)", "ratio"});
    const std::string fixture = maxeltest::ShownSourceName(kFixture, Directory()) + ": ";
    const std::string report =
        "Signal 'idle' has No sources\n"
        "Signal 'late' has 1 source\n"
        "    1. Driver ==> 0, 1 @ 15 ns, 101 @ 17 ns\n"
        "Note: CSCMD0030: " + fixture + "(line 61): Driver in region ':forces:'\n"
        "Signal 'wired' has 2 sources\n"
        "    1. Driver ==> '0'\n"
        "Note: CSCMD0030: " + fixture + "(line 77): Driver in region ':forces:'\n"
        "    2. Source ==> 'L'\n"
        "Signal 'both.a' has 1 source\n"
        "    1. Driver ==> 1\n"
        "Note: CSCMD0030: " + fixture + "(line 61): Driver in region ':forces:'\n"
        "Signal 'both.b' has 1 source\n"
        "    1. Driver ==> '1'\n"
        "Note: CSCMD0030: " + fixture + "(line 61): Driver in region ':forces:'\n"
        "Signal 'outer' has No sources\n"
        "Signal 'bits(2)' has No sources\n"
        "Signal 'ratio' has 1 source\n"
        "    1. Driver ==> 0.5\n"
        "Note: CSCMD0030: " + fixture + "(line 61): Driver in region ':forces:'\n";
    EXPECT_TRUE(m_maxel->WaitForOutput(report, 5000)) << m_maxel->Output();
    Quiet({"sim", "drivers", "leaf:q"});
    EXPECT_TRUE(m_maxel->WaitForOutput("Driver in region ':forces:leaf:'", 5000))
        << m_maxel->Output();
}

// Random and cut sim lines, stopped at the start, stopped later and paused in a run: each
// gets its "e" and no crash; with every signal released the design then runs to its end.
TEST_F(MaxelForce, RandomForceLinesUnderAFixedSeed)
{
    std::mt19937 random(66);
    const std::vector<std::string> words = {
        "force", "release", "noforce", "drivers", "-freeze", "-deposit", "-drive", "-repeat",
        "-cancel", "count", "idle", "wired", "plain", "bits", "both", "ratio", "delay", "leaf:p",
        "*", ":forces:*", "0", "1", "-3", "'1'", "X", "16#A", "3#12", "16#A#", "2.5", "5 ns",
        "10", "ns", "20ns,", ",", "@", "@300", ",5", "", "\\", "abc", "99999999999999999999"};
    for (int round = 0; round < 3; ++round) {
        ASSERT_NO_FATAL_FAILURE(SendRandomLines(
            random, 120,
            [&] { return std::vector<std::string>{"sim", words[random() % 4]}; }, words, 8));
        if (round == 0) {
            ASSERT_EQ(Describe(m_maxel->Command({"run", "100", "ns"})), "e\n");
            m_maxel->WaveUntil(CSPipeRecordId::kStopped);
        } else if (round == 1) {
            // Then paused inside the run.
            ASSERT_EQ(Describe(m_maxel->Command({"run", "-all"})), "e\n");
            ASSERT_EQ(Describe(m_maxel->Command({"pause"})), "e\n");
        }
    }
    Quiet({"sim", "release", "count", "idle", "wired", "plain", "bits", "both", "ratio", "delay",
           "outer", "late", "leaf:p", "leaf:q"});
    ASSERT_EQ(Describe(m_maxel->Command({"run", "-all"})), "e\n");
    m_maxel->WaveUntil(CSPipeRecordId::kDone);
    EXPECT_TRUE(m_maxel->WaitForOutput("forces passed", 5000));
}

// Forces and a release while the run is paused at a breakpoint inside the driving process
// take effect at the time of the pause, and the run then goes on to its end.
TEST_F(MaxelForce, ForcesWhilePausedAtABreakpoint)
{
    Probe({"count", "idle"});
    // File 1 is the fixture (0 is std_logic_1164); its line 65 is "count <= i;", whose
    // second pass is at 20 ns.
    ASSERT_EQ(Reply({"sim", "bp", "set", "-count", "2", "1", "65"}), "yb 0 1 65 -count 2\n");
    ASSERT_EQ(Describe(m_maxel->Command({"run", "-all"})), "e\n");
    Decode(m_maxel->WaveUntil(CSPipeRecordId::kStackEnd));
    EXPECT_TRUE(m_maxel->WaitForOutput("BreakPt (stopped at) 20 ns", 5000)) << m_maxel->Output();
    Quiet({"sim", "force", "idle", "7"});
    Quiet({"sim", "force", "count", "40"});
    Quiet({"sim", "force", "-deposit", "idle", "8", "5", "ns"});
    Quiet({"sim", "release", "idle"});
    ASSERT_EQ(Reply({"sim", "bp", "delete", "0"}), "yd 0\n");
    RunToEnd();
    EXPECT_EQ(Changes(0), "10:1 20:40");
    EXPECT_EQ(Changes(1), "20:0");
    EXPECT_TRUE(m_maxel->WaitForOutput("forces passed", 5000));
}

} // namespace
