// The coverage database update and the coverage exception file.
#include "Maxel/CSCoverageUpdate.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSLockFile.h"
#include "Common/CSPathUtil.h"
#include "Common/CSSrcCoverage.h"
#include "Common/zipstream.h"
#include "VhdlVM/CSRTDebugFile.h"

namespace {

const CSError MsgCannotOpen(CSErr_Error, "CSVHCV0000", "Could not open file '%s' for '%s'");
const CSError MsgUpdating(CSErr_Note, "CSVHCV0001", "%s code coverage database '%s'");
const CSError MsgCannotRead(CSErr_Error, "CSVHCV0002", "Could not read file '%s'. Reason '%s'");
const CSError MsgLockWait(CSErr_Note, "CSVHCV0003",
                          "Lock file '%s' exists. Waiting for it to be removed...");
const CSError MsgLockPersists(CSErr_Error, "CSVHCV0004",
                              "Lock file '%s' persisits. Aborting coverage database update");
const CSError MsgMalformedLine(CSErr_Error, "CSVHCV0005",
                               "Malformed line. Expceting 'name = value' on each line");
const CSError MsgUnknownDirective(CSErr_Error, "CSVHCV0006", "Unknown directive '%s' ignored.");
const CSError MsgCannotOpenIni(CSErr_Error, "CSVHCV0007", "Could not open coverage ini file '%s'");
const CSError MsgReadingIni(CSErr_Note, "CSVHCV0008",
                            "Reading global exception file '%s' for initializing coverage "
                            "database");
const CSError MsgIniOnCreate(CSErr_Note, "CSVHCV0009",
                             "Global exceptions is read in only when coverage database is "
                             "being created");

// A live holder is waited for this many rounds of polls.
constexpr int kLockRounds = 5;
// A round is 100 polls of 10 ms, about one second. A wait note is printed before each round, and
// five rounds give about five seconds in all.
constexpr int kPollsPerRound = 100;
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Set by the first UpdateCoverageDatabase call through exchange; every later call sees 1 and
// returns.
std::atomic<int> CoverageUpdated{0};

std::string Trimmed(const std::string &text)
{
    // Text that is all white space gives an empty string, which callers take as a missing part.
    const size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// A path of the exception file: cleaned and made absolute with '/' separators.
std::string FullPathOf(const std::string &value)
{
    const CSPathText cleaned = CSCleanUpPathName(value.c_str());
    return CSPathString(CSGetFullPathName(cleaned.get(), nullptr)).c_str();
}

bool StartsWith(const char *text, const char *prefix)
{
    // An empty prefix matches any text.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Takes the lock, waiting for a live holder; false after the report when it cannot.
bool LockDatabase(CSLockFile &lock, const CString &lockName)
{
    // Tried once before any note, so a free lock costs no wait. Only kBusy is retried; kFailed
    // ends at once with a report that the lock file could not be opened for writing.
    CSLockFile::Status status = lock.TryLock(lockName);
    for (int round = 0; status == CSLockFile::kBusy && round < kLockRounds; ++round) {
        MsgLockWait.PrintSource(nullptr, lockName.c_str());
        std::cout.flush();
        // The inner loop stops as soon as the status is no longer busy, and that status then also
        // ends the outer loop.
        for (int poll = 0; status == CSLockFile::kBusy && poll < kPollsPerRound; ++poll) {
            std::this_thread::sleep_for(kPollInterval);
            status = lock.TryLock(lockName);
        }
    }
    if (status == CSLockFile::kBusy)
        MsgLockPersists.PrintSource(nullptr, lockName.c_str());
    else if (status == CSLockFile::kFailed)
        MsgCannotOpen.PrintSource(nullptr, lockName.c_str(), "writing");
    return status == CSLockFile::kLocked;
}

// The database as it is on disk, or a new one with the rules of the exception file; null
// after the report when the file cannot be read or is damaged (it is left as it is).
std::unique_ptr<CSSrcCoverage> LoadOrCreate(const char *dbName, const char *iniName,
                                            const char *&verb)
{
    // Only a missing database reads the exception file; an existing database keeps the rules
    // stored in it.
    if (access(dbName, F_OK) != 0) {
        verb = "Creating";
        auto database = std::make_unique<CSSrcCoverage>();
        ReadCoverageIni(*database, iniName);
        return database;
    }
    verb = "Updating";
    // Replacing a database that may not be written would lose its counts.
    if (access(dbName, W_OK) != 0) {
        MsgCannotOpen.PrintSource(nullptr, dbName, "writing");
        return nullptr;
    }
    izipstream in(dbName);
    if (!in) {
        MsgCannotOpen.PrintSource(nullptr, dbName, "reading");
        return nullptr;
    }
    CString reason;
    // Load gives the database, or null with reason filled in. A damaged file is reported and left
    // in place, because nothing is saved.
    std::unique_ptr<CSSrcCoverage> database(CSSrcCoverage::Load(in, reason));
    if (!database)
        MsgCannotRead.PrintSource(nullptr, dbName, reason.c_str());
    return database;
}

// This run's line hits, file by file, added to the database.
void MergeRunCounts(CSSrcCoverage &database)
{
    for (int id = 0; id < CSRTDebugFile::GetNumDbgFiles(); ++id) {
        const CSRTDebugFile *table = CSRTDebugFile::GetDbgFileInfoById(id);
        // Tables without a name cannot be matched to a file and are skipped.
        if (!table || !table->GetName() || !*table->GetName())
            continue;
        const CString fullName = CSPathString(CSGetFullPathName(table->GetName(), nullptr));
        // An excluded file gets only an "f" record; none of its lines or hits are merged.
        if (IsExcludedFile(fullName, database)) {
            AddExcludedFile(database, fullName);
            continue;
        }
        const int entries = table->GetNumLines();
        const int lines = entries ? table->GetLineInfo(entries - 1)->GetLineNum() + 1 : 0;
        CSSrcFileCoverage *file = database.RegisterFile(fullName, lines);
        for (int i = 0; i < entries; ++i) {
            const CSRTDbgLineInfo *entry = table->GetLineInfo(i);
            file->RegisterLine(entry->GetLineNum());
            const uint32_t hits = entry->GetExecCount();
            // Every line is registered, but only lines that ran get hits. A count above INT_MAX is
            // clamped, so 3000000000 becomes 2147483647.
            if (hits)
                file->RegisterHit(entry->GetLineNum(),
                                  hits > INT_MAX ? INT_MAX : static_cast<int>(hits));
        }
    }
}

} // namespace

void UpdateCoverageDatabase(const char *dbName, const char *iniName)
{
    // The run thread, quit and the exit function may each be the one that ends the process.
    if (CoverageUpdated.exchange(1))
        return;
    MergeCoverageDatabase(dbName, iniName);
}

void MergeCoverageDatabase(const char *dbName, const char *iniName)
{
    // Without a name, nothing is done at all, not even locking.
    if (!dbName || !*dbName)
        return;
    CSLockFile lock;
    if (!LockDatabase(lock, CString(dbName) + ".lck"))
        return;
    const char *verb = nullptr;
    std::unique_ptr<CSSrcCoverage> database = LoadOrCreate(dbName, iniName, verb);
    if (!database)
        return;
    if (!CSGlobalOptionSilent)
        MsgUpdating.PrintSource(nullptr, verb, dbName);
    MergeRunCounts(*database);
    // Totals are computed and entries sorted after every file is merged, before the single save.
    database->CalcHitCounts();
    database->SortEntries();
    if (database->SaveFile(dbName) != CSSrcCoverage::kSaved)
        MsgCannotOpen.PrintSource(nullptr, dbName, "writing");
}

CString FindCoverageIni(const char *iniName)
{
    // A given name is returned even if it cannot be read; ReadCoverageIni then reports that it
    // cannot be opened.
    if (iniName)
        return iniName;
    const char *root = CSGetKorvanEnv();
    if (!root || !*root)
        return {};
    const CSPathText bin = CSAppendToPath(root, "bin");
    const CSPathText path = CSAppendToPath(bin.get(), "coverage.ini");
    return CSCanReadFile(path.get()) ? CString(path.get()) : CString();
}

void ReadCoverageIni(CSSrcCoverage &database, const char *iniName)
{
    const CString path = FindCoverageIni(iniName);
    if (path.IsEmpty())
        return;
    std::ifstream in;
    // A directory leaves the stream closed, so it is reported as a file that could not be opened.
    if (!CSIsDirectory(path))
        in.open(path.c_str(), std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        MsgCannotOpenIni.PrintSource(nullptr, path.c_str());
        return;
    }
    MsgReadingIni.PrintSource(nullptr, path.c_str());
    MsgIniOnCreate.PrintSource(nullptr);
    CStringArray &rules = database.GetGlobalExceptions();
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const std::string text = Trimmed(line);
        // Blank lines and lines whose first non-blank character is '#' are skipped, but they still
        // count for line numbers.
        if (text.empty() || text[0] == '#')
            continue;
        const size_t equal = text.find('=');
        // A line without '=', or with nothing after it, is reported as malformed. A value with an
        // empty name falls through to the unknown-directive report.
        const std::string value = equal == std::string::npos ? "" : Trimmed(text.substr(equal + 1));
        if (value.empty()) {
            MsgMalformedLine.PrintSourceL(path.c_str(), lineNumber);
            continue;
        }
        const std::string name = Trimmed(text.substr(0, equal));
        if (name == "ignore-dir-prefix") {
            std::string directory = FullPathOf(value);
            // Trailing slashes are removed and exactly one is appended. "/a/b//" and "/a/b" both
            // become "D/a/b/", so the prefix test cannot match "/a/bc/x".
            while (!directory.empty() && directory.back() == '/')
                directory.pop_back();
            rules.Add(("D" + directory + "/").c_str());
        } else if (name == "ignore-file") {
            rules.Add(("F" + FullPathOf(value)).c_str());
        } else {
            MsgUnknownDirective.PrintSourceL(path.c_str(), lineNumber, name.c_str());
        }
    }
}

int IsExcludedFile(const char *fullName, CSSrcCoverage &database)
{
    const CStringArray &rules = database.GetGlobalExceptions();
    for (int i = 0; i < rules.GetSize(); ++i) {
        const char *rule = rules[i].c_str();
        // The scan stops at the first "f" record. This relies on AddExcludedFile appending those
        // records after every rule read from the exception file.
        if (rule[0] == 'f')
            break; // the rules lie before the records of excluded files
        // A "D" rule is a prefix test against the slash-ended directory; an "F" rule must match
        // the whole name exactly.
        if ((rule[0] == 'D' && StartsWith(fullName, rule + 1)) ||
            (rule[0] == 'F' && std::strcmp(fullName, rule + 1) == 0))
            return 1;
    }
    return 0;
}

void AddExcludedFile(CSSrcCoverage &database, const char *fullName)
{
    CStringArray &rules = database.GetGlobalExceptions();
    // Only the run of "f" records at the end of the list is searched. A name already recorded
    // there is not added again, so one file excluded in many runs keeps a single record.
    for (int i = rules.GetSize() - 1; i >= 0 && rules[i].c_str()[0] == 'f'; --i) {
        if (std::strcmp(rules[i].c_str() + 1, fullName) == 0)
            return;
    }
    rules.Add((CString("f") + fullName).c_str());
}
