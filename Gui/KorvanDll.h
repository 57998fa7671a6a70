// KorvanDll, the IDE's Tcl package "Korvan": its two C entry points.
#pragma once

#include <tcl.h>

extern "C" {

// Called once by the IDE shell before Tcl exists: keeps the shell's words for
// GetOriginalArgs, routes allocation failures to a fatal panic, opens standard descriptors
// that are closed on /dev/null, and lifts the core library's error limit. Returns 0.
int VelmarDoPreInit(int argc, char **argv);

// The package's initialisation procedure, for the shell's main interpreter (the first
// call, which also sets up the console and the transcript streams of the process) and for
// every interpreter that loads the package later (a worker thread's, for example).
int Velmar_Init(Tcl_Interp *interp);
}
