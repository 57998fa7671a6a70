// The utility commands of ::Korvan:: that the IDE's scripts need from the platform and the
// core library.
#pragma once

#include <tcl.h>

int CSGetOriginalArgsCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSPipeCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSGetPlatformCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSGetHostNameCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSGetConfigValueCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
// Source filename: evaluates a script file stored scrambled with the installation's keystream
// (the branding file's), with CRLF line ends read as LF.
int CSSourceCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
// ConvertToHtmlString str col tabwidth: {html newcol}, one "&#N;" per character from 127 on.
int CSConvertToHtmlStringCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSConvertToRgbCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
