// The reader of waveform records: the refusals and what stays after them, files that stop
// at their first bad record, repeated sets, and a recorded session of the wave pipe written
// into a real pipe in random pieces while the reader thread runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "Common/CSPipeRecords.h"
#include "Gui/CSWvWaveFile.h"
#include "WaveTestKit.h"

namespace {

using korvantest::kWaveBaseTypes;
using korvantest::SessionProbes;
using korvantest::SessionWaves;
using korvantest::WaveMessages;
using korvantest::WaveRecord;
using korvantest::WaveRecords;
using korvantest::WaveWatchdog;

// clk (object 0, std_logic) and w (1, an array of two std_logic: objects 2 and 3), with clk
// '0' at 5 ns.
void DeclareClockAndWord(CSWvWaveFile &file)
{
    ASSERT_EQ(WaveRecords(file, kWaveBaseTypes), 0);
    ASSERT_EQ(WaveRecords(file, {"t|3|word|a|0|1|1|0|1|1", "o|0|/clk|0|1", "o|1|/w|3|1",
                                 "i|2|(0)|0|1|1|0", "i|3|(1)|0|1|1|1", "T|5e6|0", "w|0|2"}),
              0);
}

// Picks the binary record spec with the given tag from the table (the last match if several share
// it) and pairs it with the raw bytes. If no spec matches, binary keeps its default.
CSPipeRecord BinaryRecord(uint8_t tag, const std::string &bytes)
{
    CSPipeRecord record;
    for (const CSPipeBinarySpec &spec : kCSPipeBinaryRecords) {
        if (spec.tag == tag)
            record.binary = &spec;
    }
    record.bytes = bytes;
    return record;
}

TEST(CSWvWaveReader, BadRecordsAreRefusedWithTheirCodeAndNothingChanges)
{
    // Each case may change the declared file first, then sends one record. code is the message
    // code expected if the record is refused, and stays checks the state afterwards.
    const struct {
        std::function<void(CSWvWaveFile &)> before;
        std::string record; // '|' separates fields; "binary:" + bytes for a binary value
        std::string code;   // empty: accepted
        std::function<bool(CSWvWaveFile &)> stays;
    } cases[] = {
        {{}, "T|4000000|0", "CSWV0007", [](CSWvWaveFile &f) { return f.GetMaxTime() == 5000000; }},
        {{}, "T|5000000|0", "", [](CSWvWaveFile &f) { return f.GetMaxTime() == 5000000; }},
        {{}, "Z|6000000", "CSWV0008", [](CSWvWaveFile &f) { return f.GetMaxTime() == 5000000; }},
        {{}, "o|0|/x|0|1", "CSWV0006",
         [](CSWvWaveFile &f) {
             // A live object's id cannot be declared again: clk keeps its name and the count stays
             // at four.
             return f.GetNumWaveObjects() == 4 && f.GetWaveObject(0)->GetName() == "/clk";
         }},
        {[](CSWvWaveFile &f) { f.GetWaveObject(0)->SetDeleted(); }, "o|0|/x|1|1", "",
         [](CSWvWaveFile &f) {
             CSWvWaveObject *clk = f.GetWaveObject(0);
             // Once clk is marked deleted the record is accepted, yet clk comes back undeleted,
             // with its old name and a type that is not an integer.
             return !clk->IsDeleted() && clk->GetName() == "/clk" && !clk->GetTypePtr()->IsInt();
         }},
        {{}, "o|9|/x|0|1", "CSWV0006", [](CSWvWaveFile &f) { return f.GetNumWaveObjects() == 4; }},
        {{}, "t|4|big8|a|0|1|1|0|to|7|big", "",
         [](CSWvWaveFile &f) {
             auto *type = static_cast<CSWvWaveTypeArray *>(f.GetWaveType(4));
             // A range given with "to" and the trailing "big" gives an array of 8 elements that
             // reports itself as a large composite.
             return type->IsLargeComposite() && type->GetSize() == 8;
         }},
        {{}, "t|4|none|a|0|1|1|0|0|7", "",
         [](CSWvWaveFile &f) {
             auto *type = static_cast<CSWvWaveTypeArray *>(f.GetWaveType(4));
             // A direction field of 0 is accepted but gives an empty range; an unknown direction
             // word, as in the next case, is refused.
             return type->GetRange(0).GetDir() == 0 && type->GetSize() == 0;
         }},
        {[](CSWvWaveFile &f) { WaveRecord(f, "t|4|huge|a|0|1|1|0|to|2147483647|big"); },
         "t|5|pair|r|2|a|4|b|4", "",
         [](CSWvWaveFile &f) {
             // A range up to INT_MAX makes the print width stop at INT_MAX instead of overflowing.
             // A record of two such arrays stops there as well.
             return f.GetWaveType(4)->GetMaxPrintWidth() == INT_MAX &&
                    f.GetWaveType(5)->GetMaxPrintWidth() == INT_MAX;
         }},
        {{}, "t|4|odd|a|0|1|1|0|sideways|7", "CSWV0005",
         [](CSWvWaveFile &f) { return f.GetNumWaveTypes() == 4; }},
        {{}, "t|3|again|i", "CSWV0005", [](CSWvWaveFile &f) { return f.GetNumWaveTypes() == 4; }},
        {{}, "t|4|e0|e|0", "CSWV0005", [](CSWvWaveFile &f) { return f.GetNumWaveTypes() == 4; }},
        {{}, "t|4|short|e|3|a|b", "CSWV0005",
         [](CSWvWaveFile &f) { return f.GetNumWaveTypes() == 4; }},
        {{}, "t|4|units|p|1|0|fs", "CSWV0005",
         [](CSWvWaveFile &f) { return f.GetNumWaveTypes() == 4; }},
        {{}, "w|1|2", "CSWV0011", [](CSWvWaveFile &f) { return f.GetNumWaveElements() == 1; }},
        {{}, "w|9|2", "CSWV0010", [](CSWvWaveFile &f) { return f.GetNumWaveElements() == 1; }},
        {{}, "w|0|9", "CSWV0012", [](CSWvWaveFile &f) { return f.GetNumWaveElements() == 1; }},
        {{}, "w|0", "CSWV0009", [](CSWvWaveFile &f) { return f.GetNumWaveElements() == 1; }},
        {{}, std::string("binary:") + '\0' + '\0' + '\0' + '\x63' + '\x02', "CSWV0010",
         [](CSWvWaveFile &f) { return f.GetNumWaveElements() == 1; }},
        {{}, std::string("binary:") + std::string(7, '\0') + '\2', "CSWV0012",
         [](CSWvWaveFile &f) { return f.GetNumWaveElements() == 1; }},
        {{}, "i|4|(5)|0|1|1|5", "CSWV0006",
         [](CSWvWaveFile &f) { return f.GetWaveObject(1)->GetNumChildren() == 2; }},
        {{}, "f|4|.a|0|1|1|0", "CSWV0006", [](CSWvWaveFile &f) { return f.GetNumWaveObjects() == 4; }},
        {{}, "i|4|(0)|1|1|1|0", "CSWV0006", [](CSWvWaveFile &f) { return f.GetNumWaveObjects() == 4; }},
        {[](CSWvWaveFile &f) { f.GetWaveObject(1)->SetDeleted(); }, "i|1|(0)|3|1|2|0",
         "CSWV0006", [](CSWvWaveFile &f) { return f.GetWaveObject(1)->IsDeleted(); }},
        {{}, "n|1000|0|7", "CSWV0017",
         [](CSWvWaveFile &f) { return f.GetMaxTime() == 5001000 && f.GetNumWaveElements() == 1; }},
        {{}, "n|-1|0", "CSWV0007", [](CSWvWaveFile &f) { return f.GetMaxTime() == 5000000; }},
        {{}, "Q|1", "", [](CSWvWaveFile &) { return false; }}, // unknown: refused silently
    };
    // Each case gets a new database, declared the same way, so the state left by one refusal
    // cannot leak into the next case.
    for (const auto &c : cases) {
        WaveMessages messages;
        CSWvWaveFile file("bad");
        DeclareClockAndWord(file);
        if (c.before)
            c.before(file);
        // The messages from the declaration and the before step are thrown away, so only those of
        // the record under test are checked.
        messages.Take();
        int accepted = 0;
        // Records marked "binary:" skip the text parser and go to ParseRecord as a value change
        // built from the remaining bytes.
        if (c.record.rfind("binary:", 0) == 0)
            accepted = file.ParseRecord(BinaryRecord(kCSPipeValueChange, c.record.substr(7)));
        else
            accepted = WaveRecord(file, c.record);
        const std::string text = messages.Take();
        // An unknown tag is refused without any message, and its stays check, which would fail, is
        // never run.
        if (c.record == "Q|1") {
            EXPECT_EQ(accepted, 0);
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_EQ(accepted, c.code.empty() ? 1 : 0) << c.record;
        if (c.code.empty())
            EXPECT_EQ(text, "") << c.record;
        else
            EXPECT_NE(text.find(c.code), std::string::npos) << c.record << ": " << text;
        // A refused record must leave the checked state as it was before.
        EXPECT_TRUE(c.stays(file)) << c.record;
    }
}

TEST(CSWvWaveReader, AFileStopsAtItsFirstBadRecordAndKeepsWhatCameBefore)
{
    WaveMessages messages;
    CSWvWaveFile file("session.wave");
    std::string text;
    for (const std::string &record : kWaveBaseTypes)
        text += record + "\n";
    text += "# a comment\n\no|0|/clk|0|1\nT|0|0\nw|0|2\nT|10|0\nw|0|3\nQ|junk\nT|20|0\nw|0|2\n";
    // ParseFile splits fields at '\x01', so each '|' is replaced first.
    std::replace(text.begin(), text.end(), '|', '\x01');
    std::istringstream stream(text);
    file.ParseFile(stream, 1);
    const std::string reported = messages.Take();
    EXPECT_NE(reported.find("CSWV0015"), std::string::npos) << reported;
    EXPECT_NE(reported.find("session.wave: (line 11)"), std::string::npos) << reported;
    // Only the two points before the bad record are kept; the records after it are never read.
    EXPECT_EQ(file.GetNumWaveElements(), 2);
    EXPECT_EQ(file.GetMaxTime(), 10);
}

TEST(CSWvWaveReader, ARepeatedSetIsSharedAndCopiedBeforeItChanges)
{
    WaveMessages messages;
    CSWvWaveFile file("repeat");
    DeclareClockAndWord(file);
    // The n record adds a third point, 1000000 later at 7000000, which shares the first point's
    // set; that is why clk still reads '0' there.
    ASSERT_EQ(WaveRecords(file, {"T|6000000|0", "w|0|3", "n|1000000|0|0"}), 0);
    ASSERT_EQ(file.GetNumWaveElements(), 3);
    CSWvWaveObject *clk = file.GetWaveObject(0);
    EXPECT_EQ(clk->GetNumWaves(), 3);
    EXPECT_EQ(file.GetWaveElement(2)->GetValues(), file.GetWaveElement(0)->GetValues());
    EXPECT_EQ(clk->GetStringValueAtTime(7000000, CSWvRadixAuto, INT_MAX), "'0'");
    // A change at the time of the repeated point: the point takes a copy, the first point's
    // set stays as it was.
    ASSERT_TRUE(WaveRecord(file, "w|2|3"));
    EXPECT_EQ(file.GetWaveElement(0)->GetNumValues(), 1);
    EXPECT_EQ(file.GetWaveElement(2)->GetNumValues(), 3) << "clk, w and w(0)";
    // w(0) now reads 1 and w(1) has no value yet, so it prints as ?.
    EXPECT_EQ(file.GetWaveObject(1)->GetStringValueAtTime(7000000, CSWvRadixBinary, INT_MAX),
              "1?");
    EXPECT_EQ(messages.Take(), "");
}

// ---- a session through a real pipe

class EventCounter : public CSWvWaveListner {
public:
    void Event(CSWvWaveFileEvent event, CSWvWaveFile *, const char *) override
    {
        // Events can arrive from the reader thread while the test reads the counts, so every
        // access to the map takes the lock.
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts[event];
    }
    int Count(CSWvWaveFileEvent event)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // operator[] inserts a zero for an event that never came, so such an event counts 0.
        return m_counts[event];
    }

private:
    std::mutex m_lock;
    std::map<int, int> m_counts;
};

TEST(CSWvWaveReader, ASessionThroughARealPipeInRandomPieces)
{
    WaveWatchdog watchdog(120);
    WaveMessages messages;
    EventCounter events;
    CSWvWaveFile file("live");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Initialize takes the read end and the listener, and the reader thread then parses whatever
    // arrives on the pipe.
    ASSERT_EQ(file.Initialize(ends[0], &events), 1);
    EXPECT_EQ(std::string(file.GetFileName().c_str()), "<pipe" + std::to_string(ends[0]) + ">");
    // The probes are declared directly, before any wave data is written to the pipe.
    ASSERT_EQ(WaveRecords(file, SessionProbes()), 0);
    const std::string waves = SessionWaves();
    std::atomic<bool> written{false};
    std::thread writer([&] {
        std::mt19937 random(67);
        for (size_t at = 0; at < waves.size();) {
            // Pieces of 1 to 700 bytes split records at arbitrary points, so the reader must join
            // partial records. A failed write ends the loop early.
            const size_t piece = std::min<size_t>(1 + random() % 700, waves.size() - at);
            const ssize_t written = write(ends[1], waves.data() + at, piece);
            if (written <= 0)
                break;
            at += static_cast<size_t>(written);
        }
        // Closing the write end gives the reader end of file, which sends the final update event.
        close(ends[1]);
        written = true;
    });
    // The interpreter's thread asks for values while the reader adds them.
    for (int asked = 0; !written || asked < 10; ++asked) {
        const int64_t now = file.GetMaxTime();
        file.GetWaveObject(2)->GetStringValueAtTime(now, CSWvRadixHex, INT_MAX);
        file.GetWaveObject(1)->GetStringValueAtTime(now, CSWvRadixDecimal, INT_MAX);
        file.GetWaveObject(2)->GetDoubleValue(file.GetWaveObject(2)->GetNumWaves() - 1, 1);
    }
    writer.join();
    // JoinReader waits until the reader has taken everything, so the counts below are final.
    file.JoinReader();
    EXPECT_EQ(messages.Take(), "");

    EXPECT_EQ(file.GetNumWaveTypes(), 5);
    EXPECT_EQ(file.GetNumWaveObjects(), 77);
    EXPECT_EQ(file.GetNumWaveElements(), 401);
    EXPECT_EQ(file.GetNumHashedElementData(), 1 + 1 + 1 + 200)
        << "the first point, clk '0' alone, the bus's turn, each rising edge with its count";
    EXPECT_EQ(file.GetNumValueChanges(), 77 + 200 * 2 + 200 + 71);
    EXPECT_EQ(file.GetMaxTime(), 2000000000);
    EXPECT_EQ(file.GetWaveElement(2)->GetValues(), file.GetWaveElement(4)->GetValues());

    CSWvWaveObject *bus = file.GetWaveObject(2);
    CSWvWaveObject *count = file.GetWaveObject(1);
    const int64_t turn = 1000000000;
    const struct {
        CSWvWaveObject *object;
        int64_t time;
        CSWvWaveRadix radix;
        std::string expected;
    } texts[] = {
        {bus, turn, CSWvRadixDecimal, "-1"},
        {bus, turn, CSWvRadixUnsigned, "1180591620717411303423"},
        {bus, turn, CSWvRadixHex, "3fffffffffffffffff"},
        {bus, turn, CSWvRadixOctal, "1" + std::string(23, '7')},
        {bus, turn, CSWvRadixBinary, std::string(70, '1')},
        {bus, turn - 1, CSWvRadixHex, std::string(18, '0')},
        {bus, turn - 1, CSWvRadixDecimal, "0"},
        {count, turn, CSWvRadixDecimal, "100"},
        {count, turn, CSWvRadixHex, "64"},
        {count, turn, CSWvRadixBinary, "1100100"},
        {count, turn, CSWvRadixOctal, "144"},
        {count, turn, CSWvRadixUnsigned, "100"},
        {file.GetWaveObject(0), 7000000, CSWvRadixAuto, "'1'"},
        {file.GetWaveObject(73), 0, CSWvRadixAuto, "1 ps"},
        {file.GetWaveObject(74), 0, CSWvRadixAuto, "(7,'1')"},
    };
    for (const auto &c : texts) {
        EXPECT_EQ(c.object->GetStringValueAtTime(c.time, c.radix, INT_MAX), c.expected)
            << c.object->GetFullName().c_str() << " at " << c.time << " in "
            << GetRadixName(c.radix);
    }
    // Each session event arrives once, except the time updates and the single update at the end of
    // the pipe.
    EXPECT_EQ(events.Count(ClearEvent), 1);
    EXPECT_EQ(events.Count(StoppedEvent), 1);
    EXPECT_EQ(events.Count(RunningEvent), 1);
    EXPECT_EQ(events.Count(DoneEvent), 1);
    EXPECT_EQ(events.Count(TimeUpdate), 4) << "two T records, S and D";
    EXPECT_EQ(events.Count(UpdateEvent), 1) << "at the end of the pipe";
    // After the reader has ended, disconnecting leaves the file no longer connected.
    file.DisconnectPipe();
    EXPECT_FALSE(file.IsConnected());
}

TEST(CSWvWaveReader, DisconnectingEndsAReaderThatWaitsForData)
{
    WaveWatchdog watchdog(60);
    CSWvWaveFile file("idle");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(file.Initialize(ends[0], nullptr), 1);
    // The reader is blocked on an empty pipe when the disconnect comes, and JoinReader must still
    // return.
    file.DisconnectPipe();
    file.JoinReader();
    // fcntl fails on a closed descriptor, which shows that the reader closed the read end itself.
    EXPECT_EQ(fcntl(ends[0], F_GETFD), -1) << "the reader closed its descriptor";
    // Only the write end is still the test's own to close.
    close(ends[1]);
}

} // namespace
