// The records of the simulator's two pipes: what the bounded reader accepts and refuses, how it
// recovers after a bad record, what the writers put on the pipe, and random bytes under a
// fixed seed.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSPipeRecords.h"
#include "TestSupport.h"

namespace {

using namespace std::string_literals;
using Status = CSPipeRecordReader::Status;

// Reads every record of bytes fed at once: "tag field field" per record, "!error" per bad
// one, "..." when bytes are left over.
std::string ReadAll(CSPipe pipe, const std::string &bytes, size_t maxLine = 4096)
{
    // All bytes are fed before the first call to Next, so the output shows how the reader splits
    // one buffer into records; the default limit of 4096 bytes applies unless a test passes its
    // own.
    CSPipeRecordReader reader(pipe, maxLine);
    reader.Feed(bytes.data(), bytes.size());
    std::string text;
    CSPipeRecord record;
    std::string error;
    // The loop runs until the reader wants more bytes. A kBad result becomes a "!" line and
    // reading goes on, which is how the tests see that the reader recovers after a bad record.
    for (Status status; (status = reader.Next(record, error)) != Status::kMore;) {
        if (status == Status::kBad) {
            text += "!" + error + "\n";
            continue;
        }
        // A binary record has no text fields, so it prints as its tag byte in hex, a colon and its
        // payload in hex, e.g. "f7:00 00 00 02 01".
        if (record.binary) {
            text += korvantest::ToHex(std::string(1, static_cast<char>(record.binary->tag))) +
                    ":" + korvantest::ToHex(record.bytes) + "\n";
            continue;
        }
        // A text record prints its tag and then its fields with blanks between them. A value
        // dump's bytes are not printed, so "V 7 c 3 p" shows only the header. An empty last field
        // leaves a trailing blank, as in "U 8 ".
        text += record.spec->tag;
        for (const std::string &field : record.fields)
            text += " " + field;
        text += "\n";
    }
    // Bytes still held mean an unfinished record, so a cut record ends in "..." and differs from a
    // clean end.
    if (reader.Pending() > 0)
        text += "...\n";
    return text;
}

// One record that must be accepted: the pipe it is read on, its bytes and the entry it must match.
// before holds records that must be read first because the record names their types or objects.
struct Good {
    CSPipe pipe;
    std::string bytes;
    CSPipeRecordId id;
    std::string before = ""; // good records read first (the types an object names)
};

// Type records: 0 a two-literal enumeration, 1 integer, 2 an array of the enumeration 0 to
// 1, 3 a record of both; and an object of type 2 listed as handle 5.
const std::string kBitType = "t\x01" "0\x01" "BIT\x01" "e\x01" "2\x01'0'\x01'1'\n";
const std::string kPairTypes = kBitType +
                               "t\x01" "1\x01" "INTEGER\x01" "i\n"
                               "t\x01" "2\x01" "BV(0 TO 1)\x01" "a\x01" "0\x01" "1\x01" "1\x01" "0\x01" "1\x01" "1\n"
                               "t\x01" "3\x01" "P\x01" "r\x01" "2\x01" "v\x01" "2\x01" "n\x01" "1\n";
// Type records of ids 0 to count - 1 of kind "h", for a type record of id count.
std::string TypesBefore(int count)
{
    std::string types;
    // Type ids must come in order from 0 (see the "not the next id" case), so a type record of id
    // 5 needs ids 0 to 4 before it. TypesBefore(2), for instance, gives ids 0 and 1.
    for (int id = 0; id < count; ++id)
        types += "t\x01" + std::to_string(id) + "\x01H\x01h\n";
    return types;
}
// The object record is followed by its value dump: four bytes holding the element count 2, one
// byte for each BIT element, then a line feed. The update case reuses handle 5.
const std::string kListedPair = kPairTypes + "V\x01" "5\x01v\x01" "2\x01" "m\n\x00\x00\x00\x02\x01\x00\n"s;

// Each case runs on a fresh reader. Its before records must all be read and leave nothing pending;
// then its own bytes must make exactly one record of the expected id.
TEST(CSPipeRecords, EveryKindOfRecordReadsBackToItsEntry)
{
    const CSPipe c = CSPipe::kCommand;
    const CSPipe w = CSPipe::kWave;
    // Some kinds have more than one shape: a region record with -1 in two fields, and a stack
    // level with three or five fields. On the wave pipe the first field of "B" picks the stack
    // record: 0 start, 1 level, 2 end.
    const std::vector<Good> cases = {
        {c, "e\n", CSPipeRecordId::kEnd},
        {c, "ys\x01" "0\x01/a/top.vhd\n", CSPipeRecordId::kSource},
        {c, "R\x01" "4\x01" "0\x01:top:\x01" "0\x01" "3\x01" "2\x01" "1\n", CSPipeRecordId::kRegion},
        {c, "R\x01" "4\x01" "0\x01:top:\x01-1\x01-1\x01" "0\x01" "0\n", CSPipeRecordId::kRegion},
        {c, "S\x01" "17179869184\x01s\x01" "0\x01" "clk\x01" "1\n", CSPipeRecordId::kSignalObject,
         kBitType},
        {c, "V\x01-9\x01v\x01" "2\x01" "mem\n\x00\x00\x00\x02\x00\x01\n"s, CSPipeRecordId::kOtherObject,
         kPairTypes},
        {c, "U\x01" "5\x01\n\x00\x00\x00\x02\x01\x01\n"s, CSPipeRecordId::kUpdate, kListedPair},
        {c, "t\x01" "0\x01" "CHARACTER\x01" "c\n", CSPipeRecordId::kType},
        {c, "t\x01" "1\x01" "BIT\x01" "e\x01" "2\x01'0'\x01'1'\n", CSPipeRecordId::kType, TypesBefore(1)},
        {c, "t\x01" "2\x01TIME\x01p\x01" "2\x01" "1\x01" "fs\x01" "1000\x01ps\n", CSPipeRecordId::kType,
         TypesBefore(2)},
        {c, "t\x01" "3\x01" "BIT_VECTOR(7 DOWNTO 0)\x01" "a\x01" "1\x01" "1\x01" "2\x01" "7\x01-1\x01" "0\n",
         CSPipeRecordId::kType, TypesBefore(3)},
        {c, "t\x01" "5\x01MEM\x01" "a\x01" "3\x01" "1\x01" "4\x01" "0\x01" "1\x01" "19999\x01" "big\n",
         CSPipeRecordId::kType, TypesBefore(5)},
        {c, "t\x01" "6\x01PAIR\x01r\x01" "2\x01" "a\x01" "4\x01" "b\x01" "1\n", CSPipeRecordId::kType,
         TypesBefore(6)},
        {c, "o\x01" "0\x01/clk\x01" "1\x01" "100\n", CSPipeRecordId::kWaveObject},
        {c, "i\x01" "2\x01(3)\x01" "1\x01" "100\x01" "1\x01" "3\n", CSPipeRecordId::kWaveElement},
        {c, "a\x01-label\x01x\x01-1\n", CSPipeRecordId::kAddWave},
        {c, "yb\x01" "1\x01" "0\x01" "12\x01-count\x01" "3\n", CSPipeRecordId::kBreakpoint},
        {c, "yd\x01" "1\n", CSPipeRecordId::kBreakpointGone},
        {w, "R\n", CSPipeRecordId::kRunning},
        {w, "S\n", CSPipeRecordId::kStopped},
        {w, "D\n", CSPipeRecordId::kDone},
        {w, "B\x01" "0\n", CSPipeRecordId::kStackStart},
        {w, "B\x01" "1\x01:top:\x01" "8\n", CSPipeRecordId::kStackLevel},
        {w, "B\x01" "1\x01:top:\x01" "8\x01" "0\x01" "36\n", CSPipeRecordId::kStackLevel},
        {w, "B\x01" "2\x01\n", CSPipeRecordId::kStackEnd},
        {w, "T\x01" "25e4\x01" "2\n", CSPipeRecordId::kTimeNoted},
        {w, "Z\x01" "0\x01" "0\n", CSPipeRecordId::kTimeSilent},
        {w, "w\x01" "7\x01" "1.5\n", CSPipeRecordId::kWaveValue},
    };
    for (const Good &good : cases) {
        CSPipeRecordReader reader(good.pipe);
        CSPipeRecord record;
        std::string error;
        reader.Feed(good.before.data(), good.before.size());
        // The before records are drained until the reader stops returning records; the pending
        // check then shows they were taken whole, and prints the error text if not.
        while (reader.Next(record, error) == Status::kRecord) {
        }
        ASSERT_EQ(reader.Pending(), 0u) << error;
        reader.Feed(good.bytes.data(), good.bytes.size());
        // The failure message prints the bytes and the error, so a refused case names its reason.
        ASSERT_EQ(reader.Next(record, error), Status::kRecord) << good.bytes << error;
        ASSERT_NE(record.spec, nullptr);
        EXPECT_EQ(record.spec->id, good.id) << good.bytes;
        // Nothing is pending, so the record took its line feed and any dump bytes with it.
        EXPECT_EQ(reader.Pending(), 0u);
    }
}

// A refused record: the pipe, its bytes and a part of the expected error text. An empty error
// means the bytes must read with no error at all.
struct Bad {
    CSPipe pipe;
    std::string bytes;
    std::string error; // a part of the error text
};

// Each bad record is reported and consumed; the good record after it reads as usual.
TEST(CSPipeRecords, BadRecordsAreErrorsAndReadingGoesOn)
{
    const CSPipe c = CSPipe::kCommand;
    const CSPipe w = CSPipe::kWave;
    // Errors fall into groups: an unknown tag on that pipe, a field count that fits no shape, a
    // number out of range, a type record that is malformed, and binary records with a bad length
    // byte. Fields are counted after the tag, so "ys 0" has 1 field and "S 1 s 0 clk 1 2" has 6.
    // The numeric limits are 2147483648 = 2^31 for signed 32 bits, 4294967296 = 2^32 for unsigned
    // and 9223372036854775808 = 2^63 for 64 bits.
    const std::vector<Bad> cases = {
        {c, "x\n", "unknown record \"x\""},
        {c, "\n", "unknown record \"\""},
        {c, "B\x01" "0\n", "unknown record \"B\""},   // a wave record on the command pipe
        {w, "e\n", "unknown record \"e\""},
        {w, "B\x01" "3\n", "unknown record \"B\""},   // no stack record of kind 3
        {w, "B\n", "unknown record \"B\""},
        {c, "e\x01x\n", "1 fields do not fit"},
        {c, "ys\x01" "0\n", "1 fields do not fit"},
        {c, "ys\x01" "0\x01\n", "field 2 \"\" is empty"},
        {c, "ys\x01" "x\x01/a\n", "field 1 \"x\" is not a 32-bit number"},
        {c, "ys\x01" "2147483648\x01/a\n", "is not a 32-bit number"},
        {c, "R\x01-4\x01" "0\x01:t:\x01" "0\x01" "0\x01" "0\x01" "0\n", "is not an unsigned"},
        {c, "R\x01+4\x01" "0\x01:t:\x01" "0\x01" "0\x01" "0\x01" "0\n", "is not an unsigned"},
        {c, "R\x01" "4294967296\x01" "0\x01:t:\x01" "0\x01" "0\x01" "0\x01" "0\n", "unsigned 32-bit"},
        {c, "R\x01" "4\x01" "0\x01:t:\x01" "0\x01" "0\x01" "0\x01" "2\n", "is not 0 or 1"},
        {c, "S\x01" "9223372036854775808\x01s\x01" "0\x01" "clk\n", "is not a 64-bit number"},
        {c, "S\x01" "1\x01sig\x01" "0\x01" "clk\n", "is not one letter"},
        {c, "S\x01" "1\x01s\x01" "0\x01" "clk\x01" "1\x01" "2\n", "6 fields do not fit"},
        {c, "t\x01" "0\x01X\x01q\n", "malformed"},
        {c, "t\x01" "0\x01X\x01i\x01" "1\n", "malformed"},
        {c, "t\x01" "1\x01" "E\x01" "e\x01" "3\x01" "a\x01" "b\n", "malformed"}, // count above fields
        {c, "t\x01" "1\x01" "E\x01" "e\x01" "-1\n", "malformed"},
        {c, "t\x01" "1\x01" "E\x01" "e\x01" "99999999999\n", "malformed"},
        {c, "t\x01" "2\x01P\x01p\x01" "1\x01" "1\n", "malformed"},
        {c, "t\x01" "3\x01" "A\x01" "a\x01" "1\x01" "0\n", "malformed"},           // no dimension
        {c, "t\x01" "3\x01" "A\x01" "a\x01" "1\x01" "1\x01" "4\x01" "7\x01" "0\x01" "0\n", "malformed"},
        {c, "t\x01" "3\x01" "A\x01" "a\x01" "1\x01" "1\x01" "4\x01" "7\x01-1\x01" "0\x01" "huge\n",
         "malformed"},
        {c, "t\x01" "3\x01" "A\x01" "a\x01" "1\x01" "1073741824\x01" "4\n", "malformed"},
        {c, "t\x01" "6\x01R\x01r\x01" "1\x01" "a\x01x\n", "malformed"},
        {c, "a\x01-label\x01x\n", "malformed"},
        {c, "a\n", "malformed"},
        {c, "yb\x01" "1\x01" "0\x01" "12\x01-count\n", "malformed"},
        {w, "T\x01" "25e\x01" "0\n", "is not a time"},
        {w, "T\x01-5\x01" "0\n", "is not a time"},
        {w, "T\x01" "1e19\x01" "0\n", "is not a time"}, // beyond 64 bits
        {w, "T\x01" "9e18\x01" "0\n", ""},              // the largest that fits: no error
        {w, "\xEE\x05" "abcde\n", "time step record: bad length 5"},
        {w, "\xF7\x00"s, "value change record: bad length 0"},
        {w, "\xF0", "unknown record byte 240"},
        {c, "\xF7\x05" "abcde\n", "unknown record byte 247"},
    };
    for (const Bad &bad : cases) {
        // A record known on each pipe follows the bad bytes: "e" on the command pipe and "S"
        // (stopped) on the wave pipe. It must read normally once the bad record is consumed.
        const std::string good = bad.pipe == c ? "e\n" : "S\n";
        const std::string text = ReadAll(bad.pipe, bad.bytes + good);
        // Only the 9e18 case gets here: it fits in 64 bits and must produce no error.
        if (bad.error.empty()) {
            EXPECT_EQ(text.find('!'), std::string::npos) << text;
            continue;
        }
        // rfind("!", 0) == 0 means the text starts with "!": the first result is the error, not a
        // record built from part of the bad bytes.
        EXPECT_EQ(text.rfind("!", 0), 0u) << korvantest::ToHex(bad.bytes) << "\n" << text;
        EXPECT_NE(text.find(bad.error), std::string::npos) << korvantest::ToHex(bad.bytes) << "\n"
                                                           << text;
        // Searching back from size - 2 skips the final line feed and finds the one before it. For
        // "!x\ne\n" (size 5) the search from index 3 finds index 2, so last is "e\n".
        const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
        EXPECT_EQ(last, good) << korvantest::ToHex(bad.bytes) << "\n" << text;
    }
}

// Value dumps after object and update records: read by the shapes of the types read
// before; each misfit is an error and reading goes on.
TEST(CSPipeRecords, ValueDumpsFollowTheShapesOfTheirTypes)
{
    const CSPipe c = CSPipe::kCommand;
    // The object has record type 3 and its dump count of 2 matches the record's two fields. The
    // six bytes that follow fit two BIT bytes and a four-byte integer.
    const std::string pair = kPairTypes + "V\x01" "7\x01" "c\x01" "3\x01" "p\n"
                             "\x00\x00\x00\x02\x01\x00\xff\xff\xff\xfe\n"s;
    // No "!" and no "..." appear, so the dump and its line feed were taken by the shapes of the
    // types read before it.
    EXPECT_EQ(ReadAll(c, pair), "t 0 BIT e 2 '0' '1'\nt 1 INTEGER i\nt 2 BV(0 TO 1) a 0 1 1 0 1 1\n"
                                "t 3 P r 2 v 2 n 1\nV 7 c 3 p\n");
    // A dump whose bytes hold line feeds, and a big type without dump or update.
    const std::string big = kBitType +
                            "t\x01" "1\x01W\x01" "a\x01" "0\x01" "1\x01" "0\x01" "0\x01" "1\x01" "19999\x01" "big\n"
                            "V\x01" "9\x01" "c\x01" "1\x01" "w\n"
                            "t\x01" "2\x01T\x01p\x01" "1\x01" "1\x01" "fs\n"
                            "t\x01" "3\x01TS\x01" "a\x01" "2\x01" "1\x01" "0\x01" "1\x01" "1\x01" "1\n"
                            "S\x01" "8\x01s\x01" "3\x01" "t\n\x00\x00\x00\x01\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\n"
                            "U\x01" "8\x01\n\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x0a\n"s;
    // The update of the big object 9 is refused, while the earlier update of object 8 reads as "U
    // 8 " with its empty field.
    EXPECT_EQ(ReadAll(c, big + "U\x01" "9\x01\n"),
              "t 0 BIT e 2 '0' '1'\nt 1 W a 0 1 0 0 1 19999 big\nV 9 c 1 w\nt 2 T p 1 1 fs\n"
              "t 3 TS a 2 1 0 1 1 1\nS 8 s 3 t\nU 8 \n!update record \"U\": an object too big "
              "to show\n");

    // These misfits depend on earlier records: a type id out of order, an element or field type
    // not yet read, an object or update naming something unknown, a value given in the wrong form,
    // and a dump whose count or ending is wrong.
    const std::vector<Bad> cases = {
        {c, "t\x01" "1\x01X\x01i\n", "not the next id"},
        {c, kBitType + "t\x01" "1\x01" "A\x01" "a\x01" "4\x01" "1\x01" "0\x01" "0\x01" "1\x01" "1\n",
         "naming an unknown type"},
        {c, kBitType + "t\x01" "1\x01R\x01r\x01" "0\n", "naming an unknown type"}, // no fields
        {c, "V\x01" "5\x01v\x01" "0\x01" "m\x01" "1\n", "an unknown type 0"},
        {c, kBitType + "V\x01" "5\x01v\x01" "0\x01" "m\n", "a scalar object without value"},
        {c, kPairTypes + "V\x01" "5\x01v\x01" "2\x01" "m\x01" "01\n", "a composite value as text"},
        {c, "U\x01" "5\x01" "1\n", "an object never listed"},
        {c, kListedPair + "U\x01" "5\x01" "1\n", "a composite value as text"},
        {c, kPairTypes + "V\x01" "5\x01v\x01" "2\x01" "m\n\x00\x00\x00\x03\x01\x00\x01\n"s,
         "value dump of 3 elements for a type of 2"},
        {c, kPairTypes + "V\x01" "5\x01v\x01" "2\x01" "m\n\x00\x00\x00\x02\x01\x00\x01\n"s,
         "not ended by a line feed"},
    };
    for (const Bad &bad : cases) {
        // An "e" follows each case, but only the presence and text of the error are checked here.
        const std::string text = ReadAll(bad.pipe, bad.bytes + "e\n");
        EXPECT_NE(text.find("!"), std::string::npos) << text;
        EXPECT_NE(text.find(bad.error), std::string::npos) << korvantest::ToHex(bad.bytes) << "\n"
                                                           << text;
    }

    // A dump of another element count is read to its end: bytes of it that look like records
    // ("e" and line feeds) never pass for records, and a blank-led command record is known.
    EXPECT_EQ(ReadAll(c, kPairTypes + "V\x01" "5\x01v\x01" "2\x01" "m\n\x00\x00\x00\x03\x0a" "e\x0a\n"
                                      "  e\n"s),
              "t 0 BIT e 2 '0' '1'\nt 1 INTEGER i\nt 2 BV(0 TO 1) a 0 1 1 0 1 1\n"
              "t 3 P r 2 v 2 n 1\n!object record \"V\": value dump of 3 elements for a type of 2\n"
              "e\n");

    // A dump fed a byte at a time waits for its last byte and its line feed.
    CSPipeRecordReader reader(c);
    // Four type records, the listed object and its update make six records, the count checked
    // below.
    const std::string listed = kListedPair + "U\x01" "5\x01\n\x00\x00\x00\x02\x01\x01\n"s;
    CSPipeRecord record;
    CSPipeRecord last;
    std::string error;
    int records = 0;
    // Feeding one byte at a time puts every record and dump through partial reads; no result may
    // be an error.
    for (const char byte : listed) {
        reader.Feed(&byte, 1);
        for (Status status; (status = reader.Next(record, error)) != Status::kMore;) {
            ASSERT_EQ(status, Status::kRecord) << error;
            ++records;
            last = record;
        }
    }
    // Six records: four types, the object and the update.
    EXPECT_EQ(records, 6);
    ASSERT_NE(last.spec, nullptr);
    EXPECT_EQ(last.spec->id, CSPipeRecordId::kUpdate);
    // The update's bytes hold the dump without its closing line feed: the count 2, then 01 01.
    EXPECT_EQ(last.bytes, "\x00\x00\x00\x02\x01\x01"s);
    EXPECT_EQ(reader.Pending(), 0u);
}

// Wave values of each kind as text, and the binary record of the kinds that go binary.
TEST(CSPipeRecords, WaveValuesAsTextAndBinary)
{
    // 200 fits in a byte, -1 shows sign extension as ff ff ff ff, and 5000000000 needs more than
    // 32 bits: 0x12A05F200, written as 00 00 00 01 2a 05 f2 00.
    const uint8_t position = 200;
    const int32_t negative = -1;
    const int64_t physical = 5000000000;
    const double real = -1.0 / 3.0;
    const uint32_t handle = 0x2a;
    struct Case {
        int kind;
        const void *value;
        std::string text;
        std::string binary; // hex; empty when the kind goes as text
    };
    // A binary value is 0xF7, a length byte, the handle 258 as 00 00 01 02, then the value in
    // big-endian order. The lengths are 5 = 4 + 1, 8 = 4 + 4 and 12 = 4 + 8. Real, file and access
    // values go only as text, and kind 4 gives neither text nor binary.
    const std::vector<Case> cases = {
        {kCSWaveByte, &position, "200", "f7 05 00 00 01 02 c8"},
        {kCSWaveInt, &negative, "-1", "f7 08 00 00 01 02 ff ff ff ff"},
        {kCSWavePhysical, &physical, "5000000000", "f7 0c 00 00 01 02 00 00 00 01 2a 05 f2 00"},
        {kCSWaveReal, &real, "-0.3333333333333333", ""},
        {kCSWaveFile, &handle, "FILE:0000002a", ""},
        {kCSWaveAccess, &handle, "ACSS:0000002a", ""},
        {4, &handle, "", ""},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(CSWaveValueText(test.kind, test.value), test.text) << test.kind;
        // Fourteen bytes hold the longest form: two header bytes, a four-byte handle and an
        // eight-byte value.
        uint8_t bytes[14];
        const size_t length = CSMakeBinaryWaveValue(258, test.kind, test.value, bytes);
        EXPECT_EQ(korvantest::ToHex(std::string(reinterpret_cast<char *>(bytes), length)),
                  test.binary)
            << test.kind;
        // A length of 0 means the kind has no binary form, so nothing is read back.
        if (length == 0)
            continue;
        const std::string text = ReadAll(CSPipe::kWave, std::string(reinterpret_cast<char *>(bytes), length));
        // substr(6) drops "f7 05 " (six characters): the reader takes the length byte as framing,
        // so the payload starts at the handle.
        EXPECT_EQ(text, test.binary.substr(0, 2) + ":" + test.binary.substr(6) + "\n");
    }
    std::ostringstream out;
    // A real goes as a text "w" record with the handle 3 and the same digits, which read back
    // unchanged.
    CSWritePipeRecord(out, CSPipeRecordId::kWaveValue, 3, CSWaveValueText(kCSWaveReal, &real));
    EXPECT_EQ(ReadAll(CSPipe::kWave, out.str()), "w 3 -0.3333333333333333\n");
}

TEST(CSPipeRecords, BinaryRecordsAreTakenByTheirLengthByteAndWaitForTheirBytes)
{
    // Length 3 takes exactly three bytes after the length byte, and length 10 takes ten.
    EXPECT_EQ(ReadAll(CSPipe::kWave, korvantest::FromHex("ee 03 00 00 01")), "ee:00 00 01\n");
    EXPECT_EQ(ReadAll(CSPipe::kWave, korvantest::FromHex("ee 0a 00 00 00 01 2a 05 f2 00 11 70")),
              "ee:00 00 00 01 2a 05 f2 00 11 70\n");
    // A value change's bytes may hold line feeds: the length decides.
    EXPECT_EQ(ReadAll(CSPipe::kWave, korvantest::FromHex("f7 08 00 00 00 0a 0a 0a 0a 0a") + "D\n"),
              "f7:00 00 00 0a 0a 0a 0a 0a\nD\n");

    CSPipeRecordReader reader(CSPipe::kWave);
    const std::string record = korvantest::FromHex("f7 05 00 00 00 02 01");
    CSPipeRecord read;
    std::string error;
    // Each byte short of the last leaves the record unfinished, so Next must keep asking for more.
    for (size_t i = 0; i + 1 < record.size(); ++i) {
        reader.Feed(&record[i], 1);
        EXPECT_EQ(reader.Next(read, error), Status::kMore) << i;
    }
    reader.Feed(&record.back(), 1);
    ASSERT_EQ(reader.Next(read, error), Status::kRecord);
    // The 0xF7 lead byte is taken as the value-change tag.
    EXPECT_EQ(read.binary->tag, kCSPipeValueChange);
    EXPECT_EQ(korvantest::ToHex(read.bytes), "00 00 00 02 01");
}

TEST(CSPipeRecords, AnOverlongRecordIsDroppedToItsLineFeed)
{
    const std::string longName(100, 'x');
    // The 100-byte name makes the line longer than the 50-byte limit. One error is reported, the
    // bytes up to the line feed are dropped, and the "e" after it reads normally.
    EXPECT_EQ(ReadAll(CSPipe::kCommand, "ys\x01" "0\x01" + longName + "\ne\n", 50),
              "!record longer than 50 bytes\ne\n");
    // Fed in pieces, the reader holds no more than the limit of an unfinished record.
    CSPipeRecordReader reader(CSPipe::kCommand, 50);
    CSPipeRecord record;
    std::string error;
    const std::string head = "ys\x01" "0\x01" + longName;
    reader.Feed(head.data(), head.size());
    // The error comes before the line feed arrives, and the bytes held so far are let go at once.
    EXPECT_EQ(reader.Next(record, error), Status::kBad);
    EXPECT_EQ(reader.Pending(), 0u);
    reader.Feed(longName.data(), longName.size());
    // More bytes of the same overlong line are skipped silently: no second error and nothing held.
    EXPECT_EQ(reader.Next(record, error), Status::kMore);
    EXPECT_EQ(reader.Pending(), 0u);
    // "tail\n" ends the dropped line, so the "e" after it is the next record.
    reader.Feed("tail\ne\n", 7);
    ASSERT_EQ(reader.Next(record, error), Status::kRecord);
    EXPECT_EQ(record.spec->id, CSPipeRecordId::kEnd);
}

TEST(CSPipeRecords, WritersBlankTheFramingBytesOfTextsAndReadBack)
{
    std::ostringstream out;
    // Line feeds and 0x01 bytes inside a text field would break the framing, so the writer turns
    // each into a blank: "line one line two".
    CSWritePipeRecord(out, CSPipeRecordId::kStackEnd, 2, "line one\nline\x01two");
    // Arguments of different types are each written as text: the 64-bit number with its sign, the
    // char as one letter, the int and both string kinds.
    CSWritePipeRecord(out, CSPipeRecordId::kSignalObject, int64_t{-4294967296}, 's', 3,
                      std::string("clk"), "0");
    // With no fields the writer puts out only the tag and a line feed.
    CSWritePipeRecord(out, CSPipeRecordId::kEnd);
    EXPECT_EQ(out.str(), "B\x01" "2\x01line one line two\n"
                         "S\x01-4294967296\x01s\x01" "3\x01" "clk\x01" "0\n"
                         "e\n");
    // The blanked text reads back on the wave pipe as one field.
    EXPECT_EQ(ReadAll(CSPipe::kWave, "B\x01" "2\x01line one line two\n"), "B 2 line one line two\n");

    CSPipeRecordReader reader(CSPipe::kCommand);
    // The object names type 3: the reader learns types 0 to 3 first.
    const std::string types = "t\x01" "0\x01" "A\x01" "h\n" "t\x01" "1\x01" "B\x01" "h\n"
                              "t\x01" "2\x01" "C\x01" "h\n" "t\x01" "3\x01" "D\x01" "h\n";
    // No earlier record in out holds a capital S, so find('S') gives the start of the signal
    // record.
    const std::string object = out.str().substr(out.str().find('S'));
    CSPipeRecord record;
    std::string error;
    reader.Feed(types.data(), types.size());
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(reader.Next(record, error), Status::kRecord) << error;
    reader.Feed(object.data(), object.size());
    ASSERT_EQ(reader.Next(record, error), Status::kRecord);
    // -4294967296 is -2^32, i.e. 0xFFFFFFFF00000000 in two's complement, so the region (the upper
    // 32 bits) is 0xFFFFFFFF and the identity (the lower 32 bits) is 0.
    EXPECT_EQ(record.Long(0), -4294967296);
    EXPECT_EQ(CSPipeHandle::RegionOf(record.Long(0)), 0xFFFFFFFFu);
    EXPECT_EQ(CSPipeHandle::IdentityOf(record.Long(0)), 0u);
    // The third field is the type id 3 that the four type records made known.
    EXPECT_EQ(record.Int(2), 3);
}

TEST(CSPipeRecords, HandlesCarryTheirRegionAndTagBits)
{
    // The region takes the upper 32 bits, so its bit 31 becomes bit 63 of the handle.
    const int64_t object = CSPipeHandle::MakeObject(0x80000004u, 12 | CSPipeHandle::kConstantObject);
    EXPECT_LT(object, 0); // bit 31 of the region makes the handle negative on the pipe
    EXPECT_EQ(CSPipeHandle::RegionOf(object), 0x80000004u);
    // The tag bits stay in the identity and are read back by masking.
    EXPECT_EQ(CSPipeHandle::IdentityOf(object) & CSPipeHandle::kTagMask,
              CSPipeHandle::kConstantObject);
}

TEST(CSPipeRecords, TimeFieldsInTheirCompactForm)
{
    // A time is decimal digits with an optional "e" and a decimal exponent: 25e4 is 250000.
    // INT64_MAX is accepted and one more is refused, as are 10e18 (1e19) and 1e20. A sign, a
    // negative exponent, a blank or a missing mantissa or exponent is refused.
    const struct {
        const char *text;
        bool ok;
        int64_t value;
    } cases[] = {{"0", true, 0},          {"25e4", true, 250000}, {"6e9", true, 6000000000},
                 {"9223372036854775807", true, INT64_MAX},    {"9223372036854775808", false, 0},
                 {"1e0", true, 1},        {"", false, 0},         {"e3", false, 0},
                 {"1e", false, 0},        {"-1", false, 0},       {"1e-3", false, 0},
                 {"1 e3", false, 0},      {"10e18", false, 0},    {"1e20", false, 0}};
    for (const auto &c : cases) {
        // value starts at -1, but it is checked only when parsing succeeds.
        int64_t value = -1;
        EXPECT_EQ(CSParsePipeTime(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Random bytes, good records cut and mutated, fed in random pieces: the reader never
// returns a record its own checks refuse, reports every byte it cannot take, and never
// holds more than its limit.
TEST(CSPipeRecords, RandomBytesUnderAFixedSeed)
{
    // The seeds mix both pipes, both binary kinds, type records and a value dump, so cuts and
    // changes reach each part of the reader.
    const std::vector<std::string> goods = {
        "e\n", "ys\x01" "0\x01/a.vhd\n", "R\x01" "4\x01" "0\x01:t:\x01" "0\x01" "1\x01" "2\x01" "1\n",
        "t\x01" "3\x01" "A\x01" "a\x01" "1\x01" "1\x01" "4\x01" "7\x01-1\x01" "0\n",
        "B\x01" "1\x01:t:\x01" "8\x01" "0\x01" "36\n", "T\x01" "25e4\x01" "2\n",
        "\xEE\x04\x01\x02\x00\x03"s, "\xF7\x0c\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x09"s,
        kPairTypes, "V\x01" "5\x01v\x01" "2\x01" "m\n\x00\x00\x00\x02\x01\x00\n"s,
        "U\x01" "5\x01\n\x00\x00\x00\x02\x0a\x01\n"s,
    };
    // The fixed seed makes each run of 2000 rounds produce the same bytes.
    std::mt19937 random(20240817);
    // The limit is small, so lines joined from cut pieces can run past it and the overlong path
    // runs as well.
    constexpr size_t kLimit = 64;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int pieces = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < pieces; ++i) {
            std::string piece = goods[random() % goods.size()];
            // A piece is cut to any length (empty included), gets one byte set at random, is
            // replaced by 0 to 79 random bytes, or is kept whole.
            switch (random() % 4) {
            case 0: // cut
                piece.resize(random() % (piece.size() + 1));
                break;
            case 1: // a byte changed
                piece[random() % piece.size()] = static_cast<char>(random());
                break;
            case 2: // random bytes
                piece.assign(random() % 80, '\0');
                for (char &c : piece)
                    c = static_cast<char>(random());
                break;
            default:
                break;
            }
            bytes += piece;
        }
        // The pipe is picked at random, so records of one pipe often reach the reader of the
        // other.
        const CSPipe pipe = random() % 2 ? CSPipe::kCommand : CSPipe::kWave;
        CSPipeRecordReader reader(pipe, kLimit);
        size_t fed = 0;
        int results = 0;
        while (fed < bytes.size()) {
            // Chunks of 1 to 20 bytes split records at every kind of boundary.
            const size_t chunk = std::min(bytes.size() - fed, 1 + random() % 20);
            reader.Feed(bytes.data() + fed, chunk);
            fed += chunk;
            CSPipeRecord record;
            std::string error;
            for (Status status; (status = reader.Next(record, error)) != Status::kMore;) {
                // The cap stops a reader that keeps returning results without consuming bytes.
                ASSERT_LT(++results, 10000) << "the reader does not advance";
                if (status == Status::kBad) {
                    EXPECT_FALSE(error.empty());
                    continue;
                }
                if (record.spec) {
                    std::string again;
                    // A text record must pass the reader's own field checks again.
                    EXPECT_TRUE(CSCheckPipeFields(*record.spec, record.fields, again)) << again;
                } else {
                    ASSERT_NE(record.binary, nullptr);
                    // Binary tags have the high bit set, as 0xEE and 0xF7 do.
                    EXPECT_EQ(record.binary->tag & 0x80, 0x80);
                }
            }
            // After every feed the reader holds at most kLimit bytes.
            EXPECT_LE(reader.Pending(), kLimit) << "round " << round;
        }
    }
}

} // namespace
