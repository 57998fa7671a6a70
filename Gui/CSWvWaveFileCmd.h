// The Tcl commands of waveform databases: the object command of a database and the script
// class procedure "CSWvWaveFile" that makes new ones.
#pragma once

#include <tcl.h>

#include "Gui/CSTclObj.h"

// The command convention of databases: CSWvWaveFile0, CSWvWaveFile1, ...; the counter is
// shared by every maker of a database command.
CSTclObjClass &CSWaveFileClass();

int CSWvWaveFileCmd(ClientData file, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
// A new, empty database and its command in interp; the command's name is the result, and
// deleting the command deletes the database.
int NewCSWvWaveFileCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
