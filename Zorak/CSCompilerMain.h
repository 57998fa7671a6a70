// The analyser's driver: options, start-up, the loop over the design files, the summary, the
// times and the exit status.
#pragma once

// The whole run after the console entry; the exit status (0 when no error was counted).
int CompilerMain(int argc, char **argv);

// The usage text on standard output, the program's name taken from its path.
void PrintCompilerUsage(const char *programPath);

// label, then the time as " %02dh:%02dm:%02ds:%03dms", then an end of line, on standard
// output.
void PrintTime(const char *label, long hours, int minutes, int seconds, int milliseconds);
// The same with a time in milliseconds split into hours (without bound), minutes, seconds
// and milliseconds.
void PrintTimeMs(const char *label, long long milliseconds);

// Milliseconds of a monotonic clock: differences are elapsed times.
long long MonotonicMs();

// Analyses one design file (its path as given; it is cleaned first) as the per-file loop
// does: open, begin the file's first unit, parse to the end, free what the file used. An
// unreadable file is CSVHDL0006.
void AnalyseDesignFile(const char *path);

// Writes "Fatal Error: zorak: Out of memory" and a line feed straight to standard output and
// aborts the process: nothing is freed or flushed.
[[noreturn]] void ZorakOutOfMemory();
