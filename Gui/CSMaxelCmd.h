// The Tcl commands of the simulator process interface (::Korvan::Maxel*); each acts on the
// current simulator (CSMaxel::GetTheSimulator).
#pragma once

#include <tcl.h>

// Each is a Tcl object command that ignores its ClientData and looks up the current simulator on
// every call, so a missing simulator is handled inside each command.
int CSMaxelExistsCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSMaxelStartCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSMaxelGetStateCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
// Accepted only while the simulator is stopped; for "run" the simulator's reply is left as the
// result instead of a boolean.
int CSMaxelSendCommandCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSMaxelKillCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSMaxelStopCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSMaxelSetListnerCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSMaxelGetWaveFileHandleCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSMaxelGetSourceFilesCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
// An unknown file is reported by a printed message and an empty TCL_OK result, not by a Tcl error.
int CSMaxelRequestBreakptCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSMaxelGetBreakptsCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
