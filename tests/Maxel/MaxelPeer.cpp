// The connected-mode test peer.
#include "MaxelPeer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "MaxelTestKit.h"

namespace maxeltest {

namespace {

using Clock = std::chrono::steady_clock;

// Truncates to whole milliseconds and clamps at zero, so 0.9 ms left gives 0, which every caller
// treats as the deadline having passed.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void MakePipe(int fds[2])
{
    // Close-on-exec keeps each pipe end out of the child's exec unless ExecChild has put it on one
    // of the child's target numbers.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
}

// Loops over partial writes, so a long command line reaches the pipe whole, and retries a write
// interrupted by a signal.
void WriteAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte or failed write stops silently; with SIGPIPE ignored, a write to a child
        // that is gone fails here instead of killing the test process.
        if (n <= 0)
            return; // the child is gone; the test sees it in what it reads
        done += static_cast<size_t>(n);
    }
}

// In the child: descriptors moved out of the way first, so that a source numbered like a
// target is not overwritten before it is used.
[[noreturn]] void ExecChild(const std::vector<std::pair<int, int>> &targets,
                            const std::string &directory, const std::vector<std::string> &args)
{
    // F_DUPFD_CLOEXEC gives copies numbered 100 or more that close at exec, so only the dup2
    // targets survive into the new program.
    std::vector<std::pair<int, int>> moved;
    for (const auto &[source, target] : targets)
        moved.emplace_back(source < 0 ? -1 : fcntl(source, F_DUPFD_CLOEXEC, 100), target);
    // dup2 clears close-on-exec on the target; a source of -1 (an ExtraFd with parentFd -1) leaves
    // its target number closed.
    for (const auto &[source, target] : moved) {
        if (source < 0)
            close(target);
        else
            dup2(source, target);
    }
    // Exit code 127 from a failed chdir or execv reaches the parent through Reap as the status
    // 127.
    if (chdir(directory.c_str()) != 0)
        _exit(127);
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    // argv[0] is the path given by MaxelPath(), and execv looks it up as given, without searching
    // PATH.
    execv(argv[0], argv.data());
    _exit(127);
}

} // namespace

MaxelPeer::MaxelPeer(const std::string &directory, const std::vector<std::string> &args,
                     bool sendPipes, const std::vector<ExtraFd> &extra)
{
    // A child that is gone makes writes fail; it must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2], output[2], command[2], wave[2];
    MakePipe(input);
    MakePipe(output);
    MakePipe(command);
    MakePipe(wave);
    // The child's command line is the simulator path, the -xi- switch, then the caller's
    // arguments.
    std::vector<std::string> line{MaxelPath(), "-xi-"};
    line.insert(line.end(), args.begin(), args.end());
    // Stdout and stderr share one pipe, so m_output holds both streams interleaved in the order
    // they were written.
    std::vector<std::pair<int, int>> targets{
        {input[0], 0}, {output[1], 1}, {output[1], 2}, {command[1], 3}, {wave[1], 4}};
    for (const ExtraFd &fd : extra)
        targets.emplace_back(fd.parentFd, fd.childFd);
    m_pid = fork();
    if (m_pid == 0)
        ExecChild(targets, directory, line);
    // The parent drops the child's ends; otherwise its own copy of each write end would keep the
    // read ends from ever reaching end of file, and WaitForExit and End would wait out their whole
    // time.
    for (int fd : {input[0], output[1], command[1], wave[1]})
        close(fd);
    for (const ExtraFd &fd : extra) {
        if (fd.parentFd >= 0)
            close(fd.parentFd);
    }
    m_input = input[1];
    m_fds[kCommand] = command[0];
    m_fds[kWave] = wave[0];
    m_fds[kOutput] = output[0];
    if (m_pid < 0)
        throw std::runtime_error("no fork");
    // "pipes 3 4" names the descriptors that ExecChild placed the command and wave pipes on.
    if (sendPipes) {
        const std::vector<CSPipeRecord> reply = Command({"pipes", "3", "4"});
        EXPECT_EQ(Describe(reply), "e\n") << m_output;
    }
}

// Ending happens before the sanitizer checks, so output written while the child quits is included.
MaxelPeer::~MaxelPeer()
{
    if (!m_reaped)
        End();
    // A sanitizer build of the simulator reports into its output.
    EXPECT_EQ(m_output.find("Sanitizer"), std::string::npos) << m_output;
    EXPECT_EQ(m_output.find("runtime error:"), std::string::npos) << m_output;
    for (int &fd : m_fds) {
        if (fd >= 0)
            close(fd);
    }
    if (m_input >= 0)
        close(m_input);
}

// {"pipes","3","4"} is sent as "pipes", 0x01, "3", 0x01, "4", then a line feed.
void MaxelPeer::Send(const std::vector<std::string> &words)
{
    std::string line;
    for (const std::string &word : words)
        line += (line.empty() ? "" : "\x01") + word;
    SendRaw(line + "\n");
}

void MaxelPeer::SendRaw(const std::string &bytes)
{
    if (m_input >= 0)
        WriteAll(m_input, bytes);
}

void MaxelPeer::CloseInput()
{
    if (m_input >= 0)
        close(m_input);
    m_input = -1;
}

void MaxelPeer::CloseCommandPipe()
{
    if (m_fds[kCommand] >= 0)
        close(m_fds[kCommand]);
    m_fds[kCommand] = -1;
}

void MaxelPeer::ReadChannel(int channel)
{
    char bytes[65536];
    const ssize_t count = read(m_fds[channel], bytes, sizeof bytes);
    // An interrupted or would-block read leaves the channel open for the next poll.
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // End of file or a read error marks the channel ended with -1, which drops it from Pump's poll
    // set and makes CommandPipeEnded or WavePipeEnded true.
    if (count <= 0) {
        close(m_fds[channel]);
        m_fds[channel] = -1;
        return;
    }
    if (channel == kOutput) {
        m_output.append(bytes, static_cast<size_t>(count));
        return;
    }
    CSPipeRecordReader &reader = channel == kCommand ? m_commandReader : m_waveReader;
    std::deque<CSPipeRecord> &records = channel == kCommand ? m_commandRecords : m_waveRecords;
    reader.Feed(bytes, static_cast<size_t>(count));
    CSPipeRecord record;
    std::string error;
    // Drains every complete record from the reader; a partial record stays buffered in the reader
    // until the next read completes it.
    for (;;) {
        const CSPipeRecordReader::Status status = reader.Next(record, error);
        if (status == CSPipeRecordReader::Status::kMore)
            break;
        if (status == CSPipeRecordReader::Status::kBad)
            m_errors.push_back((channel == kCommand ? "command pipe: " : "wave pipe: ") + error);
        else
            records.push_back(std::move(record));
    }
}

// The deadline is fixed once, so time spent reading counts against timeoutMs; done() is checked
// before every poll, so already-queued records can satisfy it without waiting.
template <class Done> bool MaxelPeer::Pump(int timeoutMs, Done done)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        pollfd ready[kChannels];
        int open = 0;
        // The poll set is rebuilt each round because ReadChannel may have closed a channel in the
        // round before.
        for (int channel = 0; channel < kChannels; ++channel) {
            if (m_fds[channel] >= 0)
                ready[open++] = {m_fds[channel], POLLIN, 0};
        }
        const int left = MillisecondsLeft(deadline);
        // With every channel ended, nothing more can arrive, so Pump returns done() at once rather
        // than waiting out the time.
        if (open == 0 || left == 0)
            return done();
        // A timeout or an interrupted poll loops back and rechecks the deadline.
        if (poll(ready, static_cast<nfds_t>(open), left) <= 0)
            continue;
        for (int i = 0; i < open; ++i) {
            if (ready[i].revents == 0)
                continue;
            // Each ready descriptor is matched back to its channel by number.
            for (int channel = 0; channel < kChannels; ++channel) {
                if (m_fds[channel] == ready[i].fd)
                    ReadChannel(channel);
            }
        }
    }
    return true;
}

std::vector<CSPipeRecord> MaxelPeer::Reply(int timeoutMs)
{
    std::vector<CSPipeRecord> reply;
    const bool ended = Pump(timeoutMs, [&] {
        while (!m_commandRecords.empty()) {
            reply.push_back(std::move(m_commandRecords.front()));
            m_commandRecords.pop_front();
            // Records after the "e" stay queued for the next Reply, so one read that holds two
            // replies still splits them correctly.
            if (reply.back().spec && reply.back().spec->id == CSPipeRecordId::kEnd)
                return true;
        }
        return false;
    });
    EXPECT_TRUE(ended) << "no end of command within " << timeoutMs << " ms; output:\n"
                       << m_output;
    return reply;
}

std::vector<CSPipeRecord> MaxelPeer::Command(const std::vector<std::string> &words, int timeoutMs)
{
    Send(words);
    return Reply(timeoutMs);
}

// Also true when the command pipe ends with no record, since Pump then returns done() as false.
bool MaxelPeer::NoReplyWithin(int milliseconds)
{
    return !Pump(milliseconds, [&] { return !m_commandRecords.empty(); });
}

std::vector<CSPipeRecord> MaxelPeer::WaveUntil(CSPipeRecordId id, int timeoutMs)
{
    std::vector<CSPipeRecord> records;
    const bool found = Pump(timeoutMs, [&] {
        while (!m_waveRecords.empty()) {
            records.push_back(std::move(m_waveRecords.front()));
            m_waveRecords.pop_front();
            if (records.back().spec && records.back().spec->id == id)
                return true;
        }
        return false;
    });
    EXPECT_TRUE(found) << "no wave record \"" << CSPipeSpec(id).tag << "\" within " << timeoutMs
                       << " ms; read:\n"
                       << Describe(records) << "output:\n"
                       << m_output;
    // Records taken before a timeout have already left the queue, so a failed wait drops them.
    return found ? records : std::vector<CSPipeRecord>();
}

std::vector<CSPipeRecord> MaxelPeer::TakeWave()
{
    Pump(0, [] { return false; });
    std::vector<CSPipeRecord> records(std::make_move_iterator(m_waveRecords.begin()),
                                      std::make_move_iterator(m_waveRecords.end()));
    m_waveRecords.clear();
    return records;
}

bool MaxelPeer::WaitForOutput(const std::string &text, int timeoutMs)
{
    return Pump(timeoutMs, [&] { return m_output.find(text) != std::string::npos; });
}

bool MaxelPeer::WaitForOutputCount(const std::string &text, size_t count, int timeoutMs)
{
    return Pump(timeoutMs, [&] {
        size_t found = 0;
        // Counts occurrences that do not overlap: "aa" in "aaa" counts once.
        for (size_t at = 0; (at = m_output.find(text, at)) != std::string::npos; at += text.size())
            ++found;
        return found >= count;
    });
}

// Polls waitpid without blocking every 2 ms until the child is reaped or the time runs out.
bool MaxelPeer::Reap(int timeoutMs)
{
    if (m_reaped)
        return true;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_reaped = true;
            // A normal exit gives its code; death by signal gives the negative signal number, so
            // SIGKILL gives -9.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            return true;
        }
        // waitpid failing, for example with no such child, gives up at once instead of retrying.
        if (done < 0 || MillisecondsLeft(deadline) == 0)
            return false;
        usleep(2000);
    }
}

int MaxelPeer::WaitForExit(int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Pump(timeoutMs, [&] {
        return m_fds[kCommand] < 0 && m_fds[kWave] < 0 && m_fds[kOutput] < 0;
    });
    // Reap gets only what Pump left of the one deadline, so the whole wait stays within timeoutMs.
    if (!Reap(MillisecondsLeft(deadline)))
        return -1000;
    return m_status;
}

// Only the first End has effect; later calls, and the destructor after it, return the stored
// status.
int MaxelPeer::End(int killAfterMs)
{
    if (!m_reaped) {
        Send({"quit"});
        SendRaw("\x03\n");
        CloseInput();
        // The pipes reach their end before the process can be reaped: the reap waits for
        // what is left of the grace.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(killAfterMs);
        Pump(killAfterMs, [&] {
            return m_fds[kCommand] < 0 && m_fds[kWave] < 0 && m_fds[kOutput] < 0;
        });
        // SIGKILL follows only when the grace is used up, and the second reap allows 10 s so the
        // killed child does not stay a zombie.
        if (!Reap(MillisecondsLeft(deadline))) {
            kill(m_pid, SIGKILL);
            Reap(10000);
        }
    }
    Pump(0, [] { return false; });
    return m_status;
}

std::string TagOf(const CSPipeRecord &record)
{
    if (record.spec)
        return record.spec->tag;
    if (record.binary) {
        char hex[8];
        // A byte tag prints as two hex digits: 247 gives "f7".
        std::snprintf(hex, sizeof hex, "%02x", record.binary->tag);
        return hex;
    }
    return "?";
}

// A record tagged "o" with fields 0, bits, 2 and 100 gives the line "o 0 bits 2 100".
std::string Describe(const std::vector<CSPipeRecord> &records)
{
    std::string text;
    for (const CSPipeRecord &record : records) {
        text += TagOf(record);
        for (const std::string &field : record.fields)
            text += " " + field;
        text += "\n";
    }
    return text;
}

std::string ReplyText(const std::vector<CSPipeRecord> &records)
{
    std::string text;
    for (const CSPipeRecord &record : records) {
        // The end record is skipped, so an empty reply gives an empty string, and records carrying
        // bytes get their hex in brackets.
        if (record.spec && record.spec->id == CSPipeRecordId::kEnd)
            continue;
        text += TagOf(record);
        for (const std::string &field : record.fields)
            text += " " + field;
        if (!record.bytes.empty())
            text += " [" + korvantest::ToHex(record.bytes) + "]";
        text += "\n";
    }
    return text;
}

} // namespace maxeltest
