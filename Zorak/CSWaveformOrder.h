// The order of the elements of a waveform: LRM 93 8.4.1 asks for delays in ascending order,
// and the run-time queues transactions in the order it receives them.
#pragma once

class CSExprArray;

// The index of the first element (never the first of the waveform) whose delay is missing,
// literally zero, or a literal not past the previous element's static delay; -1 when every
// element is in order or its delay is not static.
int MisorderedWaveIndex(const CSExprArray *waveform);
