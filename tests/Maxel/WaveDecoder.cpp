// The wave-pipe decoder of the simulator's tests.
#include "WaveDecoder.h"

namespace maxeltest {

namespace {

// A big-endian unsigned number of the bytes [from, from + count).
uint64_t BigEndian(const std::string &bytes, size_t from, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[from + i]);
    return value;
}

} // namespace

// Binary records are routed by their tag to the step or value decoder; a text record needs a spec,
// and any spec id other than a time mark or a wave value is accepted and ignored.
bool WaveDecoder::Take(const CSPipeRecord &record, std::string &error)
{
    if (record.binary) {
        if (record.binary->tag == kCSPipeTimeStep)
            return TakeStep(record.bytes, error);
        if (record.binary->tag == kCSPipeValueChange)
            return TakeValue(record.bytes, error);
        error = "an unknown binary record";
        return false;
    }
    if (!record.spec) {
        error = "a record without entry";
        return false;
    }
    switch (record.spec->id) {
    case CSPipeRecordId::kTimeNoted:
    case CSPipeRecordId::kTimeSilent: {
        int64_t time = 0;
        if (!CSParsePipeTime(record.fields[0], time)) {
            error = "a time mark beyond 64 bits";
            return false;
        }
        const int delta = record.Int(1);
        // Time marks may repeat the current time only with an equal or later delta, so changes
        // stay ordered by (time, delta).
        if (time < m_time || (time == m_time && delta < m_delta)) {
            error = "a time mark before the time reached: " + record.fields[0];
            return false;
        }
        m_time = time;
        m_delta = delta;
        return true;
    }
    case CSPipeRecordId::kWaveValue:
        Add(record.Int(0), record.fields[1]);
        return true;
    default:
        return true;
    }
}

bool WaveDecoder::TakeStep(const std::string &bytes, std::string &error)
{
    // A step is 1 to 8 bytes of time followed by a 2-byte delta: bytes 01 00 02 advance the time
    // by 1 and set the delta to 2.
    if (bytes.size() < 3 || bytes.size() > 10) {
        error = "a time step of a wrong length";
        return false;
    }
    const uint64_t step = BigEndian(bytes, 0, bytes.size() - 2);
    // Rejects a step whose sum would pass INT64_MAX, before the addition is made.
    if (step > static_cast<uint64_t>(INT64_MAX - m_time)) {
        error = "a time step past the largest time";
        return false;
    }
    m_time += static_cast<int64_t>(step);
    m_delta = static_cast<int>(BigEndian(bytes, bytes.size() - 2, 2));
    return true;
}

bool WaveDecoder::TakeValue(const std::string &bytes, std::string &error)
{
    // A change is a 4-byte id followed by a 1-, 4- or 8-byte value.
    if (bytes.size() != 5 && bytes.size() != 8 && bytes.size() != 12) {
        error = "a value change of a wrong length";
        return false;
    }
    const auto id = static_cast<int32_t>(static_cast<uint32_t>(BigEndian(bytes, 0, 4)));
    const size_t width = bytes.size() - 4;
    const uint64_t raw = BigEndian(bytes, 4, width);
    // A 1-byte value reads as unsigned (FF gives "255"); 4 and 8 bytes read as signed (FFFFFFFF
    // gives "-1").
    if (width == 1)
        Add(id, std::to_string(raw));
    else if (width == 4)
        Add(id, std::to_string(static_cast<int32_t>(static_cast<uint32_t>(raw))));
    else
        Add(id, std::to_string(static_cast<int64_t>(raw)));
    return true;
}

void WaveDecoder::Add(int32_t id, std::string value)
{
    // Each change is stamped with the time and delta reached so far and appended to its id's list
    // in arrival order.
    m_changes[id].push_back({m_time, m_delta, std::move(value)});
}

} // namespace maxeltest
