// Wave probes in connected mode, as the IDE drives them: the records a wave, separator and
// wavedel command writes on the command pipe, and the value changes of the probes on the
// wave pipe, decoded as the IDE decodes them and compared with what the design computes.
// Every read has a deadline.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "MaxelPeer.h"
#include "ConnectedFixture.h"
#include "MaxelTestKit.h"
#include "TestSupport.h"
#include "WaveDecoder.h"
#include "Maxel/CSWaveProbes.h"

namespace {

using maxeltest::Describe;
using maxeltest::MaxelPeer;
using maxeltest::WaveChange;
using maxeltest::WaveDecoder;

const std::string kFixture = KORVAN_FIXTURES "/Maxel/connected/probes.vhd";

class MaxelProbe : public maxeltest::ConnectedFixture {
protected:
    static void SetUpTestSuite() { AnalyseFixture(kFixture); }

    // The design elaborated and stopped at 0 ns.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartElaborated({"probes"}));
    }
    std::string Reply(const std::vector<std::string> &words) { return maxeltest::ReplyText(m_maxel->Command(words)); }

    // Each run command until its status record, every wave record read decoded.
    WaveDecoder RunAndDecode(
        const std::vector<std::pair<std::vector<std::string>, CSPipeRecordId>> &runs)
    {
        std::vector<CSPipeRecord> wave;
        for (const auto &[run, status] : runs) {
            EXPECT_EQ(Describe(m_maxel->Command(run)), "e\n");
            for (CSPipeRecord &record : m_maxel->WaveUntil(status))
                wave.push_back(std::move(record));
        }
        WaveDecoder decoder;
        for (const CSPipeRecord &record : wave) {
            std::string error;
            EXPECT_TRUE(decoder.Take(record, error)) << error;
        }
        return decoder;
    }

};


// Each command's reply in one session, in order: ids and type ids follow from the probes
// before.
TEST_F(MaxelProbe, TheRecordsOfEachCommand)
{
    const std::string bits = "t 0 bit e 2 '0' '1'\n"
                             "t 1 integer i\n"
                             "t 2 bit_vector(7 DOWNTO 0) a 0 1 1 7 -1 0\n"
                             "o 0 bits 2 100\n"
                             "i 1 (7) 0 100 0 0\nw 1 0\n"
                             "i 2 (6) 0 100 0 1\nw 2 0\n"
                             "i 3 (5) 0 100 0 2\nw 3 0\n"
                             "i 4 (4) 0 100 0 3\nw 4 0\n"
                             "i 5 (3) 0 100 0 4\nw 5 0\n"
                             "i 6 (2) 0 100 0 5\nw 6 0\n"
                             "i 7 (1) 0 100 0 6\nw 7 0\n"
                             "i 8 (0) 0 100 0 7\nw 8 0\n"
                             "a 0\n";
    const struct {
        std::vector<std::string> words;
        std::string reply;
        std::string output; // a text standard output or error must then hold
    } cases[] = {
        {{"wave", "bits"}, bits, ""},
        {{"wave", "bits"}, "a 0\n", ""},
        {{"wave", "-pos", "3", "count", "ratio"},
         "o 9 count 1 100\nw 9 0\na -pos 3 9\nt 3 real f\no 10 ratio 3 100\nw 10 0\na -pos 4 10\n",
         ""},
        {{"wave", "-color", "red", "delay", "state"},
         "t 4 time p 7 1 ps 1000 ns 1000000 us 1000000000 ms 1000000000000 sec 60000000000000 min "
         "3600000000000000 hr\n"
         "o 11 delay 4 100\nw 11 0\na -color red 11\n"
         "t 5 level e 3 low middle high\no 12 state 5 100\nw 12 0\na -color red 12\n",
         ""},
        {{"wave", "count", "-pos"}, "a 9\n", "Note: CSVHE0024"},
        {{"wave", "-pos"}, "", "Malformed wave command, Missing argument for option -pos"},
        {{"wave", "-pos", "1"}, "", "Malformed wave command, Too few arguments"},
        {{"wave", "-region", "0", "count"}, "", "Malformed wave command, Bad region handle '0'"},
        {{"wave", "-region", "12x", "count"}, "", "Malformed wave command, Bad region handle '12x'"},
        {{"wave", "both"},
         "t 6 pair r 2 a 1 b 0\no 13 both 6 100\nf 14 .a 1 100 13 0\nw 14 0\nf 15 .b 0 100 13 1\n"
         "w 15 0\na 13\n",
         ""},
        {{"wave", "bits(3)"}, "a 5\n", ""},
        {{"wave", "driver:pairs"},
         "o 16 driver:pairs 6 100\nf 17 .a 1 100 16 0\nw 17 0\nf 18 .b 0 100 16 1\nw 18 0\na 16\n",
         ""},
        {{"wave", "driver:total"}, "o 19 driver:total 1 100\nw 19 0\na 19\n", ""},
        {{"wave", "driver:history"},
         "t 7 bit_vector(3 DOWNTO 0) a 0 1 1 3 -1 0\no 20 driver:history 7 100\n"
         "i 21 (3) 0 100 20 0\ni 22 (2) 0 100 20 1\ni 23 (1) 0 100 20 2\ni 24 (0) 0 100 20 3\n"
         "w 21 0\nw 22 0\nw 23 0\nw 24 0\na 20\n",
         ""},
        {{"wave", "driver:pairs"}, "a 16\n", ""},
        {{"wave", "driver:passes:i"}, "",
         "Monitoring of loop variables not allowed. Ignoring variable 'i'"},
        {{"wave", "wide"},
         "t 8 bit_vector(19999 DOWNTO 0) a 0 1 1 19999 -1 0 big\no 25 wide 8 100\na 25\n",
         "Note: Too many elements (20000) in object'"},
        {{"separator", "-label", "x"}, "a -label x -1\n", ""},
        {{"separator"}, "a -1\n", ""},
        {{"wavedel", "16", "17", "x", "1x", "-1", "99"}, "", "Bad wave object id, 99"},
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
    // 17 is a field of a variable: only whole objects are stored items.
    for (const char *bad : {"Bad wave object id, 17", "Bad wave object id, x",
                            "Bad wave object id, 1x", "Bad wave object id, -1"})
        EXPECT_NE(m_maxel->Output().find(bad), std::string::npos) << bad;
    EXPECT_EQ(maxeltest::CountOf(m_maxel->Output(), "Bad wave object id, 16"), 0u);
}

// Every probe's changes through 100 ns and then to the end: the values the design
// assigns at 10 ns steps, binary where the kind allows, text for reals; the variable's
// changes are those its report lines show; nothing after wavedel.
TEST_F(MaxelProbe, ChangesFollowTheDesign)
{
    for (const char *name : {"count", "bits", "both", "ratio", "delay", "state", "driver:total",
                             "driver:pairs", "driver:history"})
        ASSERT_NE(Reply({"wave", name}), "") << name;
    // ids: count 0; bits 1, elements 2-9; both 10, fields 11-12; ratio 13; delay 14;
    // state 15; total 16; pairs 17, fields 18-19; history 20, elements 21-24.
    EXPECT_EQ(Reply({"wavedel", "12", "17"}), "");
    const WaveDecoder decoder = RunAndDecode({{{"run", "100", "ns"}, CSPipeRecordId::kStopped},
                                              {{"run", "-all"}, CSPipeRecordId::kDone}});
    const auto &changes = decoder.Changes();
    constexpr int64_t kNs = 1000000;
    const auto at = [&](int32_t id) {
        std::vector<std::string> values;
        const auto found = changes.find(id);
        if (found == changes.end())
            return values;
        int64_t last = -1;
        for (const WaveChange &change : found->second) {
            // One value per time step of 10 ns, the step's time.
            EXPECT_EQ(change.time % (10 * kNs), 0) << id;
            EXPECT_GT(change.time, last) << id;
            last = change.time;
            values.push_back(std::to_string(change.time / kNs) + ":" + change.value);
        }
        return values;
    };
    std::vector<std::string> count, low, a, ratio, delay, state, total, oldest;
    int sum = 0;
    std::string previousLow = "0";
    for (int i = 1; i <= 20; ++i) {
        const std::string t = std::to_string(10 * i) + ":";
        count.push_back(t + std::to_string(i));
        if (std::to_string(i % 2) != previousLow)
            low.push_back(t + std::to_string(i % 2));
        previousLow = std::to_string(i % 2);
        a.push_back(t + std::to_string(2 * i));
        char text[32];
        std::snprintf(text, sizeof text, "%.16g", i / 4.0);
        ratio.push_back(t + text);
        delay.push_back(t + std::to_string(int64_t{i} * 1000000)); // picoseconds
        if (i % 3 != (i - 1) % 3)
            state.push_back(t + std::to_string(i % 3));
        sum += i;
        total.push_back(t + std::to_string(sum));
        if (i >= 4 && (i - 3) % 2 != (i - 4) % 2)
            oldest.push_back(t + std::to_string((i - 3) % 2));
    }
    EXPECT_EQ(at(0), count);
    EXPECT_EQ(at(9), low);   // bits(0)
    EXPECT_EQ(at(11), a);    // both.a
    EXPECT_EQ(at(13), ratio);
    EXPECT_EQ(at(14), delay);
    EXPECT_EQ(at(15), state);
    EXPECT_EQ(at(16), total);
    EXPECT_EQ(at(21), oldest); // history(3): the value of three passes before
    EXPECT_TRUE(at(12).empty()); // wavedel of a signal's field
    for (int32_t id : {17, 18, 19})
        EXPECT_TRUE(at(id).empty()) << id; // wavedel of a variable stops its parts
    EXPECT_FALSE(at(11).empty());
    // The variable's changes are what its report lines say.
    for (const std::string &change : total)
        EXPECT_NE(m_maxel->Output().find("total " + change.substr(change.find(':') + 1)),
                  std::string::npos)
            << change;
}

// The probe ids of the signal columns of kListScript, their values in the wave pipe's form:
// count 0; bits(7) .. bits(0) 2-9; both.a, both.b 11, 12; ratio 13 (normalised); delay 14
// (picoseconds); state 15 (its position).
using ProbeValues = std::map<int32_t, std::string>;

const char *const kListScript =
    "SetListStyle nodelta collapse\nadd list count bits both ratio delay state\n";

std::string NormalisedReal(const std::string &text)
{
    char normalised[32];
    std::snprintf(normalised, sizeof normalised, "%.17g", std::strtod(text.c_str(), nullptr));
    return normalised;
}

// One row of the list file ("ps count bits (a,b) ratio N ps state") as probe values; false
// for a row of another shape.
bool RowValues(const std::string &row, int64_t &timeFs, ProbeValues &values)
{
    std::istringstream words(row);
    std::string time, count, bits, both, ratio, delay, unit, state;
    if (!(words >> time >> count >> bits >> both >> ratio >> delay >> unit >> state) ||
        bits.size() != 8 || both.size() < 5 || unit != "ps")
        return false;
    timeFs = std::stoll(time) * 1000;
    values[0] = count;
    for (int k = 0; k < 8; ++k)
        values[2 + k] = bits.substr(k, 1);
    const size_t comma = both.find(',');
    values[11] = both.substr(1, comma - 1);
    values[12] = both.substr(comma + 1, both.size() - comma - 2);
    values[13] = NormalisedReal(ratio);
    values[14] = delay;
    const std::vector<std::string> levels = {"low", "middle", "high"};
    for (size_t position = 0; position < levels.size(); ++position)
        if (state == levels[position])
            values[15] = std::to_string(position);
    return values.count(15) == 1;
}

// The signal changes the wave pipe carries, probed before a connected run of 100 ns and the
// rest, are the changes of a batch run's list file: replayed from the list's first row, they
// give every later row at its time, and no change falls between rows or after the last one.
TEST_F(MaxelProbe, ChangesEqualABatchRunsListFile)
{
    ASSERT_TRUE(korvantest::WriteFile(s_dir->File("probes.do"), kListScript));
    const maxeltest::Run batch =
        maxeltest::RunIn(s_dir->Path(), maxeltest::MaxelPath(),
                         {"-s", "-t", "1us", "-do", "probes.do", "-list", "probes.lst", "probes"});
    ASSERT_EQ(batch.status, 0) << batch.output;
    std::vector<std::pair<int64_t, ProbeValues>> rows;
    std::istringstream list(korvantest::ReadFile(s_dir->File("probes.lst")));
    bool inRows = false;
    for (std::string line; std::getline(list, line);) {
        if (!inRows) {
            inRows = line.rfind("====", 0) == 0;
            continue;
        }
        int64_t time = 0;
        ProbeValues values;
        ASSERT_TRUE(RowValues(line, time, values)) << line;
        rows.emplace_back(time, values);
    }
    ASSERT_EQ(rows.size(), 21u); // 0 ns and the 20 passes

    for (const char *name : {"count", "bits", "both", "ratio", "delay", "state"})
        ASSERT_NE(Reply({"wave", name}), "") << name;
    const WaveDecoder decoder = RunAndDecode({{{"run", "100", "ns"}, CSPipeRecordId::kStopped},
                                              {{"run", "-all"}, CSPipeRecordId::kDone}});
    std::multimap<int64_t, std::pair<int32_t, std::string>> changes;
    for (const auto &[id, list] : decoder.Changes())
        for (const WaveChange &change : list)
            changes.emplace(change.time,
                            std::make_pair(id, id == 13 ? NormalisedReal(change.value) : change.value));
    ProbeValues replayed = rows.front().second;
    auto next = changes.begin();
    for (const auto &[time, values] : rows) {
        for (; next != changes.end() && next->first <= time; ++next) {
            EXPECT_EQ(next->first, time) << "a change between two rows of the list";
            ASSERT_EQ(replayed.count(next->second.first), 1u) << next->second.first;
            replayed[next->second.first] = next->second.second;
        }
        EXPECT_EQ(replayed, values) << "at " << time << " fs";
    }
    EXPECT_TRUE(next == changes.end()) << "a change after the list's last row, at " << next->first;
}

// The byte lengths of the binary changes by kind: enumeration 7, integer 10, physical 14
// with the high word in bytes 6-9; reals never binary.
TEST_F(MaxelProbe, BinaryChangesByKind)
{
    for (const char *name : {"state", "count", "delay", "ratio"})
        ASSERT_NE(Reply({"wave", name}), "") << name;
    ASSERT_EQ(Describe(m_maxel->Command({"run", "10", "ns"})), "e\n");
    std::map<uint32_t, std::string> binary;
    bool realAsText = false;
    for (const CSPipeRecord &record : m_maxel->WaveUntil(CSPipeRecordId::kStopped)) {
        if (record.binary && record.binary->tag == kCSPipeValueChange)
            binary[static_cast<uint8_t>(record.bytes[3])] = record.bytes;
        if (record.spec && record.spec->id == CSPipeRecordId::kWaveValue)
            realAsText = realAsText || (record.Int(0) == 3 && record.fields[1] == "0.25");
    }
    EXPECT_EQ(binary[0].size(), 5u);  // state: 7-byte record
    EXPECT_EQ(binary[1].size(), 8u);  // count: 10-byte record
    ASSERT_EQ(binary[2].size(), 12u); // delay: 14-byte record
    EXPECT_EQ(korvantest::ToHex(binary[2].substr(4)), korvantest::ToHex(std::string(
                                                          "\x00\x00\x00\x00\x00\x0F\x42\x40", 8)));
    EXPECT_EQ(binary.count(3), 0u);
    EXPECT_TRUE(realAsText);
}

// Random and cut wave, separator and wavedel lines, stopped and paused: each gets its "e",
// no record the reader refuses, and maxel still probes afterwards.
TEST_F(MaxelProbe, RandomProbeLinesUnderAFixedSeed)
{
    std::mt19937 random(65);
    const std::vector<std::string> words = {"wave", "separator", "wavedel", "-pos", "-region",
                                            "--", "count", "bits", "bits(3)", "both", "driver:total",
                                            "driver:pairs", "wide", "*", ":probes:count", "0",
                                            "8", "-1", "x", "", "\\", "\\ext\\", "a(b)"};
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(SendRandomLines(
            random, 120, [&] { return std::vector<std::string>{words[random() % 3]}; }, words, 6));
        // Then paused inside the run.
        if (round == 0) {
            ASSERT_EQ(Describe(m_maxel->Command({"run", "-all"})), "e\n");
            ASSERT_EQ(Describe(m_maxel->Command({"pause"})), "e\n");
        }
    }
    EXPECT_NE(Reply({"wave", "count"}).find("a "), std::string::npos);
}

TEST(CSSplitWavePath, ScopeAndLastName)
{
    const struct {
        const char *name;
        const char *scope;
        const char *last;
    } cases[] = {
        {":top:u1:sig", ":top:u1:", "sig"},
        {"sig(3)", "", "sig(3)"},
        {"top/*", "", "top/*"},
        {"/top/u1/sig", "/top/u1/", "sig"},
        {"u1:\\a\\\\b\\:x", "u1:\\a\\\\b\\:", "x"},
        {"u1/mem(i)", "u1/", "mem(i)"},
        {"*", "", "*"},
        {":", "", ":"},
        {"", "", ""},
        {"::u1::", "::", "u1::"},
    };
    for (const auto &c : cases) {
        const CSWavePath path = CSSplitWavePath(c.name);
        EXPECT_EQ(path.scope, c.scope) << c.name;
        EXPECT_EQ(path.last, c.last) << c.name;
    }
}

// Cut and random bytes through the record reader into the decoder: every bad record an
// error, no crash, times never going back in what it keeps.
TEST(WaveDecoder, CutAndRandomStreams)
{
    using namespace std::string_literals;
    const std::string good = "Z\x01" "1e6\x01" "0\n"s + "\xF7\x05\x00\x00\x00\x02\x01"s +
                             "\xEE\x03\x10\x00\x01"s + "\xF7\x08\x00\x00\x00\x03\xFF\xFF\xFF\xFF"s +
                             "w\x01" "4\x01" "0.5\n"s +
                             "\xF7\x0C\x00\x00\x00\x05\x00\x00\x00\x01\x00\x00\x00\x02"s +
                             "T\x01" "1e5\x01" "0\n"s;
    {
        CSPipeRecordReader reader(CSPipe::kWave);
        reader.Feed(good.data(), good.size());
        WaveDecoder decoder;
        CSPipeRecord record;
        std::string error;
        std::vector<std::string> errors;
        while (reader.Next(record, error) != CSPipeRecordReader::Status::kMore) {
            if (!decoder.Take(record, error))
                errors.push_back(error);
        }
        ASSERT_EQ(errors.size(), 1u); // the mark at 100 ps after 1 ns
        const auto &changes = decoder.Changes();
        EXPECT_EQ(changes.at(2).front(), (WaveChange{1000000, 0, "1"}));
        EXPECT_EQ(changes.at(3).front(), (WaveChange{1000016, 1, "-1"}));
        EXPECT_EQ(changes.at(4).front(), (WaveChange{1000016, 1, "0.5"}));
        EXPECT_EQ(changes.at(5).front(), (WaveChange{1000016, 1, "4294967298"}));
    }
    std::mt19937 random(6565);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = good.substr(0, random() % (good.size() + 1));
        for (int k = static_cast<int>(random() % 4); k > 0 && !bytes.empty(); --k)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        CSPipeRecordReader reader(CSPipe::kWave, 64);
        reader.Feed(bytes.data(), bytes.size());
        WaveDecoder decoder;
        CSPipeRecord record;
        std::string error;
        CSPipeRecordReader::Status status;
        for (int steps = 0; (status = reader.Next(record, error)) != CSPipeRecordReader::Status::kMore;
             ++steps) {
            ASSERT_LT(steps, 200);
            if (status == CSPipeRecordReader::Status::kRecord && !decoder.Take(record, error)) {
                ASSERT_FALSE(error.empty());
            }
        }
        for (const auto &[id, list] : decoder.Changes()) {
            for (size_t i = 1; i < list.size(); ++i)
                ASSERT_TRUE(list[i - 1].time <= list[i].time) << id;
        }
    }
}

} // namespace

namespace {

// Probing other instances of a shared architecture from a breakpoint inside one of them:
// each probed object is the probed instance's, the paused instance goes on with its own
// values, and every instance's changes are its own.
TEST(MaxelProbeShared, ProbingAnotherInstanceWhilePausedInOne)
{
    korvantest::TempDir dir;
    ASSERT_TRUE(maxeltest::AnalysedIn(dir.Path(), {KORVAN_FIXTURES "/Maxel/connected/browse.vhd"}));
    MaxelPeer maxel(dir.Path(), {"-breakon", "error", "browse"});
    ASSERT_EQ(Describe(maxel.Command({"elab"})), "e\n");
    maxel.WaveUntil(CSPipeRecordId::kStopped);
    const std::vector<CSPipeRecord> sources = maxel.Command({"sources"});
    ASSERT_EQ(sources.size(), 2u);
    // Line 27: "calls := calls + 1;" of the counter, paused in c0 at 5 ns.
    ASSERT_EQ(maxeltest::ReplyText(maxel.Command({"sim", "bp", "set", sources[0].fields[0], "27"})),
              "yb 0 " + sources[0].fields[0] + " 27\n");
    ASSERT_EQ(Describe(maxel.Command({"run", "-all"})), "e\n");
    maxel.WaveUntil(CSPipeRecordId::kStackEnd);
    const std::string probe = maxeltest::ReplyText(maxel.Command({"wave", "c3:count:calls", "c2:total"}));
    EXPECT_NE(probe.find("o 0 c3:count:calls"), std::string::npos) << probe;
    EXPECT_NE(probe.find("o 1 c2:total"), std::string::npos) << probe;
    ASSERT_EQ(maxeltest::ReplyText(maxel.Command({"sim", "bp", "delete", "0"})), "yd 0\n");
    // The run pauses again at the checker's assertion at 95 ns, then ends.
    ASSERT_EQ(Describe(maxel.Command({"run", "-all"})), "e\n");
    std::vector<CSPipeRecord> wave = maxel.WaveUntil(CSPipeRecordId::kStackEnd);
    ASSERT_EQ(Describe(maxel.Command({"run", "-all"})), "e\n");
    for (CSPipeRecord &record : maxel.WaveUntil(CSPipeRecordId::kDone))
        wave.push_back(std::move(record));
    EXPECT_TRUE(maxel.WaitForOutput("browse passed", 10000)) << maxel.Output();
    EXPECT_EQ(maxeltest::CountOf(maxel.Output(), "instances mixed"), 0u) << maxel.Output();
    WaveDecoder decoder;
    for (const CSPipeRecord &record : wave) {
        std::string error;
        EXPECT_TRUE(decoder.Take(record, error)) << error;
    }
    // c3's calls count every rising edge (c3 had not run yet at 5 ns when c0 paused);
    // c2's total steps by 3.
    std::vector<std::string> calls;
    std::vector<std::string> total;
    for (int edge = 1; edge <= 20; ++edge)
        calls.push_back(std::to_string(edge));
    for (int edge = 1; edge <= 20; ++edge)
        total.push_back(std::to_string(3 * edge));
    std::vector<std::string> seenCalls;
    std::vector<std::string> seenTotal;
    for (const WaveChange &change : decoder.Changes().count(0) ? decoder.Changes().at(0) : std::vector<WaveChange>())
        seenCalls.push_back(change.value);
    for (const WaveChange &change : decoder.Changes().count(1) ? decoder.Changes().at(1) : std::vector<WaveChange>())
        seenTotal.push_back(change.value);
    EXPECT_EQ(seenCalls, calls);
    EXPECT_EQ(seenTotal, total);
    EXPECT_EQ(maxel.End(), 0) << maxel.Output();
    EXPECT_TRUE(maxel.RecordErrors().empty()) << maxel.RecordErrors()[0];
}

} // namespace
