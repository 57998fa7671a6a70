// Child programs of the IDE: pipes, the launch, the output reader thread, the exit report and
// termination.
#include "Gui/CSSpawn.h"

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <initializer_list>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Gui/CSTranscript.h"

namespace {

// The output pipe is read in blocks of at most this many bytes, each passed on with a 0 after
// it.
constexpr size_t kReadBlock = 16383;

// The stop byte that Terminate writes to lorrin; any byte, or the pipe's close, stops it.
constexpr char kStopByte = 0x03;

struct Pipe {
    int read = -1;
    int write = -1;
};

void CloseDescriptor(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void ClosePipes(std::initializer_list<Pipe *> pipes)
{
    for (Pipe *pipe : pipes) {
        CloseDescriptor(pipe->read);
        CloseDescriptor(pipe->write);
    }
}

bool MakePipe(Pipe &made)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    made = {ends[0], ends[1]};
    return true;
}

// The IDE writes into the standard input of children that may have ended: a write error, not
// the end of the IDE.
void IgnoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
}

// lorrin in the directory of the file that holds this library; "" when it is not there.
std::string LorrinPath()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&LorrinPath), &info) || !info.dli_fname)
        return {};
    std::string library = info.dli_fname;
    size_t slash = library.rfind('/');
    std::string directory = slash == std::string::npos ? "." : library.substr(0, slash);
    return CSFindProgram((directory + "/lorrin").c_str());
}

} // namespace

void CSSpawnReader::Write(const char *data, size_t length)
{
    CSWriteTranscript(data, length);
}

void CSSpawnReader::OnExit(const char *program, int32_t exitCode)
{
    if (exitCode != 0)
        std::cout << program << " : failed (exit code " << exitCode << ")" << std::endl;
}

CSSpawn::~CSSpawn()
{
    FinishRun();
}

void CSSpawn::Init(CSSpawnReader *reader)
{
    std::lock_guard<std::mutex> locked(m_lock);
    m_reader = reader;
    m_outputRead = m_inputWrite = m_stopWrite = -1;
    m_exitCode = -1;
    m_program = "";
    m_waiting = m_terminated = false;
}

int CSSpawn::StartChild(int argc, const char *const argv[], int wait, int noStdin, int noStopPipe)
{
    return StartChild(argc, argv, wait, noStdin, noStopPipe, {-1, -1});
}

int CSSpawn::StartChild(int argc, const char *const argv[], int wait, int noStdin, int noStopPipe,
                        const int (&passed)[kCSChildMaxPassed])
{
    if (passed[0] >= 0 && !noStopPipe)
        return 0;
    IgnoreBrokenPipes();
    FinishRun();
    Pipe output, input, stop;
    if (!MakePipe(output) || (!noStdin && !MakePipe(input)) || (!noStopPipe && !MakePipe(stop))) {
        ClosePipes({&output, &input, &stop});
        return 0;
    }
    Init(m_reader);
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_outputRead = output.read;
        m_inputWrite = input.write;
        m_stopWrite = stop.write;
        m_program = argv[0];
        m_exitCode = 0;
    }
    bool launched = Launch(argc, argv, stop.read, input.read, output.write, passed);
    CloseDescriptor(input.read);
    CloseDescriptor(output.write);
    CloseDescriptor(stop.read);
    if (!launched) {
        FinishRun();
        std::cerr << "Error: lorrin: Could not run: " << argv[0] << std::endl;
        return 0;
    }
    if (m_reader)
        m_reader->OnStart();
    m_waiting = wait != 0;
    m_readerThread = std::thread(&CSSpawn::ReadOutput, this);
    if (m_waiting) {
        // All the output reaches the reader before the exit is reported.
        m_readerThread.join();
        ReportExit();
        CloseDescriptor(m_inputWrite);
        m_waiting = false;
    }
    return 1;
}

bool CSSpawn::Launch(int argc, const char *const argv[], int stopRead, int inputRead,
                     int outputWrite, const int (&passed)[kCSChildMaxPassed])
{
    std::vector<std::string> words;
    std::string path;
    if (stopRead >= 0) {
        path = LorrinPath();
        if (path.empty()) {
            std::cerr << "Error: Could not find executable file lorrin" << std::endl;
            return false;
        }
        words = {path, "-m" + std::to_string(kCSChildExtraDescriptor)};
    } else {
        path = CSFindProgram(argv[0]);
        if (path.empty())
            return false;
    }
    words.insert(words.end(), argv, argv + argc);
    std::vector<char *> pointers;
    for (std::string &word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    std::lock_guard<std::mutex> locked(m_lock);
    return m_child.Start(path.c_str(), pointers.data(),
                         {inputRead, outputWrite, outputWrite, stopRead, {passed[0], passed[1]}});
}

void CSSpawn::ReadOutput()
{
    char block[kReadBlock + 1];
    for (;;) {
        ssize_t count = read(m_outputRead, block, kReadBlock);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        block[count] = 0;
        if (m_reader)
            m_reader->Write(block, static_cast<size_t>(count));
    }
    CloseDescriptor(m_outputRead);
    if (!m_waiting)
        ReportExit();
}

void CSSpawn::ReportExit()
{
    m_child.WaitForEnd(-1);
    int32_t exitCode;
    {
        std::lock_guard<std::mutex> locked(m_lock);
        int code = m_child.Reap();
        m_exitCode = exitCode = m_terminated ? 1 : code;
        CloseDescriptor(m_stopWrite);
    }
    if (m_reader)
        m_reader->OnExit(m_program, exitCode);
}

void CSSpawn::Terminate()
{
    std::lock_guard<std::mutex> locked(m_lock);
    pid_t process = m_child.Pid();
    if (process < 0)
        return;
    if (m_stopWrite >= 0) {
        ssize_t ignored = write(m_stopWrite, &kStopByte, 1);
        (void)ignored;
        CloseDescriptor(m_stopWrite);
    }
    // The group holds what the child started too: a grandchild that holds the output pipe
    // would keep the reader thread, and so the caller, waiting.
    killpg(process, SIGKILL);
    m_terminated = true;
}

void CSSpawn::CloseInput()
{
    std::lock_guard<std::mutex> locked(m_lock);
    CloseDescriptor(m_inputWrite);
}

pid_t CSSpawn::GetProcess()
{
    std::lock_guard<std::mutex> locked(m_lock);
    return m_child.Pid();
}

int32_t CSSpawn::GetExitCode()
{
    std::lock_guard<std::mutex> locked(m_lock);
    return m_exitCode;
}

void CSSpawn::FinishRun()
{
    if (m_readerThread.joinable())
        m_readerThread.join();
    std::lock_guard<std::mutex> locked(m_lock);
    CloseDescriptor(m_outputRead);
    CloseDescriptor(m_inputWrite);
    CloseDescriptor(m_stopWrite);
}
