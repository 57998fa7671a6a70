// The progress line: shown by the progress thread, cleared by the writers of other lines.
#include "Common/CSProgressLine.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex g_lock;                    // one writer of the line at a time
std::atomic<size_t> g_shownLength{0}; // characters on the terminal's line; 0: none

} // namespace

bool CSProgressLine::Possible()
{
    return isatty(STDERR_FILENO) != 0;
}

void CSProgressLine::Show(const std::string &text)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string line = text;
    const size_t shown = g_shownLength.load();
    if (shown > line.size())
        line.append(shown - line.size(), ' ');
    line += '\r';
    std::cerr << line << std::flush;
    g_shownLength = text.size();
}

void CSProgressLine::Clear()
{
    if (g_shownLength.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    const size_t shown = g_shownLength.load();
    if (shown == 0)
        return;
    std::cerr << std::string(shown, ' ') << '\r' << std::flush;
    g_shownLength = 0;
}
