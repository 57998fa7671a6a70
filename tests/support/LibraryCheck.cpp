// The checking side of the library's reliability tests.
#include "LibraryCheck.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"

namespace korvantest {

namespace {

// Writers mark each version with this prefix, as a declaration name or as a folder of the source.
constexpr const char *kRoundPrefix = "round_";

// n of the first round_<n> in text; -1 when there is none.
int RoundIn(const std::string &text)
{
    const std::string::size_type at = text.find(kRoundPrefix);
    if (at == std::string::npos)
        return -1;
    int round = -1;
    const char *digits = text.c_str() + at + std::char_traits<char>::length(kRoundPrefix);
    // When no digit follows the prefix, round stays -1. Parsing stops at the first non-digit, so
    // "round_12.vhd" gives 12.
    std::from_chars(digits, text.c_str() + text.size(), round);
    return round;
}

// The round of a unit: n of its declaration round_<n>, else of the round_<n> folder or file
// of its source (units that the analyser saved, which declare nothing yet); -1 when it has
// neither.
int RoundOf(const CSDesignUnit &unit)
{
    const CSSymTable *region = unit.GetThisUnitSymTable();
    // A null region skips the loop and falls through to the source. Only a name that starts with
    // the prefix counts.
    for (int i = 0; region && i < region->GetLocalSymbolCount(); ++i) {
        const char *name = region->GetLocalSymbols()->GetAt(i)->GetNameStr();
        const std::string text = name ? name : "";
        if (text.rfind(kRoundPrefix, 0) == 0)
            return RoundIn(text);
    }
    // A saved unit's source path carries the round, e.g. ".../round_3/chain.vhd" gives 3.
    return RoundIn(static_cast<const char *>(unit.GetSource()));
}

// One line a unit: "unit <full name> <round>" or "refused <full name>" followed by its
// reports, each line indented by a tab.
std::string ReadEveryUnit(const std::string &libraryName, bool checkTimes)
{
    // As the simulator does: units that the analyser saved depend on STANDARD.
    InitRwords(nullptr);
    CSInitializeStdLibs(nullptr, nullptr);
    // 1 disables the time-stamp checks.
    CSDisableTimeStampCheck = checkTimes ? 0 : 1;
    CSLibrary *library = CSLibraries::FindLibrary(libraryName.c_str());
    if (!library)
        return "no library\n";
    // The catalogue may be read again while units are read: the names first.
    std::vector<std::string> names;
    for (int i = 0; i < library->GetLibCatalog().GetSize(); ++i)
        names.push_back(library->GetLibCatalog()[i]->GetFullName().str());
    std::string text;
    for (const std::string &name : names) {
        // The reports and what the time-stamp checks write on standard error.
        std::ostringstream reports;
        // The report stream and std::cerr are redirected per unit so that each refused unit gets
        // only its own reports. They are restored only after GetUnit returns or throws ExitCalled.
        CSError::InstallStream(&reports);
        std::streambuf *standardError = std::cerr.rdbuf(reports.rdbuf());
        CSDesignUnit *unit = nullptr;
        try {
            unit = library->GetUnit(name.c_str());
        } catch (const ExitCalled &) {
            unit = nullptr; // as the IDE goes on after a refused read
        }
        std::cerr.rdbuf(standardError);
        CSError::UnInstallStream();
        if (unit) {
            // For a unit that was read, only its round is kept and its reports are dropped.
            text += "unit " + name + " " + std::to_string(RoundOf(*unit)) + "\n";
            continue;
        }
        text += "refused " + name + "\n";
        // Tab-indented report lines are what ParseState attaches to the preceding "refused" line.
        std::istringstream lines(reports.str());
        for (std::string line; std::getline(lines, line);)
            text += "\t" + line + "\n";
    }
    return text;
}

// Reverses ReadEveryUnit's format. Lines that fit no form go to failure, such as "exit N",
// "leaks", "no library", stderr text, or a tab line that does not follow a "refused" line.
LibraryState ParseState(const std::string &text)
{
    LibraryState state;
    std::istringstream lines(text);
    std::string refusedUnit;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '\t' && !refusedUnit.empty()) {
            state.refused[refusedUnit] += line.substr(1) + "\n";
        } else if (line.rfind("unit ", 0) == 0 && line.rfind(' ') > 5) {
            size_t space = line.rfind(' ');
            state.rounds[line.substr(5, space - 5)] = std::atoi(line.c_str() + space + 1);
            refusedUnit.clear();
        } else if (line.rfind("refused ", 0) == 0) {
            refusedUnit = line.substr(8);
            // This creates the entry even when no report follows, so the refusal still counts.
            state.refused[refusedUnit];
        } else {
            state.failure += line + "\n";
        }
    }
    return state;
}

// Whether every report is one of the causes, each followed by CSLIB0000's "out-of-date".
bool OnlyOutOfDate(const std::string &reports)
{
    // cause is set by a CSLIB0001 or CSLIB0011 error. A CSLIB0000 abort keeps it only when cause
    // is already set and the line has the out-of-date text. Any other Error, Abort or Internal
    // Error line gives false at once, and other lines are ignored. Empty reports give false.
    std::istringstream lines(reports);
    bool cause = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Error: CSLIB0001: ", 0) == 0 || line.rfind("Error: CSLIB0011: ", 0) == 0)
            cause = true;
        else if (line.rfind("Abort: CSLIB0000: ", 0) == 0)
            cause = cause && line.find("Corrupt or out-of-date file?") != std::string::npos;
        else if (line.rfind("Error: ", 0) == 0 || line.rfind("Abort: ", 0) == 0 ||
                 line.rfind("Internal Error: ", 0) == 0)
            return false;
    }
    return cause;
}

} // namespace

std::string InLibraryChild(const std::string &directory, const std::function<std::string()> &body,
                           int timeoutSeconds)
{
    return RunInChildForText(
        [&] {
            std::filesystem::current_path(directory);
            setenv("TZ", "UTC", 1); // times printed as text read the same everywhere
            tzset();
            CSGlobalOptionSilent = 1;
            std::ostringstream reports;
            CSError::InstallStream(&reports);
            std::ostringstream errors;
            std::streambuf *standardError = std::cerr.rdbuf(errors.rdbuf());
            // From here on the exit function throws ExitCalled instead of ending the child. The
            // catch below turns that into "exit <status>", appended to a text that is still empty.
            ScopedThrowingExit exitThrows;
            std::string text;
            try {
                text = body();
            } catch (const ExitCalled &exit) {
                text += "exit " + std::to_string(exit.status) + "\n";
            }
            // The libraries are deleted while the streams are still captured, so teardown reports
            // land in the result. This also comes before HasLeaks, so the libraries are not
            // counted as leaks.
            delete CSLibraries::AllLibraries;
            std::cerr.rdbuf(standardError);
            CSError::UnInstallStream();
            // The child ends with _exit, past the leak checker: ask it here.
            if (HasLeaks())
                text += "leaks\n";
            // The order is the body's text, then standard error, then reports, which is the order
            // ParseState sees them in.
            return text + errors.str() + reports.str();
        },
        timeoutSeconds);
}

LibraryState ReadLibraryState(const std::string &directory, const std::string &library,
                              bool checkTimes)
{
    // A full read of a large library gets 60 seconds rather than the default 30.
    return ParseState(InLibraryChild(
        directory, [&] { return ReadEveryUnit(library, checkTimes); }, 60));
}

std::string OldOrNewProblems(const LibraryState &before, const LibraryState &after, int round)
{
    std::string problems = after.failure;
    // Every refusal is a problem here, even one caused only by a dependency being saved again.
    for (const auto &[name, reports] : after.refused)
        problems += name + " refused:\n" + reports;
    for (const auto &[name, oldRound] : before.rounds) {
        // A unit that was refused is already reported above, so only one that is neither read nor
        // refused is "gone".
        if (after.rounds.count(name) == 0 && after.refused.count(name) == 0)
            problems += name + " is gone\n";
    }
    for (const auto &[name, newRound] : after.rounds) {
        auto old = before.rounds.find(name);
        bool isOld = old != before.rounds.end() && old->second == newRound;
        // For example, with before p0=2 and round 3, an after value of 2 or 3 passes, while 1
        // gives "p0 is at round 1, neither 2 nor 3". A unit new in after must be at round, else
        // "neither absent nor …".
        if (!isOld && newRound != round)
            problems += name + " is at round " + std::to_string(newRound) + ", neither " +
                        (old == before.rounds.end() ? "absent" : std::to_string(old->second)) +
                        " nor " + std::to_string(round) + "\n";
    }
    return problems;
}

std::string ChainProblems(const LibraryState &state, const std::string &prefix, int units,
                          int round, int &newUnits)
{
    bool older = false;
    newUnits = 0;
    // older latches at the first unit not at round, and a missing unit counts as old. For example,
    // with units 0 and 1 new, 2 old and 3 new, the result is "<prefix>3 is new after an old unit"
    // with newUnits = 2, because counting stops at the early return.
    for (int i = 0; i < units; ++i) {
        const std::string unit = prefix + std::to_string(i);
        auto found = state.rounds.find(unit);
        const bool isNew = found != state.rounds.end() && found->second == round;
        if (isNew && older)
            return unit + " is new after an old unit\n";
        older = older || !isNew;
        newUnits += isNew ? 1 : 0;
    }
    return "";
}

std::string LostUnits(const LibraryState &state, const std::map<std::string, int> &lastSaved)
{
    std::string lost;
    for (const auto &[unit, round] : lastSaved) {
        auto found = state.rounds.find(unit);
        // Any other round counts as lost, a later one too, as does a unit that was not read.
        if (found == state.rounds.end() || found->second != round)
            lost += " " + unit;
    }
    return lost;
}

std::string Leftovers(const std::string &library)
{
    std::string names;
    // The iterator throws std::filesystem::error when library cannot be opened. The three names
    // are excluded by file name at any depth, and each leftover is given with its full path.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(library)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() && name != "catalog.vlb" && name != "prim.var" &&
            name != "prim.dep")
            names += entry.path().string() + "\n";
    }
    return names;
}

int StressSetting(const char *name, int fallback)
{
    const char *text = std::getenv(name);
    // atoi gives 0 for text that is set but not numeric, not the fallback.
    return text ? std::atoi(text) : fallback;
}

void RunLengths::Add(double ms)
{
    // Only the latest kKept (7) lengths are kept, the oldest being dropped first.
    if (m_latest.size() == kKept)
        m_latest.erase(m_latest.begin());
    m_latest.push_back(ms);
}

double RunLengths::Middle() const
{
    if (m_latest.empty())
        return 0;
    // nth_element works on a copy so that m_latest stays in arrival order for Add. With an even
    // count it takes the upper middle, so {10,40,20,30} gives 30.
    std::vector<double> sorted = m_latest;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return sorted[sorted.size() / 2];
}

std::string CorruptionProblems(const LibraryState &state)
{
    std::string problems = state.failure;
    for (const auto &[name, reports] : state.refused) {
        // Unlike OldOrNewProblems, this lets through refusals made only of out-of-date causes.
        if (!OnlyOutOfDate(reports))
            problems += name + " refused:\n" + reports;
    }
    return problems;
}

StartedProgram::StartedProgram(const std::vector<std::string> &args, const std::string &directory)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    // argv points into args' strings and is used only by execvp in the child.
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // Standard output and error share the pipe, so Output interleaves them as written.
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(directory.c_str()) == 0)
            execvp(argv[0], argv.data());
        // This is reached when chdir or execvp fails. _exit skips the copied parent's exit
        // handlers and buffers.
        _exit(127);
    }
    // The parent closes its write end so that read sees end of file once the child's copies are
    // closed.
    close(pipeEnds[1]);
    m_fd = pipeEnds[0];
}

StartedProgram::~StartedProgram()
{
    if (m_pid > 0) {
        // SIGKILL, then waitpid, so no zombie is left. After Wait, m_pid is -1 and this is
        // skipped.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_fd >= 0)
        close(m_fd);
}

StartedProgram::Read StartedProgram::ReadSome(int timeoutMs)
{
    pollfd ready{m_fd, POLLIN, 0};
    int polled = poll(&ready, 1, timeoutMs);
    // An interrupted poll reads as nothing, so the callers retry until their deadline. Any other
    // poll error reads as the end.
    if (polled < 0 && errno == EINTR)
        return Read::kNothing;
    if (polled <= 0)
        return polled == 0 ? Read::kNothing : Read::kEnd;
    char buffer[4096];
    ssize_t length = read(m_fd, buffer, sizeof buffer);
    // POLLHUP with no data left makes read return 0, which is the end.
    if (length <= 0)
        return Read::kEnd;
    m_output.append(buffer, static_cast<size_t>(length));
    return Read::kSome;
}

bool StartedProgram::WaitForLine(const std::string &line, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // m_scanned keeps its place across calls, so a line already passed is never matched again.
        // A last line without '\n' waits for more output and is never compared at the end.
        for (size_t end; (end = m_output.find('\n', m_scanned)) != std::string::npos;) {
            bool found = m_output.compare(m_scanned, end - m_scanned, line) == 0;
            m_scanned = end + 1;
            if (found)
                return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ReadSome(static_cast<int>(left.count())) == Read::kEnd)
            return false;
    }
}

// Output read here is kept but never decides the result; only end of file counts as the program
// having ended.
bool StartedProgram::WaitForEnd(double timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double, std::milli>(timeoutMs));
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // poll counts whole milliseconds: the last one is slept exactly.
        if (left.count() < 1000) {
            std::this_thread::sleep_for(left);
            return ReadSome(0) == Read::kEnd;
        }
        if (ReadSome(static_cast<int>(left.count() / 1000)) == Read::kEnd)
            return true;
    }
}

void StartedProgram::Kill()
{
    // This does not reap the child; Wait or the destructor does.
    if (m_pid > 0)
        kill(m_pid, SIGKILL);
}

int StartedProgram::Wait(int timeoutSeconds)
{
    // Once waited for, repeated calls return the status kept from the first.
    if (m_pid <= 0)
        return m_status;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // Output is drained in 100 ms polls until end of file or the deadline, so that a child blocked
    // on a full pipe can finish.
    while (std::chrono::steady_clock::now() < deadline && ReadSome(100) != Read::kEnd) {
    }
    int status = 0;
    // The child is polled every millisecond. At the deadline it is killed and waited for without
    // WNOHANG.
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        usleep(1000);
    }
    m_pid = -1;
    // This is an exit code, or a negated signal number, such as -9 for SIGKILL.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return m_status;
}

} // namespace korvantest
