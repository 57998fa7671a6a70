// The output stream over a descriptor that the simulator's pipes use: bytes before a pipe is
// attached, writes cut short and interrupted by signals while a slow reader drains the
// pipe on another thread, a reader that went away, and attaching again.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "Common/CSFdOStream.h"

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int fds[2];
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        read = fds[0];
        write = fds[1];
    }
    ~Pipe()
    {
        if (read >= 0)
            close(read);
    }
};

std::string ReadToEnd(int fd)
{
    std::string data;
    char bytes[4096];
    for (ssize_t n; (n = ::read(fd, bytes, sizeof bytes)) != 0;) {
        if (n > 0)
            data.append(bytes, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    return data;
}

extern "C" void Interrupted(int) {}

TEST(CSFdOStream, BytesBeforeAPipeIsAttachedAreDroppedAndTheStreamStaysGood)
{
    CSFdOStream stream(16);
    stream << "dropped, longer than the buffer" << std::endl;
    EXPECT_TRUE(stream.good());
    Pipe pipe;
    stream.Attach(pipe.write);
    stream << "kept" << std::endl;
    stream.Close();
    stream << "after the close" << std::endl;
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(ReadToEnd(pipe.read), "kept\n");
}

// A reader thread drains a full pipe slowly while the writing thread is interrupted by a
// signal without restart again and again: the writes are cut short or fail with EINTR, and
// every byte still arrives once, in order.
TEST(CSFdOStream, WritesCutShortOrInterruptedGoOnWithTheRest)
{
    struct sigaction action {}, previous{};
    action.sa_handler = Interrupted;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked write returns early
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    Pipe pipe;
    fcntl(pipe.write, F_SETPIPE_SZ, 4096);
    std::string sent;
    for (int i = 0; sent.size() < 600000; ++i)
        sent += "record " + std::to_string(i) + "\n";

    std::string received;
    std::thread reader([&] {
        char bytes[1000];
        for (ssize_t n; (n = read(pipe.read, bytes, sizeof bytes)) != 0;) {
            if (n > 0)
                received.append(bytes, static_cast<size_t>(n));
            std::this_thread::yield();
        }
    });
    std::atomic<bool> writing{true};
    const pthread_t writer = pthread_self();
    std::thread interrupter([&] {
        while (writing) {
            pthread_kill(writer, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    {
        CSFdOStream stream(65536);
        stream.Attach(pipe.write);
        stream.write(sent.data(), static_cast<std::streamsize>(sent.size()));
        stream.flush();
        EXPECT_TRUE(stream.good());
        writing = false;
        interrupter.join();
    } // closes the write end
    reader.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

TEST(CSFdOStream, AReaderThatWentAwayFailsTheStreamUntilTheNextAttach)
{
    std::signal(SIGPIPE, SIG_IGN); // as the simulator runs
    CSFdOStream stream(64);
    {
        Pipe gone;
        stream.Attach(gone.write);
        close(gone.read);
        gone.read = -1;
        stream << "e" << std::endl;
        EXPECT_TRUE(stream.bad());
        stream << "more" << std::endl;
        EXPECT_TRUE(stream.bad());
    }
    Pipe pipe;
    stream.Attach(pipe.write);
    EXPECT_TRUE(stream.good());
    stream << "again" << std::endl;
    EXPECT_TRUE(stream.good());
    stream.Close();
    EXPECT_EQ(ReadToEnd(pipe.read), "again\n");
}

TEST(CSFdOStream, AttachingTheSameDescriptorAgainKeepsItOpen)
{
    Pipe pipe;
    CSFdOStream stream(64);
    stream.Attach(pipe.write);
    stream << "one ";
    stream.Attach(pipe.write);
    stream << "two" << std::endl;
    EXPECT_EQ(stream.GetFd(), pipe.write);
    EXPECT_NE(fcntl(pipe.write, F_GETFD), -1);
    stream.Close();
    EXPECT_EQ(stream.GetFd(), -1);
    EXPECT_EQ(ReadToEnd(pipe.read), "one two\n");
}

} // namespace
