// A test peer of maxel in connected mode, as the IDE drives it: the program started with
// -xi-, its command and wave pipes on descriptors 3 and 4, commands on its standard input,
// every record read through the pipe-record reader with a deadline, and the IDE's end
// (quit, 0x03 0x0A, SIGKILL after a grace, waitpid).
#pragma once

#include <deque>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "Common/CSPipeRecords.h"

namespace maxeltest {

class MaxelPeer {
public:
    // A descriptor the child gets besides 0 to 4: the parent's descriptor (closed in the
    // parent once the child runs) and its number in the child; -1 leaves the number closed.
    struct ExtraFd {
        int parentFd;
        int childFd;
    };

    // Starts maxel -xi- with the arguments in the directory; sends "pipes 3 4" and reads
    // its "e" unless sendPipes is false.
    MaxelPeer(const std::string &directory, const std::vector<std::string> &args,
              bool sendPipes = true, const std::vector<ExtraFd> &extra = {});
    // Ends the process as the IDE does, if it still runs.
    ~MaxelPeer();
    MaxelPeer(const MaxelPeer &) = delete;
    MaxelPeer &operator=(const MaxelPeer &) = delete;

    // A command: the words joined by 0x01, a line feed.
    void Send(const std::vector<std::string> &words);
    // Bytes as they are.
    void SendRaw(const std::string &bytes);
    // Closes the standard input of the child.
    void CloseInput();
    // Closes the read end of the command pipe (the IDE went away).
    void CloseCommandPipe();

    // The records of the command pipe up to and including "e"; a failure of the test when
    // none comes within the deadline (the records read are still returned).
    std::vector<CSPipeRecord> Reply(int timeoutMs = 20000);
    // Sends a command and returns its reply.
    std::vector<CSPipeRecord> Command(const std::vector<std::string> &words,
                                      int timeoutMs = 20000);
    // True when no command-pipe record arrives within the time.
    bool NoReplyWithin(int milliseconds);
    // The wave records read until the record of id (included); empty with a failure when it
    // does not come within the deadline.
    std::vector<CSPipeRecord> WaveUntil(CSPipeRecordId id, int timeoutMs = 20000);
    // Wave records read so far and not yet taken by WaveUntil.
    std::vector<CSPipeRecord> TakeWave();
    // Waits until the output (standard output and error together) holds the text.
    bool WaitForOutput(const std::string &text, int timeoutMs = 20000);
    // Waits until the output holds the text count times (or more).
    bool WaitForOutputCount(const std::string &text, size_t count, int timeoutMs = 20000);
    const std::string &Output() const { return m_output; }
    // Reader errors of both pipes: a well-behaved simulator gives none.
    const std::vector<std::string> &RecordErrors() const { return m_errors; }

    // Waits for both pipes and the output to reach their end and the process to exit; the
    // exit status as RunInChild gives it (-signal), or -1000 after the deadline.
    int WaitForExit(int timeoutMs = 20000);
    // The IDE's end: quit, a line feed, 0x03 0x0A, the input closed; SIGKILL when the
    // process still runs after the grace; reaped. The status as WaitForExit gives it. The
    // IDE grants a second; tests grant more by default, so that a loaded machine running a
    // sanitizer build does not turn a clean end into a kill, while a hang still fails.
    int End(int killAfterMs = 10000);
    bool CommandPipeEnded() const { return m_fds[kCommand] < 0; }
    bool WavePipeEnded() const { return m_fds[kWave] < 0; }
    pid_t Pid() const { return m_pid; }

private:
    enum Channel { kCommand = 0, kWave = 1, kOutput = 2, kChannels = 3 };

    // Reads what comes, for at most timeoutMs, until done() holds; returns done().
    template <class Done> bool Pump(int timeoutMs, Done done);
    void ReadChannel(int channel);
    bool Reap(int timeoutMs);

    pid_t m_pid = -1;
    int m_status = 0;
    bool m_reaped = false;
    int m_input = -1;                 // the child's standard input, write end
    int m_fds[kChannels] = {-1, -1, -1}; // read ends; -1 once at their end
    CSPipeRecordReader m_commandReader{CSPipe::kCommand};
    CSPipeRecordReader m_waveReader{CSPipe::kWave};
    std::deque<CSPipeRecord> m_commandRecords;
    std::deque<CSPipeRecord> m_waveRecords;
    std::string m_output;
    std::vector<std::string> m_errors;
};

// The tag of a record, or the binary record's byte in hex.
std::string TagOf(const CSPipeRecord &record);
// "tag field field ..." of each record, one a line, for comparisons in tests.
std::string Describe(const std::vector<CSPipeRecord> &records);
// The same of a reply without its "e", a composite value dump in hex after its record.
std::string ReplyText(const std::vector<CSPipeRecord> &records);

} // namespace maxeltest
