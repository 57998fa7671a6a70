// CSSignalAttrScanner, the visitor that records how a unit uses its signals (sensitivity,
// attributes taken, drivers, signal parameters) in the signals' usage marks, and the
// driver record CSSignalAssignAttrs of signal assignments.
#pragma once

#include "Expressions/CSExpr.h"

class CSName;
class CSProcess;

// The process of a signal assignment and the two extra marks its targets take.
struct CSSignalAssignAttrs {
    CSSignalAssignAttrs(CSProcess *process, int first, int second)
        : process(process), first(first), second(second)
    {
    }

    CSProcess *process; // the process holding the assignment; not owned
    int first;          // nonzero: targets also get CSSigAssignFirst
    int second;         // nonzero: targets also get CSSigAssignSecond
};

// What the scanner marks on each signal it meets.
enum CSSignalAttrScannerMode : int {
    CSScanSensitive = 0, // sensitivity lists, prefixes of 'EVENT and 'LAST_EVENT
    CSScanActive = 1,    // prefixes of 'ACTIVE and 'LAST_ACTIVE
    CSScanLastValue = 2, // prefixes of 'LAST_VALUE
    CSScanDriver = 3,    // targets of signal assignments, with a CSSignalAssignAttrs
    CSScanAssignSecond = 4,
    CSScanOutParam = 5, // actuals of signal parameters that are written
    CSScanInParam = 6,  // actuals of signal parameters of interpreted subprograms read
    CSScanSimAttr = 7,  // scalar prefixes of simulation attributes; scalar actuals of
                        // accelerated subprograms
};

class CSSignalAttrScanner : public CSExprIterHelper {
public:
    CSSignalAttrScanner() = default;
    // attrs is used in CSScanDriver mode only.
    CSSignalAttrScanner(CSSignalAttrScannerMode mode, CSSignalAssignAttrs *attrs)
        : m_mode(mode), m_attrs(attrs)
    {
    }

    // Name references mark their signal; in CSScanSensitive mode a prefixed name marks its
    // base signal as well.
    void ActOn(CSExpr *expr) override;
    // Marks one signal of this unit; an alias scans the name it stands for.
    void HandleName(CSName *name);
    void MarkName(CSName *name) { HandleName(name); }
    // Scans the entries, the last first; a null list scans nothing.
    void ScanExprArray(CSExprArray *list);

private:
    CSSignalAttrScannerMode m_mode = CSScanSensitive;
    CSSignalAssignAttrs *m_attrs = nullptr; // not owned
};
