// The command table, the gating of commands by the session state, and the commands of the
// protocol itself.
#include "Maxel/CSCommandProtocol.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>

#include "Common/CSFdOStream.h"
#include "Common/CSPipeRecords.h"
#include "Common/CSStringHash.h"
#include "Maxel/CSBreakPoints.h"
#include "Maxel/CSCommandInterpreter.h"
#include "Maxel/CSCommandReader.h"
#include "Maxel/CSFaultGuard.h"
#include "Maxel/CSForceCommand.h"
#include "Maxel/CSRegionCommands.h"
#include "Maxel/CSWaveProbes.h"
#include "VhdlVM/CSRTDebugFile.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSWaveStrmFile.h"

// Command messages never count towards the error limit. CSCMD0002 is an error, not an
// internal error: a bad "pipes" must leave the session open for a good one.
const CSError MsgUnknownCommand(CSErr_Error, "CSCMD0000", "Unknown command '%s'", 0);
const CSError MsgWrongArgumentCount(CSErr_Error, "CSCMD0001",
                                    "Wrong number of arguments (%d), Usage: %s", 0);
const CSError MsgBadPipeHandles(CSErr_Error, "CSCMD0002",
                                "Could not convert to C file handles (%s, %s)", 0);
const CSError MsgNotWhileRunning(CSErr_Error, "CSCMD0003",
                                 "Command '%s' not allowed while simulation is running. Please "
                                 "stop the simulator first",
                                 0);
const CSError MsgNotBeforeElab(CSErr_Error, "CSCMD0004",
                               "Not expecting command '%s' before elaboration", 0);
const CSError MsgMalformedCommand(CSErr_Error, "CSCMD0005", "Malformed command. Usage: %s", 0);

namespace {

// The names are interned and the table sorted by their addresses before the first lookup.
SimCommand SimCommandTable[] = {
    {"pipes", CmdPipes},           {"elab", CmdElab},           {"run", CmdRun},
    {"quit", CmdQuit},             {"sources", CmdSources},     {"tb", CmdTraceback},
    {".sep", CmdSetSeparator},     {"region", CmdRegion},       {"update", CmdUpdate},
    {"waveobj", CmdWaveObj},       {"sim", CmdSim},             {"wave", CmdWave},
    {"separator", CmdSeparator},   {"wavedel", CmdWaveDel},
};

bool Is(const char *name, const char *command)
{
    return std::strcmp(name, command) == 0;
}

// What may be sent before the design is elaborated.
bool AllowedBeforeElab(const char *name)
{
    return Is(name, "pipes") || Is(name, "quit") || Is(name, ".sep") || Is(name, "elab");
}

// An inherited descriptor that the IDE may name as a pipe: an open FIFO, written to.
bool IsWritableFifo(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    const int access = flags & O_ACCMODE;
    struct stat status {};
    return (access == O_WRONLY || access == O_RDWR) && fstat(fd, &status) == 0 &&
           S_ISFIFO(status.st_mode);
}

// A pipe handle: a whole decimal, 3 or more (never a standard stream), naming a writable
// FIFO; not the descriptor the other stream holds now.
bool ParsePipeHandle(const char *text, const CSFdOStream &otherStream, int &fd)
{
    return ParseWholeDecimal(text, fd) && fd >= 3 && fd != otherStream.GetFd() &&
           IsWritableFifo(fd);
}

} // namespace

bool ParseWholeDecimal(const char *text, int &value)
{
    const char *end = text + std::strlen(text);
    if (text == end || !std::all_of(text, end, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::from_chars_result result = std::from_chars(text, end, value, 10);
    return result.ec == std::errc() && result.ptr == end;
}

void PrepareCommandTable()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    for (SimCommand &command : SimCommandTable)
        command.name = CSStringHash::Get(command.name);
    std::sort(std::begin(SimCommandTable), std::end(SimCommandTable),
              [](const SimCommand &a, const SimCommand &b) {
                  return std::less<const char *>()(a.name, b.name);
              });
}

const SimCommand *LookupCommand(const char *name)
{
    // A name never interned is no command: a lookup that does not insert keeps what the
    // pipe sends out of the process-wide table.
    const char *interned = CSStringHash::Lookup(name);
    if (!interned)
        return nullptr;
    const auto found = std::lower_bound(std::begin(SimCommandTable), std::end(SimCommandTable),
                                        interned, [](const SimCommand &entry, const char *key) {
                                            return std::less<const char *>()(entry.name, key);
                                        });
    return found != std::end(SimCommandTable) && found->name == interned ? found : nullptr;
}

CommandOutcome DispatchCommand(CommandLineReader *reader)
{
    const char *name = reader->fields[0];
    if (!DesignElaborated.load(std::memory_order_acquire) && !AllowedBeforeElab(name)) {
        MsgNotBeforeElab.PrintSourceL(kPipeLocation, reader->line, name);
        return CommandOutcome::kNoReply;
    }
    if (RunActive.load(std::memory_order_acquire)) {
        if (Is(name, "pause")) {
            PauseSimulation(false);
            return CommandOutcome::kReply;
        }
        if (Is(name, "quit")) {
            CmdQuit(reader);
            return CommandOutcome::kEndLoop;
        }
        if (CSRTKernel::UserBreakInitiated.load(std::memory_order_acquire) < 2) {
            MsgNotWhileRunning.PrintSourceL(kPipeLocation, reader->line, name);
            return CommandOutcome::kReply;
        }
        if (Is(name, "run")) {
            ContinueRun(reader);
            return CommandOutcome::kReply;
        }
    }
    if (const SimCommand *command = LookupCommand(name))
        command->handler(reader);
    else
        MsgUnknownCommand.PrintSourceL(kPipeLocation, reader->line, name);
    return CommandOutcome::kReply;
}

bool WriteEndOfCommand()
{
    CSMutexLocker hold(OutputLock);
    CSFdOStreamLocker stream(CSCmdStrm);
    CSWritePipeRecord(CSCmdStrm, CSPipeRecordId::kEnd);
    return !CSCmdStrm.fail();
}

void CmdPipes(CommandLineReader *reader)
{
    if (reader->count != 3) {
        MsgWrongArgumentCount.PrintSourceL(kPipeLocation, reader->line, reader->count,
                                           "pipes cmd-fd wave-fd");
        return;
    }
    int commandFd = -1;
    int waveFd = -1;
    if (!ParsePipeHandle(reader->fields[1], CSWaveStrm, commandFd) ||
        !ParsePipeHandle(reader->fields[2], CSCmdStrm, waveFd) || commandFd == waveFd) {
        MsgBadPipeHandles.PrintSourceL(kPipeLocation, reader->line, reader->fields[1],
                                       reader->fields[2]);
        return;
    }
    // Children of the simulator (none today) must not keep the IDE's pipes open.
    fcntl(commandFd, F_SETFD, FD_CLOEXEC);
    fcntl(waveFd, F_SETFD, FD_CLOEXEC);
    CSMutexLocker hold(OutputLock);
    CSCmdStrm.Attach(commandFd);
    CSWaveStrm.Attach(waveFd);
    SetFaultGuardWavePipe(waveFd);
}

void CmdSources(CommandLineReader *)
{
    CSMutexLocker hold(OutputLock);
    CSFdOStreamLocker stream(CSCmdStrm);
    const int files = CSRTDebugFile::GetNumDbgFiles();
    for (int id = 0; id < files; ++id) {
        const CSRTDebugFile *table = CSRTDebugFile::GetDbgFileInfoById(id);
        if (table && table->GetNumLines() > 0)
            CSWritePipeRecord(CSCmdStrm, CSPipeRecordId::kSource, id, table->GetName());
    }
}

void CmdSetSeparator(CommandLineReader *reader)
{
    reader->separator = ' ';
}
