// Helpers of the waveform database tests.
#include "WaveTestKit.h"

#include "Common/CSPipeRecords.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Common/CSError.h"

namespace korvantest {

// Base type records with ids 0 to 2; SessionProbes starts from these so that its own types and
// objects follow them.
const std::vector<std::string> kWaveBaseTypes = {
    "t|0|std_logic|e|9|'U'|'X'|'0'|'1'|'Z'|'W'|'L'|'H'|'-'",
    "t|1|integer|i",
    "t|2|time|p|5|1|fs|1000|ps|1000000|ns|1000000000|us|1000000000000|ms",
};

int WaveRecord(CSWvWaveFile &file, const std::string &record)
{
    std::string line = record;
    // Records are written with '|' between fields for readability, and the parser receives '\x01'
    // instead, so a field can never contain a literal '|'.
    std::replace(line.begin(), line.end(), '|', '\x01');
    CSWvLineParser parser(line.data());
    return file.ParseLine(parser);
}

int WaveRecords(CSWvWaveFile &file, const std::vector<std::string> &records)
{
    // Counts zero returns from ParseLine as refusals and keeps going past them; 0 means every
    // record was accepted.
    int refused = 0;
    for (const std::string &record : records)
        refused += WaveRecord(file, record) ? 0 : 1;
    return refused;
}

WaveMessages::WaveMessages()
{
    // Routes CSError output into m_text and saves the previous error limit so the destructor can
    // restore it; the destructor undoes these steps in reverse order.
    CSError::InstallStream(&m_text);
    m_savedLimit = CSError::SetMaxErrorCount(0);
}

WaveMessages::~WaveMessages()
{
    CSError::SetMaxErrorCount(m_savedLimit);
    CSError::UnInstallStream();
}

std::string WaveMessages::Take()
{
    std::string text = m_text.str();
    // Clearing the buffer means each call returns only the messages since the previous Take.
    m_text.str("");
    return text;
}

WaveWatchdog::WaveWatchdog(int seconds)
    : m_thread([this, seconds] {
          std::unique_lock<std::mutex> lock(m_lock);
          // The predicate covers spurious wakeups and a destructor that finishes before the wait
          // starts; on timeout the whole process aborts, so a hung test fails instead of blocking.
          if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
              std::fprintf(stderr, "watchdog: the test did not end within %d s\n", seconds);
              std::abort();
          }
      })
{
}

WaveWatchdog::~WaveWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock so the waiting predicate sees it, then notify and join, so the thread
        // never outlives the object.
        m_finished = true;
    }
    m_done.notify_one();
    m_thread.join();
}

static void PutBinary(std::string &out, uint8_t tag, uint64_t value, int bytes, uint32_t id = 0,
                      bool withId = false)
{
    out += static_cast<char>(tag);
    // The length byte counts the payload: the value bytes plus 4 for an id. Both are big-endian,
    // so PutValue(out, 1, 0, 4) gives tag, 8, 00 00 00 01, 00 00 00 00.
    out += static_cast<char>(bytes + (withId ? 4 : 0));
    if (withId) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(id >> shift);
    }
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift);
}

static void PutValue(std::string &out, uint32_t id, uint64_t value, int bytes)
{
    PutBinary(out, kCSPipeValueChange, value, bytes, id, true);
}

static void PutStep(std::string &out, uint64_t step, int stepBytes, uint16_t delta)
{
    out += static_cast<char>(kCSPipeTimeStep);
    out += static_cast<char>(stepBytes + 2);
    // The step is written big-endian in stepBytes bytes, followed by the 16-bit delta in two
    // bytes, matching the length byte stepBytes + 2.
    for (int shift = 8 * (stepBytes - 1); shift >= 0; shift -= 8)
        out += static_cast<char>(step >> shift);
    out += static_cast<char>(delta >> 8);
    out += static_cast<char>(delta);
}

// The command-pipe records of the probes: clk (0), count (1), a 70-bit bus (2, elements
// 3 to 72), a time (73) and a record (74, fields 75 and 76).
std::vector<std::string> SessionProbes()
{
    std::vector<std::string> records = kWaveBaseTypes;
    records.insert(records.end(), {"t|3|bus|a|0|1|1|69|-1|0", "t|4|rec|r|2|a|1|b|0",
                                   "o|0|/top/clk|0|1", "o|1|/top/count|1|1", "o|2|/top/bus|3|1"});
    // Element i gets id 3 + i and the name (69 - i), so ids 3..72 cover the bus from (69) down to
    // (0).
    for (int i = 0; i < 70; ++i)
        records.push_back("i|" + std::to_string(3 + i) + "|(" + std::to_string(69 - i) + ")|0|1|2|" +
                          std::to_string(i));
    records.insert(records.end(), {"o|73|/top/t|2|1", "o|74|/top/r|4|1", "f|75|.a|1|1|74|0",
                                   "f|76|.b|0|1|74|1"});
    return records;
}

// The wave pipe: values at 0, then 400 clock edges 5 ns apart; count rises with clk; the bus
// turns all '1' at the 200th edge; a noted time mark at the 100th.
std::string SessionWaves()
{
    std::ostringstream text;
    CSWritePipeRecord(text, CSPipeRecordId::kStopped);
    CSWritePipeRecord(text, CSPipeRecordId::kTimeNoted, "0", 0);
    std::string out = text.str();
    PutValue(out, 0, 2, 1);
    PutValue(out, 1, 0, 4);
    for (uint32_t id = 3; id < 73; ++id)
        PutValue(out, id, 2, 1);
    PutValue(out, 73, 1000, 8);
    text.str("");
    CSWritePipeRecord(text, CSPipeRecordId::kWaveValue, 75, "7");
    CSWritePipeRecord(text, CSPipeRecordId::kRunning);
    out += text.str();
    PutValue(out, 76, 3, 1);
    for (int k = 1; k <= 400; ++k) {
        // Each step is 5000000 fs (5 ns), and 400 steps reach 2000000000 fs, the time the live
        // test waits for. Count takes (k + 1) / 2 on odd k: 1 at k 1 and 200 at k 399.
        PutStep(out, 5000000, 4, 0);
        PutValue(out, 0, k % 2 ? 3 : 2, 1);
        if (k % 2)
            PutValue(out, 1, static_cast<uint64_t>((k + 1) / 2), 4);
        if (k == 200) {
            for (uint32_t id = 3; id < 73; ++id)
                PutValue(out, id, 3, 1);
        }
        if (k == 100) {
            text.str("");
            CSWritePipeRecord(text, CSPipeRecordId::kTimeNoted, "500e6", 0);
            out += text.str();
        }
    }
    text.str("");
    CSWritePipeRecord(text, CSPipeRecordId::kDone);
    return out + text.str();
}

} // namespace korvantest
