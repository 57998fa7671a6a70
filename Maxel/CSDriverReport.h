// The driver report: "sim drivers name..." lists each named signal's sources with their
// values and pending transactions on standard output.
#pragma once

#include <ostream>

#include "Common/CSError.h"

class CSElabInfo;
class CSRTSignal;
struct CommandLineReader;

extern const CSError MsgMalformedDrivers; // CSCMD0029
extern const CSError MsgDriverRegion;     // CSCMD0030

// The report of one scalar signal (named through the record): a header, then one line per
// source, each driver's followed by the note that names its process's region.
void CSReportDrivers(std::ostream &out, CSRTSignal *signal, CSElabInfo *record);

// "sim drivers name...".
void CmdDrivers(CommandLineReader *reader);
