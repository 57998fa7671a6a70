// The built-in numeric_bit (IEEE 1076.3): the 112 routines of CSNumericBitAccelTable.
#pragma once

// Fills CSNumericBitAccelTable; its static object does so once when the library is
// loaded. Constructed a second time it reports the internal error "Bad Numeric_Bit
// initialization" and fills the table again.
struct CSNumericBitAccelInit {
    CSNumericBitAccelInit();
};
