// Value and time texts: times in their unit, values in every radix (long logic vectors as
// exact decimals), cut texts, analog values and the value search.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Gui/CSWvWaveFile.h"
#include "GuiTestKit.h"
#include "WaveTestKit.h"

namespace {

using korvantest::kWaveBaseTypes;
using korvantest::TclInterp;
using korvantest::WaveRecord;
using korvantest::WaveRecords;

// The position of a std_logic literal in the base types.
std::string Logic(char bit)
{
    // The index of the literal in the base std_logic type, as the decimal text a w record takes:
    // '0' gives "2", '1' gives "3", 'H' gives "7".
    const std::string literals = "UX01ZWLH-";
    return std::to_string(literals.find(bit));
}

// A logic vector /v of the given width (type 3, object 0, elements 1 .. width), a string
// /s of 3 characters, an integer /n, a time /t and a record /r of (integer, std_logic).
class CSWvValueText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(WaveRecords(file, kWaveBaseTypes), 0);
        // Seventy elements are more than a 64-bit integer has bits, so the vector's decimal texts
        // need wider arithmetic.
        Declare(70);
    }

    void Declare(int width)
    {
        m_width = width;
        // Element i is named by index width - 1 - i, so the leftmost element, id 1, carries the
        // highest index.
        ASSERT_TRUE(WaveRecord(file, "t|3|vec|a|0|1|1|" + std::to_string(width - 1) + "|-1|0"));
        ASSERT_TRUE(WaveRecord(file, "o|0|/v|3|1"));
        for (int i = 0; i < width; ++i) {
            ASSERT_TRUE(WaveRecord(file, "i|" + std::to_string(i + 1) + "|(" +
                                             std::to_string(width - 1 - i) + ")|0|1|0|" +
                                             std::to_string(i)));
        }
        ASSERT_EQ(WaveRecords(file, {"t|4|character|c", "t|5|string|a|4|1|1|1|1|3",
                                     "t|6|pair|r|2|a|1|b|0"}),
                  0);
        // These ids follow the vector's elements. For width 70, /s is 71 and its characters are 72
        // to 74. /n is 75, /t 76, /r 77 and its field .a 78. Id and Object take offsets from 71.
        m_string = width + 1;
        for (const std::string &record :
             {"o|" + Id(0) + "|/s|5|1", "i|" + Id(1) + "|(1)|4|1|" + Id(0) + "|0",
              "i|" + Id(2) + "|(2)|4|1|" + Id(0) + "|1",
              "i|" + Id(3) + "|(3)|4|1|" + Id(0) + "|2", "o|" + Id(4) + "|/n|1|1",
              "o|" + Id(5) + "|/t|2|1", "o|" + Id(6) + "|/r|6|1",
              "f|" + Id(7) + "|.a|1|1|" + Id(6) + "|0"})
            ASSERT_TRUE(WaveRecord(file, record)) << record;
    }

    std::string Id(int offset) const { return std::to_string(m_string + offset); }
    CSWvWaveObject *Object(int offset) { return file.GetWaveObject(m_string + offset); }

    // Sets the vector to bits (leftmost first) at the current time.
    void SetVector(const std::string &bits)
    {
        // Bit i is written to element i + 1 at the current time. VectorText reads at the latest
        // time, so the bits of the last call are the ones read.
        for (size_t i = 0; i < bits.size(); ++i)
            ASSERT_TRUE(WaveRecord(file, "w|" + std::to_string(i + 1) + "|" + Logic(bits[i])));
    }

    std::string VectorText(CSWvWaveRadix radix)
    {
        // INT_MAX as the last argument leaves the text uncut.
        return file.GetWaveObject(0)->GetStringValueAtTime(file.GetMaxTime(), radix, INT_MAX);
    }

    // Every test must end with no reader messages, so a refused record fails the test here too.
    void TearDown() override { EXPECT_EQ(messages.Take(), ""); }

    korvantest::WaveMessages messages;
    CSWvWaveFile file{"values"};
    int m_width = 0;
    int m_string = 0;
};

TEST(CSWvTimeText, TimesInTheirLargestExactUnit)
{
    const struct {
        int64_t time;
        int delta;
        bool showDelta;
        const char *expected;
    } cases[] = {
        {0, 0, false, "0 ps"},
        {1500, 0, false, "1.5 ps"},
        {3000000, 0, false, "3 ns"},
        {2500000, 0, false, "2.5 ns"},
        {3600000000000000000, 0, false, "1 hr"},
        {7, 3, true, "7 fs+3"},
        {1000000000, 0, true, "1 us+0"},
        {1234567, 0, false, "1234.567 ps"},
        {90000000000000000, 0, false, "1.5 min"},
    };
    // Times are in femtoseconds. The cases show a unit in which the number is at least 1 with at
    // most three decimals. 1234567 fs would need six decimals in ns, so it shows as 1234.567 ps.
    // 9e16 fs is 90 s, below 1 hr, so it shows as 1.5 min. With showDelta the delta follows a '+',
    // even when 0.
    for (const auto &c : cases)
        EXPECT_EQ(CSWvWaveFile::GetFormattedTime(c.time, c.delta, c.showDelta), c.expected)
            << c.time;
}

TEST_F(CSWvValueText, LogicVectorsInEveryRadixUpToExactLongDecimals)
{
    // For seventy ones, signed decimal gives -1 and unsigned gives 2^70 - 1. In hex, 70 bits are 2
    // + 17 × 4, hence a leading 3 and 17 f. In octal they are 1 + 23 × 3, hence a leading 1 and 23
    // sevens. Auto shows this vector as hex.
    const std::string ones(70, '1');
    // A leading 1 makes "10…0" signed -2^69 = -590295810358705651712, and "01…01" unsigned is 2^68
    // + 1. An X gives "?bad integer?" in decimal. In hex, 01ZX gives x, ZZZZ gives z, and L and H
    // count as 0 and 1, so LHLH is 5. Symbolic keeps the literals.
    const struct {
        std::string bits;
        CSWvWaveRadix radix;
        std::string expected;
    } cases[] = {
        {ones, CSWvRadixDecimal, "-1"},
        {ones, CSWvRadixUnsigned, "1180591620717411303423"},
        {ones, CSWvRadixHex, "3fffffffffffffffff"},
        {ones, CSWvRadixAuto, "3fffffffffffffffff"},
        {ones, CSWvRadixOctal, "1" + std::string(23, '7')},
        {ones, CSWvRadixBinary, ones},
        {"10" + std::string(68, '0'), CSWvRadixDecimal, "-590295810358705651712"},
        {"01" + std::string(67, '0') + "1", CSWvRadixUnsigned, "295147905179352825857"},
        {std::string(69, '0') + "X", CSWvRadixDecimal, "?bad integer?"},
        {std::string(66, '0') + "01ZX", CSWvRadixHex, std::string(17, '0') + "x"},
        {std::string(66, '0') + "ZZZZ", CSWvRadixHex, std::string(17, '0') + "z"},
        {std::string(66, '0') + "LHLH", CSWvRadixHex, std::string(17, '0') + "5"},
        {std::string(66, '0') + "LHLH", CSWvRadixSymbolic, std::string(66, '0') + "LHLH"},
    };
    for (const auto &c : cases) {
        // The whole vector is rewritten for each case at the same time and read back at that
        // latest time.
        SetVector(c.bits);
        EXPECT_EQ(VectorText(c.radix), c.expected) << GetRadixName(c.radix) << " " << c.bits;
    }
}

TEST_F(CSWvValueText, ShortVectorsScalarsRecordsAndCutTexts)
{
    // A second database with an 8-bit vector: 32-bit arithmetic.
    CSWvWaveFile small("small");
    ASSERT_EQ(WaveRecords(small, kWaveBaseTypes), 0);
    ASSERT_TRUE(WaveRecord(small, "t|3|byte|a|0|1|1|7|-1|0"));
    ASSERT_TRUE(WaveRecord(small, "o|0|/b|3|1"));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(WaveRecord(small, "i|" + std::to_string(i + 1) + "|(" +
                                          std::to_string(7 - i) + ")|0|1|0|" + std::to_string(i)));
    // The 8-bit vector 11111110 reads as -2 signed, 254 unsigned, fe in hex and 376 in octal, all
    // within 32 bits.
    const std::string bits = "11111110";
    for (size_t i = 0; i < bits.size(); ++i)
        ASSERT_TRUE(WaveRecord(small, "w|" + std::to_string(i + 1) + "|" + Logic(bits[i])));
    CSWvWaveObject *byte = small.GetWaveObject(0);
    EXPECT_EQ(byte->GetStringValue(0, CSWvRadixDecimal, -1), "-2");
    EXPECT_EQ(byte->GetStringValue(0, CSWvRadixUnsigned, -1), "254");
    EXPECT_EQ(byte->GetStringValue(0, CSWvRadixHex, -1), "fe");
    EXPECT_EQ(byte->GetStringValue(0, CSWvRadixOctal, -1), "376");
    // A width limit cuts the text. 0 gives nothing and 1 a single '.'. 5 keeps three bits and ends
    // in "..", and 8 fits all bits, while -1 cuts nothing.
    EXPECT_EQ(byte->GetStringValue(0, CSWvRadixDecimal, 0), "");
    EXPECT_EQ(byte->GetStringValue(0, CSWvRadixBinary, 1), ".");
    EXPECT_EQ(byte->GetStringValue(0, CSWvRadixBinary, 5), "111..");
    EXPECT_EQ(byte->GetStringValue(0, CSWvRadixBinary, 8), "11111110");
    // The second argument selects signed reading. After the unsigned read, a signed read must give
    // -2 again, so a cached analog value depends on that flag.
    EXPECT_DOUBLE_EQ(byte->GetDoubleValue(0, 1), -2);
    EXPECT_DOUBLE_EQ(byte->GetDoubleValue(0, 0), 254) << "the cache keeps the signed flag";
    EXPECT_DOUBLE_EQ(byte->GetDoubleValue(0, 1), -2);

    // All at time 0: character 1 of /s becomes 97, character 2 becomes 0 and character 3 stays
    // without value. /n gets -5, /t gets 1000 fs and the record field .a gets 12.
    ASSERT_EQ(WaveRecords(file, {"w|" + Id(1) + "|97", "w|" + Id(2) + "|0", "w|" + Id(4) + "|-5",
                                 "w|" + Id(5) + "|1000", "w|" + Id(7) + "|12"}),
              0);
    EXPECT_EQ(Object(0)->GetStringValueAtTime(0, CSWvRadixAuto, INT_MAX), "a&nul&?")
        << "a quoted character, another literal between &, a missing element";
    EXPECT_EQ(Object(6)->GetStringValueAtTime(0, CSWvRadixAuto, INT_MAX), "(12,)")
        << "a field without value is left out";
    EXPECT_DOUBLE_EQ(Object(6)->GetDoubleValue(0, 1), 0) << "a record has no analog value";
    EXPECT_DOUBLE_EQ(Object(0)->GetDoubleValue(0, 0), 0) << "nor has a string";
    const struct {
        std::string value;
        CSWvWaveRadix radix;
        std::string expected;
    } integers[] = {
        {"-5", CSWvRadixDecimal, "-5"},  {"-5", CSWvRadixUnsigned, "4294967291"},
        {"-5", CSWvRadixHex, "fffffffb"}, {"10", CSWvRadixOctal, "12"},
        {"10", CSWvRadixBinary, "1010"},  {"0", CSWvRadixBinary, "0"},
    };
    // The integer reads as 32 bits: -5 unsigned is 2^32 - 5 = 4294967291, hex fffffffb. 10 is 12
    // in octal and 1010 in binary, and 0 in binary is a single 0.
    for (const auto &c : integers) {
        ASSERT_TRUE(WaveRecord(file, "w|" + Id(4) + "|" + c.value));
        EXPECT_EQ(Object(4)->GetStringValueAtTime(0, c.radix, INT_MAX), c.expected) << c.value;
    }
    const struct {
        std::string value;
        std::string expected;
    } times[] = {
        {"1000", "1 ps"},    {"1500", "1500 fs"}, {"0", "0 ns"},
        {"2000000", "2 ns"}, {"-3000", "-3000 fs"}, {"5000000000000", "5 ms"},
    };
    // A time value shows in the largest unit that divides it exactly, so 1500 fs stays in fs,
    // unlike a formatted time, and 5e12 fs is 5 ms. A negative value stays in fs, and 0 shows as
    // "0 ns".
    for (const auto &c : times) {
        ASSERT_TRUE(WaveRecord(file, "w|" + Id(5) + "|" + c.value));
        EXPECT_EQ(Object(5)->GetStringValueAtTime(0, CSWvRadixAuto, INT_MAX), c.expected);
    }
    // Before the first value, at time -1, the placeholder text comes back whole, even with a width
    // limit of 0.
    EXPECT_EQ(file.GetWaveObject(0)->GetStringValueAtTime(-1, CSWvRadixHex, 0), "-- No value -- ");
}

TEST_F(CSWvValueText, SearchingValuesForwardsBackwardsAndByTheNthMatch)
{
    TclInterp tcl;
    CSWvWaveObject *n = Object(4);
    // n: 0 at 0, 1 at 10, 2 at 20, 1 at 30, 2 at 40, 3 at 50; then 0 and 1 at 60 (two deltas).
    int step = 0;
    for (const char *value : {"0", "1", "2", "1", "2", "3"}) {
        // Each Z record moves the current time to 10 × step at delta 0 before the w record sets
        // /n, so point i lies at time 10 × i.
        ASSERT_TRUE(WaveRecord(file, "Z|" + std::to_string(10 * step++) + "|0"));
        ASSERT_TRUE(WaveRecord(file, "w|" + Id(4) + "|" + value));
    }
    // At 60 two deltas follow: point 6 holds 0 at delta 0, and point 7 holds 1 at delta 1.
    ASSERT_EQ(WaveRecords(file, {"Z|60|0", "w|" + Id(4) + "|0", "Z|60|1", "w|" + Id(4) + "|1"}), 0);
    auto search = [&](CSWvValueSearch query) {
        CSWvSearchResult result;
        EXPECT_EQ(n->SearchValue(tcl.Get(), query, result), TCL_OK);
        // A found match prints as index@time+delta=text, so "4@40+0=2" is point 4.
        return result.found ? std::to_string(result.index) + "@" + std::to_string(result.time) +
                                  "+" + std::to_string(result.delta) + "=" + result.text
                            : std::string("none");
    };
    auto query = [](int64_t time, const char *direction, const char *mode, const char *pattern,
                    int count = 1) {
        CSWvValueSearch q;
        q.time = time;
        q.direction = direction;
        q.caseWord = "-nocase";
        q.mode = mode;
        q.pattern = pattern;
        q.count = count;
        return q;
    };
    EXPECT_EQ(search(query(0, "-forwards", "-exact", "2")), "2@20+0=2");
    EXPECT_EQ(search(query(0, "-forwards", "-exact", "2", 2)), "4@40+0=2") << "the second match";
    // Forwards from 25, point 2 at 20 is in effect and not searched, so the first 2 found is point
    // 4.
    EXPECT_EQ(search(query(25, "-forwards", "-exact", "2")), "4@40+0=2")
        << "forwards starts after the point in effect";
    // Backwards from 45 the point at 40 is counted first. For "1" it holds 2, so the match is
    // point 3. For ^[12]$ with count 3, points 4, 3 and 2 match in that order, so the third match
    // is point 2.
    EXPECT_EQ(search(query(45, "-backwards", "-exact", "1")), "3@30+0=1");
    EXPECT_EQ(search(query(45, "-backwards", "-regexp", "^[12]$", 3)), "2@20+0=2");
    // -match takes a glob pattern, here any digit from 3 to 9, first matched by point 5.
    EXPECT_EQ(search(query(0, "-forwards", "-match", "[3-9]")), "5@50+0=3");
    EXPECT_EQ(search(query(0, "-forwards", "-exact", "7")), "none");
    EXPECT_EQ(search(query(-5, "-forwards", "-exact", "0")), "0@0+0=0")
        << "from before the first point forwards, every point is searched";
    CSWvValueSearch last = query(0, "-forwards", "-transition", "");
    // With lastIndex set, the search goes on after point 2 rather than from the time, and the next
    // transition is point 3.
    last.lastIndex = 2;
    EXPECT_EQ(search(last), "3@30+0=1") << "on from the last match";
    CSWvValueSearch grouped = query(55, "-forwards", "-exact", "0");
    // With sameTime only the last delta at each time is taken, and at 60 that is 1, so forwards
    // from 55 finds no 0. Backwards from 70, the group at 60 is reported as point 7, its last
    // delta, and 3 is found at point 5.
    grouped.sameTime = true;
    EXPECT_EQ(search(grouped), "none") << "at 60 the last delta's value 1 counts";
    grouped.direction = "-backwards";
    grouped.time = 70;
    grouped.pattern = "1";
    EXPECT_EQ(search(grouped), "7@60+1=1") << "backwards over a group of one time ends";
    grouped.pattern = "3";
    EXPECT_EQ(search(grouped), "5@50+0=3");

    CSWvSearchResult result;
    // An unbalanced parenthesis is an invalid regular expression. SearchValue returns TCL_ERROR
    // and leaves Tcl's message in the interpreter result.
    CSWvValueSearch bad = query(0, "-forwards", "-regexp", "(");
    EXPECT_EQ(n->SearchValue(tcl.Get(), bad, result), TCL_ERROR);
    EXPECT_NE(std::string(Tcl_GetStringResult(tcl.Get())).find("parentheses"), std::string::npos);

    // Edges of a std_logic element: rising where it becomes '1' or 'H'.
    CSWvWaveObject *bit = file.GetWaveObject(1);
    // Element 1 of /v, the leftmost bit, gets 0, H, L and 1 at 100, 110, 120 and 130.
    int64_t time = 100;
    for (char value : {'0', 'H', 'L', '1'}) {
        ASSERT_TRUE(WaveRecord(file, "Z|" + std::to_string(time) + "|0"));
        ASSERT_TRUE(WaveRecord(file, "w|1|" + Logic(value)));
        time += 10;
    }
    CSWvSearchResult edge;
    // Rising edges lie at 110 (to H) and 130 (to 1), so the second is 130. Backwards from 200, the
    // only falling edge, H to L, is at 120.
    ASSERT_EQ(bit->SearchValue(tcl.Get(), query(0, "-forwards", "-posedge", "", 2), edge), TCL_OK);
    EXPECT_EQ(edge.time, 130);
    ASSERT_EQ(bit->SearchValue(tcl.Get(), query(200, "-backwards", "-negedge", ""), edge), TCL_OK);
    EXPECT_EQ(edge.time, 120);
}

} // namespace
