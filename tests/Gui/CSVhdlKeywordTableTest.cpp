// The VHDL word table: token lengths and tags for the source editor, the reserved-word test,
// the commands' argument checks, and the table shared by threads.
#include <gtest/gtest.h>

#include <thread>

#include "Gui/CSVhdlKeywordTable.h"
#include "GuiTestKit.h"

namespace {

using korvantest::TclInterp;

// An interpreter with both commands, GetVhdlTag with the process's table.
class KeywordCommands : public ::testing::Test {
protected:
    // GetVhdlTag receives the process's table as client data. IsVhdlKeyword gets none and, as the
    // next test shows, goes through the process's table itself.
    KeywordCommands()
    {
        Tcl_CreateObjCommand(m_tcl.Get(), "GetVhdlTag", CSGetVhdlTagCmd, CSVhdlKeywordTable::Get(),
                             nullptr);
        Tcl_CreateObjCommand(m_tcl.Get(), "IsVhdlKeyword", CSIsVhdlKeywordCmd, nullptr, nullptr);
    }
    TclInterp m_tcl;
};

// The result is the length of the leading token in characters, followed by a tag when the token
// has one. For example, "\"1F x" has no closing quote and runs to its end (5), a doubled quote
// stays inside the string (6), and é counts as one character, giving 3. 'foo is not an attribute,
// so it gets 4 with no tag.
TEST_F(KeywordCommands, TagsTheLeadingToken)
{
    struct Case {
        const char *text; // as a Tcl word
        const char *result;
    };
    const Case cases[] = {
        {"{signal s}", "6 TextKeywordColor"},
        {"{SIGNAL s}", "6 TextKeywordColor"},
        {"{s <= x}", "1"},
        {"{   x}", "3"},
        {"{\t\n x}", "3"},
        {"{\"1F\" x}", "4 TextConstantColor"},
        {"{\"1F x}", "5 TextConstantColor"},
        {"{\"a\"\"b\" c}", "6 TextConstantColor"},
        {"{\"\u00e9\" x}", "3 TextConstantColor"},
        {"{'event and}", "6 TextKeywordColor"},
        {"{'EVENT}", "6 TextKeywordColor"},
        {"{'foo}", "4"},
        {"{'0' x}", "3 TextConstantColor"},
        {"{' x}", "1"},
        {"{-- note here}", "12 TextCommentColor"},
        {"{- x}", "1"},
        {"{16#FF# x}", "6 TextConstantColor"},
        {"{2.5E-3}", "4 TextConstantColor"},
        {"{1_000;}", "5 TextConstantColor"},
        {"{std_logic_vector(7}", "16 TextKeywordColor"},
        {"{ieee.x}", "4 TextKeywordColor"},
        {"{x1_y2+}", "5"},
        {"{\\a\\\\b\\ c}", "6"},
        {"{\\open}", "5"},
        {"{\u00e9t\u00e9}", "1"},
        {"{;}", "1"},
        {"{}", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, m_tcl.Eval(std::string("GetVhdlTag ") + c.text)) << c.text;
}

// Matching is case-sensitive: only lowercase reserved words and attributes count. std_logic is
// tagged by GetVhdlTag but is not reserved.
TEST_F(KeywordCommands, KeywordsAreReservedWordsAndAttributesWrittenInLowerCase)
{
    struct Case {
        const char *word;
        const char *result;
    };
    const Case cases[] = {
        {"entity", "1"}, {"Entity", "0"},     {"std_logic", "0"}, {"'range", "1"},
        {"range", "1"},  {"deallocate", "1"}, {"xnor", "1"},      {"now", "0"},
        {"'Range", "0"}, {"{}", "0"},         {"entityx", "0"},   {"'", "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, m_tcl.Eval(std::string("IsVhdlKeyword ") + c.word)) << c.word;
}

TEST_F(KeywordCommands, WrongArgumentCountsShowTheUsage)
{
    EXPECT_EQ("ERROR: wrong # args: should be \"GetVhdlTag string\"", m_tcl.Eval("GetVhdlTag"));
    EXPECT_EQ("ERROR: wrong # args: should be \"GetVhdlTag string\"", m_tcl.Eval("GetVhdlTag a b"));
    EXPECT_EQ("ERROR: wrong # args: should be \"IsVhdlKeyword arg\"", m_tcl.Eval("IsVhdlKeyword"));
}

// The table holds 188 words, and Get returns the same table every time. The exit handler can run
// twice, and afterwards the table is gone, so the lookup gives 0 and Current is null.
TEST(CSVhdlKeywordTable, HoldsEveryWordOnceAndIsGoneAfterItsExitHandler)
{
    std::string text = korvantest::RunInChildForText([] {
        CSVhdlKeywordTable *table = CSVhdlKeywordTable::Get();
        std::string counts = std::to_string(table->GetCount()) + " " +
                             std::to_string(CSVhdlKeywordTable::Get() == table);
        TclInterp tcl;
        Tcl_CreateObjCommand(tcl.Get(), "IsVhdlKeyword", CSIsVhdlKeywordCmd, nullptr, nullptr);
        // Called twice to show that a second call after the table is freed does no harm.
        CSVhdlKeywordTable::ExitHandler(nullptr);
        CSVhdlKeywordTable::ExitHandler(nullptr);
        return counts + " " + tcl.Eval("IsVhdlKeyword entity") + " " +
               std::to_string(CSVhdlKeywordTable::Current() == nullptr);
    });
    EXPECT_EQ("188 1 0 1", text);
}

// The table is freed first so that both threads find none and race to create it. Both must then
// see the same table, and each lookup must still be right.
TEST(CSVhdlKeywordTable, ThreadsThatAskFirstShareOneTable)
{
    std::string text = korvantest::RunInChildForText([] {
        CSVhdlKeywordTable::Free(); // the parent's, if it made one
        CSVhdlKeywordTable *seen[2] = {};
        bool keyword[2] = {};
        std::thread first([&] {
            seen[0] = CSVhdlKeywordTable::Get();
            keyword[0] = IsVhdlKeyword("process");
        });
        std::thread second([&] {
            seen[1] = CSVhdlKeywordTable::Get();
            keyword[1] = IsVhdlKeyword("std_logic");
        });
        first.join();
        second.join();
        CSVhdlKeywordTable::Free();
        return std::to_string(seen[0] == seen[1]) + std::to_string(keyword[0]) +
               std::to_string(keyword[1]);
    });
    EXPECT_EQ("110", text);
}

} // namespace
