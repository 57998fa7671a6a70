// CSPelorinFeedback: the front end's side of the kernel's feedback interface in connected
// mode: whether a design is there to pause, the region handles of stack levels, the stack
// report of a pause on the wave pipe, and the breakpoint test.
#pragma once

#include "VhdlVM/CSRTKernel.h"

class CSPelorinFeedback : public CSGuiFeedBack {
public:
    // True once the elaboration thread has stored the elaborated design.
    int IsActive() override;
    // Registers the record's region (the IDE may send the handle back); 0 for none.
    unsigned GetRegionHandle(CSElabInfo *scope) override;
    // Unless quit is running: the tb note the first time, a "T" time mark, then "B" 0, a
    // "B" 1 line per stack level (at most 100) and "B" 2 with the message, all under the
    // wave stream's lock.
    void ReportStop(const char *message) override;
    // Asks the breakpoints whether the run stops at the marked statement of line; command
    // receives the breakpoint's command text (or null).
    int CheckBreakPoint(CSRTDbgLineInfo *line, const char **command) override;
};

// The one feedback object of the process.
extern CSPelorinFeedback PelorinFeedback;
