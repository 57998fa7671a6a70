// The wave stream over the IDE's pipe and the kernel's time marks on it.
#include "VhdlVM/CSWaveStrmFile.h"

#include <cstdint>
#include <iostream>

#include "Common/CSNumUtil.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSTTable.h"

CSWaveStrmFile CSWaveStrm;

CSRTKernel::CSWaveMark CSRTKernel::LastWaveMark;

// ---- time marks

namespace {

// Femtoseconds of a count of resolution units, held at the largest value.
uint64_t Femtoseconds(uint64_t units)
{
    uint64_t femtoseconds;
    if (__builtin_mul_overflow(units, static_cast<uint64_t>(CSTTable[CSResolutionUnitIx].count),
                               &femtoseconds))
        return UINT64_MAX;
    return femtoseconds;
}

// 'T' or 'Z', 0x01, the time in femtoseconds in the compact decimal form, 0x01, the
// delta in decimal, a line feed.
void WriteTextMark(std::ostream &out, char mark, int64_t time, int delta)
{
    const uint64_t femtoseconds = Femtoseconds(static_cast<uint64_t>(time));
    char number[kCSBigIntTextSize];
    CSConvBigIntToStr(femtoseconds > INT64_MAX ? INT64_MAX : static_cast<int64_t>(femtoseconds),
                      number);
    out << mark << '\x01' << number << '\x01' << delta << '\n';
}

// 0xEE, the length of the rest, the step in femtoseconds in the fewest of 1, 2, 4 or 8
// bytes, the delta's low 16 bits; big-endian. Bit 7 of the first byte tells a reader
// that this is no text record.
void WriteBinaryMark(std::ostream &out, uint64_t step, int delta)
{
    const int stepBytes = step < 0x100 ? 1 : step < 0x10000 ? 2 : step < 0x100000000 ? 4 : 8;
    char record[12];
    int length = 0;
    record[length++] = static_cast<char>(0xEE);
    record[length++] = static_cast<char>(stepBytes + 2);
    for (int i = stepBytes - 1; i >= 0; --i)
        record[length++] = static_cast<char>(step >> (8 * i));
    record[length++] = static_cast<char>(static_cast<uint32_t>(delta) >> 8);
    record[length++] = static_cast<char>(delta);
    out.write(record, length);
}

} // namespace

void CSRTKernel::WriteTimeToWave(char mark)
{
    CSWaveStrmLocker hold(CSWaveStrm);
    int64_t time;
    int delta;
    LastRealTime(time, delta);
    const CSWaveMark last = LastWaveMark;
    // Times on the pipe never go backwards.
    const bool backwards = time < last.time || (time == last.time && delta < last.delta);
    const bool later = time > last.time || (time == last.time && delta > last.delta);
    const bool noteNow = mark == 'T' && last.mark != 'T';
    if (backwards || time == CSTimeHigh || !(noteNow || later))
        return;
    if (mark != 'T' && last.time != -1) {
        WriteBinaryMark(CSWaveStrm, Femtoseconds(static_cast<uint64_t>(time - last.time)), delta);
    } else {
        WriteTextMark(CSWaveStrm, mark, time, delta);
        // A text mark is for the IDE to see at once.
        CSWaveStrm.flush();
        std::cout.flush();
        std::cerr.flush();
    }
    LastWaveMark = {time, delta, mark};
}
