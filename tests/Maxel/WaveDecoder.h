// The IDE's view of the wave pipe in the simulator's tests: the records of the pipe, as the
// pipe-record reader returns them, turned into each wave id's value changes with their
// time and delta. Time comes from the text marks (T, Z) and the binary steps (0xEE);
// values from text records (w) and binary ones (0xF7, shown as the text record would show
// them). It trusts no record: a step past the largest time, a mark earlier than the time
// reached, a value record of a wrong length, are errors, and the record changes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Common/CSPipeRecords.h"

namespace maxeltest {

struct WaveChange {
    int64_t time;  // femtoseconds
    int delta;
    std::string value;

    bool operator==(const WaveChange &other) const = default;
};

class WaveDecoder {
public:
    // Takes one record of the wave pipe; false with the reason for a record that breaks
    // the stream's rules. Status and stack records are passed over.
    bool Take(const CSPipeRecord &record, std::string &error);

    const std::map<int32_t, std::vector<WaveChange>> &Changes() const { return m_changes; }
    int64_t Time() const { return m_time; }
    int Delta() const { return m_delta; }

private:
    bool TakeStep(const std::string &bytes, std::string &error);
    bool TakeValue(const std::string &bytes, std::string &error);
    void Add(int32_t id, std::string value);

    int64_t m_time = 0;
    int m_delta = 0;
    std::map<int32_t, std::vector<WaveChange>> m_changes;
};

} // namespace maxeltest
