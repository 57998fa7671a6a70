// The standard channels of KorvanDll's interpreters: Tcl's stdout and stderr written into
// cout and cerr, and so into the transcript.
#pragma once

#include <tcl.h>

// Gives the calling thread standard output and error channels of the console type ("console1",
// "console2"; unbuffered, LF, UTF-8) and registers them in interp. Standard channels are per
// thread: every thread that initialises an interpreter calls this; a thread whose channels
// are routed already only registers them in the new interpreter.
void CSRouteStdChannels(Tcl_Interp *interp);
