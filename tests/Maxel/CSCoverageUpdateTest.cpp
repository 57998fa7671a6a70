// The coverage database update: created with the rules of coverage.ini, updated by later
// runs, kept whole by runs that end together, left alone under a live lock and when damaged;
// the exception file's errors; the exclusion rules.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSLockFile.h"
#include "Common/CSPathUtil.h"
#include "Common/CSSrcCoverage.h"
#include "Common/zipstream.h"
#include "Maxel/CSCoverageUpdate.h"
#include "SourceFileTestKit.h"
#include "TestSupport.h"
#include "VhdlVM/CSRTDebugFile.h"

namespace {

namespace fs = std::filesystem;
using korvantest::ReadFile;
using korvantest::RunInChildForText;
using korvantest::WriteFile;
using rttest::Marker;
using rttest::SourceNumber;

// The database as text: its exception list, then each file with "line:executions" of its
// lines with code; paths under the directory shown as "<dir>".
std::string Describe(const std::string &db, const std::string &dir)
{
    // Load returns null and fills error when the file cannot be read as a database, and the text
    // then starts with "unreadable: ".
    izipstream in(db.c_str());
    CString error;
    std::unique_ptr<CSSrcCoverage> database(CSSrcCoverage::Load(in, error));
    if (!database)
        return "unreadable: " + std::string(error.c_str());
    // Every occurrence of the temporary directory becomes "<dir>", so the expected text does not
    // depend on where the directory was made.
    auto shown = [&dir](std::string text) {
        for (std::string::size_type at; (at = text.find(dir)) != std::string::npos;)
            text.replace(at, dir.size(), "<dir>");
        return text;
    };
    std::string text;
    // The global rules come first; in the expected text ignore-dir-prefix gives a "D" rule,
    // ignore-file gives an "F" rule, and each excluded file met in a run gives an "f" record.
    const CStringArray &rules = database->GetGlobalExceptions();
    for (int i = 0; i < rules.GetSize(); ++i)
        text += shown(rules[i].c_str()) + "\n";
    for (int i = 0; i < database->GetNumFiles(); ++i) {
        const CSSrcFileCoverage *file = database->GetFileAt(i);
        text += shown(file->GetFileName().c_str()) + ":";
        for (int line = 0; line < file->GetLineCount(); ++line) {
            if (file->HaveCodeAtLine(line))
                text +=
                    " " + std::to_string(line) + ":" + std::to_string(file->GetHitCount(line) - 1);
        }
        text += "\n";
    }
    return text;
}

// This run's debug tables: src/top.vhd with lines 3 (ran 2 times), 5 (never) and 9 (ran
// once); lib/pkg.vhd and src/skip.vhd with code, both excluded by the exception file.
void MakeRunCounts(const std::string &dir)
{
    // Each path is turned into a source number, and each Marker(k) gives the line a distinct
    // marker.
    const int top = SourceNumber((dir + "/src/top.vhd").c_str());
    CSRTDbgLineInfo *three = CSRTDebugFile::InsertCode(top, {Marker(0), 3});
    CSRTDebugFile::InsertCode(top, {Marker(1), 5});
    CSRTDbgLineInfo *nine = CSRTDebugFile::InsertCode(top, {Marker(2), 9});
    three->IncExecCount();
    three->IncExecCount();
    nine->IncExecCount();
    // pkg.vhd ran once and skip.vhd never ran; both fall under the rules that WriteIni writes.
    CSRTDebugFile::InsertCode(SourceNumber((dir + "/lib/pkg.vhd").c_str()), {Marker(3), 1})
        ->IncExecCount();
    CSRTDebugFile::InsertCode(SourceNumber((dir + "/src/skip.vhd").c_str()), {Marker(4), 2});
}

// The exception file of the scenario: the library folder (written with a trailing slash and
// a "." step) and one file.
std::string WriteIni(const std::string &dir)
{
    const std::string ini = dir + "/coverage.ini";
    // The expected rule "D<dir>/lib/" shows that the reader skips the comment and blank lines and
    // drops the blanks around key and value and the "./" step.
    WriteFile(ini, "# coverage rules\n\n  ignore-dir-prefix = " + dir +
                       "/lib/./  \n"
                       "ignore-file=" +
                       dir + "/src/skip.vhd\n");
    return ini;
}

std::string Shown(const std::string &text, const std::string &dir)
{
    std::string out = text;
    for (std::string::size_type at; (at = out.find(dir)) != std::string::npos;)
        out.replace(at, dir.size(), "<dir>");
    return out;
}

TEST(CoverageUpdate, ARunCreatesTheDatabaseWithTheRulesAndALaterRunAddsItsHits)
{
    EXPECT_EQ(RunInChildForText([] {
                  korvantest::TempDir temp;
                  // fs::canonical resolves links in the temporary path, so every path built from
                  // dir is in its resolved form.
                  const std::string dir = fs::canonical(temp.Path()).string();
                  const std::string db = dir + "/cov.db";
                  std::ostringstream out;
                  CSError::InstallStream(&out);
                  MakeRunCounts(dir);
                  const std::string ini = WriteIni(dir);
                  // The first update creates the database and reads the exception file, giving the
                  // notes 0008, 0009 and "Creating".
                  UpdateCoverageDatabase(db.c_str(), ini.c_str());
                  std::string text = Describe(db, dir) + "--\n";
                  // Once per process: a second end of the same simulation adds nothing.
                  UpdateCoverageDatabase(db.c_str(), ini.c_str());
                  // Another run with the same counts: the hits double, the exception file is
                  // not read again, each excluded file stays recorded once.
                  MergeCoverageDatabase(db.c_str(), ini.c_str());
                  text += Describe(db, dir) + "--\n" + out.str();
                  // The lock file must be gone once the updates return.
                  text += fs::exists(db + ".lck") ? "lock left\n" : "";
                  return Shown(text, dir);
              }),
              "D<dir>/lib/\nF<dir>/src/skip.vhd\nf<dir>/lib/pkg.vhd\nf<dir>/src/skip.vhd\n"
              "<dir>/src/top.vhd: 3:2 5:0 9:1\n--\n"
              "D<dir>/lib/\nF<dir>/src/skip.vhd\nf<dir>/lib/pkg.vhd\nf<dir>/src/skip.vhd\n"
              "<dir>/src/top.vhd: 3:4 5:0 9:2\n--\n"
              "Note: CSVHCV0008: Reading global exception file '<dir>/coverage.ini' for "
              "initializing coverage database\n"
              "Note: CSVHCV0009: Global exceptions is read in only when coverage database is "
              "being created\n"
              "Note: CSVHCV0001: Creating code coverage database '<dir>/cov.db'\n"
              "Note: CSVHCV0001: Updating code coverage database '<dir>/cov.db'\n");
}

TEST(CoverageUpdate, RunsEndingTogetherAreAllCounted)
{
    EXPECT_EQ(RunInChildForText([] {
                  korvantest::TempDir temp;
                  const std::string dir = fs::canonical(temp.Path()).string();
                  const std::string db = dir + "/cov.db";
                  MakeRunCounts(dir);
                  // The stream is installed before the forks, so each run writes its messages to
                  // its own copy and they stay out of the text the child returns.
                  CSError::InstallStream(new std::ostringstream);
                  constexpr int kRuns = 6;
                  pid_t runs[kRuns];
                  for (pid_t &run : runs) {
                      run = fork();
                      if (run == 0) {
                          MergeCoverageDatabase(db.c_str(), nullptr);
                          // The exit status is the run's error count, so any reported error shows
                          // as "a run failed".
                          _exit(CSError::ErrorCount);
                      }
                  }
                  std::string text;
                  for (pid_t run : runs) {
                      int status = -1;
                      waitpid(run, &status, 0);
                      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                          text += "a run failed\n";
                  }
                  // With no exception file no rule is written and both other files are recorded:
                  // the lines hit are 0 of 1, 2 of 3 and 1 of 1, and six runs of counts 2 and 1
                  // give 12 and 6.
                  return Shown(text + Describe(db, dir), dir);
              }),
              // Sorted by the share of lines hit.
              "<dir>/src/skip.vhd: 2:0\n<dir>/src/top.vhd: 3:12 5:0 9:6\n<dir>/lib/pkg.vhd: 1:6\n");
}

TEST(CoverageUpdate, ALiveLockLeavesTheDatabaseAsItWasAfterFiveWaits)
{
    EXPECT_EQ(RunInChildForText(
                  [] {
                      korvantest::TempDir temp;
                      const std::string dir = fs::canonical(temp.Path()).string();
                      const std::string db = dir + "/cov.db";
                      // These old contents must survive, because the update gives up under the
                      // live lock.
                      WriteFile(db, "old contents");
                      MakeRunCounts(dir);
                      std::ostringstream out;
                      CSError::InstallStream(&out);
                      // The holder takes the lock, writes "held" to say so, and sleeps 20 seconds,
                      // so the lock is still held while the update waits.
                      const pid_t holder = fork();
                      if (holder == 0) {
                          CSLockFile lock;
                          if (lock.TryLock((db + ".lck").c_str()) == CSLockFile::kLocked)
                              WriteFile(dir + "/held", "");
                          std::this_thread::sleep_for(std::chrono::seconds(20));
                          _exit(0);
                      }
                      std::string text;
                      // Without the marker the lock was not taken, and "no lock" in front of the
                      // text makes that failure plain.
                      if (!korvantest::WaitForFile(dir + "/held", 10))
                          text = "no lock\n";
                      MergeCoverageDatabase(db.c_str(), nullptr);
                      // The holder never releases the lock itself, so it is killed and reaped once
                      // the update has given up.
                      kill(holder, SIGKILL);
                      waitpid(holder, nullptr, 0);
                      text += out.str() + ReadFile(db) + "\n";
                      return Shown(text, dir);
                  },
                  60),
              []() {
                  // The expected text is five waiting notes, then the abort error, then the file's
                  // unchanged contents.
                  std::string waits;
                  for (int i = 0; i < 5; ++i)
                      waits += "Note: CSVHCV0003: Lock file '<dir>/cov.db.lck' exists. Waiting "
                               "for it to be removed...\n";
                  return waits +
                         "Error: CSVHCV0004: Lock file '<dir>/cov.db.lck' persisits. Aborting "
                         "coverage database update\nold contents\n";
              }());
}

TEST(CoverageUpdate, DeadHoldersPlantedLinksAndDamagedDatabases)
{
    EXPECT_EQ(RunInChildForText([] {
                  korvantest::TempDir temp;
                  const std::string dir = fs::canonical(temp.Path()).string();
                  MakeRunCounts(dir);
                  std::ostringstream out;
                  CSError::InstallStream(&out);
                  std::string text;

                  // A lock file left by a process that has ended does not block.
                  const std::string fresh = dir + "/fresh.db";
                  // The child exits at once and is reaped, so its process id names a process that
                  // has ended.
                  const pid_t gone = fork();
                  if (gone == 0)
                      _exit(0);
                  waitpid(gone, nullptr, 0);
                  // The lock file holds that id followed by a line feed.
                  WriteFile(fresh + ".lck", std::to_string(gone) + "\n");
                  MergeCoverageDatabase(fresh.c_str(), nullptr);
                  // Only the creation note is expected, and the stale lock file must be gone
                  // afterwards.
                  text += out.str() + (fs::exists(fresh + ".lck") ? "lock left\n" : "") + "--\n";
                  // Clearing the stream keeps each section to its own messages.
                  out.str("");

                  // A lock file that is a link is refused, and its target is not created.
                  const std::string linked = dir + "/linked.db";
                  // The link points at a path that does not exist; the update refuses to open it,
                  // and neither the target nor the database is created.
                  fs::create_symlink(dir + "/target", linked + ".lck");
                  MergeCoverageDatabase(linked.c_str(), nullptr);
                  text += out.str() + (fs::exists(dir + "/target") ? "target made\n" : "") +
                          (fs::exists(linked) ? "database made\n" : "") + "--\n";
                  out.str("");

                  // A damaged database is reported and stays as it was.
                  const std::string damaged = dir + "/damaged.db";
                  // These are eleven bytes whose first four the reader takes as a version, given
                  // as 7 in the expected message, outside the accepted range.
                  WriteFile(damaged, std::string("\0\0\0\7garbage", 11));
                  MergeCoverageDatabase(damaged.c_str(), nullptr);
                  // The hex shows the bytes unchanged, and no lock is left behind.
                  text += out.str() + korvantest::ToHex(ReadFile(damaged)) +
                          (fs::exists(damaged + ".lck") ? " lock left" : "") + "\n";
                  return Shown(text, dir);
              }),
              "Note: CSVHCV0001: Creating code coverage database '<dir>/fresh.db'\n--\n"
              "Error: CSVHCV0000: Could not open file '<dir>/linked.db.lck' for 'writing'\n--\n"
              "Error: CSVHCV0002: Could not read file '<dir>/damaged.db'. Reason "
              "'CSSRCCOVERAGE_VERSION mismatch. Expecting version > 0 && <= 1, got 7'\n"
              "00 00 00 07 67 61 72 62 61 67 65\n");
}

TEST(CoverageUpdate, ExceptionFileErrorsAndItsLocation)
{
    EXPECT_EQ(RunInChildForText([] {
                  korvantest::TempDir temp;
                  const std::string dir = fs::canonical(temp.Path()).string();
                  const std::string ini = dir + "/coverage.ini";
                  WriteFile(ini, "ignore-file\nIgnore-File = x.vhd\n  =  \nfoo = bar\n"
                                 "ignore-file = /abs/x.vhd\n");
                  std::ostringstream out;
                  CSError::InstallStream(&out);
                  CSSrcCoverage database;
                  ReadCoverageIni(database, ini.c_str());
                  // A missing file gives error 0007 and no notes, so the two notes come from the
                  // first call only.
                  ReadCoverageIni(database, (dir + "/missing.ini").c_str());
                  std::string text = out.str();
                  const CStringArray &rules = database.GetGlobalExceptions();
                  for (int i = 0; i < rules.GetSize(); ++i)
                      text += std::string(rules[i].c_str()) + "\n";
                  // The count 5 is the four bad lines plus the missing file.
                  return Shown(text + std::to_string(CSError::ErrorCount), dir);
              }),
              "Note: CSVHCV0008: Reading global exception file '<dir>/coverage.ini' for "
              "initializing coverage database\n"
              "Note: CSVHCV0009: Global exceptions is read in only when coverage database is "
              "being created\n"
              "Error: CSVHCV0005: <dir>/coverage.ini: (line 1): Malformed line. Expceting 'name "
              "= value' on each line\n"
              "Error: CSVHCV0006: <dir>/coverage.ini: (line 2): Unknown directive 'Ignore-File' "
              "ignored.\n"
              "Error: CSVHCV0005: <dir>/coverage.ini: (line 3): Malformed line. Expceting 'name "
              "= value' on each line\n"
              "Error: CSVHCV0006: <dir>/coverage.ini: (line 4): Unknown directive 'foo' ignored.\n"
              "Error: CSVHCV0007: Could not open coverage ini file '<dir>/missing.ini'\n"
              "F/abs/x.vhd\n5");
}

TEST(CoverageUpdate, TheInstallationsExceptionFileServesWhenNoneIsGiven)
{
    EXPECT_EQ(RunInChildForText([] {
                  korvantest::TempDir temp;
                  const std::string root = fs::canonical(temp.Path()).string();
                  setenv("KORVANEDA", root.c_str(), 1);
                  CSSetKorvanEnv("maxel");
                  // With no installation file and no name the result is empty; a given name comes
                  // back as it is.
                  std::string text = "[" + std::string(FindCoverageIni(nullptr).c_str()) + "] [" +
                                     FindCoverageIni("mine.ini").c_str() + "] [";
                  fs::create_directory(root + "/bin");
                  WriteFile(root + "/bin/coverage.ini", "ignore-file = /x.vhd\n");
                  // Once bin/coverage.ini exists under the installation root, it is found.
                  text += std::string(FindCoverageIni(nullptr).c_str()) + "]";
                  return Shown(text, root);
              }),
              "[] [mine.ini] [<dir>/bin/coverage.ini]");
}

TEST(CoverageUpdate, RulesComparePathsWithCaseAndEndAtTheFirstRecord)
{
    CSSrcCoverage database;
    CStringArray &rules = database.GetGlobalExceptions();
    // The "f" record in third place is the first record after the two rules, and the "D" rule
    // after it is never reached.
    for (const char *rule : {"D/a/lib/", "F/a/src/skip.vhd", "f/a/old.vhd", "D/a/late/"})
        rules.Add(rule);
    struct Case {
        const char *name;
        int excluded;
    };
    // Paths compare with case, so "/a/LIB/x.vhd" and "/a/src/Skip.vhd" are not excluded;
    // "/a/library.vhd" fails the prefix because of its trailing slash, and "/a/src/skip.vhdl" is
    // not the named file.
    for (const Case &c :
         {Case{"/a/lib/x.vhd", 1}, Case{"/a/lib/sub/y.vhd", 1}, Case{"/a/LIB/x.vhd", 0},
          Case{"/a/library.vhd", 0}, Case{"/a/src/skip.vhd", 1}, Case{"/a/src/Skip.vhd", 0},
          Case{"/a/src/skip.vhdl", 0}, Case{"/a/late/z.vhd", 0}})
        EXPECT_EQ(IsExcludedFile(c.name, database), c.excluded) << c.name;

    // Removing "D/a/late/" leaves three rules.
    rules.RemoveAt(3);
    // The second call on the same path and the call on "/a/old.vhd", already an "f" record, add
    // nothing; a path already excluded by a "D" rule still gets its own "f" record.
    AddExcludedFile(database, "/a/lib/x.vhd");
    AddExcludedFile(database, "/a/lib/x.vhd");
    AddExcludedFile(database, "/a/old.vhd");
    AddExcludedFile(database, "/a/old.vhdl");
    // Three rules plus two records make five, with the new ones at the end in call order.
    ASSERT_EQ(rules.GetSize(), 5);
    EXPECT_STREQ(rules[3].c_str(), "f/a/lib/x.vhd");
    EXPECT_STREQ(rules[4].c_str(), "f/a/old.vhdl");
}

} // namespace
