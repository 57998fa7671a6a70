// A stand-in simulator for the IDE's simulator interface tests: it speaks maxel's connected
// mode on real pipes (commands on standard input, replies on the command pipe, status on the
// wave pipe), with records written through the shared record table, and it can misbehave
// on request.
//
//   korvan_fakemaxel -xi- [option ...]
//     -log FILE      appends every command it reads (words joined by blanks) to FILE
//     -ignore-quit   ignores "quit" and the end of its input (it must be terminated)
//     -split         writes every record byte by byte
//     -die-on WORD   on the command WORD writes half a record and exits with status 3
//     -stop TEXT     a run ends with a stack report (one frame: region 12, "/top/u1", file
//                    0, line 9) carrying TEXT instead of a plain stop
//     -hold          a run goes on until "pause" arrives
//     -blanks        puts two blanks before every command-pipe record
//     -source ID:NAME  a source file that "sources" reports (repeatable)
//     -hierarchy     answers "region" and "update" commands from a fixed design: region 4
//                    ("/top") under the top, announcing 1200 sub-regions, with signals and
//                    variables of every value kind; the elaboration ends at 0 fs delta 1
//
// Commands: pipes, elab, run, pause, sources, "sim bp set ... file-id line" (answered with a
// breakpoint record), "echo tag field ..." (answered with that record), quit; any other
// command gets an empty reply.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    std::string log;
    bool ignoreQuit = false;
    bool split = false;
    std::string dieOn;
    std::string stopText;
    bool hasStopText = false;
    bool hold = false;
    bool blanks = false;
    bool hierarchy = false;
    std::vector<std::pair<std::string, std::string>> sources;
};

Options g_options;
int g_command = -1;
int g_wave = -1;
int g_nextBreakpoint = 1;

void WriteAll(int fd, const std::string &bytes)
{
    if (fd < 0)
        return;
    if (!g_options.split) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
            if (count <= 0)
                std::exit(4);
            done += static_cast<size_t>(count);
        }
        return;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (write(fd, &bytes[i], 1) != 1)
            std::exit(4);
        if (i % 3 == 2)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

std::string Record(const std::vector<std::string> &fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += '\x01';
        line += fields[i];
    }
    return line + '\n';
}

void Reply(const std::vector<std::string> &fields)
{
    WriteAll(g_command, (g_options.blanks ? "  " : "") + Record(fields));
}

void EndReply()
{
    Reply({"e"});
}

void Status(const std::vector<std::string> &fields)
{
    WriteAll(g_wave, Record(fields));
}

std::vector<std::string> Split(const std::string &line)
{
    std::vector<std::string> words;
    size_t start = 0;
    for (;;) {
        size_t next = line.find('\x01', start);
        words.push_back(line.substr(start, next - start));
        if (next == std::string::npos)
            return words;
        start = next + 1;
    }
}

void Log(const std::vector<std::string> &words)
{
    if (g_options.log.empty())
        return;
    std::ofstream out(g_options.log, std::ios::app);
    for (size_t i = 0; i < words.size(); ++i)
        out << (i ? " " : "") << words[i];
    out << '\n';
}

// The next command line; false at the end of the input.
bool ReadCommand(std::vector<std::string> &words)
{
    std::string line;
    char c;
    for (;;) {
        ssize_t count = read(0, &c, 1);
        if (count <= 0)
            return false;
        if (c == '\n')
            break;
        line += c;
    }
    words = Split(line);
    Log(words);
    return true;
}

void WaitToBeKilled()
{
    // Long enough for any test; never forever, so that a lost process goes away by itself.
    for (int i = 0; i < 600; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::exit(5);
}

void Quit()
{
    if (g_options.ignoreQuit)
        return;
    std::exit(0);
}

void EndRun()
{
    Status({"T", "100e6", "0"});
    if (g_options.hasStopText) {
        Status({"B", "0"});
        Status({"B", "1", "/top/u1", "12", "0", "9"});
        Status({"B", "2", g_options.stopText});
    } else {
        Status({"S"});
    }
}

void Run()
{
    EndReply();
    Status({"R"});
    if (!g_options.hold) {
        EndRun();
        return;
    }
    std::vector<std::string> words;
    while (ReadCommand(words)) {
        if (words[0] == "pause") {
            EndReply();
            EndRun();
            return;
        }
        if (words[0] == "quit")
            Quit();
        EndReply();
    }
    if (g_options.ignoreQuit)
        WaitToBeKilled();
    std::exit(0);
}

void Breakpoint(const std::vector<std::string> &words)
{
    // sim bp set {-option value} file-id line
    std::vector<std::string> fields = {"yb", std::to_string(g_nextBreakpoint++)};
    if (words.size() < 5) {
        EndReply();
        return;
    }
    fields.push_back(words[words.size() - 2]);
    fields.push_back(words[words.size() - 1]);
    for (size_t i = 3; i + 2 < words.size(); ++i)
        fields.push_back(words[i]);
    Reply(fields);
    EndReply();
}

// ---- the fixed design of -hierarchy

constexpr int kSubRegions = 1200;
const std::string kTop = "4";

std::string Handle(uint32_t identity)
{
    return std::to_string((uint64_t{4} << 32) | identity);
}

std::string Big32(uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xff);
    return bytes;
}

struct FakeObject {
    std::string tag;   // S or V
    uint32_t identity; // the low word of the handle
    std::string fields; // class, type, name, and the value field or "" for a dump
    std::string dump;   // the value dump of a composite (without its line feed)
};

std::vector<FakeObject> Objects(bool signals)
{
    if (signals)
        return {
            {"S", 0, "s\x01" "0\x01sl\x01" "3", ""},
            {"S", 4, "s\x01" "2\x01t\x01" "1500", ""},
            {"S", 8, "s\x01" "2\x01t0\x01" "0", ""},
            {"S", 12, "s\x01" "4\x01str", Big32(5) + "hello"},
            {"S", 16, "s\x01" "5\x01slv", Big32(4) + std::string("\x02\x03\x00\x01", 4)},
            {"S", 20, "s\x01" "6\x01ia", Big32(3) + Big32(1) + Big32(2) + Big32(static_cast<uint32_t>(-3))},
            {"S", 24, "s\x01" "7\x01rec", Big32(7) + std::string(8, '\0')},
            {"S", 28, "s\x01" "8\x01" "big", ""},
            {"S", 32, "i\x01" "1\x01port\x01" "5", ""},
        };
    return {
        {"V", 1, "v\x01" "1\x01" "cnt\x01" "10", ""},
        {"V", 2, "c\x01" "1\x01k\x01" "3", ""},
        {"V", 5, "v\x01" "9\x01r\x01" "0.5", ""},
    };
}

bool g_typesSent = false;

void SendTypes()
{
    if (g_typesSent)
        return;
    g_typesSent = true;
    for (const std::vector<std::string> &type : std::vector<std::vector<std::string>>{
             {"t", "0", "STD_LOGIC", "e", "9", "'U'", "'X'", "'0'", "'1'", "'Z'", "'W'", "'L'", "'H'", "'-'"},
             {"t", "1", "INTEGER", "i"},
             {"t", "2", "TIME", "p", "4", "1", "fs", "1000", "ps", "1000000", "ns", "1000000000", "us"},
             {"t", "3", "CHARACTER", "c"},
             {"t", "4", "STRING", "a", "3", "1", "1", "1", "1", "5"},
             {"t", "5", "SLV", "a", "0", "1", "1", "3", "-1", "0"},
             {"t", "6", "IARR", "a", "1", "1", "1", "1", "1", "3"},
             {"t", "7", "REC", "r", "2", "a", "1", "t", "2"},
             {"t", "8", "BIG", "a", "0", "1", "1", "0", "1", "99999", "big"},
             {"t", "9", "REAL", "f"},
         })
        Reply(type);
}

void SendObject(const FakeObject &object)
{
    const std::string line = object.tag + "\x01" + Handle(object.identity) + "\x01" + object.fields;
    WriteAll(g_command, line + "\n" + (object.dump.empty() ? "" : object.dump + "\n"));
}

// region get_children handle count max | region get_objects S|V handle count max
void Region(const std::vector<std::string> &words)
{
    if (words.size() == 5 && words[1] == "get_children") {
        const int count = std::atoi(words[3].c_str());
        const int max = std::atoi(words[4].c_str());
        if (words[2] == "0") {
            Reply({"R", kTop, "0", "/top", "0", "1", std::to_string(kSubRegions), "1"});
        } else if (words[2] == kTop) {
            const int end = max < 0 ? kSubRegions : std::min(kSubRegions, count + max);
            for (int i = count; i < end; ++i)
                Reply({"R", std::to_string(8 + 4 * i), kTop, "/u" + std::to_string(i), "0",
                       std::to_string(i), "0", "0"});
        }
    } else if (words.size() == 6 && words[1] == "get_objects" && words[3] == kTop) {
        SendTypes();
        const std::vector<FakeObject> objects = Objects(words[2] == "S");
        const size_t first = std::strtoul(words[4].c_str(), nullptr, 10);
        const int max = std::atoi(words[5].c_str());
        for (size_t i = first; i < objects.size() && (max < 0 || i < first + max); ++i)
            SendObject(objects[i]);
    }
    EndReply();
}

// update handle ...: the variable cnt counts its updates; every other scalar keeps its value.
void Update(const std::vector<std::string> &words)
{
    static int updates = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == Handle(1))
            Reply({"U", words[i], std::to_string(10 + ++updates)});
        else if (words[i] == Handle(4))
            Reply({"U", words[i], "2500"});
    }
    EndReply();
}

void Execute(const std::vector<std::string> &words)
{
    const std::string &name = words[0];
    if (!g_options.dieOn.empty() && name == g_options.dieOn) {
        WriteAll(g_command, "ys\x01" "0\x01half");
        std::exit(3);
    }
    if (name == "pipes" && words.size() == 3) {
        g_command = std::atoi(words[1].c_str());
        g_wave = std::atoi(words[2].c_str());
        EndReply();
    } else if (name == "elab") {
        EndReply();
        if (g_options.hierarchy)
            Status({"T", "0", "1"});
        Status({"S"});
    } else if (name == "region" && g_options.hierarchy) {
        Region(words);
    } else if (name == "update" && g_options.hierarchy) {
        Update(words);
    } else if (name == "run") {
        Run();
    } else if (name == "sources") {
        for (const auto &[id, file] : g_options.sources)
            Reply({"ys", id, file});
        EndReply();
    } else if (name == "sim" && words.size() > 2 && words[1] == "bp" && words[2] == "set") {
        Breakpoint(words);
    } else if (name == "echo" && words.size() > 1) {
        Reply(std::vector<std::string>(words.begin() + 1, words.end()));
        EndReply();
    } else if (name == "quit") {
        Quit();
    } else if (name == "\x03") {
        // The interrupt line after "quit": nothing to interrupt.
    } else {
        EndReply();
    }
}

} // namespace

int main(int argc, char **argv)
{
    signal(SIGPIPE, SIG_IGN);
    if (argc < 2 || std::strcmp(argv[1], "-xi-") != 0) {
        std::cerr << "fake maxel: connected mode only (-xi-)" << std::endl;
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "-log" && hasValue) {
            g_options.log = argv[++i];
        } else if (option == "-ignore-quit") {
            g_options.ignoreQuit = true;
        } else if (option == "-split") {
            g_options.split = true;
        } else if (option == "-die-on" && hasValue) {
            g_options.dieOn = argv[++i];
        } else if (option == "-stop" && hasValue) {
            g_options.stopText = argv[++i];
            g_options.hasStopText = true;
        } else if (option == "-hold") {
            g_options.hold = true;
        } else if (option == "-hierarchy") {
            g_options.hierarchy = true;
        } else if (option == "-blanks") {
            g_options.blanks = true;
        } else if (option == "-source" && hasValue) {
            const std::string value = argv[++i];
            const size_t colon = value.find(':');
            g_options.sources.emplace_back(value.substr(0, colon), value.substr(colon + 1));
        } else {
            std::cerr << "fake maxel: unknown option " << option << std::endl;
            return 2;
        }
    }
    std::cout << "fake maxel ready" << std::endl;
    std::vector<std::string> words;
    while (ReadCommand(words))
        Execute(words);
    if (g_options.ignoreQuit)
        WaitToBeKilled();
    return 0;
}
