// Browsing the elaborated design from the IDE: the region command (the sub-regions of a
// region, the objects of a region with their values), the update command (current values
// of listed objects) and the waveobj command (whether an object may be probed). Object
// handles name what a listing wrote; the tables that validate them live for the process.
#pragma once

#include "Common/CSError.h"

struct CommandLineReader;

extern const CSError MsgMalformedRegion;  // CSCMD0010
extern const CSError MsgMalformedUpdate;  // CSCMD0011
extern const CSError MsgMalformedWaveObj; // CSCMD0012

// region get_children handle [first [max]]: the region records of the packages and the top
// (handle 0) or of a page of an instance's component instances.
// region get_objects kind handle [first [max]]: type records and object records of a
// page of a region's signals (S), ports (P) or constants and variables (V).
void CmdRegion(CommandLineReader *reader);
// update handle...: an update record with the current value of each listed object.
void CmdUpdate(CommandLineReader *reader);
// waveobj handle [suffix]: checks that the object, or with a suffix a part of it, may be
// probed; writes nothing when it may.
void CmdWaveObj(CommandLineReader *reader);
