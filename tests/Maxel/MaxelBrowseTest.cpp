// Browsing a paused design in connected mode, as the IDE does: regions and their pages,
// objects of each kind with their type records and values, updates, probe checks, the
// handle checks, and instances of one shared architecture each showing and keeping their
// own values. Every read has a deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "MaxelPeer.h"
#include "ConnectedFixture.h"
#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

using maxeltest::Describe;
using maxeltest::MaxelPeer;

const std::string kFixture = KORVAN_FIXTURES "/Maxel/connected/browse.vhd";

class MaxelBrowse : public maxeltest::ConnectedFixture {
protected:
    static void SetUpTestSuite() { AnalyseFixture(kFixture); }

    // Starts the design paused at its assertion at 95 ns.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartElaborated({"-breakon", "error", "browse"}));
        ASSERT_EQ(Describe(m_maxel->Command({"run", "-all"})), "e\n");
        m_maxel->WaveUntil(CSPipeRecordId::kStackEnd);
    }
    std::string Reply(const std::vector<std::string> &words)
    {
        return maxeltest::ReplyText(m_maxel->Command(words));
    }
    // The region records of get_children of a handle, by their names.
    std::map<std::string, CSPipeRecord> Children(const std::string &handle)
    {
        std::map<std::string, CSPipeRecord> byName;
        for (const CSPipeRecord &record : m_maxel->Command({"region", "get_children", handle})) {
            if (record.spec->id == CSPipeRecordId::kRegion)
                byName[record.fields[2]] = record;
        }
        return byName;
    }

};


// The handle of the object named name in a listing.
std::string HandleOf(const std::vector<CSPipeRecord> &records, const std::string &name)
{
    for (const CSPipeRecord &record : records) {
        if (record.spec && (record.spec->id == CSPipeRecordId::kSignalObject ||
                            record.spec->id == CSPipeRecordId::kOtherObject) &&
            record.fields[3] == name)
            return record.fields[0];
    }
    return "no " + name;
}

TEST_F(MaxelBrowse, RegionsAndTheirPages)
{
    // The top ignores first and max: the packages, then the top instance.
    const std::vector<CSPipeRecord> top = m_maxel->Command({"region", "get_children", "0", "5", "1"});
    EXPECT_EQ(maxeltest::ReplyText(top), "R 10 0 :std:standard: -1 -1 0 1\n"
                         "R 14 0 :work:browse_pkg: 0 5 0 1\n"
                         "R 4 0 :browse: 0 39 4 1\n");
    EXPECT_EQ(top[1].Handle(0) & CSPipeHandle::kTagMask, CSPipeHandle::kPackageRegion);
    struct Page {
        std::vector<std::string> words;
        std::string children;
    };
    const std::vector<Page> pages = {
        {{}, "c0: c1: c2: c3: "},
        {{"3", "2"}, "c3: "},
        {{"1", "-1"}, "c1: c2: c3: "},
        {{"1"}, "c1: c2: c3: "},
        {{"-2", "2"}, "c0: c1: "},
        {{"4"}, ""},
        {{"9", "1"}, ""},
        {{"0", "0"}, ""},
    };
    for (const Page &page : pages) {
        std::vector<std::string> words = {"region", "get_children", "4"};
        words.insert(words.end(), page.words.begin(), page.words.end());
        std::string names;
        for (const CSPipeRecord &record : m_maxel->Command(words)) {
            if (record.spec->id == CSPipeRecordId::kRegion) {
                EXPECT_EQ(record.fields[1], "4");
                names += record.fields[2] + " ";
            }
        }
        EXPECT_EQ(names, page.children) << words.size() << " words";
    }
    EXPECT_EQ(Reply({"region", "get_children", "16"}), ""); // an instance without instances
    EXPECT_EQ(Reply({"region", "get_children", "14"}), ""); // a package
}

TEST_F(MaxelBrowse, ObjectsOfEachKindWithTheirTypesOnceAndTheirValuesAtThePause)
{
    Children("0");
    EXPECT_EQ(Reply({"region", "get_objects", "S", "4"}),
              "t 0 bit e 2 '0' '1'\n"
              "S 17179869188 s 0 clk 0\n"
              "t 1 integer i\n"
              "S 17179869192 s 1 step0 1\nS 17179869196 s 1 step1 2\nS 17179869200 s 1 step2 3\n"
              "S 17179869204 s 1 step3 4\nS 17179869208 s 1 v0 9\nS 17179869212 s 1 v1 18\n"
              "S 17179869216 s 1 v2 27\nS 17179869220 s 1 v3 36\n"
              "t 2 pair r 2 count 1 flag 0\n"
              "S 17179869224 s 2 p [00 00 00 03 00 00 00 01]\n"
              "t 3 bit_vector(0 TO 19999) a 0 1 1 0 1 19999 big\n"
              "S 17179869228 s 3 wide\n");
    // The types are known now: no record again. A page, and a walk that lists all.
    EXPECT_EQ(Reply({"region", "get_objects", "S", "4", "2", "3"}),
              "S 17179869196 s 1 step1 2\nS 17179869200 s 1 step2 3\nS 17179869204 s 1 step3 4\n");
    EXPECT_EQ(Reply({"region", "get_objects", "S", "4", "0", "0"}).size(),
              Reply({"region", "get_objects", "S", "4", "0", "-1"}).size());
    EXPECT_EQ(Reply({"region", "get_objects", "V", "4"}),
              "t 4 steps_t a 1 1 1 0 1 3\n"
              "V 17179869234 c 4 steps [00 00 00 04 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04]\n"
              "t 5 real f\n"
              "V 17179869237 v 5 note 2.5\n"
              "V 17179869241 l 1 clock:i 10\n");
    EXPECT_EQ(Reply({"region", "get_objects", "P", "4"}), ""); // stops at the plain clk

    // An instance: its ports, then its own signals; P stops at the first plain signal.
    Children("4");
    EXPECT_EQ(Reply({"region", "get_objects", "S", "20"}),
              "S 85899345980 i 0 clk 0\nS 85899345984 i 1 step 2\nS 85899345988 o 1 value 18\n"
              "S 85899345992 s 1 plain 0\nS 85899345996 s 1 total 18\n");
    EXPECT_EQ(Reply({"region", "get_objects", "P", "20"}),
              "S 85899345980 i 0 clk 0\nS 85899345984 i 1 step 2\nS 85899345988 o 1 value 18\n");
    EXPECT_EQ(Reply({"region", "get_objects", "V", "20", "0", "1"}),
              "V 85899346001 v 1 count:calls 9\n");

    // A package's objects carry the package's handle.
    const std::vector<CSPipeRecord> package = m_maxel->Command({"region", "get_objects", "S", "14"});
    EXPECT_EQ(maxeltest::ReplyText(package), "S 60129542228 s 1 ticks 9\n");
    EXPECT_EQ(CSPipeHandle::RegionOf(package[0].Long(0)), 14u);
    EXPECT_EQ(Reply({"region", "get_objects", "V", "14"}), "V 60129542234 c 1 limit 7\n");
}

TEST_F(MaxelBrowse, UpdatesAndProbeChecks)
{
    Children("0");
    Children("4");
    const std::vector<CSPipeRecord> top = m_maxel->Command({"region", "get_objects", "S", "4"});
    const std::vector<CSPipeRecord> c2 = m_maxel->Command({"region", "get_objects", "S", "24"});
    const std::vector<CSPipeRecord> calls = m_maxel->Command({"region", "get_objects", "V", "24"});
    const std::string v1 = HandleOf(top, "v1");
    const std::string total = HandleOf(c2, "total");
    const std::string p = HandleOf(top, "p");
    const std::string wide = HandleOf(top, "wide");
    const std::string variable = HandleOf(calls, "count:calls");

    // The values of the objects of two instances of one architecture, a record, and a big
    // object skipped.
    EXPECT_EQ(Reply({"update", v1, total, wide, p}),
              "U " + v1 + " 18\nU " + total + " 27\nU " + p + "  [00 00 00 03 00 00 00 01]\n");
    // A word that is not a handle stops the command after the handles before it.
    EXPECT_EQ(Reply({"update", v1, "abc", total}), "U " + v1 + " 18\n");
    EXPECT_TRUE(m_maxel->WaitForOutput("Malformed update command, "
                                       "Invalid object handle 'abc'"));

    EXPECT_EQ(Reply({"waveobj", variable, "(3)"}), "");
    EXPECT_TRUE(m_maxel->WaitForOutput("Malformed waveobj command, 'calls' is a variable. Cannot "
                                       "probe a portion of it. Must probe entire variable"));
    EXPECT_EQ(Reply({"waveobj", total, "(3)"}), "");
    EXPECT_EQ(Reply({"waveobj", variable}), "");
    const std::string before = m_maxel->Output();
    EXPECT_EQ(Reply({"waveobj", total}), "");
    EXPECT_EQ(Reply({"waveobj"}), "");
    EXPECT_TRUE(m_maxel->WaitForOutput("Malformed waveobj command, Too few arguments"));
    EXPECT_EQ(Reply({"waveobj", total, "(3)", "x"}), "");
    EXPECT_TRUE(m_maxel->WaitForOutput("Malformed waveobj command, Too many arguments"));
    EXPECT_EQ(Reply({"update"}), "");
    EXPECT_TRUE(m_maxel->WaitForOutput("Malformed update command, Too few arguments"));

    // Handles that name nothing: a line on standard error, no record, and maxel answers.
    const std::string wrongTag = std::to_string(std::stoll(total) + 1);
    const std::string unlisted = std::to_string((int64_t{4} << 32) | 4000);
    for (const std::string &bad : {wrongTag, unlisted, std::string("0"), std::string("12x"),
                                   std::string("9223372036854775808")}) {
        EXPECT_EQ(Reply({"update", bad}), "") << bad;
        EXPECT_EQ(Reply({"waveobj", bad, "(1)"}), "") << bad;
        EXPECT_TRUE(m_maxel->WaitForOutputCount("Error: Invalid object handle " + bad + "\n", 2))
            << bad;
    }
    EXPECT_EQ(Reply({"waveobj", "-5"}), "");
    EXPECT_TRUE(m_maxel->WaitForOutput("Malformed waveobj command, Invalid object handle '-5'"));
    for (const char *bad : {"3", "8", "-4", "4x", "99999999999", "6"}) {
        EXPECT_EQ(Reply({"region", "get_objects", "S", bad}), "") << bad;
        EXPECT_EQ(Reply({"region", "get_children", bad}), "") << bad;
        EXPECT_TRUE(m_maxel->WaitForOutputCount("Error: Invalid region handle " + std::string(bad) + "\n", 2))
            << bad;
    }
    struct Malformed {
        std::vector<std::string> words;
        std::string message;
    };
    for (const Malformed &bad : std::vector<Malformed>{
             {{"region", "get_children"}, "Too few arguments"},
             {{"region", "get_objects", "S"}, "Too few arguments"},
             {{"region", "children", "0"}, "sub-command is not 'get_children' or 'get_objects'"},
             {{"region", "get_objects", "X", "4"}, "object type is not one of [SPV]"},
             {{"region", "get_children", "4", "x"}, "'x' is not a number"},
         }) {
        EXPECT_EQ(Reply(bad.words), "");
        EXPECT_TRUE(m_maxel->WaitForOutput("Malformed region command, " + bad.message)) << bad.message;
    }
    EXPECT_EQ(Reply({"update", v1}), "U " + v1 + " 18\n"); // still answering
}

// Random region, update and waveobj lines under a fixed seed, with real handles, mutated
// ones and random words, cut anywhere: each line gets its "e" and nothing the reader
// refuses, and the design still runs to its own check.
TEST_F(MaxelBrowse, RandomBrowseLinesUnderAFixedSeed)
{
    std::vector<std::string> handles = {"0", "4", "14", "16", "28"};
    Children("0");
    Children("4");
    for (const char *kind : {"S", "V"}) {
        for (const char *region : {"4", "14", "24"}) {
            for (const CSPipeRecord &record : m_maxel->Command({"region", "get_objects", kind, region})) {
                if (record.spec->id != CSPipeRecordId::kType && record.spec->id != CSPipeRecordId::kEnd)
                    handles.push_back(record.fields[0]);
            }
        }
    }
    std::mt19937 random(6401);
    const std::vector<std::string> words = {"region", "update", "waveobj", "get_children",
                                            "get_objects", "S", "P", "V", "X", "-1", "(3)", ""};
    const auto handleWord = [&] {
        std::string handle = handles[random() % handles.size()];
        switch (random() % 5) {
        case 0:
            handle.back() = static_cast<char>('0' + random() % 10);
            break;
        case 1:
            handle.resize(1 + random() % handle.size());
            break;
        case 2:
            handle += static_cast<char>(random() % 2 ? '9' : 'x');
            break;
        default:
            break;
        }
        return handle;
    };
    std::string batch;
    int lines = 0;
    for (int i = 0; i < 300; ++i) {
        std::string line = words[random() % 3];
        for (int n = static_cast<int>(random() % 6); n > 0; --n)
            line += "\x01" + (random() % 2 ? handleWord() : words[random() % words.size()]);
        line.resize(std::max<size_t>(6, random() % (line.size() + 1)));
        batch += line + "\n";
        ++lines;
    }
    m_maxel->SendRaw(batch);
    for (int i = 0; i < lines; ++i) {
        const std::vector<CSPipeRecord> reply = m_maxel->Reply();
        ASSERT_FALSE(reply.empty()) << "reply " << i;
        ASSERT_EQ(reply.back().spec->id, CSPipeRecordId::kEnd) << "reply " << i;
    }
    EXPECT_TRUE(m_maxel->NoReplyWithin(100));
    EXPECT_EQ(Describe(m_maxel->Command({"run", "-all"})), "e\n");
    m_maxel->WaveUntil(CSPipeRecordId::kDone);
    EXPECT_TRUE(m_maxel->WaitForOutput("browse passed"));
}

// Listings and updates of the instances install each one's frame for the moment; the run
// then goes on with each instance's own values, and the design's own check passes.
TEST_F(MaxelBrowse, SharedInstancesKeepTheirOwnValuesAfterBrowsing)
{
    Children("0");
    Children("4");
    for (const char *region : {"16", "20", "24", "28"}) {
        EXPECT_NE(Reply({"region", "get_objects", "S", region}), "");
        EXPECT_NE(Reply({"region", "get_objects", "V", region}), "");
    }
    const std::vector<CSPipeRecord> c0 = m_maxel->Command({"region", "get_objects", "S", "16"});
    const std::vector<CSPipeRecord> c3 = m_maxel->Command({"region", "get_objects", "S", "28"});
    EXPECT_EQ(Reply({"update", HandleOf(c3, "total"), HandleOf(c0, "total")}),
              "U " + HandleOf(c3, "total") + " 36\nU " + HandleOf(c0, "total") + " 9\n");
    EXPECT_EQ(Describe(m_maxel->Command({"run", "-all"})), "e\n");
    m_maxel->WaveUntil(CSPipeRecordId::kDone);
    EXPECT_TRUE(m_maxel->WaitForOutput("browse passed"));
    EXPECT_EQ(m_maxel->Output().find("instances mixed"), std::string::npos);
    EXPECT_EQ(Reply({"update", HandleOf(c3, "total")}), "U " + HandleOf(c3, "total") + " 80\n");
}

} // namespace
