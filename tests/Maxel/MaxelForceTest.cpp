// Forces, releases and the driver report in connected mode, as the IDE drives them: the
// forced values seen through wave probes, the refusals, stacked forces released, the
// driver report's lines, and random force lines. Every read has a deadline.
#include <gtest/gtest.h>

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

} // namespace
