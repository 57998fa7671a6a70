// The routine tables of the accelerated numeric packages and the checked call.
#include "VhdlVM/CSAccelRoutines.h"

#include <cstdlib>

#include "Common/CSError.h"

CSAccelFunction CSStdLogicArithAccelTable[kCSStdLogicArithRoutines];
CSAccelFunction CSNumericBitAccelTable[kCSNumericBitRoutines];
CSAccelFunction CSNumericStdAccelTable[kCSNumericStdRoutines];

void CSAccelCall(CSAccelFunction const *table, int count, int n, DWORD *result, DWORD *a, DWORD *b)
{
    if (n < 0 || n >= count || !table[n]) {
        CSINTERR("Bad acceleration call");
        std::abort(); // an exit function that returns must not let the run go on
    }
    table[n](result, a, b);
}
