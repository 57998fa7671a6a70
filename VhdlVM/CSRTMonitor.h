// CSRTMonitor: process 0, which records the watched signals whenever one of them has an
// event; the kernel runs it first in the initialisation cycle and after every signal
// update in which it was scheduled.
#pragma once

#include "VhdlVM/CSRTProcess.h"

class CSRTMonitor : public CSRTProcessBase {
    DECLARE_DYNAMIC(CSRTMonitor)

public:
    // A process without instance or statement.
    CSRTMonitor() : CSRTProcessBase(nullptr, static_cast<CSStatement *>(nullptr)) {}

    void Schedule() { m_scheduled = 1; }
    int IsScheduled() const { return m_scheduled; }
    // Duplicated instances share the one monitor.
    CSRTProcessBase *DupElab(CSElabInfo *) override { return this; }

protected:
    // A monitor's Run starts by clearing the flag.
    void ClearScheduled() { m_scheduled = 0; }

private:
    int m_scheduled = 0; // an event of a watched signal happened in this cycle
};
