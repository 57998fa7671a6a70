// CSReadIni: maps logical library names to directories from the library-mapping ini file
// (korvan.ini) and sets up the work library named with the option -work.
#pragma once

// workName is the -work argument or null; iniPath the ini file the user gave, or null for
// korvan.ini in the current directory, else in the installation's bin directory. Every
// library of the file's [libraries] sections is registered and announced; a -work name
// that is no VHDL basic identifier ends the run (status 1).
void CSReadIni(const char *workName, const char *iniPath);
