// Internals shared by the files of KorvanDll: the namespace of its commands, the start-up
// state of the process and the argument check of its commands.
#pragma once

#include <string>
#include <tcl.h>
#include <vector>

// Every command and variable of the package lives in this namespace.
inline constexpr char kKorvanNamespace[] = "::Korvan::";

// What start-up records for the whole process.
struct CSKorvanProcess {
    std::vector<std::string> shellArguments; // the shell's argv, argv[0] first
    Tcl_Interp *mainInterp = nullptr;        // the interpreter of the first Velmar_Init
    Tcl_ThreadId mainThread = nullptr;       // the thread of that interpreter
};
CSKorvanProcess &CSTheKorvanProcess();

// Tcl's wrong-arguments message showing the command word and the usage text; TCL_ERROR.
int CSWrongArgs(Tcl_Interp *interp, Tcl_Obj *const objv[], const char *usage);
