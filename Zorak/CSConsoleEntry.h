// The console entry that the analyser and the simulator front end share: the run under the
// abnormal-termination report, the removal of consumed arguments and the silent pre-scan.
#pragma once

#include <string>

// Runs mainFunction with the arguments and returns its status. A fatal signal (segmentation
// fault, bus error, illegal instruction, arithmetic fault) or an exception that leaves
// mainFunction first writes the abnormal-termination report on the error stream; the process
// then ends as the signal or the exception would have ended it.
int CSRunConsoleMain(int argc, char **argv, int (*mainFunction)(int, char **));

// The program's word in the abnormal-termination report ("Compiler" unless set); set it
// before the contact below.
void CSSetAbnormalTerminationTool(const char *toolWord);

// The maker and the address that the abnormal-termination report names, once the branding
// values are known; the report names none before.
void CSSetAbnormalTerminationContact(const char *oemName, const char *bugReportUrl);

// Writes the abnormal-termination report on the error stream with write alone, so that a
// signal handler may call it.
void CSWriteAbnormalTerminationReport();

// Removes count entries at index, moving every later entry count places down, and lowers argc
// by count.
void RemoveArguments(char **argv, int &argc, int index, int count);

// 1 when one of argv[1] to argv[argc-1] is "-s" in any case, else 0.
int HasSilentOption(int argc, char **argv);

// Everything reported goes where standard output goes (-nostderr): standard error becomes a
// duplicate of standard output when the two are not the same file already.
void JoinErrorStreamToOutput();

// The program's name for a usage text: the base name of its path without the extension,
// lower-cased; fallback when nothing is left.
std::string CSConsoleProgramName(const char *path, const char *fallback);
