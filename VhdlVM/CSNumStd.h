// The built-in numeric_std (IEEE 1076.3): the 114 routines of CSNumericStdAccelTable.
#pragma once

// Fills CSNumericStdAccelTable; its static object does so once when the library is
// loaded. Constructed a second time it reports the internal error "Bad Numeric_Std
// initialization" and fills the table again.
struct CSNumericStdAccelInit {
    CSNumericStdAccelInit();
};
