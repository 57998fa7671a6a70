// CSRunCode, the interpreter of the intermediate code, and the globals that describe the
// code it is running.
#pragma once

class CSElabInfo;
class CSRTProcessBase;
class CSRTStack;

// The running code, for the run-time error reports. The interpreter runs on one thread
// at a time (elaboration, then simulation) and these are not locked. An end instruction
// clears them; an exception leaves them set, so the reports of its catchers still see the
// failing statement.
extern CSRTStack *CSCurrentStack;       // subprogram call stack of the running code, or null
extern const short *CSCurrentStatement; // the last statement marker run, or null
extern CSElabInfo *CSCurrentElabInfo;   // the record whose frame is current, or null
// The process on whose behalf code or a VITAL object runs, or null.
extern CSRTProcessBase *CSCurrentProcess;

// Frees the call stack that a run-time error left to its reports and clears the globals
// above: the next design starts afresh.
void CSForgetFailedRun();

// Runs code from the instruction at code in the frame of info until an end instruction,
// and returns the call stack to keep (null: the run did not stop inside a subprogram).
// process is the process the code runs for (null for elaboration code, resolution and
// conversion functions); savedStack, the stack a process kept from its last run when it
// waited inside a subprogram, resumes it (code and info are then ignored): every
// activation on it gets its frame back and the innermost goes on at its top item's next
// instruction, which the process has set to its resume address. statement is the marker
// to make current at the start. Before the call, the units that the code names are
// installed in the unit table.
//
// A CException (a CSSimException of a run-time error included) leaves the run: the
// interpreter writes "Exception occurred. Cannot continue simulation" to the error stream,
// marks the simulation ended and lets the same exception pass; the call stack is left to
// the catchers' reports (CSRTStack::DeleteAll frees it). An illegal instruction (an unassigned
// opcode, the sentinel 976 or any word above 975) is the internal error "Illegal instruction %d".
CSRTStack *CSRunCode(const short *code, CSElabInfo *info, CSRTProcessBase *process,
                     CSRTStack *savedStack, const short *statement);

// CSRunCode's common case, a process's run from the start of its code without a call stack
// kept from an earlier run (a process without WAIT statements), with the frame of info
// installed first: one call less and none of the resumption's work on every run.
void CSRunProcessCode(const short *code, CSElabInfo *info, CSRTProcessBase *process);
