// The library-mapping ini reader: korvan.ini sections and lines, the -work name, the
// default file locations and the announcements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "Common/CSGlobals.h"
#include "Common/CSPathUtil.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSReadIni.h"

namespace {

namespace fs = std::filesystem;

// Runs the reader in a fresh directory and returns what it printed and reported, then the
// libraries of the set ("name directory", "*" marking the work library).
std::string ReadIni(const char *ini, const char *workName, const char *iniPath = nullptr,
                    const char *installedIni = nullptr)
{
    // Every call gets its own temporary directory, so no ini file or library directory carries
    // over between calls.
    korvantest::TempDir dir;
    if (ini)
        korvantest::WriteFile(dir.File("korvan.ini"), ini);
    if (installedIni) {
        fs::create_directories(dir.File("install/bin"));
        korvantest::WriteFile(dir.File("install/bin/korvan.ini"), installedIni);
    }
    std::string root = dir.File("install");
    // The text returned by the lambda is what InChild returns. In the -work error cases the result
    // begins with "exit 1" instead, and no "=" line follows.
    return libkit::InChild(dir.Path(), [&] {
        // KORVANEDA points at the installation root under the temporary directory, and the program
        // path passed is in a directory that does not exist. The installed ini file is still
        // expected to be found through that root.
        if (installedIni) {
            setenv("KORVANEDA", root.c_str(), 1);
            CSSetKorvanEnv("/nowhere/bin/linux64/prog");
        }
        // Silent is switched off so that the "Reading ..." and "Library ..." announcements reach
        // std::cout.
        CSGlobalOptionSilent = 0;
        std::ostringstream out;
        // std::cout is redirected into a local stream. On an exception the old buffer is put back
        // before rethrowing, so std::cout never keeps pointing at the destroyed local buffer.
        std::streambuf *standardOutput = std::cout.rdbuf(out.rdbuf());
        std::string libraries;
        try {
            CSReadIni(workName, iniPath);
        } catch (...) {
            std::cout.rdbuf(standardOutput);
            throw;
        }
        std::cout.rdbuf(standardOutput);
        // Libraries are listed in the set's order as " name directory", with "*" after the work
        // library.
        CSLibraries *all = CSLibraries::GetAllLibraries();
        for (int i = 0; i < all->GetSize(); ++i) {
            CSLibrary *library = all->GetAt(i);
            libraries += " " + library->GetName().str() + " " + library->GetDirectory().str() +
                         (library->IsWorkLib() ? "*" : "");
        }
        return out.str() + "=" + libraries + "\n";
    });
}

TEST(CSReadIniTest, WorkNamesMustBeBasicIdentifiers)
{
    // Double underscores, a leading or trailing underscore, a leading digit and a hyphen each make
    // the -work name illegal.
    for (const char *name : {"my__lib", "_x", "lib_", "2lib", "a-b"}) {
        EXPECT_EQ(ReadIni(nullptr, name),
                  "exit 1\n"
                  "Error: CSLIB0016: Logical library name '" +
                      std::string(name) +
                      "' supplied with -work is not a legal VHDL normal identifier\n"
                      "Note: CSLIB0017: Try using the korvan.ini file or the Pelorin workspace "
                      "file to specify library mappings\n")
            << name;
    }
    // The legal name "a_b1" becomes the work library with directory a_b1.kvl. There is no "Reading
    // korvan.ini" line because no ini file exists.
    EXPECT_EQ(ReadIni(nullptr, "a_b1"), "Library 'a_b1'\t\t==> a_b1.kvl\n"
                                        "Library 'work'\t\t==> Library 'a_b1' ==> a_b1.kvl\n"
                                        "= a_b1 a_b1.kvl*\n");
}

// The cases show what the expected output proves. A mapping of "work" in the ini file is ignored,
// and the second mapping of "longer" is ignored. Names and headers are lowered to small letters,
// CR LF endings and "#" comments are accepted, and lines without "=" are skipped. A header
// followed by a comment does not open the section. Two [libraries] sections both count.
TEST(CSReadIniTest, LibrariesOfTheIniFileAreMappedAndTheWorkLibrarySetUp)
{
    struct Case {
        const char *what;
        const char *ini;
        const char *workName;
        const char *output;
    } cases[] = {
        {"no ini file and no -work", nullptr, nullptr,
         "Library 'work'\t\t==> work.kvl\n= work work.kvl*\n"},
        {"-work names a mapped library", "[libraries]\nmylib = other.kvl\n", "MyLib",
         "Reading korvan.ini ...\nLibrary 'mylib'\t\t==> other.kvl\n"
         "Library 'work'\t\t==> Library 'mylib' ==> other.kvl\n= mylib other.kvl*\n"},
        {"work is never mapped; the first mapping of a name counts",
         "[libraries]\nwork = w.kvl\nlonger = a1.kvl\nlonger = a2.kvl\n", nullptr,
         "Reading korvan.ini ...\nLibrary 'longer'\t==> a1.kvl\n"
         "Library 'work'\t\t==> work.kvl\n= longer a1.kvl work work.kvl*\n"},
        {"a header with a comment behind it is no header", "[libraries] # mine\nx = x.kvl\n",
         nullptr, "Reading korvan.ini ...\nLibrary 'work'\t\t==> work.kvl\n= work work.kvl*\n"},
        {"headers and names in capitals, comments, CR LF and lines without '='",
         "# libraries\r\n[LIBRARIES]\r\n  UPPER =  Up.kvl  # the upper one\r\nno mapping\r\n",
         nullptr,
         "Reading korvan.ini ...\nLibrary 'upper'\t\t==> Up.kvl\n"
         "Library 'work'\t\t==> work.kvl\n= upper Up.kvl work work.kvl*\n"},
        {"-work mapped in a section followed by another, and a second section",
         "[libraries]\nmine = m.kvl\n[tools]\nfoo = bar.kvl\n[libraries]\nyours = y.kvl\n", "mine",
         "Reading korvan.ini ...\nLibrary 'mine'\t\t==> m.kvl\nLibrary 'yours'\t\t==> y.kvl\n"
         "Library 'work'\t\t==> Library 'mine' ==> m.kvl\n= mine m.kvl* yours y.kvl\n"},
    };
    // Each case's description is printed when its output differs.
    for (const Case &c : cases)
        EXPECT_EQ(ReadIni(c.ini, c.workName), c.output) << c.what;
}

// The library directories in the current directory after the reader has run.
TEST(CSReadIniTest, OnlyTheWorkLibraryInUseGetsADirectory)
{
    // Only the directory of the library used as work is created. With MyLib mapped to other.kvl,
    // neither work.kvl nor mylib.kvl appears.
    struct Case {
        const char *ini;
        const char *workName;
        const char *directories;
    } cases[] = {
        {nullptr, nullptr, "work.kvl "},
        {nullptr, "mine", "mine.kvl "},
        {"[libraries]\nmylib = other.kvl\n", "MyLib", "other.kvl "},
    };
    for (const Case &c : cases) {
        korvantest::TempDir dir;
        if (c.ini)
            korvantest::WriteFile(dir.File("korvan.ini"), c.ini);
        EXPECT_EQ(
            libkit::InChild(
                dir.Path(),
                [&] {
                    CSReadIni(c.workName, nullptr);
                    std::string directories;
                    for (const char *name : {"work.kvl", "mine.kvl", "mylib.kvl", "other.kvl"}) {
                        if (fs::is_directory(name))
                            directories += std::string(name) + " ";
                    }
                    return directories;
                }),
            c.directories)
            << (c.workName ? c.workName : "no -work");
    }
}

// With no ini file in the current directory, the installation's bin/korvan.ini is announced and
// its mappings are used. When a local file exists, "ieee" appears nowhere in the result, so the
// installed file is not read.
TEST(CSReadIniTest, TheIniFileOfTheInstallationServesWhenThereIsNoneHere)
{
    std::string text = ReadIni(nullptr, nullptr, nullptr, "[libraries]\nieee = ieee.kvl\n");
    EXPECT_NE(text.find("/install/bin/korvan.ini ...\nLibrary 'ieee'\t\t==> ieee.kvl\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(ReadIni("[libraries]\nhere = here.kvl\n", nullptr, nullptr,
                      "[libraries]\nieee = ieee.kvl\n")
                  .find("ieee"),
              std::string::npos);
}

TEST(CSReadIniTest, AGivenIniFileThatCannotBeOpenedStopsTheReader)
{
    // The error follows the "=" line and no library is listed. The error is reported outside the
    // captured std::cout, after the reader has returned without setting up any library.
    EXPECT_EQ(ReadIni(nullptr, "mine", "missing.ini"),
              "=\nError: CSLIB0014: Could not to open file 'missing.ini' for reading\n");
}

} // namespace
