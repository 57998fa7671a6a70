// The waveform database: types, unique changes, shared sets of changes, the search for the
// point in effect, and the object commands.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>

#include "Gui/CSWvWaveFile.h"
#include "GuiTestKit.h"
#include "WaveTestKit.h"

namespace {

using korvantest::kWaveBaseTypes;
using korvantest::TclInterp;
using korvantest::WaveRecord;
using korvantest::WaveRecords;

// The points (10,0) (10,1) (10,2) (20,0) (30,5), in a point array that owns them.
struct FivePoints {
    CSWvWaveElementsOwned points;
    FivePoints()
    {
        const std::pair<int64_t, int> at[] = {{10, 0}, {10, 1}, {10, 2}, {20, 0}, {30, 5}};
        for (const auto &[time, delta] : at)
            points.Add(new CSWvWaveElement(time, delta));
    }
};

// FindIndex returns the index of the last point whose (time, delta) is not after the asked pair,
// or -1 when every point is later; for example (30,4) stops before (30,5) and gives 3, and (15,0)
// falls between times and gives 2.
TEST(CSWvWaveModel, FindIndexGivesTheLastPointNotAfterTheTime)
{
    FivePoints five;
    // Each case gives the asked time and delta, the index the search starts from, and the index it
    // must return.
    const struct {
        int64_t time;
        int delta;
        int from;
        int expected;
    } cases[] = {
        {5, 0, 0, -1},        {10, 0, 0, 0},  {10, 1, 0, 1}, {10, INT_MAX, 0, 2},
        {10, INT_MAX, 1, 2},  {15, 0, 0, 2},  {20, 0, 0, 3}, {30, 4, 0, 3},
        {30, 5, 0, 4},        {1000, 0, 0, 4}, {25, 0, 3, 3}, {30, INT_MAX, 4, 4},
    };
    // With delta INT_MAX at time 10 the search takes every delta of that time and gives 2, whether
    // it starts from 0 or from 1.
    for (const auto &c : cases) {
        EXPECT_EQ(five.points.FindIndex(c.time, c.delta, c.from), c.expected)
            << "time " << c.time << " delta " << c.delta << " from " << c.from;
    }
    // An empty array has no point at or before any time, so the answer is -1.
    CSWvWaveElementsOwned none;
    EXPECT_EQ(none.FindIndex(10, 0, 0), -1);
}

TEST(CSWvWaveModel, TheHintOfFindWaveIndexNeverChangesTheAnswer)
{
    // Queries in order (drawing from left to right) and at random go through the hint's
    // fast paths; every answer must be that of the plain search.
    korvantest::WaveMessages messages;
    CSWvWaveFile file("hint");
    ASSERT_EQ(WaveRecords(file, kWaveBaseTypes), 0);
    ASSERT_TRUE(WaveRecord(file, "o|0|/clk|0|1"));
    std::mt19937 random(67);
    int64_t time = 0;
    int delta = 0;
    // One step in three adds a delta at the same time; the others move time on by 1 to 20 and pick
    // a new delta from 0 to 2, so deltas only rise within one time.
    for (int i = 0; i < 300; ++i) {
        if (random() % 3 == 0) {
            ++delta;
        } else {
            time += 1 + random() % 20;
            delta = static_cast<int>(random() % 3);
        }
        ASSERT_TRUE(WaveRecord(file, "Z|" + std::to_string(time) + "|" + std::to_string(delta)));
        // The value alternates between 2 and 3, so every point is a real change of clk and adds
        // one wave.
        ASSERT_TRUE(WaveRecord(file, "w|0|" + std::to_string(2 + i % 2)));
    }
    CSWvWaveObject *clk = file.GetWaveObject(0);
    // This plain array of the same points, searched from index 0, gives the reference answer that
    // the hinted search is checked against.
    CSWvWaveElements copy;
    for (int i = 0; i < clk->GetNumWaves(); ++i)
        copy.Add(clk->GetWaveAt(i));
    // Sweeping every time in order, from before the first point to past the last, drives the hint
    // forward. Deltas 0, 1 and INT_MAX ask for the first, a middle and the last point of a time.
    for (int64_t t = -1; t <= time + 1; ++t) {
        for (int asked : {0, 1, INT_MAX})
            ASSERT_EQ(clk->FindWaveIndex(t, asked), copy.FindIndex(t, asked, 0)) << t;
    }
    // Random times jump backwards and forwards, so the hint left by the previous query is usually
    // wrong.
    for (int i = 0; i < 2000; ++i) {
        const int64_t t = static_cast<int64_t>(random() % (time + 2)) - 1;
        const int asked = static_cast<int>(random() % 4);
        ASSERT_EQ(clk->FindWaveIndex(t, asked), copy.FindIndex(t, asked, 0)) << t;
    }
    // An empty message text means that no record in the loop was refused.
    EXPECT_EQ(messages.Take(), "");
}

TEST(CSWvWaveModel, PrintWidthsRangesAndTheLogicFlag)
{
    CSWvWaveTypeEnum bit("bit", false);
    bit.AddEnum("'0'");
    bit.AddEnum("'1'");
    // Two quoted characters as literals make the type a logic value with character literals.
    EXPECT_TRUE(bit.IsLogicValue());
    EXPECT_TRUE(bit.HasCharLiterals());
    bit.AddEnum("weak");
    EXPECT_FALSE(bit.IsLogicValue()) << "a literal that is no quoted character clears it";
    // The widest literal, "weak", is four characters long.
    EXPECT_EQ(bit.GetMaxPrintWidth(), 4);
    // An index past the three literals gives a placeholder text and does not fail.
    EXPECT_STREQ(bit.GetEnumStr(3), "?huh?");

    CSWvWaveTypeEnum state("state", false);
    state.AddEnum("idle");
    state.AddEnum("'0'");
    EXPECT_FALSE(state.IsLogicValue()) << "the first literal decides the start";
    EXPECT_FALSE(state.IsCharEnumType() == 0) << "a quoted literal makes character literals";

    CSWvWaveTypeEnum letters("letters", false);
    letters.AddEnum("'a'");
    letters.AddEnum("'0'");
    EXPECT_FALSE(letters.IsLogicValue()) << "'a' is no logic character";

    {
        CSWvRange range;
        // An ascending range from 5 to 2 holds nothing, so its size is 0 and its direction reads
        // back as 0.
        range.SetSize(5, 1, 2);
        EXPECT_EQ(range.GetSize(), 0);
        EXPECT_EQ(range.GetDir(), 0);
        // A descending range from 7 down to 0 has 8 elements, and its bounds read back as 0 and 7.
        range.SetSize(7, -1, 0);
        EXPECT_EQ(range.GetSize(), 8);
        EXPECT_EQ(range.GetFrom(), 0);
        EXPECT_EQ(range.GetTo(), 7);
        // A direction of 0 gives an empty range even when the bounds are 0 and 7.
        range.SetSize(0, 0, 7);
        EXPECT_EQ(range.GetSize(), 0);
    }

    // An array of 2 x 3 elements of character literals: (3+1)*2+1 = 9.
    CSWvWaveTypeEnum digit("digit", false);
    digit.AddEnum("'a'");
    digit.AddEnum("'b'");
    CSWvWaveType integer("integer", CSWvIntValueType, 'i');
    CSWvWaveTypeArray matrix("matrix", &digit);
    CSWvRange rows;
    rows.SetSize(0, 1, 1);
    // The index type of each range decides how that index prints: the rows as integers, the
    // columns as digit literals.
    rows.SetType(&integer);
    CSWvRange columns;
    // The columns run from 1 to 3, so they map to the enum indices 1, 2 and 3. Only 0 and 1 have
    // literals ('a' and 'b').
    columns.SetSize(1, 1, 3);
    columns.SetType(&digit);
    matrix.AddRange(rows);
    matrix.AddRange(columns);
    // Two rows times three columns gives 6 elements.
    EXPECT_EQ(matrix.GetSize(), 6);
    EXPECT_EQ(matrix.GetMaxPrintWidth(), 9);
    // Native index 4 is row 4 / 3 = 1 and column 4 % 3 = 1. The column's value is 1 + 1 = 2, which
    // has no literal.
    EXPECT_STREQ(matrix.NativeIndexToString(4), "(1,?2?)") << "enum index 2 has no literal";
    EXPECT_STREQ(matrix.NativeIndexToString(6), "(]");

    // CreateCharEnum returns a new type that the array keeps only as a pointer, so the test
    // deletes it itself at the end.
    CSWvWaveTypeArray string("string", CSWvWaveTypeEnum::CreateCharEnum("character"));
    CSWvRange eight;
    eight.SetSize(1, 1, 8);
    string.AddRange(eight);
    EXPECT_EQ(string.GetMaxPrintWidth(), 8) << "character elements print one each";
    delete string.GetElementType();

    CSWvWaveTypeRecord record("pair");
    record.AddElement("a", &integer);
    record.AddElement("b", &digit);
    EXPECT_EQ(record.GetMaxPrintWidth(), 2 + 11 + 1 + 3);
    EXPECT_EQ(record.GetElementType("b"), &digit);
    // An element name that the record lacks gives nullptr.
    EXPECT_EQ(record.GetElementType("c"), nullptr);
    // The suffix of element 1 is its name with a leading dot.
    EXPECT_STREQ(record.GetSuffixName(1), ".b");
}

TEST(CSWvWaveModel, ChangesAreUniquePerObjectAndSetsOfChangesAreShared)
{
    korvantest::WaveMessages messages;
    CSWvWaveFile file("unique");
    ASSERT_EQ(WaveRecords(file, kWaveBaseTypes), 0);
    ASSERT_EQ(WaveRecords(file, {"t|3|word|a|0|1|1|0|1|1", "o|0|/clk|0|1", "o|1|/w|3|1",
                                 "i|2|(0)|0|1|1|0", "i|3|(1)|0|1|1|1"}),
              0);
    // m_nNumValues is a static count of value objects. It is read after the declarations, so only
    // the values made by the changes below are counted.
    const long valuesBefore = CSWvValueChange::m_nNumValues;
    // A clock toggling four times, then an element change and a second change of the same
    // element at one point.
    ASSERT_EQ(WaveRecords(file, {"Z|0|0", "w|0|2", "Z|5|0", "w|0|3", "Z|10|0", "w|0|2",
                                 "Z|15|0", "w|0|3", "Z|20|0", "w|2|3", "w|3|3", "w|2|2"}),
              0);
    // Four points are the clock's, and the fifth is the point at 20 with the element changes.
    ASSERT_EQ(file.GetNumWaveElements(), 5);
    CSWvWaveObject *clk = file.GetWaveObject(0);
    // clk gets one wave at each of its four points.
    EXPECT_EQ(clk->GetNumWaves(), 4);
    EXPECT_EQ(CSWvValueChange::m_nNumValues - valuesBefore, 2 + 2 + 1 + 1)
        << "'0' and '1' of clk once each, of w(0) twice, w(1) once, w's composite change";
    EXPECT_EQ(file.GetWaveElement(0)->GetValues(), file.GetWaveElement(2)->GetValues())
        << "a clock's repeated state shares one set";
    EXPECT_EQ(file.GetWaveElement(1)->GetValues(), file.GetWaveElement(3)->GetValues());
    EXPECT_EQ(file.GetWaveElement(0)->GetValue(0), file.GetWaveElement(2)->GetValue(0));
    // The four closed points hash to only two distinct sets, because the clock alternates between
    // two states.
    EXPECT_EQ(file.GetNumHashedElementData(), 2) << "the last point is still open";

    const CSWvWaveElement *last = file.GetWaveElement(4);
    CSWvWaveObject *word = file.GetWaveObject(1);
    EXPECT_EQ(last->GetNumValues(), 3) << "w's composite change, w(0) replaced, w(1)";
    EXPECT_EQ(last->FindValue(word), word->GetCompositeValue());
    EXPECT_EQ(word->GetNumWaves(), 1) << "the point once, however many elements changed";
    EXPECT_EQ(file.GetWaveObject(2)->GetNumWaves(), 1) << "replaced, not added again";
    EXPECT_EQ(last->FindValue(file.GetWaveObject(2))->GetType(), CSWvEnumValueType);
    EXPECT_EQ(static_cast<CSWvEnumValue *>(last->FindValue(file.GetWaveObject(2)))->GetValue(), 2);
    // Each clock point has one change and the last point has three values, so 4 + 3.
    EXPECT_EQ(file.GetNumValueChanges(), 4 + 3);
    EXPECT_EQ(messages.Take(), "");
}

TEST(CSWvWaveModel, ObjectCommandsAndTheRegistryOfDatabases)
{
    korvantest::WaveMessages messages;
    TclInterp tcl;
    // Created with an interpreter, the database registers one command per wave object, named by
    // GetCmdName.
    auto file = std::make_unique<CSWvWaveFile>("commands", tcl.Get());
    // A handle made from the pointer converts back to the same database while that database lives.
    EXPECT_EQ(CSWvWaveFile::ConvertToPtr(reinterpret_cast<long>(file.get())), file.get());
    ASSERT_EQ(WaveRecords(*file, kWaveBaseTypes), 0);
    // Type 3 is a record with fields a and b; object 0 is /top/r with fields 1 and 2, and object 3
    // is a clock. All values are set at time 3000000, which the queries below ask for as 3 ns.
    ASSERT_EQ(WaveRecords(*file, {"t|3|rec|r|2|a|1|b|0", "o|0|/top/r|3|1", "f|1|.a|1|1|0|0",
                                  "f|2|.b|0|1|0|1", "o|3|/top/clk|0|1", "Z|3000000|0", "w|1|-7",
                                  "w|2|3", "w|3|3"}),
              0);
    // The command names are copied into std::string so the scripts can be built by concatenation.
    const std::string r = file->GetWaveObject(0)->GetCmdName().c_str();
    const std::string clk = file->GetWaveObject(3)->GetCmdName().c_str();
    const struct {
        std::string script;
        std::string expected;
    } cases[] = {
        {r + " GetRelativeName", "/top/r"},
        {r + " GetFullName", "/top/r"},
        {r + " GetTypeName", "rec"},
        {r + " IsComposite", "1"},
        {r + " GetNumChildren", "2"},
        {"[" + r + " GetChildAt 1] GetFullName", "/top/r.b"},
        {"[" + r + " GetChildAt 0] GetId", "1"},
        {r + " GetChildAt 2", "ERROR: invalid index"},
        {r + " GetChildAt x", "ERROR: expected integer but got \"x\""},
        {r + " GetStringValueAtTime {3 ns}", "(-7,'1')"},
        {r + " GetStringValueAtTime {3 ns} hex", "(fffffff9,'1')"},
        {r + " GetStringValueAtTime {2 ns}", "-- No value -- "},
        {r + " GetStringValueAtTime {3 ns+0}", "(-7,'1')"},
        {r + " IsLargeComposite", "0"},
        {clk + " IsComposite", "0"},
        {clk + " GetChildAt 0", "ERROR: invalid index"},
        {clk + " GetStringValueAtTime", "ERROR: wrong # args: should be \"" + clk +
                                            " GetStringValueAtTime time ?radix?\""},
        {clk + " GetId extra", "ERROR: wrong # args: should be \"" + clk + " GetId\""},
        {clk, "ERROR: wrong # args: should be \"" + clk + " option ?arg ...?\""},
        {clk + " Get", "ERROR: ambiguous option \"Get\": must be GetRelativeName, GetFullName, "
                       "GetId, GetTypeName, IsComposite, GetNumChildren, GetChildAt, "
                       "GetStringValueAtTime, or IsLargeComposite"},
    };
    // Each script's result or error text is compared whole; -7 read as 32 bits gives fffffff9 in
    // hex, and 2 ns is before the only point, so there is no value.
    for (const auto &c : cases)
        EXPECT_EQ(tcl.Eval(c.script), c.expected) << c.script;

    // Destroying the database must also remove the object commands from the interpreter.
    file.reset();
    EXPECT_EQ(tcl.Eval("info commands CSWvWaveObject*"), "") << "the database took its commands";
    // Nothing in the test owns kept. DeleteAllWaves frees every registered database, after which
    // its handle no longer converts.
    CSWvWaveFile *kept = new CSWvWaveFile("kept");
    const long handle = reinterpret_cast<long>(kept);
    CSWvWaveFile::DeleteAllWaves();
    EXPECT_EQ(CSWvWaveFile::ConvertToPtr(handle), nullptr);
}

} // namespace
