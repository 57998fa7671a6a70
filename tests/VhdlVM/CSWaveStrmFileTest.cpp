// The wave stream on a real pipe read by a second thread: the time marks' bytes in both
// forms, the marks that are not written, and the progress marks of a connected run.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

#include "Common/CSGlobals.h"
#include "KernelTestKit.h"
#include "TestSupport.h"
#include "VhdlVM/CSWaveStrmFile.h"

namespace {

using namespace kerneltest;

// A pipe whose read end a thread of its own drains until the write end is closed. The
// thread polls, so that it also ends when the test gives up waiting.
class PipeReader {
public:
    PipeReader()
    {
        if (pipe2(m_fds, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        m_thread = std::thread([this] { Drain(); });
    }
    ~PipeReader()
    {
        m_stop = true;
        m_thread.join();
        close(m_fds[0]);
        if (m_fds[1] >= 0)
            close(m_fds[1]);
    }
    PipeReader(const PipeReader &) = delete;
    PipeReader &operator=(const PipeReader &) = delete;

    // The write end, now owned by the caller.
    int TakeWriteEnd()
    {
        const int fd = m_fds[1];
        m_fds[1] = -1;
        return fd;
    }
    // Waits until what was read satisfies the test, or the write end is closed, for at
    // most 10 s; returns what was read.
    std::string WaitFor(const std::function<bool(const std::string &)> &test)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait_for(hold, std::chrono::seconds(10),
                           [&] { return m_closed || test(m_data); });
        return m_data;
    }
    std::string WaitForEnd()
    {
        return WaitFor([](const std::string &) { return false; });
    }

private:
    void Drain()
    {
        while (!m_stop) {
            pollfd ready{m_fds[0], POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0)
                continue;
            char bytes[4096];
            const ssize_t count = read(m_fds[0], bytes, sizeof bytes);
            if (count < 0 && errno == EINTR)
                continue;
            std::lock_guard<std::mutex> hold(m_lock);
            if (count <= 0)
                m_closed = true;
            else
                m_data.append(bytes, static_cast<size_t>(count));
            m_changed.notify_all();
            if (m_closed)
                return;
        }
    }

    int m_fds[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_data;
    bool m_closed = false;
};

// The wave stream attached to a pipe for the test's lifetime; time marks start afresh.
class CSWaveStrmFileTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        CSRTKernel::LastWaveMark = {};
        CSWaveStrm.Attach(m_pipe.TakeWriteEnd());
    }
    void TearDown() override
    {
        CSWaveStrm.Close();
        CSRTKernel::LastWaveMark = {};
        CSRTKernel::SimulationStarted = 0;
        KernelTest::TearDown();
    }

    // Closes the stream and returns everything the pipe carried, in hex.
    std::string PipeBytes()
    {
        CSWaveStrm.Close();
        return korvantest::ToHex(m_pipe.WaitForEnd());
    }

    PipeReader m_pipe;
};

void SetTime(int started, int64_t time, int delta)
{
    CSRTKernel::SimulationStarted = started;
    CSRTKernel::CurrentTime = time;
    CSRTKernel::CurrentDelta = delta;
}

struct MarkStep {
    int started; // the simulation state
    int64_t time;
    int delta;
    char mark;
    const char *bytes; // what the mark adds to the pipe, in hex
};

TEST_F(CSWaveStrmFileTest, TimeMarksHaveTheirTextAndBinaryBytes)
{
    const MarkStep steps[] = {
        {2, 0, 0, 'Z', "5a 01 30 01 30 0a"}, // the first mark is text
        {2, 0, 0, 'Z', ""},                  // same time and delta
        {2, 0, 0, 'T', "54 01 30 01 30 0a"}, // a T after a Z of the same time
        {2, 0, 0, 'T', ""},
        {2, 0, 1, 'Z', "ee 03 00 00 01"},               // a later delta: step 0
        {2, 250, 2, 'Z', "ee 06 00 03 d0 90 00 02"},    // 250 ps = 250000 fs
        {2, 250, 2, 'T', "54 01 32 35 65 34 01 32 0a"}, // "25e4"
        {2, 100, 0, 'Z', ""},                           // never backwards
        {2, 300, 0, 'Z', "ee 04 c3 50 00 00"},          // 50000 fs in two bytes
        // 5e9 fs need eight bytes; the delta's low 16 bits.
        {2, 5000300, 70000, 'Z', "ee 0a 00 00 00 01 2a 05 f2 00 11 70"},
        {2, CSTimeHigh, 0, 'Z', ""}, // the largest time is no time
    };
    std::string expected;
    for (const MarkStep &step : steps) {
        SetTime(step.started, step.time, step.delta);
        CSRTKernel::WriteTimeToWave(step.mark);
        if (*step.bytes)
            expected += (expected.empty() ? "" : " ") + std::string(step.bytes);
    }
    // Once the simulation has ended, the last real time is marked.
    SetTime(-1, CSTimeHigh, 0);
    CSRTKernel::PreviousNow = 6000000;
    CSRTKernel::PreviousDelta = 3;
    CSRTKernel::WriteTimeToWave('T');
    expected += " 54 01 36 65 39 01 33 0a"; // "6e9"

    EXPECT_EQ(PipeBytes(), expected);
    EXPECT_EQ(CSRTKernel::LastWaveMark.time, 6000000);
    EXPECT_EQ(CSRTKernel::LastWaveMark.mark, 'T');
}

TEST_F(CSWaveStrmFileTest, AtFemtosecondResolutionTheStepIsCountedInFemtoseconds)
{
    CSSetResolution(0, 1);
    CSRTKernel::LastWaveMark = {1000, 0, 'Z'};
    SetTime(2, 1200, 0);
    CSRTKernel::WriteTimeToWave('Z');
    EXPECT_EQ(PipeBytes(), "ee 03 c8 00 00");
}

TEST_F(CSWaveStrmFileTest, TextMarksReachThePipeAtOnce)
{
    SetTime(2, 0, 0);
    CSRTKernel::WriteTimeToWave('Z');
    const std::string text = "Z\x01"
                             "0\x01"
                             "0\n";
    EXPECT_EQ(m_pipe.WaitFor([&](const std::string &data) { return data == text; }), text);
}

// Connected to the IDE, the progress thread writes a T mark half a second into the run;
// the design's only process waits for it on the pipe before it lets the run end.
TEST_F(CSWaveStrmFileTest, AConnectedRunMarksItsTimeOnThePipe)
{
    CSIsConnected = 1;
    bool marked = false;
    {
        Design design;
        new Process("waiter", [&](Process &, int) {
            const std::string data = m_pipe.WaitFor(
                [](const std::string &bytes) { return bytes.find('T') != std::string::npos; });
            marked = data.rfind("T\x01"
                                "0\x01"
                                "0\n",
                                0) == 0;
        });
        design.Start(CSTimeHigh);
    }
    CSIsConnected = 0;
    EXPECT_TRUE(marked) << "no T mark of time 0 on the pipe";
}

} // namespace
