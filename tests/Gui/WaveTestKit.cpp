// Helpers of the waveform database tests.
#include "WaveTestKit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Common/CSError.h"

namespace korvantest {

const std::vector<std::string> kWaveBaseTypes = {
    "t|0|std_logic|e|9|'U'|'X'|'0'|'1'|'Z'|'W'|'L'|'H'|'-'",
    "t|1|integer|i",
    "t|2|time|p|5|1|fs|1000|ps|1000000|ns|1000000000|us|1000000000000|ms",
};

int WaveRecord(CSWvWaveFile &file, const std::string &record)
{
    std::string line = record;
    std::replace(line.begin(), line.end(), '|', '\x01');
    CSWvLineParser parser(line.data());
    return file.ParseLine(parser);
}

int WaveRecords(CSWvWaveFile &file, const std::vector<std::string> &records)
{
    int refused = 0;
    for (const std::string &record : records)
        refused += WaveRecord(file, record) ? 0 : 1;
    return refused;
}

WaveMessages::WaveMessages()
{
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
    m_text.str("");
    return text;
}

WaveWatchdog::WaveWatchdog(int seconds)
    : m_thread([this, seconds] {
          std::unique_lock<std::mutex> lock(m_lock);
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
        m_finished = true;
    }
    m_done.notify_one();
    m_thread.join();
}

} // namespace korvantest
