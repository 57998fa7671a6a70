// The coverage interface: a database written by the simulator for a small design (a 0 %, a
// 100 % and a partly run file, one file disabled, one with exception ranges) attached,
// reverted and saved; its text and HTML reports against golden files; the coverage list's
// edits (moving records, exception sets, annotation); the CodeCoverage command's texts; the
// "coverage" canvas items of the stand-in coverage window under the tests' X server, their
// object command and what they draw, read back from a screenshot at computed points.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/CSPathUtil.h"
#include "Common/zipstream.h"
#include "Gui/CSCodeCovInterface.h"
#include "GuiTestKit.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using korvantest::ReadFile;
using korvantest::RunWithPackage;
using korvantest::TclInterp;
using korvantest::TempDir;

// Ends with a slash, so fixture names are appended directly.
const std::string kFixtures = std::string(KORVAN_FIXTURES) + "/Gui/coverage/";

// The design's folder with cov.db, written once by maxel -coverage from the fixture files
// (never.vhd: a package procedure never called; full.vhd: every line run; off.vhd; and
// "mix&match.vhd", the top with a branch never taken), under the rules of coverage.ini.
const std::string &DesignDir()
{
    // Function-local statics: the folder lives until the test program ends and the lambda runs
    // once, on the first call, so every test shares one analysis and one simulation.
    static TempDir dir;
    static const std::string path = [] {
        // The canonical form is used for every path, because the database records full paths and
        // IndexOf matches them by exact text.
        const std::string canonical = fs::canonical(dir.Path()).string();
        for (const char *name : {"never.vhd", "full.vhd", "off.vhd", "mix&match.vhd"})
            fs::copy_file(kFixtures + name, canonical + "/" + name);
        // The ignore rules name a prefix and a file inside the folder that are not among the four
        // copied files, so all four end up as records.
        korvantest::WriteFile(canonical + "/coverage.ini",
                              "ignore-dir-prefix = " + canonical + "/vendor\n"
                              "ignore-file = " + canonical + "/scratch.vhd\n");
        // Passed to both programs so they run in the design folder, where the relative file names
        // resolve; chdir's result is discarded.
        auto inDir = [canonical] { (void)!chdir(canonical.c_str()); };
        const korvantest::ProgramResult analysed = korvantest::RunProgram(
            {KORVAN_ZORAK, "-s", "never.vhd", "full.vhd", "off.vhd", "mix&match.vhd"}, inDir, 60);
        const korvantest::ProgramResult run = korvantest::RunProgram(
            {KORVAN_MAXEL, "-s", "-coverage", "cov.db", "-coverageini", "coverage.ini", "top"},
            inDir, 60);
        // EXPECT rather than ASSERT, because the lambda must return a string. A failure shows the
        // program's output, and the folder is still returned, so later tests fail on their own
        // checks.
        EXPECT_EQ(analysed.status, 0) << analysed.output;
        EXPECT_EQ(run.status, 0) << run.output;
        return canonical;
    }();
    return path;
}

// A copy of the design's database in dir.
std::string CopyOfDatabase(const TempDir &dir)
{
    // Each test edits and saves its own copy, so the shared database stays as the simulator wrote
    // it.
    const std::string copy = dir.File("cov.db");
    fs::copy_file(DesignDir() + "/cov.db", copy);
    return copy;
}

int IndexOf(const CSCodeCovInterface &coverage, const char *name)
{
    // GetFileIndex wants the full path; a bare name gives -1.
    return coverage.GetFileIndex((DesignDir() + "/" + name).c_str());
}

// The records in order as "name(percent)".
std::string Records(const CSCodeCovInterface &coverage)
{
    std::string text;
    for (int i = 0; i < coverage.GetNumEntries(); ++i) {
        const CSSrcFileCoverage *record = coverage.GetEntryAt(i);
        // Only the file's name is shown, with the percentage truncated to an int, so 60.0 prints
        // as 60.
        text += (i ? " " : "") + fs::path(record->GetFileName().str()).filename().string() + "(" +
                std::to_string(static_cast<int>(record->GetHitPercentage())) + ")";
    }
    return text;
}

// The report with the test's folder, the design's folder, the installation root, the time
// texts and the style sheet's text masked.
std::string Masked(std::string text, const TempDir &dir)
{
    // After each replacement the search resumes past the inserted text, so a replacement that
    // contains the searched text is not replaced again.
    auto replaceAll = [&text](const std::string &from, const std::string &to) {
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    };
    // The style sheet's whole text is masked first, so masking paths it might contain cannot break
    // its match.
    replaceAll(ReadFile(std::string(KORVAN_TEST_ROOT) + "/bin/covstyle.css"), "<covstyle.css>\n");
    replaceAll(DesignDir(), "<dir>");
    replaceAll(dir.Path(), "<tmp>");
    replaceAll(KORVAN_TEST_ROOT, "<root>");
    // Matches the shape of a time text: a three-letter weekday and month, a day padded with a
    // space, hh:mm:ss and a four-digit year.
    static const std::regex time("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}");
    return std::regex_replace(text, time, "<time>");
}

// The scenario's database: off.vhd disabled, two exception ranges on the top's file.
void PrepareScenario(CSCodeCovInterface &coverage, const std::string &path)
{
    CString error;
    // ASSERT here returns from this helper only; the caller goes on, so tests using it rely on
    // their later checks to fail.
    ASSERT_EQ(coverage.Attach(path.c_str(), error), 1) << error.str();
    coverage.GetEntryAt(IndexOf(coverage, "off.vhd"))->SetDisabled(1);
    std::ostringstream messages;
    // The second range is given high to low. It is stored ordered and read back as 18,20-30, and
    // no message is expected.
    coverage.SetExceptionSet(IndexOf(coverage, "mix&match.vhd"), "18, 30-20", messages);
    EXPECT_EQ(messages.str(), "");
}

TEST(CSCodeCovInterface, TheSimulatorsDatabaseAttachesWithItsTotals)
{
    TempDir dir;
    CSCodeCovInterface coverage;
    CString error;
    EXPECT_FALSE(coverage.HaveInfo());
    ASSERT_EQ(coverage.Attach(CopyOfDatabase(dir).c_str(), error), 1) << error.str();
    // Records keep the order they were read in, not sorted; never.vhd is at 0 % and mix&match.vhd
    // at 60 %.
    EXPECT_EQ(Records(coverage), "never.vhd(0) mix&match.vhd(60) full.vhd(100) off.vhd(100)");
    // The relative name is taken from the attached database's folder, a sibling of the design
    // folder, hence the ../ and the design folder's name.
    EXPECT_EQ(coverage.GetEntryAt(0)->GetRelativeFileName().str(), "../" +
              fs::path(DesignDir()).filename().string() + "/never.vhd");
    EXPECT_EQ(coverage.GetFileName().str(), dir.File("cov.db"));
    EXPECT_FALSE(coverage.IsModified());
    // Names compare with case.
    EXPECT_EQ(IndexOf(coverage, "full.vhd"), 2);
    EXPECT_EQ(IndexOf(coverage, "FULL.vhd"), -1);
    // Only the full path matches; a bare name is not resolved against any folder.
    EXPECT_EQ(coverage.GetFileIndex("full.vhd"), -1);
    coverage.Detach();
    EXPECT_FALSE(coverage.HaveInfo());
    EXPECT_EQ(coverage.GetNumEntries(), 0);
    EXPECT_EQ(coverage.GetFileName().str(), "");
}

// Golden reports: text and HTML, detailed and not, one column (asked as 0) and three,
// sorted by lines and by hits, both directions.
TEST(CSCodeCovInterface, ReportsEqualTheirGoldenFiles)
{
    TempDir dir;
    const std::string database = CopyOfDatabase(dir);
    // The flags and the column count go straight to the report methods; the golden files' names
    // carry the column count, with 0 asked for the one-column reports.
    struct Report {
        const char *golden;
        bool html;
        int detailed, columns, sortByLines, ascending;
    };
    const std::vector<Report> reports = {
        {"lines-1.txt", false, 1, 0, 1, 1},      {"hits-3-down.txt", false, 1, 3, 0, 0},
        {"summary.txt", false, 0, 3, 1, 1},      {"hits-3.html", true, 1, 3, 0, 1},
        {"lines-1-down.html", true, 1, 0, 1, 0}, {"summary.html", true, 0, 1, 1, 1},
    };
    const std::string text = RunWithPackage([&](TclInterp &) {
        // The style sheet is found under the root of the build's programs.
        CSSetKorvanEnv((std::string(KORVAN_TEST_ROOT) + "/bin/linux64/pelorin").c_str());
        CSCodeCovInterface coverage;
        PrepareScenario(coverage, database);
        std::string results;
        for (const Report &report : reports) {
            CString error;
            const std::string path = dir.File(report.golden);
            // 1 means success. Any error text is appended after it, so a failure shows in the
            // expected string below.
            const int written =
                report.html ? coverage.SaveReportAsHtml(path.c_str(), report.detailed,
                                                        report.columns, report.sortByLines,
                                                        report.ascending, error)
                            : coverage.SaveReportAsText(path.c_str(), report.detailed,
                                                        report.columns, report.sortByLines,
                                                        report.ascending, error);
            results += std::to_string(written) + error.str() + "\n";
        }
        return results;
    });
    EXPECT_EQ(text, "1\n1\n1\n1\n1\n1\n");
    for (const Report &report : reports) {
        SCOPED_TRACE(report.golden);
        const std::string written = ReadFile(dir.File(report.golden));
        // Reports must use bare newlines; a carriage return anywhere fails this check before the
        // golden comparison.
        EXPECT_EQ(written.find('\r'), std::string::npos);
        // Paths and times differ per run, so they are masked before comparing with the golden
        // file.
        korvantest::ExpectGolden(Masked(written, dir), kFixtures + report.golden);
    }
}

// The total's label counts the listed files; a database without listed files says so.
TEST(CSCodeCovInterface, TheTotalCountsTheListedFiles)
{
    TempDir dir;
    CSCodeCovInterface coverage;
    CString error;
    ASSERT_EQ(coverage.Attach(CopyOfDatabase(dir).c_str(), error), 1);
    const std::string report = dir.File("r.txt");
    std::string labels;
    // Each pass disables one more record, in list order, and writes a summary. This runs from all
    // four listed down to none: five passes for four records.
    for (int disabled = 0; disabled <= coverage.GetNumEntries(); ++disabled) {
        if (disabled > 0)
            coverage.GetEntryAt(disabled - 1)->SetDisabled(1);
        ASSERT_EQ(coverage.SaveReportAsText(report.c_str(), 0, 1, 1, 1, error), 1);
        const std::string text = ReadFile(report);
        const size_t at = text.find("Total (");
        // Takes the five characters before the label, which are the percentage field, up to the
        // line's end, giving for example " 55% Total (4 Files)".
        labels += text.substr(at - 5, text.find('\n', at) - at + 5) + "|";
        // With every record disabled the percentage is n/a and the report says no information was
        // found.
        if (disabled == coverage.GetNumEntries()) {
            EXPECT_NE(text.find("    No coverage information found\n"), std::string::npos);
        }
    }
    EXPECT_EQ(labels, " 55% Total (4 Files)| 71% Total (3 Files)|100% Total (2 Files)|"
                      "100% Total (1 File)| n/a Total (0 Files)|");
}

// Failures: each operation's text; a failing Attach leaves no database, a failing Revert
// keeps the one in memory, a failing SaveAs keeps the file name and the modified flag.
TEST(CSCodeCovInterface, FailuresGiveTheirTextsAndKeepWhatTheyMust)
{
    TempDir dir;
    const std::string database = CopyOfDatabase(dir);
    // A file the loader rejects with a version mismatch, as the expected text shows.
    korvantest::WriteFile(dir.File("damaged.db"), std::string("\0\0\0\2", 4));
    // A directory used as a save target, which cannot be written as a file.
    fs::create_directory(dir.File("folder"));
    CSCodeCovInterface coverage;
    std::string texts;
    // Each result is noted with its error text, the temporary folder's path masked so the expected
    // text stays stable.
    auto note = [&texts, &dir](int result, const CString &error) {
        std::string text = error.str();
        for (size_t at; (at = text.find(dir.Path())) != std::string::npos;)
            text.replace(at, dir.Path().size(), "<tmp>");
        texts += std::to_string(result) + " " + text + "\n";
    };
    CString error;
    // Without a database, Revert, SaveAs and the text report give the no-database text, while an
    // empty or null name is reported as not specified, even for the HTML report.
    note(coverage.Revert(error), error);
    note(coverage.SaveAs(dir.File("x.db").c_str(), error), error);
    note(coverage.SaveReportAsText(dir.File("x.txt").c_str(), 1, 1, 1, 1, error), error);
    note(coverage.SaveReportAsHtml("", 1, 1, 1, 1, error), error);
    note(coverage.Attach("", error), error);
    note(coverage.Attach(nullptr, error), error);
    note(coverage.Attach(dir.File("missing.db").c_str(), error), error);
    note(coverage.Attach(dir.File("damaged.db").c_str(), error), error);
    EXPECT_FALSE(coverage.HaveInfo());

    ASSERT_EQ(coverage.Attach(database.c_str(), error), 1);
    // Marked modified so the checks below show that failed writes keep the flag.
    coverage.SetModified();
    // Saving onto the directory fails while writing. A missing parent folder fails already on
    // opening, for the database and the text report alike.
    note(coverage.SaveAs(dir.File("folder").c_str(), error), error);
    note(coverage.SaveAs(dir.File("nodir/x.db").c_str(), error), error);
    note(coverage.SaveReportAsText(dir.File("nodir/x.txt").c_str(), 1, 1, 1, 1, error), error);
    note(coverage.SaveReportAsHtml(dir.File("folder").c_str(), 1, 1, 1, 1, error), error);
    EXPECT_EQ(coverage.GetFileName().str(), database);
    EXPECT_TRUE(coverage.IsModified());

    // The attached file damaged on disk: Revert fails and the records stay.
    fs::copy_file(dir.File("damaged.db"), database, fs::copy_options::overwrite_existing);
    note(coverage.Revert(error), error);
    EXPECT_EQ(coverage.GetNumEntries(), 4);
    EXPECT_TRUE(coverage.IsModified());
    // The failed saves left the directory in place.
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    EXPECT_EQ(texts,
              "0 No code-coverage database currently open\n"
              "0 No code-coverage database currently open\n"
              "0 No code-coverage database currently open\n"
              "0 File name not specified\n"
              "0 File name not specified\n"
              "0 File name not specified\n"
              "0 Could not open file '<tmp>/missing.db' for reading\n"
              "0 Could not read file '<tmp>/damaged.db'. Reason: CSSRCCOVERAGE_VERSION mismatch. "
              "Expecting version > 0 && <= 1, got 2 \n"
              "0 Errors occurred while saving file '<tmp>/folder'. Out of disk space?\n"
              "0 Could not open file '<tmp>/nodir/x.db' for writing\n"
              "0 Could not open file '<tmp>/nodir/x.txt' for writing\n"
              "0 Errors occurred while saving file '<tmp>/folder'. Out of disk space?\n"
              "0 Could not read file '<tmp>/cov.db'. Reason: CSSRCCOVERAGE_VERSION mismatch. "
              "Expecting version > 0 && <= 1, got 2 \n");
}

// SaveAs writes through a temporary file: the saved database reads back with its edits, the
// file name follows, nothing else is left in the folder; Revert reads the saved state.
TEST(CSCodeCovInterface, SaveAsAndRevertRoundTrip)
{
    TempDir dir;
    CSCodeCovInterface coverage;
    PrepareScenario(coverage, CopyOfDatabase(dir));
    // Disabling off.vhd and setting exceptions in PrepareScenario already mark the database
    // modified.
    EXPECT_TRUE(coverage.IsModified());
    CString error;
    const std::string saved = dir.File("saved.db");
    ASSERT_EQ(coverage.SaveAs(saved.c_str(), error), 1) << error.str();
    // A successful SaveAs moves the file name to the new file and clears the flag.
    EXPECT_EQ(coverage.GetFileName().str(), saved);
    EXPECT_FALSE(coverage.IsModified());
    coverage.GetEntryAt(0)->SetDisabled(1);
    coverage.SetModified();
    ASSERT_EQ(coverage.Revert(error), 1);
    EXPECT_FALSE(coverage.IsModified());
    EXPECT_FALSE(coverage.GetEntryAt(0)->IsDisabled());
    EXPECT_TRUE(coverage.GetEntryAt(IndexOf(coverage, "off.vhd"))->IsDisabled());
    EXPECT_EQ(coverage.GetExceptionSet(IndexOf(coverage, "mix&match.vhd")).str(), "18,20-30");
    std::vector<std::string> names;
    // Only the source copy and the saved file may remain; any temporary file left by SaveAs would
    // show here. The names are sorted because directory order is unspecified.
    for (const auto &entry : fs::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cov.db", "saved.db"}));
}

// Exception sets: ranges are ordered, bad tokens reported and skipped, totals recomputed.
TEST(CSCodeCovInterface, ExceptionSetsParseRangesAndReportBadTokens)
{
    TempDir dir;
    CSCodeCovInterface coverage;
    CString error;
    ASSERT_EQ(coverage.Attach(CopyOfDatabase(dir).c_str(), error), 1);
    const int top = IndexOf(coverage, "mix&match.vhd");
    struct Case {
        const char *items;
        const char *set;
        const char *messages;
        int codeLines;
    };
    // mix&match.vhd has five code lines, at 13, 14, 16, 17 and 18. Excluding 14, 17 and 18 leaves
    // 2, excluding 13 leaves 4, and 5-10 and 7 exclude none. Ranges are turned low to high, but
    // items keep their order (5-10 before 7). Braces, tabs and line ends separate items like
    // commas and spaces. Each bad token is reported, with nothing between the messages, and
    // skipped. The overflowing number becomes 4294967295, the largest unsigned 32-bit value, so
    // the range excludes every line.
    const std::vector<Case> cases = {
        {"10-5, 7", "5-10,7", "", 5},
        {"{17 18}\t\r\n14", "17,18,14", "", 2},
        {"x, 16-y 13", "13", "Error: Bad line number/range 'x' in eception set"
                             "Error: Bad line number/range '16-y' in eception set", 4},
        {"99999999999-0", "0-4294967295", "", 0},
        {"", "", "", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items);
        // Cleared before each case so IsModified reflects that call alone. Each set replaces the
        // one before; the third case's count of 4 proves it.
        coverage.ClearModified();
        std::ostringstream messages;
        coverage.SetExceptionSet(top, c.items, messages);
        EXPECT_EQ(coverage.GetExceptionSet(top).str(), c.set);
        EXPECT_EQ(messages.str(), c.messages);
        EXPECT_EQ(coverage.GetEntryAt(top)->GetNumCodeLines(), c.codeLines);
        EXPECT_TRUE(coverage.IsModified());
    }
}

// Moving records: the listed ones stand together before the record that stood at the index.
TEST(CSCodeCovInterface, MoveItemsPutsTheRecordsBeforeTheTarget)
{
    TempDir dir;
    const std::string database = CopyOfDatabase(dir);
    struct Case {
        std::vector<int> items;
        int index;
        const char *order; // of the records n(ever) m(ix) f(ull) o(ff), then moved and key
    };
    // Letters trace the moves. {0, 1} before index 3 takes never and mix&match out of nmfo and
    // puts them before off, giving fnmo. The listed order is kept ({3, 0} gives onmf), duplicates
    // and out-of-range entries are dropped, an index past the end puts the records last and a
    // negative one first. Where nothing changes, as when a record moves before itself, the result
    // is 0 and the key stays percentage; any real move sets it to none.
    const std::vector<Case> cases = {
        {{0, 1}, 3, "fnmo 1 none"},  {{2, 3}, 0, "fonm 1 none"}, {{0, 3}, 2, "mnof 1 none"},
        {{3}, 4, "nmfo 0 percentage"},  {{1, 2}, 2, "nmfo 0 percentage"},
        {{3, 0}, 1, "onmf 1 none"},  {{0, 0, 9, -1}, 9, "mfon 1 none"},
        {{1}, -5, "mnfo 1 none"},    {{}, 0, "nmfo 0 percentage"},
    };
    for (const Case &c : cases) {
        // A fresh interface per case, attached to the same unmodified copy, so cases do not build
        // on each other.
        CSCodeCovInterface coverage;
        CString error;
        ASSERT_EQ(coverage.Attach(database.c_str(), error), 1);
        const int moved = coverage.MoveItems(c.items, c.index);
        std::string order;
        for (int i = 0; i < coverage.GetNumEntries(); ++i)
            order += fs::path(coverage.GetEntryAt(i)->GetFileName().str()).filename().string()[0];
        EXPECT_EQ(order + " " + std::to_string(moved) + " " +
                      coverage.GetDatabase()->GetKeyTypeStr(),
                  c.order);
        // The modified flag follows the result: it is 1 exactly when the order changed.
        EXPECT_EQ(coverage.IsModified(), moved);
    }
}

// Annotation texts per line: no code, excluded, never run, counts; padding; start above end.
TEST(CSCodeCovInterface, AnnotationTextsPerLine)
{
    TempDir dir;
    CSCodeCovInterface coverage;
    PrepareScenario(coverage, CopyOfDatabase(dir));
    const int top = IndexOf(coverage, "mix&match.vhd");
    auto joined = [&](int start, int end, int width) {
        std::string text;
        // Each text is wrapped in brackets so empty and padded texts can be told apart.
        for (const std::string &line : coverage.GetAnnotateInfo(top, start, end, width))
            text += "[" + line + "]";
        return text;
    };
    EXPECT_EQ(joined(12, 19, 0), "[:][:1][:3][:][:1][:0][:--][:]");
    // A start above the end still gives one text, padded with spaces to width 4.
    EXPECT_EQ(joined(10, 5, 4), "[:   ]");
    // Lines at and below zero give empty texts, each padded to width 2.
    EXPECT_EQ(joined(-2, 0, 2), "[: ][: ][: ]");
    // The largest int as both start and end gives exactly one text.
    EXPECT_EQ(joined(2147483647, 2147483647, 1), "[:]");
}

// The command: results, failure texts and the wrong-argument messages.
TEST(CSCodeCovInterface, TheCodeCoverageCommand)
{
    TempDir dir;
    const std::string database = CopyOfDatabase(dir);
    const std::string folder = DesignDir();
    struct Step {
        std::string script;
        std::string result;
    };
    // The steps share one interpreter and run in order, so each sees the state the earlier ones
    // left. Options may be abbreviated while unique (Have, GetNumE), but Get is ambiguous. Attach
    // takes one or two words after the option, Detach ignores extra words, and SaveReportAsText
    // takes Tcl booleans and a negative column count. A failed Attach drops the database attached
    // before it, so HaveInfo then gives 0.
    const std::vector<Step> steps = {
        {"CodeCoverage", "ERROR: wrong # args: should be \"CodeCoverage option ?arg ...?\""},
        {"CodeCoverage Nothing",
         "ERROR: bad option \"Nothing\": must be Attach, Detach, Revert, SaveAs, GetNumEntries, "
         "GetEntryInfoAt, GetFileIndex, GetEntryAnnotateInfoAt, HaveInfo, IsModified, "
         "GetFileName, SaveReportAsText, or SaveReportAsHtml"},
        {"list [CodeCoverage HaveInfo] [CodeCoverage GetNumEntries] [CodeCoverage GetFileName]",
         "0 0 {}"},
        {"CodeCoverage GetEntryAnnotateInfoAt", ""},
        {"CodeCoverage GetEntryInfoAt 0", "ERROR: invalid index"},
        {"CodeCoverage Revert", "ERROR: No code-coverage database currently open"},
        {"CodeCoverage Attach", "ERROR: wrong # args: should be \"CodeCoverage filename\""},
        {"CodeCoverage Attach a b c", "ERROR: wrong # args: should be \"CodeCoverage filename\""},
        {"CodeCoverage Attach {" + database + "} extra; CodeCoverage Get", "ERROR: ambiguous "
         "option \"Get\": must be Attach, Detach, Revert, SaveAs, GetNumEntries, GetEntryInfoAt, "
         "GetFileIndex, GetEntryAnnotateInfoAt, HaveInfo, IsModified, GetFileName, "
         "SaveReportAsText, or SaveReportAsHtml"},
        {"list [CodeCoverage Have] [CodeCoverage GetNumE] [CodeCoverage IsModified]", "1 4 0"},
        {"CodeCoverage GetEntryInfoAt 1", folder + "/mix&match.vhd 5 3 60.0 3 0"},
        {"CodeCoverage GetEntryInfoAt 4", "ERROR: invalid index"},
        {"CodeCoverage GetEntryInfoAt x", "ERROR: expected integer but got \"x\""},
        {"CodeCoverage GetEntryInfoAt", "ERROR: wrong # args: should be \"CodeCoverage "
         "GetEntryInfoAt indx\""},
        {"list [CodeCoverage GetFileIndex {" + folder + "/off.vhd}] [CodeCoverage GetFileIndex "
         "{" + folder + "/OFF.vhd} x]",
         "3 -1"},
        {"CodeCoverage GetEntryAnnotateInfoAt 1 13 14 3", "{:1 } {:3 }"},
        {"CodeCoverage GetEntryAnnotateInfoAt 1 13 14",
         "ERROR: wrong # args: should be \"CodeCoverage GetEntryAnnotateInfoAt indx start end "
         "width\""},
        {"CodeCoverage GetEntryAnnotateInfoAt 9 13 14 3", "ERROR: invalid index"},
        {"CodeCoverage SaveReportAsText r.txt 1 0 1",
         "ERROR: wrong # args: should be \"CodeCoverage SaveReportAsText filename bDetailed "
         "nColumns bSortByLines bSortAscending\""},
        {"CodeCoverage SaveReportAsHtml r.html maybe 0 1 1",
         "ERROR: expected boolean value but got \"maybe\""},
        {"CodeCoverage SaveReportAsText {" + dir.File("r.txt") + "} yes -4 on off; "
         "file exists {" + dir.File("r.txt") + "}", "1"},
        {"CodeCoverage SaveReportAsHtml {" + dir.File("no/r.html") + "} 1 1 1 1",
         "ERROR: Could not open file '" + dir.File("no/r.html") + "' for writing"},
        {"CodeCoverage SaveAs", "ERROR: wrong # args: should be \"CodeCoverage filename\""},
        {"CodeCoverage SaveAs {" + dir.File("s.db") + "}; CodeCoverage GetFileName",
         dir.File("s.db")},
        {"CodeCoverage Attach {" + dir.File("none.db") + "}",
         "ERROR: Could not open file '" + dir.File("none.db") + "' for reading"},
        {"CodeCoverage HaveInfo", "0"},
        {"CodeCoverage Attach {" + dir.File("s.db") + "}; CodeCoverage Revert; "
         "CodeCoverage Detach any words; CodeCoverage HaveInfo",
         "0"},
    };
    const std::string text = RunWithPackage([&](TclInterp &tcl) {
        std::string failures;
        // The command by its full name, in the scripts and in Tcl's messages.
        auto qualified = [](std::string text) {
            // Every CodeCoverage in the scripts and expected results becomes
            // ::Korvan::CodeCoverage. The search then skips 22 characters, the replacement's
            // length, so the inserted name is not found again; 12 is the length of the replaced
            // word.
            for (size_t at = 0; (at = text.find("CodeCoverage", at)) != std::string::npos;
                 at += 22)
                text.replace(at, 12, "::Korvan::CodeCoverage");
            return text;
        };
        for (const Step &step : steps) {
            const std::string result = tcl.Eval(qualified(step.script));
            // Only mismatching steps are collected, with what they gave, so an empty result means
            // every step matched.
            if (result != qualified(step.result))
                failures += step.script + "\n  gave " + result + "\n";
        }
        return failures;
    });
    EXPECT_EQ(text, "");
}

// The coverage window's script: the fixture database (with records never, mix&match, full,
// off and the totals row 4) in the stand-in window; `t label script` reports "label: result"
// or "label: ERROR message"; `at canvas x y` is the colour of a screenshot pixel, `rgb name`
// a colour's "#rrggbb".
std::string CoverageWindowScript(const TempDir &dir, const std::string &database,
                                 const std::string &oneRecord, const std::string &body)
{
    // The script sets the paths as Tcl variables, then defines four procs. t runs a script at
    // global level and reports its result or error. shot updates twice around a 100 ms pause,
    // dumps the canvas window with xwd, converts it to PPM and loads it as photo shot<canvas>,
    // replacing any earlier one. at reads one pixel of that photo as #rrggbb. rgb turns Tk's
    // 16-bit colour parts into 8-bit ones by shifting 8. Finally the script attaches the database,
    // builds the window and keeps both items' commands in cmd and labels.
    return korvantest::TclshPrologue() + "package require Tk\nload $libkorvan Velmar\n" +
           "source $standin\nset dir {" + dir.Path() + "}\nset db {" + database +
           "}\nset one {" + oneRecord + "}\nset xwd {" + KORVAN_XWD + "}\nset convert {" +
           KORVAN_CONVERT + "}\n" + R"(
wm withdraw .
proc t {label script} {
    if {[catch {uplevel #0 $script} result]} {
        report "$label: ERROR $result"
    } else {
        report "$label: $result"
    }
}
# xwd and convert run without the sanitizer run-time that a sanitizer build preloads here.
unset -nocomplain ::env(LD_PRELOAD)
proc shot {c} {
    global dir xwd convert
    update
    after 100
    update
    exec $xwd -silent -id [winfo id .c.$c] -out $dir/$c.xwd
    exec $convert $dir/$c.xwd $dir/$c.ppm
    catch {image delete shot$c}
    image create photo shot$c -file $dir/$c.ppm
}
proc at {c x y} {
    format #%02x%02x%02x {*}[shot$c get $x $y]
}
proc rgb {name} {
    format #%02x%02x%02x {*}[lmap v [winfo rgb . $name] {expr {$v >> 8}}]
}
::Korvan::CodeCoverage Attach $db
set cmd [::Korvan::CoverageWindow::Build .c 400 120]
set labels [.c.labels itemcget labels -itemcommand]
update
)" + body + "\nexit\n";
}

korvantest::TclshScriptRun RunCoverageWindow(const TempDir &dir, const std::string &script)
{
    // The display must stay up while the script runs; it is made in this scope, and the run
    // finishes before the scope ends.
    korvantest::VirtualDisplay display;
    EXPECT_FALSE(display.Name().empty()) << "Xvfb did not start";
    return korvantest::RunTclshScript(dir, "coverage", script, {{"DISPLAY", display.Name()}}, 60);
}

// A database of the fixture's first record alone.
std::string OneRecordDatabase(const TempDir &dir)
{
    izipstream in((DesignDir() + "/cov.db").c_str());
    CString error;
    std::unique_ptr<CSSrcCoverage> database(CSSrcCoverage::Load(in, error));
    // Removes records from index 1 until one remains, deleting each record here before its slot is
    // removed. If loading failed, the loop is skipped and the EXPECT below fails, but the path is
    // still returned.
    while (database && database->GetNumFiles() > 1) {
        delete database->GetFileAt(1);
        database->RemoveFileAt(1);
    }
    const std::string path = dir.File("one.db");
    EXPECT_TRUE(database && database->SaveFile(path.c_str()) == CSSrcCoverage::kSaved);
    return path;
}

TEST(CSCodeCovItem, TheItemCommandSelectsMovesDisablesAndInspectsRows)
{
    TempDir dir;
    // Each line reports "label: result". The first lines check item creation, coords and the
    // read-only -itemcommand. In selection, a reversed range is turned around, and the selection
    // is shared with the labels item. SelectRange clamps to the four records, because row 4 is the
    // totals row; SelectItem 4 is accepted but selects nothing. SetAnchor 4 gives 3. Row i spans
    // i*h to (i+1)*h-1, so y = 2h+1 falls in row 2 and 5h lies past all rows.
    const std::string commands = R"(
t items {list [llength [info commands ::Korvan::CovObject*]] [.c.data coords data] [.c.labels coords labels]}
t create {.c.data create coverage 0 1}
t createWord {.c.data create coverage 0 x 1}
t coords {.c.data coords data 1 2 3}
t readonly {.c.data itemconfigure data -itemcommand x}
t option {.c.data itemcget data -itemcommand}
t none {$cmd GetSelection}
t range {$cmd SelectRange 3 1; list [$cmd GetSelection] [$labels GetSelection] [$cmd IsItemSelected 2] [$cmd IsItemSelected 4]}
t clamped {$cmd SelectRange 99 -5; $cmd GetSelection}
t one {$cmd DeselectAll; $cmd SelectItem 4; $cmd SelectItem 2; $cmd DeselectItem 2; $cmd GetSelection}
t index {$cmd SelectItem 5}
t words {$cmd SelectItem}
t files {list [file tail [$cmd GetFileNameAt 1]] [$cmd GetFileNameAt 4]}
t anchor {$cmd SetAnchor 4; set a [$cmd GetAnchor]; $cmd SetAnchor 2; list $a [$cmd GetAnchor]}
t rows {set h [lindex [$cmd GetItemYCoords 1] 0]; list [expr {[$cmd GetItemYCoords 2] eq [list [expr {2 * $h}] [expr {3 * $h - 1}]]}] [$cmd GetItemAtCoord [expr {2 * $h + 1}]] [$cmd GetItemAtCoord [expr {5 * $h}]] [$cmd GetItemAtCoord -1] [expr {$h > 0}]}
t scroll {list [$cmd ScrollToSee 0] [$cmd ScrollToSee 4]}
t sort {$cmd GetSortInfo}
t key {$cmd SetSortKey filename; list [$cmd GetSortInfo] [lmap i {0 1 2 3} {file tail [$cmd GetFileNameAt $i]}] [::Korvan::CodeCoverage IsModified]}
t order {$cmd SetSortOrder 0; lmap i {0 1 2 3} {file tail [$cmd GetFileNameAt $i]}}
t move {$cmd MoveItems {0 x 9 1} 4; list [lmap i {0 1 2 3} {file tail [$cmd GetFileNameAt $i]}] [$cmd GetSortInfo]}
t badList {$cmd MoveItems "\{" 0}
t disable {$cmd DeselectAll; $cmd SelectItem 0; $cmd SelectItem 1; $cmd DisableSelectedItems; lmap i {0 1 2 3 4} {$cmd IsItemDisabled $i}}
t enable {$cmd SelectItem 2; $cmd EnableSelectedItems; lmap i {0 1 2 3} {$cmd IsItemDisabled $i}}
t exceptions {$cmd SetExceptionSet 1 {10-5, 7}; $cmd GetExceptionSet 1}
t exceptionTotal {$cmd GetExceptionSet 4}
t handle {expr {[$cmd GetHandle] != [$labels GetHandle]}}
t edges {lassign [$cmd GetLabelCoords] l h p s; list [expr {$l < $h && $h < $p}] [expr {$s - $p}]}
t lineNo {set s [lindex [$cmd GetLabelCoords] 3]; list [$cmd GetLineNoAtXCoord 2 [expr {$s - 1}]] [$cmd GetLineNoAtXCoord 2 $s] [$cmd GetLineNoAtXCoord 2 396] [$cmd GetLineNoAtXCoord 2 397] [$labels GetLineNoAtXCoord 2 396] [$cmd GetLineNoAtXCoord 4 396]}
t oneRecord {::Korvan::CodeCoverage Attach $one; $cmd SelectAll; $cmd DisableSelectedItems; list [$cmd IsItemDisabled 0] [::Korvan::CodeCoverage IsModified] [$cmd GetSelection]}
t detached {::Korvan::CodeCoverage Detach; list [$cmd GetSelection] [$cmd GetFileNameAt 0] [$cmd GetSortInfo] [$cmd GetAnchor]}
t detachedIndex {$cmd SelectItem 1}
t deleted {.c.data delete data; info commands $cmd}
t open {::Korvan::CoverageWindow::Open $db .d; list [wm title .d] [::Korvan::CodeCoverage GetNumEntries] [llength [info commands ::Korvan::CovObject*]]}
t openMissing {::Korvan::CoverageWindow::Open $dir/none.db .e}
)";
    // Sorting by filename sorts ascending and marks the database modified, and SetSortOrder 0
    // reverses it. MoveItems ignores x and 9, moves rows 0 and 1 to the end, and sets the key to
    // none, keeping order 0. Disabling never touches the totals row, and enabling applies to every
    // selected row. Disabling the only record of the one-record database leaves it enabled and
    // unmodified.
    const auto run = RunCoverageWindow(
        dir, CoverageWindowScript(dir, CopyOfDatabase(dir), OneRecordDatabase(dir), commands));
    ASSERT_EQ(0, run.status) << run.output << run.reports;
    EXPECT_EQ(run.reports,
              "items: 2 2 2\n"
              "create: ERROR {Too few arguments to wave, require x-coord y-coord}\n"
              "createWord: ERROR expected integer but got \"x\"\n"
              "coords: ERROR {Expecting exactly two arguments}\n"
              "readonly: ERROR -itemcommand is a readonly option\n"
              "option: ::Korvan::CovObject1\n"
              "none: \n"
              "range: {1 2 3} {1 2 3} 1 0\n"
              "clamped: 0 1 2 3\n"
              "one: \n"
              "index: ERROR invalid index\n"
              "words: ERROR wrong # args: should be \"::Korvan::CovObject1 SelectItem indx\"\n"
              "files: mix&match.vhd {}\n"
              "anchor: 3 2\n"
              "rows: 1 2 -1 -1 1\n"
              "scroll: 0 0\n"
              "sort: percentage 1\n"
              "key: {filename 1} {full.vhd mix&match.vhd never.vhd off.vhd} 1\n"
              "order: off.vhd never.vhd mix&match.vhd full.vhd\n"
              "move: {mix&match.vhd full.vhd off.vhd never.vhd} {none 0}\n"
              "badList: ERROR unmatched open brace in list\n"
              "disable: 1 1 0 0 0\n"
              "enable: 0 0 0 0\n"
              "exceptions: 5-10,7\n"
              "exceptionTotal: ERROR invalid index\n"
              "handle: 1\n"
              "edges: 1 13\n"
              "lineNo: {} 0 12 {} {} {}\n"
              "oneRecord: 0 0 0\n"
              "detached: {} {} {none 1} 0\n"
              "detachedIndex: ERROR invalid index\n"
              "deleted: \n"
              "open: cov.db 4 3\n"
              "openMissing: ERROR Could not open file '" + dir.File("none.db") + "' for reading\n");
}

// What the data item draws, at points computed from its column edges and the rows' height:
// the end of a 50 % row's bar, a strip's runs at their lines' x (run, excluded, never run,
// the background where a line has no code), a 0 % file's strip without any green, and the
// totals row with no database without a bar.
TEST(CSCodeCovItem, AScreenshotShowsBarsAndStripsWhereTheLinesAre)
{
    TempDir dir;
    const std::string checks = R"(
# mix&match.vhd with line 16 excluded: lines 13 and 14 ran, 17 and 18 never: 50 %.
$cmd SetExceptionSet 1 16
update
shot data
set h [lindex [$cmd GetItemYCoords 1] 0]
lassign [$cmd GetLabelCoords] linesEdge hitsEdge percentEdge stripLeft
set x 2
set v [expr {$percentEdge - $x + 10}]
set start [expr {$x + $v + 2}]
set width [expr {400 - $x - $v - 3}]
proc stripX {line lines} {
    global start width
    expr {$start + int(double($width) * $line / $lines)}
}
# The bar's bottom rows lie below the numbers' baseline.
set y [expr {$h + $h - 4}]
set bar [expr {int(($v - 1) * 50 / 100)}]
report "bar [at data [expr {$x + $bar - 1}] $y] [at data [expr {$x + $bar}] $y]"
report "runs [at data [stripX 13 22] $y] [at data [stripX 16 22] $y] [at data [stripX 17 22] $y] [at data [stripX 15 22] $y]"
set y0 [expr {$h - 4}]
set green 0
for {set px $start} {$px < $start + $width} {incr px} {
    if {[at data $px $y0] eq [rgb green]} {incr green}
}
report "never [at data [stripX 8 11] $y0] $green"
::Korvan::CodeCoverage Detach
.c.data itemconfigure data -refresh 1
.c.labels itemconfigure labels -refresh 1
update
shot data
set green 0
for {set px $x} {$px < 398} {incr px} {
    if {[at data $px $y0] eq [rgb green]} {incr green}
}
report "total [at data [expr {$x + 1}] $y0] $green [$labels GetFileNameAt 0]"
report "colours [rgb green] [rgb lightblue] [rgb yellow] [rgb red]"
)";
    const auto run = RunCoverageWindow(
        dir, CoverageWindowScript(dir, CopyOfDatabase(dir), OneRecordDatabase(dir), checks));
    ASSERT_EQ(0, run.status) << run.output << run.reports;
    // The expected hex values are those the script's rgb gives for Tk's named colours, as the
    // colours line checks.
    const std::string green = "#008000", lightblue = "#add8e6", yellow = "#ffff00", red = "#ff0000";
    EXPECT_EQ(run.reports, "bar " + green + " " + lightblue + "\n" +
                               "runs " + green + " " + yellow + " " + red + " " + lightblue + "\n" +
                               "never " + red + " 0\n" +
                               "total " + lightblue + " 0 \n" +
                               "colours " + green + " " + lightblue + " " + yellow + " " + red +
                               "\n");
}

} // namespace
