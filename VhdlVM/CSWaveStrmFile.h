// CSWaveStrmFile: the locked output stream of the wave pipe, which carries the time marks
// of the kernel and the status, stack and value records of the simulator front end to
// the IDE.
#pragma once

#include "Common/CSFdOStream.h"

// The wave pipe's stream: a buffer of kBufferSize bytes, so that pipe writes are large.
// Lock order: the front end's output lock, then this stream's lock, then the kernel's
// time lock.
class CSWaveStrmFile : public CSFdOStream {
public:
    static constexpr size_t kBufferSize = 65472;

    CSWaveStrmFile() : CSFdOStream(kBufferSize) {}
};

// Holds the wave stream's lock for the scope it lives in.
using CSWaveStrmLocker = CSFdOStreamLocker;

// The one wave stream of the program; the front end attaches it to the wave pipe.
extern CSWaveStrmFile CSWaveStrm;
