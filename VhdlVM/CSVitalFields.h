// The fields of the VITAL packages' records (glitch data, path records, timing data) as
// the built-in objects read and write them: a TIME in two words, low first, and a
// std_ulogic value as its code in one word.
#pragma once

#include <cstdint>

#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSStdLogicCodes.h"

inline int64_t CSVitalTimeField(const CSRTRecord *record, int field)
{
    return CSFrameSlot::GetBigInt(record->GetField(field));
}

inline void CSVitalSetTimeField(CSRTRecord *record, int field, int64_t time)
{
    CSFrameSlot::SetBigInt(record->GetField(field), time);
}

// A code outside the nine values is broken code.
inline int CSVitalCodeField(const CSRTRecord *record, int field)
{
    const int32_t code = CSFrameSlot::GetInt(record->GetField(field));
    if (code < 0 || code >= kCSStdULogicValues)
        CSRTInconsistentCode("std_ulogic value out of range");
    return code;
}

inline void CSVitalSetCodeField(CSRTRecord *record, int field, int code)
{
    CSFrameSlot::SetInt(record->GetField(field), code);
}
