// The built-in std_logic_arith: the 102 routines of CSStdLogicArithAccelTable.
#pragma once

// Fills CSStdLogicArithAccelTable; its static object does so once when the library is
// loaded. Constructed a second time it reports the internal error "Bad std-logic arith
// initialization" and fills the table again.
struct CSStdLogicArithAccelInit {
    CSStdLogicArithAccelInit();
};
