// CSProgramAllocator: the operator new and delete of a program (zorak, maxel), which serve small
// blocks from the program's pool; each program defines its pool with the pages it wants.
#pragma once

#include <cstddef>

#include "Zorak/CSBlockPool.h"

// The program's pool: 16 GB of address space, set up before any code runs and never
// destroyed, so that blocks freed by the destructors of static objects at exit still find it.
union CSProgramPool {
    explicit constexpr CSProgramPool(CSBlockPool::Pages pages) : pool(std::size_t{16} << 30, pages)
    {
    }
    ~CSProgramPool() {}
    CSBlockPool pool;
};

// Defined constinit by the program that links CSProgramAllocator.cpp.
extern CSProgramPool TheProgramPool;
