// The console entry's argument helpers, which the simulator front end shares: removal of
// consumed arguments and the "-s" pre-scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zorak/CSConsoleEntry.h"

namespace {

// The arguments after removing count at index, joined by blanks, then the new count.
std::string AfterRemoval(std::vector<std::string> words, int index, int count)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    RemoveArguments(argv.data(), argc, index, count);
    std::string text;
    for (int i = 0; i < argc; ++i)
        text += std::string(argv[i]) + " ";
    EXPECT_EQ(argv[argc], nullptr);
    return text + std::to_string(argc);
}

TEST(ConsoleEntry, RemoveArguments)
{
    EXPECT_EQ(AfterRemoval({"zorak", "-s", "a.vhd"}, 1, 1), "zorak a.vhd 2");
    EXPECT_EQ(AfterRemoval({"zorak", "-work", "lib", "a.vhd"}, 1, 2), "zorak a.vhd 2");
    EXPECT_EQ(AfterRemoval({"zorak", "a.vhd", "-x"}, 2, 1), "zorak a.vhd 2");
    EXPECT_EQ(AfterRemoval({"zorak", "-x", "-s", "b.vhd", "c.vhd"}, 2, 2), "zorak -x c.vhd 3");
}

TEST(ConsoleEntry, TheSilentPreScan)
{
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"zorak", "-s"}, 1},
        {{"zorak", "a.vhd", "-S"}, 1},
        {{"zorak", "-silent"}, 0},
        {{"zorak", "-x", "a.vhd"}, 0},
        {{"zorak"}, 0},
        {{"-s"}, 0}, // the program's own name is not looked at
    };
    for (auto [words, silent] : cases) {
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        EXPECT_EQ(HasSilentOption(static_cast<int>(argv.size()), argv.data()), silent)
            << words.back();
    }
}

} // namespace
