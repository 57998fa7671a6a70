// The kernel's feedback to the IDE in connected mode.
#include "Maxel/CSPelorinFeedback.h"

#include <iostream>

#include "Common/CSPipeRecords.h"
#include "Maxel/CSBreakPoints.h"
#include "Maxel/CSCommandInterpreter.h"
#include "Maxel/CSRegionRegistry.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSWaveStrmFile.h"

// The single feedback object of the process, defined at namespace scope so that it exists before
// any run starts.
CSPelorinFeedback PelorinFeedback;

namespace {

// Levels of a stack report; the walk counts from 0.
constexpr int kStackReportLevels = 100;

} // namespace

int CSPelorinFeedback::IsActive()
{
    // Both loads use acquire order, so a caller that sees both flags set also sees what was
    // written before they were stored. A design that is elaborated but has no interactive top
    // still counts as inactive.
    return DesignElaborated.load(std::memory_order_acquire) &&
           InteractiveTop.load(std::memory_order_acquire) != nullptr;
}

unsigned CSPelorinFeedback::GetRegionHandle(CSElabInfo *scope)
{
    // The registry returns 0 for a null record or one without a frame, and the same handle each
    // time the same record is passed.
    return RegionRegistry.RegisterInstance(scope);
}

void CSPelorinFeedback::ReportStop(const char *message)
{
    // Once quitting has begun, no stop is reported at all: no note, no time mark and no stack
    // records.
    if (Quitting.load(std::memory_order_acquire))
        return;
    // exchange clears the flag while reading it, so the traceback hint is printed only for the
    // first stop that gets here.
    if (FirstStopNote.exchange(0))
        std::cout << "Note: You can use the command 'tb' to print the traceback (stacktrace)"
                  << std::endl;
    CSRTKernel::WriteTimeToWave('T');
    // The stream lock is held until the function returns, so the start record, each level line and
    // the end record reach the wave pipe as one unbroken block.
    CSWaveStrmLocker hold(CSWaveStrm);
    CSWritePipeRecord(CSWaveStrm, CSPipeRecordId::kStackStart, 0);
    // Each line that the stack walk prints starts with the stack-level record tag, the field
    // separator and field value 1, so every level reads as a "B" 1 record.
    const std::string levelPrefix = std::string(CSPipeSpec(CSPipeRecordId::kStackLevel).tag) +
                                    '\x01' + std::to_string(1);
    // The walk counts levels from 0, so passing 99 gives at most 100 levels.
    CSRTPrintCallStackCompact(CSWaveStrm, kStackReportLevels - 1, '\x01', levelPrefix.c_str());
    // A null message is written as an empty field, so the end record always has its text field.
    CSWritePipeRecord(CSWaveStrm, CSPipeRecordId::kStackEnd, 2, message ? message : "");
}

int CSPelorinFeedback::CheckBreakPoint(CSRTDbgLineInfo *line, const char **command)
{
    // The output is cleared first, so the caller sees null whenever no breakpoint command applies,
    // including when feedback is inactive.
    if (command)
        *command = nullptr;
    // The breakpoint table is consulted only when a design can be paused.
    return IsActive() && CheckBreakPointHit(line, command);
}
