// Code generation of calls of VITAL subprograms that have a built-in object
// (CSVitalCodeGen.cpp).
#pragma once

class CSElabInfo;
class CSEId;
class CSFunctionCall;

// Whether the call is run by a built-in object: the callee's VITAL function number has an
// object, the record is no subprogram's (calls inside subprograms run the VHDL body), the
// instance has a position left for another object, and every composite signal actual is a
// whole signal named by a simple name.
bool CSVitalCallIsAccelerable(const CSElabInfo *info, const CSFunctionCall *call, int number);

// A new object of the VITAL function number for the call, appended to the instance's
// objects, with the instructions that bind the actuals into its slot words (once in the
// epilog where the actual allows it) and run it (963) at the insertion point; a function's
// result goes to result. With wire (a concurrent wire or signal delay run by its own
// process) the epilog is current, and the call itself is left out. Answers the object's
// position; -1 when no object was made.
int CSVitalAccelCodeGen(CSElabInfo *info, const CSEId &result, int number, CSFunctionCall *call,
                        int wire);
