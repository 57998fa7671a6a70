// Branding values, the config.enc override and the banner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Common/CSOemConfig.h"
#include "Common/CSPathUtil.h"
#include "TestSupport.h"

namespace {

// Scrambles the text in place with CSScrambleOemConfig before writing it, so the file on disk
// holds the scrambled bytes and the loader's unscrambling must restore the plain lines.
// ASSERT_TRUE in a void helper returns only from this helper, not from the calling test.
void WriteScrambled(const std::string& path, std::string text)
{
    CSScrambleOemConfig(reinterpret_cast<unsigned char*>(text.data()), text.size());
    ASSERT_TRUE(korvantest::WriteFile(path, text));
}

} // namespace

TEST(CSOemConfig, DefaultsAndVersionValues)
{
    // Each case runs in a child: the table is filled once per process.
    int status = korvantest::RunInChild([] {
        // With KORVANEDA unset, the root comes from the program path, and that tree does not
        // exist, so no override file is read and only built-in values can answer.
        unsetenv("KORVANEDA");
        CSSetKorvanEnv("/nonexistent/bin/linux64/prog");
        // Keys are looked up without regard to case, and an unknown key comes back as its own name
        // between question marks.
        bool ok = CSGetOemConfigValue("OEMName") == CSGetOemConfigValue("oemname") &&
                  CSGetOemConfigValue("oemname") == "Korvan EDA" &&
                  CSGetOemConfigValue("product") == "VHDL Velmar" &&
                  CSGetOemConfigValue("nokey") == "?nokey?" &&
                  CSGetOemConfigValue("bugrepurl").Right(27) == "/CustomerSupport/bugrep.htm";
        // _exit skips gtest's teardown in the child, so the verdict reaches the parent only
        // through the exit status: 0 for success, 2 for a failed check.
        _exit(ok ? 0 : 2);
    });
    EXPECT_EQ(status, 0);

    CString version;
    // The version values do not depend on the filled table, so they are checked in the parent
    // process.
    EXPECT_STREQ(CSGetRegistryVersionNum(version), "3.10.000");
    EXPECT_STREQ(CSGetVersion(), "3.1");
    EXPECT_EQ(CSGetBuildNumber(), 13);
    EXPECT_STREQ(CSGetSubBuild(), "");
}

TEST(CSOemConfig, BannerFirstLineEndsWithTheBuild)
{
    // In a child, so that this process's table stays unfilled for the override test.
    std::string first = korvantest::RunInChildForText([] {
        CString banner;
        CSFormatVersionString("Zorak", banner);
        // Keeps only the banner's first line, up to the first newline.
        return std::string(banner.Left(banner.Find('\n')));
    });
    EXPECT_EQ(first.substr(0, 6), "Zorak:");
    EXPECT_EQ(first.substr(first.size() - 9), "Build#13.");
}

TEST(CSOemConfig, ScrambledOverrideFileReplacesAndExtends)
{
    korvantest::TempDir root;
    std::filesystem::create_directories(root.File("bin"));
    // The lines test the parser's edge cases: a comment line, blanks around key and value, an
    // empty line, an empty value, a line without '=', bare CR and CRLF endings, and the same key
    // twice in different case.
    WriteScrambled(root.File("bin/config.enc"),
                   "# a comment = ignored\r\n"
                   "   Product   =   My Tool  \r\n"
                   "\n"
                   "pelorin=\n"
                   "no equals sign here\n"
                   "Extra=value one\r"
                   "extra=value two");
    std::string rootPath = root.Path();
    int status = korvantest::RunInChild([&] {
        setenv("KORVANEDA", rootPath.c_str(), 1);
        CSSetKorvanEnv("prog");
        // An empty value ("pelorin=") keeps the built-in value, the comment line defines no key,
        // and the later of two case-different keys wins.
        bool ok = CSGetOemConfigValue("product") == "My Tool" &&
                  CSGetOemConfigValue("pelorin") == "Pelorin" &&
                  CSGetOemConfigValue("# a comment") == "?# a comment?" &&
                  CSGetOemConfigValue("EXTRA") == "value two" &&
                  CSGetOemConfigValue("oemname") == "Korvan EDA";
        CString banner;
        CSFormatVersionString("Maxel", banner);
        // The overridden product name must show up in the banner after its first character.
        ok = ok && banner.Find("My Tool") > 0;
        _exit(ok ? 0 : 2);
    });
    EXPECT_EQ(status, 0);
}
