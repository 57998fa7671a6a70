// The IDE command protocol of connected mode: the command table, which command is accepted
// in which state, the end-of-command record, and the commands of the protocol itself
// (pipes, sources, .sep).
#pragma once

#include "Common/CSError.h"

struct CommandLineReader;

// The location of every command message: the pipe and the command's line number.
inline constexpr const char *kPipeLocation = "<pipe>";

extern const CSError MsgUnknownCommand;     // CSCMD0000
extern const CSError MsgWrongArgumentCount; // CSCMD0001
extern const CSError MsgBadPipeHandles;     // CSCMD0002
extern const CSError MsgNotWhileRunning;    // CSCMD0003
extern const CSError MsgNotBeforeElab;      // CSCMD0004
extern const CSError MsgMalformedCommand;   // CSCMD0005

using CommandHandler = void (*)(CommandLineReader *reader);

struct SimCommand {
    const char *name; // interned once the table is prepared
    CommandHandler handler;
};

// Interns the names of the command table and sorts it by their addresses, once.
void PrepareCommandTable();
// The entry of a command name (compared exactly), or null.
const SimCommand *LookupCommand(const char *name);

// What the command loop does after a line.
enum class CommandOutcome {
    kReply,   // the end-of-command record follows
    kNoReply, // refused before elaboration: no record
    kEndLoop, // quit while a run was active: the loop ends without a record
};
// Gates the line's command by the session state and runs it.
CommandOutcome DispatchCommand(CommandLineReader *reader);

// The end-of-command record "e" on the command pipe, under the output lock; false when the
// command pipe has failed (the IDE closed it).
bool WriteEndOfCommand();

// pipes cmd-fd wave-fd: attaches the two streams to inherited FIFOs opened for writing.
void CmdPipes(CommandLineReader *reader);
// sources: one source record per source file with a debug line table.
void CmdSources(CommandLineReader *reader);
// .sep: from the next line on, fields are separated by blanks.
void CmdSetSeparator(CommandLineReader *reader);

// Parses a whole decimal (digits only, no sign) that fits in an int; false otherwise.
bool ParseWholeDecimal(const char *text, int &value);
