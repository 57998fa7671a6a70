// The hand-over of the symbol tables' name cache between threads. The cache is unlocked and
// used by one thread at a time; the simulator's connected mode elaborates, runs and browses
// on different threads in turn. Defined with the cache in CSSymTable.cpp.
#pragma once

// The thread that used the name cache is done with it: the next thread that uses it (after
// synchronising with this one, as a thread join does) becomes its one user.
void CSReleaseNameCacheOwner();
