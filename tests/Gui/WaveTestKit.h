// Helpers of the waveform database tests: records written with '|' for the field separator,
// captured messages, and a watchdog for tests that run the pipe reader's thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Gui/CSWvWaveFile.h"

namespace korvantest {

// Hands one text record to the database as the simulator interface does; '|' stands for
// the separator 0x01. Returns ParseLine's result.
int WaveRecord(CSWvWaveFile &file, const std::string &record);
// Every record of the list; the number refused.
int WaveRecords(CSWvWaveFile &file, const std::vector<std::string> &records);

// The type records of std_logic (id 0), integer (1) and TIME-like units (2).
extern const std::vector<std::string> kWaveBaseTypes;

// A session of the simulator's pipes: the command-pipe records of the probes (clk (0),
// count (1), a 70-bit bus (2, elements 3 to 72), a time (73) and a record (74, fields 75 and
// 76)), and the wave pipe's bytes: values at 0, then 400 clock edges 5 ns apart.
std::vector<std::string> SessionProbes();
std::string SessionWaves();

// Messages of the core library's reports, from construction to Take, with no error limit
// (as in the IDE).
class WaveMessages {
public:
    WaveMessages();
    ~WaveMessages();
    std::string Take();

private:
    std::ostringstream m_text;
    int m_savedLimit = 0;
};

// Ends the process with a message when not destroyed within the seconds given: a reader
// thread that never ends must fail the test run, not hang it.
class WaveWatchdog {
public:
    explicit WaveWatchdog(int seconds);
    ~WaveWatchdog();

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace korvantest
