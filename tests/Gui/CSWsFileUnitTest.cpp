// The unit scanner of source files: words, the units a file declares and the names it uses,
// and scans repeated only for edited files. Scans run in child processes: the library
// registry that the use clauses consult is the process's.
#include <gtest/gtest.h>

#include <cstdio>

#include "Gui/CSWsFile.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "WsTestKit.h"

namespace {

using korvantest::RunInChildForText;
using korvantest::TempDir;
using korvantest::WriteFile;

// The words of a text, '|' after each, and the line reached at the end.
std::string Words(const std::string &text)
{
    // fmemopen reads the string's own bytes as a stream. Its buffer parameter is not const, hence
    // the cast, and mode "r" never writes to the buffer.
    std::FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    CSVhdlWordStream words(file);
    std::string result;
    CString word;
    // NextWord returns false once the text is used up; plain identifiers come lowercased.
    while (words.NextWord(word))
        result += word.str() + "|";
    result += " line " + std::to_string(words.GetLine());
    std::fclose(file);
    return result;
}

TEST(CSVhdlWordStream, ReadsIdentifiersAndSemicolonsOnly)
{
    struct Case {
        const char *text;
        const char *words;
    };
    const Case cases[] = {
        {"Ab_9x;c", "ab_9x||c| line 1"},
        {"a-b c", "a|c| line 1"},
        {"a -\nb", "a|b| line 2"},
        {"x -- entity y;\nz", "x|z| line 2"},
        {"9abc 16#ff#", "abc|ff| line 1"},
        {"s'event \"str ing\"", "s|event|str|ing| line 1"},
        {"\\A\\\\b\\ c", "\\A\\\\b\\|c| line 1"},
        {"\\ab\ncd", "\\ab|cd| line 2"},
        {"\\ab", "\\ab| line 1"},
        {"x\xc3\xa9y", "x|y| line 1"},
        {"", " line 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.words, Words(c.text)) << c.text;
}

TEST(CSVhdlWordStream, ALongIdentifierGoesOnInTheNextWordAndNextCharInSkipsBlanks)
{
    std::string text = std::string(5000, 'a') + " \n ; x";
    std::FILE *file = fmemopen(text.data(), text.size(), "r");
    CSVhdlWordStream words(file);
    CString first, second;
    ASSERT_TRUE(words.NextWord(first));
    ASSERT_TRUE(words.NextWord(second));
    EXPECT_EQ(4095, first.GetLength());
    EXPECT_EQ(905, second.GetLength());
    EXPECT_EQ(0, words.NextCharIn(":"));
    EXPECT_EQ(';', words.NextCharIn(".;"));
    EXPECT_EQ(2, words.GetLine());
    EXPECT_EQ(0, words.NextCharIn(";"));
    CString last;
    EXPECT_TRUE(words.NextWord(last));
    EXPECT_EQ("x", last.str());
    std::fclose(file);
}

// "line kind name" of each unit, then the used names.
std::string Describe(const CSWsFile &file)
{
    // Units come in the order GetUnits gives them, followed by the used names in the order
    // GetUsedNames gives them.
    std::string text;
    for (const auto &unit : file.GetUnits())
        text += std::to_string(unit->GetLine()) + " " + unit->GetKindLetter() + " " +
                unit->GetName().str() + ", ";
    text += "uses";
    for (const CString &name : file.GetUsedNames())
        text += " " + name.str();
    return text;
}

TEST(CSWsFileUnit, RecordsTheDeclaredUnitsAndTheNamesUsed)
{
    struct Case {
        const char *source;
        const char *found;
    };
    // A body is named "p(body)" and an architecture "e(rtl)", and each uses its primary unit.
    // Instances add entity, component and configuration names, but a process label or a procedure
    // call adds none. Text inside a string is scanned too, so "entity quoted" makes a unit. A
    // repeated unit, even in other case, is kept once. A unit whose name is on a later line gets
    // its keyword's line. A truncated declaration adds nothing.
    const Case cases[] = {
        {"package p is\nend package;\npackage body p is\nend;", "1 p p, 3 b p(body), uses p"},
        {"architecture rtl of e is begin end;", "1 a e(rtl), uses e"},
        {"architecture a of top is\nbegin\n"
         "  u1 : entity work.e(rtl) port map (x);\n"
         "  u2 : and2 port map (a, b);\n"
         "  u3 : process begin wait; end process;\n"
         "  u4 : configuration lib.cfg;\n"
         "  u5 : component nand3 generic map (1);\n"
         "  c1 : proc(a, b);\n"
         "end;",
         "1 a top(a), uses top nand3 e(rtl) cfg and2"},
        {"library ieee;\nuse ieee.std_logic_1164.all;\nuse work.pkg.all;\nentity e is end;",
         "4 e e, uses std_logic_1164 pkg ieee"},
        {"architecture s of t is\n  for u1 : comp use entity work.e;\n"
         "  for all : c2 use entity work.f(g);\nbegin end;",
         "1 a t(s), uses t f(g) f e"},
        {"-- entity hidden is\nentity shown is\nend;\narchitecture a of shown is begin\n"
         "  assert false report \"entity quoted\";\nend;",
         "2 e shown, 4 a shown(a), 5 e quoted, uses shown"},
        {"entity e is end;\n\nentity e is end;\nentity E is end;", "1 e e, uses"},
        {"configuration cfg of e is for rtl end for; end;", "1 c cfg, uses e"},
        {"entity \\My_Ent\\ is end;\npackage\n\nq is end;", "1 e \\My_Ent\\, 2 p q, uses"},
        {"package", "uses"},
        {"architecture rtl of", "uses"},
    };
    TempDir dir;
    std::string text = RunInChildForText([&] {
        std::string found;
        for (const Case &c : cases) {
            WriteFile(dir.File("f.vhd"), c.source);
            // No owning library is given; ReinitUnitInfo does the scan.
            CSWsFile file(nullptr, dir.File("f.vhd").c_str());
            file.ReinitUnitInfo();
            found += Describe(file) + "\n";
        }
        return found;
    });
    std::string expected;
    for (const Case &c : cases)
        expected += std::string(c.found) + "\n";
    EXPECT_EQ(expected, text);
}

TEST(CSWsFileUnit, AUseClauseKeepsTheLibraryNameOnlyWhenNoLibraryHasIt)
{
    TempDir dir;
    WriteFile(dir.File("e.vhd"), "library ieee, mine;\nuse ieee.numeric_std.all, mine.tools;\n"
                                 "use work.pkg.all;\nentity e is end;");
    std::string text = RunInChildForText([&] {
        // Registering ieee removes it from the used names, where the earlier case, with no such
        // library, kept ieee.
        CSLibraries::GetAllLibraries()->Add(new CSLibrary("ieee", dir.File("ieee.kvl").c_str()));
        CSWsFile file(nullptr, dir.File("e.vhd").c_str());
        file.ReinitUnitInfo();
        return Describe(file);
    });
    EXPECT_EQ("4 e e, uses pkg numeric_std", text);
}

TEST(CSWsFileUnit, AnUnchangedFileIsNotScannedAgainAndAnEditedOneFromScratch)
{
    TempDir dir;
    std::string path = dir.File("f.vhd");
    WriteFile(path, "use work.p.all;\nentity a is end;");
    // A fixed modification time lets the test write new content that the scanner cannot tell apart
    // from the old.
    EXPECT_TRUE(korvantest::SetModificationTime(path, 1700000000));
    std::string text = RunInChildForText([&] {
        CSWsFile file(nullptr, path.c_str());
        std::string lines;
        auto scan = [&] {
            int scanned = file.ReinitUnitInfo();
            lines += std::to_string(scanned) + " " + Describe(file) + "\n";
        };
        // Each scan records 1 when the file was scanned and 0 when it was skipped. New content
        // with the same time keeps the old units. A new time rescans from scratch, and a deleted
        // file leaves no units and no names.
        scan();
        scan();
        WriteFile(path, "entity b is end;");
        EXPECT_TRUE(korvantest::SetModificationTime(path, 1700000000));
        scan();
        EXPECT_TRUE(korvantest::SetModificationTime(path, 1700000001));
        scan();
        std::remove(path.c_str());
        scan();
        return lines;
    });
    EXPECT_EQ("1 2 e a, uses p\n"
              "0 2 e a, uses p\n"
              "0 2 e a, uses p\n"
              "1 1 e b, uses\n"
              "0 uses\n",
              text);
}

} // namespace
