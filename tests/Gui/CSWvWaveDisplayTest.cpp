// The wave window's model of a database: row options, expanding and collapsing, moves,
// positions, markers, the display records of the reader (a, x, y, m, z), and waveform files
// saved and loaded again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Common/zipstream.h"
#include "Gui/CSWvWaveFile.h"
#include "TestSupport.h"
#include "WaveTestKit.h"

namespace {

using korvantest::kWaveBaseTypes;
using korvantest::WaveMessages;
using korvantest::WaveRecord;
using korvantest::WaveRecords;
using korvantest::WaveWatchdog;

// clk (object 0, std_logic), w (1, two std_logic elements: 2 and 3), r (4, a record with
// the fields a (5, integer) and b (6, std_logic)), n (7, integer); clk toggles every 5 ns
// up to 30 ns, the current time is 42 ns.
void DeclareSession(CSWvWaveFile &file)
{
    ASSERT_EQ(WaveRecords(file, kWaveBaseTypes), 0);
    ASSERT_EQ(WaveRecords(file, {"t|3|word|a|0|1|1|0|1|1", "t|4|pair|r|2|a|1|b|0", "o|0|/top:clk|0|1",
                                 "o|1|/top:w|3|1", "i|2|(0)|0|1|1|0", "i|3|(1)|0|1|1|1",
                                 "o|4|/top:\\a:b\\|4|1", "f|5|.a|1|1|4|0", "f|6|.b|0|1|4|1",
                                 "o|7|/n|1|1"}),
              0);
    // Times are in fs, and each step is 5 ns. clk takes 2 + step % 2, the literals '0' and '1' in
    // turn. At 5 ns, w's first element becomes '1', field .a becomes -4 and /n becomes 12.
    for (int step = 0; step <= 6; ++step) {
        // WaveRecord returns 1 for an accepted record.
        ASSERT_EQ(WaveRecord(file, "T|" + std::to_string(step * 5000000) + "|0"), 1);
        ASSERT_EQ(WaveRecord(file, "w|0|" + std::to_string(2 + step % 2)), 1);
        if (step == 1)
            ASSERT_EQ(WaveRecords(file, {"w|2|3", "w|5|-4", "w|7|12"}), 0);
    }
    // A time may be given with an exponent: 42e6 fs makes 42 ns the current time.
    ASSERT_EQ(WaveRecord(file, "T|42e6|0"), 1);
}

// Row labels and positions: "name@position".
std::string Rows(CSWvWaveFile &file)
{
    std::string text;
    for (int i = 0; i < file.GetNumDisplayWaves(); ++i) {
        // GetPosition is the row's offset from the top, the sum of the heights of the rows above
        // it.
        const CSWaveCanvasInfo *row = file.GetDisplayInfoAt(i);
        text += (i ? " " : "") + std::string(row->GetDisplayName().c_str()) + "@" +
                std::to_string(row->GetPosition());
    }
    return text;
}

std::string ReadAll(std::istream &in)
{
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Unzipped(const std::string &path)
{
    // izipstream undoes the compression of a saved waveform file.
    izipstream in(path.c_str());
    return ReadAll(in);
}

// The records of a saved file, separators shown as '|'.
std::string Records(const std::string &path)
{
    std::string text = Unzipped(path);
    // Fields of a saved record are separated by the byte 0x01. Showing them as '|' lets expected
    // texts be written like the reader's records.
    std::replace(text.begin(), text.end(), '\x01', '|');
    return text;
}

TEST(CSWvWaveDisplay, RowOptionsAreSetCheckedAndListed)
{
    CSWvWaveFile file("options");
    DeclareSession(file);
    // Each case sets one option on the /n row and reads it back as GetOption reports it.
    CSWaveCanvasInfo *row = file.InsertDisplayWaveAt(0, file.GetWaveObject(7));
    const struct {
        const char *option, *value, *expected;
    } cases[] = {
        {"height", "7", "5"},        {"height", "-1", "5"},         {"height", "30", "30"},
        {"radix", "h", "Hex"},       {"radix", "d", "Decimal"},     {"radix", "a", "Auto"},
        {"radix", "hexadecimalx", "Auto"}, {"radix", "OCT", "Octal"}, {"format", "analog-", "analog-step"},
        {"format", "an", "analog"},  {"offset", "2", "2.0"},        {"scale", "0", "1.0"},
        {"scale", "0.25", "0.25"},   {"alias", "count", "count"},   {"useshortname", "1", "1"},
        {"wavecolor", "red", "red"}, {"bogus", "1", ""},
    };
    // Radix and format take abbreviations in any case ("h", "OCT", "an"). A scale of 0 reads back
    // as 1.0, and an unknown option reads back empty.
    for (const auto &c : cases) {
        row->SetOption(c.option, c.value, true);
        EXPECT_EQ(std::string(row->GetOption(c.option).c_str()), c.expected) << c.option << " " << c.value;
    }
    CStringArray list;
    // The 16 entries are eight option names, each followed by its value. They come in a fixed
    // order, not the order they were set.
    EXPECT_EQ(row->GetOptionList(list), 16);
    std::string joined;
    for (int i = 0; i < list.GetSize(); ++i)
        joined += std::string(list[i].c_str()) + " ";
    EXPECT_EQ(joined, "-radix Octal -format analog -offset 2.0 -scale 0.25 -height 30 "
                      "-wavecolor red -alias count -useshortname 1 ");
    CStringArray defaults;
    file.InsertDisplayWaveAt(1, nullptr)->GetOptionList(defaults);
    // A separator row, made with nullptr, lists one name and its value.
    EXPECT_EQ(defaults.GetSize(), 2); // only -useshortname 0
    // Rows of the largest height a file can give add up without overflowing.
    for (int i = 0; i < 5; ++i)
        file.InsertDisplayWaveAt(file.GetNumDisplayWaves(), nullptr)->SetOption("height", "536870911", false);
    // The rows above the last one add up to at least 30 + 4 × 536870911 = 2147483674, beyond
    // INT_MAX, so the position stops at INT_MAX instead of wrapping.
    EXPECT_EQ(file.GetDisplayInfoAt(file.GetNumDisplayWaves() - 1)->GetPosition(), INT_MAX);
}

TEST(CSWvWaveDisplay, ShortNamesAliasesAndChildNames)
{
    CSWvWaveFile file("names");
    DeclareSession(file);
    CSWaveCanvasInfo *clk = file.InsertDisplayWaveAt(0, file.GetWaveObject(0));
    CSWaveCanvasInfo *rec = file.InsertDisplayWaveAt(1, file.GetWaveObject(4));
    CSWaveCanvasInfo *n = file.InsertDisplayWaveAt(2, file.GetWaveObject(7));
    // Rows are 18 high by default, so positions step by 18. A name keeps its escaped form \a:b\.
    EXPECT_EQ(Rows(file), "/top:clk@0 /top:\\a:b\\@18 /n@36");
    for (CSWaveCanvasInfo *row : {clk, rec, n})
        row->SetOption("useshortname", "1", false);
    file.InsertDisplayChildren(1);
    // With useshortname the path before the last ':' shows as "..". The expanded record's fields
    // show by their names .a and .b.
    EXPECT_EQ(Rows(file), "..:clk@0 ..:\\a:b\\@18 .a@36 .b@54 /n@72");
    n->SetOption("alias", "count", false);
    EXPECT_EQ(std::string(n->GetDisplayName().c_str()), "count");
}

TEST(CSWvWaveDisplay, ExpandCollapseAndExpandAgainRestoreRowsAndOptions)
{
    CSWvWaveFile file("expand");
    DeclareSession(file);
    file.InsertDisplayWaveAt(0, file.GetWaveObject(1));
    file.InsertDisplayWaveAt(1, file.GetWaveObject(0));
    file.InsertDisplayChildren(0);
    file.InsertDisplayChildren(0); // a second expand keeps one set of child rows
    EXPECT_EQ(Rows(file), "/top:w@0 (0)@18 (1)@36 /top:clk@54");
    file.GetDisplayInfoAt(2)->SetOption("height", "40", false);
    file.GetDisplayInfoAt(1)->SetOption("radix", "bin", false);
    // Giving child (1) a height of 40 moves clk from 54 to 36 + 40 = 76.
    EXPECT_EQ(Rows(file), "/top:w@0 (0)@18 (1)@36 /top:clk@76");
    // The expanded list of w holds one entry while it is open and none after collapsing.
    EXPECT_EQ(file.GetDisplayInfoAt(0)->GetExpandedList().GetSize(), 1);

    file.RemoveDisplayChildren(0);
    EXPECT_EQ(Rows(file), "/top:w@0 /top:clk@18");
    EXPECT_EQ(file.GetDisplayInfoAt(0)->GetExpandedList().GetSize(), 0);
    // Collapsing keeps each child's options: the second entry holds the name "(1)" and its height
    // 40. Expanding again restores both, along with child (0)'s binary radix.
    std::vector<CStringArray> hidden = file.GetChildOptions(file.GetDisplayInfoAt(0));
    ASSERT_EQ(hidden.size(), 2u);
    EXPECT_EQ(std::string(hidden[1][1].c_str()), "(1)");
    EXPECT_EQ(std::string(hidden[1][3].c_str()), "40");

    file.InsertDisplayChildren(0);
    EXPECT_EQ(Rows(file), "/top:w@0 (0)@18 (1)@36 /top:clk@76");
    EXPECT_EQ(file.GetDisplayInfoAt(1)->GetRadix(), CSWvRadixBinary);
    // Neither a scalar nor a separator expands; removing a child row does nothing.
    file.InsertDisplayChildren(3);
    file.RemoveDisplayWaveAt(1);
    EXPECT_EQ(file.GetNumDisplayWaves(), 4);
    // Only rows exactly 18 high become 25. The 40-high child keeps its height, so clk moves to 25
    // + 25 + 40 = 90.
    file.ChangeHeights(18, 25);
    EXPECT_EQ(Rows(file), "/top:w@0 (0)@25 (1)@50 /top:clk@90");
}

TEST(CSWvWaveDisplay, ACompositeWhoseElementsHaveNotAllArrivedDoesNotExpand)
{
    CSWvWaveFile file("partial");
    ASSERT_EQ(WaveRecords(file, kWaveBaseTypes), 0);
    // The type word3 has three elements, but only one element record has arrived, so expanding /w
    // leaves a single closed row. Once the other two arrive it opens into 1 + 3 rows.
    ASSERT_EQ(WaveRecords(file, {"t|3|word3|a|0|1|1|0|1|2", "o|0|/w|3|1", "i|1|(0)|0|1|0|0"}), 0);
    file.InsertDisplayWaveAt(0, file.GetWaveObject(0));
    file.InsertDisplayChildren(0);
    EXPECT_EQ(file.GetNumDisplayWaves(), 1);
    EXPECT_FALSE(file.GetDisplayInfoAt(0)->IsExpanded());
    ASSERT_EQ(WaveRecords(file, {"i|2|(1)|0|1|0|1", "i|3|(2)|0|1|0|2"}), 0);
    file.InsertDisplayChildren(0);
    EXPECT_EQ(file.GetNumDisplayWaves(), 4);
}

TEST(CSWvWaveDisplay, InsertRemoveAndMoveKeepTreesTogetherAndTheListedOrder)
{
    CSWvWaveFile file("move");
    DeclareSession(file);
    for (int id : {0, 1, 4, 7})
        file.InsertDisplayWaveAt(file.GetNumDisplayWaves(), file.GetWaveObject(id));
    file.InsertDisplayChildren(1);
    // An index inside a tree inserts after that tree.
    file.InsertDisplayWaveAt(3, nullptr)->SetOption("alias", "--", false);
    // Index 3 falls on w's child (1), so the separator lands at index 4, after the whole tree.
    EXPECT_EQ(Rows(file), "/top:clk@0 /top:w@18 (0)@36 (1)@54 --@72 /top:\\a:b\\@90 /n@108");

    // Rows 6, 1 and 5 (/n, w with its children, the record) go to the top in the listed order, and
    // clk and the separator follow.
    file.MoveDisplayWaveRoots({6, 1, 5}, 0);
    EXPECT_EQ(Rows(file), "/n@0 /top:w@18 (0)@36 (1)@54 /top:\\a:b\\@72 /top:clk@90 --@108");
    // Index 7 is one past the last row, so /n goes to the end.
    file.MoveDisplayWaveRoots({0, 2}, 7); // child rows are not moved
    EXPECT_EQ(Rows(file), "/top:w@0 (0)@18 (1)@36 /top:\\a:b\\@54 /top:clk@72 --@90 /n@108");
    file.MoveDisplayWaveRoots({0}, 2); // a target inside a tree moves nothing
    // GetNthTopLevelInfo counts top-level rows only, so index 0 here is w, object 1.
    EXPECT_EQ(file.GetNthTopLevelInfo(0)->GetObject()->GetId(), 1);

    // Removing a top-level row takes its children with it. Four rows remain, and index 4 lies past
    // the last top-level row.
    file.RemoveDisplayWaveAt(0);
    EXPECT_EQ(Rows(file), "/top:\\a:b\\@0 /top:clk@18 --@36 /n@54");
    EXPECT_EQ(file.GetNthTopLevelInfo(3)->GetObject()->GetId(), 7);
    EXPECT_EQ(file.GetNthTopLevelInfo(4), nullptr);
}

TEST(CSWvWaveDisplay, MarkersStaySortedAndRepeatedOnesAreNotAdded)
{
    CSWvWaveFile file("markers");
    // Each marker is allocated here and handed to InsertMarker. Its result is the marker's index
    // in the sorted list.
    auto marker = [](int64_t t1, int64_t t2, bool isMarker, const char *id, const char *name) {
        auto *m = new CSWaveMarker;
        m->m_time1 = t1;
        m->m_time2 = t2;
        m->m_isMarker = isMarker;
        m->m_id = id;
        m->m_name = name;
        return m;
    };
    // Traced: m1 at 20 is index 0, and the span 10..30 sorts before it. m2, at the same time as
    // m1, comes after it at index 2.
    EXPECT_EQ(file.InsertMarker(marker(20, 20, true, "m1", "a")), 0);
    EXPECT_EQ(file.InsertMarker(marker(10, 30, false, "", "v")), 0);
    EXPECT_EQ(file.InsertMarker(marker(20, 20, true, "m2", "b")), 2);
    // A marker whose id is already present is not added, and the index of the present one comes
    // back. A span with the same times and name is treated the same way, while the span 10..40 is
    // new and sorts second.
    EXPECT_EQ(file.InsertMarker(marker(20, 20, true, "m1", "again")), 1);
    EXPECT_EQ(file.InsertMarker(marker(10, 30, false, "", "v")), 0);
    EXPECT_EQ(file.InsertMarker(marker(10, 40, false, "", "v")), 1);
    // The list now holds span 10..30, span 10..40, m1 and m2. Deleting m1 returns 1 the first time
    // and 0 the second, leaving b at index 2. DeleteMarkerById("") deletes neither span.
    EXPECT_EQ(file.GetNumMarkers(), 4);
    EXPECT_EQ(file.DeleteMarkerById(""), 0);
    EXPECT_EQ(file.DeleteMarkerById("m1"), 1);
    EXPECT_EQ(file.DeleteMarkerById("m1"), 0);
    EXPECT_EQ(std::string(file.GetMarkerAt(2)->m_name.c_str()), "b");
}

TEST(CSWvWaveDisplay, DisplayRecordsBuildRowsScaleAndMarkers)
{
    WaveMessages messages;
    CSWvWaveFile file("records");
    DeclareSession(file);
    // Traced: "a|7" appends /n, the -radix record adds clk, and "-pos 0 -height 30" puts w first
    // at 30 high. -1 adds a separator aliased gap. m sets the scale 0.5 and the origins -3 and 7.
    // z adds a view named v1 from 100 to 200 and a marker at 50.
    EXPECT_EQ(WaveRecords(file, {"a|7", "a|-radix|hex|0", "a|-pos|0|-height|30|1", "a|-alias|gap|-1",
                                 "x|1", "y|1|(1)|-radix|binary", "m|0.5|-3|7", "z|view|100|200|v1",
                                 "z|marker|50|50"}),
              0);
    EXPECT_EQ(messages.Take(), "");
    // After w's height of 30, the other rows are 18 high, giving positions 30, 48 and 66.
    EXPECT_EQ(Rows(file), "/top:w@0 /n@30 /top:clk@48 gap@66");
    EXPECT_EQ(file.GetDisplayInfoAt(2)->GetRadix(), CSWvRadixHex);
    // x names the expanded objects of the last top-level row, y its child rows' options.
    EXPECT_EQ(file.GetDisplayInfoAt(3)->GetExpandedList().GetSize(), 1);
    EXPECT_EQ(file.GetChildOptions(file.GetDisplayInfoAt(3)).size(), 0u); // a separator has none
    // The scale from the m record is kept divided by 10^6, so 0.5 becomes 0.5e-6. The negative x
    // origin is kept as 0.
    EXPECT_EQ(file.GetScale(), 0.5e-6);
    EXPECT_EQ(file.GetSavedXOrigin(), 0);
    EXPECT_EQ(file.GetSavedYOrigin(), 7);
    ASSERT_EQ(file.GetNumMarkers(), 2);
    // The marker at 50 sorts before the view starting at 100.
    EXPECT_EQ(file.GetMarkerAt(0)->m_isMarker, 1);
    EXPECT_EQ(std::string(file.GetMarkerAt(1)->m_name.c_str()), "v1");

    const struct {
        const char *record, *code;
    } refused[] = {
        {"a|-radix", "CSWV0014"}, {"a|9", "CSWV0014"}, {"a|x", "CSWV0014"}, {"x", "CSWV0014"},
        {"m|0", "CSWV0016"},      {"m", "CSWV0016"},   {"z|view|1", "CSWV0016"},
    };
    // Each malformed record is refused, with WaveRecord returning 0. Row records report CSWV0014,
    // and scale and marker records report CSWV0016. None of them changes the rows or the scale.
    for (const auto &c : refused) {
        EXPECT_EQ(WaveRecord(file, c.record), 0) << c.record;
        EXPECT_NE(messages.Take().find(c.code), std::string::npos) << c.record;
    }
    EXPECT_EQ(file.GetNumDisplayWaves(), 4);
    EXPECT_EQ(file.GetScale(), 0.5e-6);
    // A depth beyond the names given sets nothing (a count near INT_MAX included).
    EXPECT_EQ(WaveRecords(file, {"a|1", "y|2147483647|(0)", "y|2|(0)"}), 0);
    // "a|1" adds w as row 4. Neither y record finds a child at its depth, so row 4 gets no child
    // options.
    EXPECT_EQ(file.GetChildOptions(file.GetDisplayInfoAt(4)).size(), 0u);
}

class WaveFileTest : public ::testing::Test {
protected:
    // Paths lie inside the fixture's temporary directory, and Write stores the text byte for byte.
    std::string Path(const char *name) const { return m_dir.File(name); }
    void Write(const char *name, const std::string &text) const
    {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    korvantest::TempDir m_dir;
};

TEST_F(WaveFileTest, ASavedDatabaseLoadsToTheSameRowsValuesAndTimes)
{
    WaveMessages messages;
    CSWvWaveFile file("saved");
    DeclareSession(file);
    file.InsertDisplayWaveAt(0, file.GetWaveObject(4));
    file.InsertDisplayChildren(0);
    file.GetDisplayInfoAt(2)->SetOption("radix", "hex", false);
    file.InsertDisplayWaveAt(3, nullptr)->SetOption("alias", "gap", false);
    file.SetScale(1.0 / 3.0);
    file.SetSavedOrigin(1000, 4);
    file.InsertMarker(new CSWaveMarker{5000000, 9000000, 0, "zoom", ""});
    // SaveAs returns 1 on success.
    ASSERT_EQ(file.SaveAs(Path("s.wave").c_str()), 1);
    const std::string records = Records(Path("s.wave"));
    // The scale has 17 digits; the clock's third point names the first; the final step
    // carries the current time.
    EXPECT_NE(records.find("m|333333.33333333331|1000|4\n"), std::string::npos) << records;
    EXPECT_NE(records.find("n|5e6|0|0\n"), std::string::npos) << records;
    // The last record's 12e6 fs takes the clock's last point at 30 ns to the current 42 ns.
    EXPECT_EQ(records.substr(records.size() - 9), "n|12e6|0\n") << records;
    // Display records come in order. First the record row (object 4) with its options, then x
    // naming it expanded. Then one y per child: depth 1, the child's name and its options. Last
    // the separator at -1.
    EXPECT_NE(records.find("a|-useshortname|0|4\nx|4\ny|1|.a|-useshortname|0\n"
                           "y|1|.b|-radix|Hex|-useshortname|0\na|-alias|gap|-useshortname|0|-1\n"),
              std::string::npos)
        << records;

    CSWvWaveFile loaded("loaded");
    // Initialize returns 1 once the file is read. The loaded database must match the saved one in
    // scale, origin, end time and element counts.
    ASSERT_EQ(loaded.Initialize(Path("s.wave").c_str()), 1);
    EXPECT_EQ(messages.Take(), "");
    EXPECT_EQ(loaded.GetScale(), file.GetScale());
    EXPECT_EQ(loaded.GetSavedXOrigin(), 1000);
    EXPECT_EQ(loaded.GetMaxTime(), 42000000);
    EXPECT_EQ(loaded.GetNumWaveElements(), file.GetNumWaveElements());
    EXPECT_EQ(loaded.GetNumHashedElementData(), file.GetNumHashedElementData());
    EXPECT_EQ(loaded.GetWaveElement(2)->GetValues(), loaded.GetWaveElement(0)->GetValues());
    // Field .a, object 5, was set to -4 at 5 ns and still holds it at 7 ns.
    EXPECT_EQ(loaded.GetWaveObject(5)->GetStringValueAtTime(7000000, CSWvRadixAuto, INT_MAX), "-4");
    // Rows come back closed, but the expanded list survives, so expanding restores .b's hex radix
    // at row 2.
    EXPECT_EQ(Rows(loaded), "/top:\\a:b\\@0 gap@18");
    EXPECT_EQ(loaded.GetDisplayInfoAt(0)->GetExpandedList().GetSize(), 1);
    loaded.InsertDisplayChildren(0);
    EXPECT_EQ(loaded.GetDisplayInfoAt(2)->GetRadix(), CSWvRadixHex);
    EXPECT_FALSE(loaded.IsVersionMismatch());
    // Saved again, the same records.
    ASSERT_EQ(loaded.SaveAs(Path("again.wave").c_str()), 1);
    // Saving the loaded database must reproduce the records byte for byte.
    EXPECT_EQ(Records(Path("again.wave")), records);
    // The uncompressed file loads as well.
    Write("plain.wave", Unzipped(Path("s.wave")));
    CSWvWaveFile plain("plain");
    ASSERT_EQ(plain.Initialize(Path("plain.wave").c_str()), 1);
    EXPECT_EQ(plain.GetNumWaveElements(), file.GetNumWaveElements());
}

TEST_F(WaveFileTest, HeadersEmptyDatabasesOldRecordsAndFailedSaves)
{
    WaveMessages messages;
    CSWvWaveFile empty("empty");
    ASSERT_EQ(empty.SaveAs(Path("empty.wave").c_str()), 1);
    // An empty database saves only the version line and a scale record.
    EXPECT_EQ(Records(Path("empty.wave")), "v 2\nm|1000000|0|0\n");

    const struct {
        const char *content;
        int result;
        std::vector<std::string> codes;
    } headers[] = {
        {"v 3\nt|0|integer|i\n", 0, {"CSWV0002"}},
        {"# saved\nv 2\n", 0, {"CSWV0001", "CSWV0002"}},
        {"", 0, {"CSWV0001"}},
        {"v 1\nt|0|integer|i\no|0|/n|0|1\na|0|hex\nm|2|0|0\n", 1, {}},
        {"v 2\nt|0|integer|i\nq\nt|1|real|f\n", 1, {"CSWV0015"}},
    };
    // Version 3 gives CSWV0002, and a comment before the version gives CSWV0001 and CSWV0002. An
    // empty file gives CSWV0001. Version 1 loads its old row record "a|0|hex", a radix with no
    // option name, and scale 2. An unknown record q gives CSWV0015, but the rest still loads.
    for (const auto &h : headers) {
        std::string content = h.content;
        // The cases are written with '|', but the file needs the 0x01 separator.
        std::replace(content.begin(), content.end(), '|', '\x01');
        Write("h.wave", content);
        CSWvWaveFile file("h");
        EXPECT_EQ(file.Initialize(Path("h.wave").c_str()), h.result) << h.content;
        const std::string text = messages.Take();
        for (const std::string &code : h.codes)
            EXPECT_NE(text.find(code), std::string::npos) << h.content << ": " << text;
        // A failed load leaves no types behind.
        if (h.result == 0)
            EXPECT_EQ(file.GetNumWaveTypes(), 0) << h.content;
        if (std::string(h.content).rfind("v 1", 0) == 0) {
            // The version-1 row gets the hex radix, and its scale 2 becomes 2e-6.
            EXPECT_EQ(file.GetDisplayInfoAt(0)->GetRadix(), CSWvRadixHex);
            EXPECT_EQ(file.GetScale(), 2e-6);
        }
    }
    CSWvWaveFile missing("missing");
    // A missing file fails with CSWV0000.
    EXPECT_EQ(missing.Initialize(Path("none.wave").c_str()), 0);
    EXPECT_NE(messages.Take().find("CSWV0000"), std::string::npos);

    // A save that cannot write leaves the old file as it was.
    if (geteuid() != 0) {
        // Root ignores permission bits, hence the check above. 0500 leaves the directory readable
        // but not writable, so SaveAs cannot open its file and prints "Could not open file".
        ASSERT_EQ(chmod(m_dir.Path().c_str(), 0500), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(empty.SaveAs(Path("empty.wave").c_str()), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not open file"), std::string::npos);
        // Write permission is restored, and the old file must still hold the records of the first
        // save.
        chmod(m_dir.Path().c_str(), 0700);
        EXPECT_EQ(Records(Path("empty.wave")), "v 2\nm|1000000|0|0\n");
    }
}

// The element records of an array come through a pipe, handed over line by line on a thread
// of their own as the simulator interface hands over its command pipe, while this thread
// keeps expanding the array: the expansion waits for the last element.
TEST(CSWvWaveDisplay, ExpandingWhileElementsArriveThroughAPipeNeverFails)
{
    WaveWatchdog watchdog(60);
    WaveMessages messages;
    CSWvWaveFile file("live");
    int fds[2];
    // O_CLOEXEC keeps the pipe's descriptors from passing to any child process.
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    constexpr int kElements = 200;
    std::thread writer([&] {
        std::string records;
        for (const std::string &type : kWaveBaseTypes)
            records += type + "\n";
        // Type 3 has 200 elements, indexes 0 to 199, and object 0 is /wide. One element record
        // follows for each of ids 1 to 200.
        records += "t|3|wide|a|0|1|1|0|1|" + std::to_string(kElements - 1) + "\no|0|/wide|3|1\n";
        for (int i = 0; i < kElements; ++i)
            records += "i|" + std::to_string(i + 1) + "|(" + std::to_string(i) + ")|0|1|0|" +
                       std::to_string(i) + "\n";
        // Records go out 64 bytes at a time with a pause, so a record often arrives split over
        // several reads. Closing the write end lets getline see the end of input.
        for (size_t at = 0; at < records.size();) {
            const ssize_t written = write(fds[1], records.data() + at, std::min<size_t>(64, records.size() - at));
            if (written <= 0)
                break;
            at += static_cast<size_t>(written);
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // records trickle in
        }
        close(fds[1]);
    });
    std::atomic<int> refused{0};
    std::thread handOver([&] {
        FILE *in = fdopen(fds[0], "r");
        char *line = nullptr;
        size_t capacity = 0;
        // getline keeps the line feed, which length - 1 drops; every record here ends in one.
        // refused counts records that WaveRecord did not accept.
        for (ssize_t length; (length = getline(&line, &capacity, in)) > 0;) {
            std::string record(line, static_cast<size_t>(length - 1));
            refused += WaveRecord(file, record) ? 0 : 1;
        }
        std::free(line);
        std::fclose(in);
    });
    bool expanded = false;
    // /wide and its 200 elements make 201 objects, so the loop runs until every element has
    // arrived or an expansion has succeeded.
    while (!expanded && file.GetNumWaveObjects() <= kElements) {
        if (file.GetNumWaveObjects() > 0) {
            if (file.GetNumDisplayWaves() == 0)
                file.InsertDisplayWaveAt(0, file.GetWaveObject(0));
            file.InsertDisplayChildren(0);
            expanded = file.GetDisplayInfoAt(0)->IsExpanded();
            // Each attempt either opens all 200 child rows or leaves the single closed row; a
            // partial expansion fails here.
            EXPECT_EQ(file.GetNumDisplayWaves(), expanded ? kElements + 1 : 1);
        }
        std::this_thread::yield();
    }
    writer.join();
    handOver.join();
    EXPECT_EQ(refused, 0);
    if (file.GetNumDisplayWaves() == 0)
        file.InsertDisplayWaveAt(0, file.GetWaveObject(0));
    // Both threads have finished and every element is in, so expanding must open all 200 child
    // rows below /wide.
    file.InsertDisplayChildren(0);
    EXPECT_EQ(file.GetNumDisplayWaves(), kElements + 1);
}

} // namespace
