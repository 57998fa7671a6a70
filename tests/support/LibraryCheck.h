// The checking side of the library's reliability tests: library scenarios in child
// processes, a read of every unit of a library with the version of each, the checks that
// every unit is its old or its new version, and writer programs started and killed.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvantest {

// Runs body in a forked child whose current directory is directory, with progress lines
// silenced, TZ set to UTC, the exit function throwing, and standard error and reports
// captured; the library set is deleted at the end. The result is the body's text, then
// standard error, then the report lines. A run ended through the exit function gives
// "exit <status>" for the body's text; leaks found by the leak checker add "leaks".
std::string InLibraryChild(const std::string &directory, const std::function<std::string()> &body,
                           int timeoutSeconds = 30);

// The versions of the units of a library. The writers of the tests mark each version of a
// unit with a declaration named round_<n> in the unit's own region, or analyse it from a
// source in a folder named round_<n>: n is its round.
struct LibraryState {
    std::map<std::string, int> rounds;          // full name -> round of each unit read
    std::map<std::string, std::string> refused; // full name -> the reports of its read
    std::string failure;                        // what went wrong with the read as a whole
};

// Reads every unit in the catalogue of the library (a logical name, found from directory)
// as the simulator does, each unit in turn, in a child process. checkTimes false turns the
// time-stamp checks off, so that a unit whose dependencies were saved again reads too.
LibraryState ReadLibraryState(const std::string &directory, const std::string &library,
                              bool checkTimes);

// Checks a state read after a round of saves that may have been interrupted against the
// state before it: every unit of before is there, at its old round or at round; every
// other unit is at round; nothing was refused. One problem a line; empty when none.
std::string OldOrNewProblems(const LibraryState &before, const LibraryState &after, int round);

// The refusals of a state that are not a unit out of date because a unit it depends on
// was saved again (CSLIB0001, or CSLIB0011 for a package body, each followed by
// CSLIB0000): one a line; empty when none.
std::string CorruptionProblems(const LibraryState &state);

// A chain of units <prefix>0 .. <prefix><units-1> saved in order by one run: "" when no unit
// is new (at round) after one that is still old, else the first such unit. newUnits: how
// many of the chain are new.
std::string ChainProblems(const LibraryState &state, const std::string &prefix, int units,
                          int round, int &newUnits);

// The units of lastSaved (full name -> the round a run last reported it saved) that the state
// does not hold at that round, each after a blank; empty when none.
std::string LostUnits(const LibraryState &state, const std::map<std::string, int> &lastSaved);

// Files of a library directory that are no unit file, catalogue or lock: what saves left
// behind, one a line.
std::string Leftovers(const std::string &library);

// The number in the environment variable name; fallback when it is not set.
int StressSetting(const char *name, int fallback);

// The lengths of the latest runs that ended by themselves. Kill moments are drawn up to a
// little past their middle one, which follows the machine's load as a test goes on: runs
// that became shorter than the first ones would otherwise mostly end before their kill.
class RunLengths {
public:
    void Add(double ms);
    // The middle of the latest lengths; 0 before the first.
    double Middle() const;

private:
    static constexpr size_t kKept = 7;
    std::vector<double> m_latest;
};

// A program started in its own process in a directory, its standard output and error on
// a pipe.
// The destructor kills it when it still runs.
class StartedProgram {
public:
    StartedProgram(const std::vector<std::string> &args, const std::string &directory);
    ~StartedProgram();
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;

    // Reads the output until a line equals line; false at its end or after timeoutMs.
    bool WaitForLine(const std::string &line, int timeoutMs);
    // Reads the output to its end (the program ended); false when it goes on after
    // timeoutMs.
    bool WaitForEnd(double timeoutMs);
    void Kill();
    // Reads the rest of the output and waits for the end, killing the program after
    // timeoutSeconds; the status as RunInChild gives it (-signal for a signal).
    int Wait(int timeoutSeconds);
    const std::string &Output() const { return m_output; }
    pid_t Pid() const { return m_pid; }

private:
    enum class Read { kSome, kNothing, kEnd };
    Read ReadSome(int timeoutMs); // what came within the timeout

    pid_t m_pid = -1;
    int m_fd = -1; // the read end of the output pipe
    std::string m_output;
    size_t m_scanned = 0; // of m_output, by WaitForLine
    int m_status = 0;
};

} // namespace korvantest
