// The batch -do script reader and its list-monitor commands.
#include "Maxel/CSDoScript.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSPathUtil.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTMonitor.h"
#include "VhdlVM/CSRTSearchFilter.h"
#include "VhdlVM/CSTTable.h"

namespace {

const CSError MsgCannotOpen(CSErr_Error, "CSCM0001", "Could not open file for reading");
const CSError MsgUnknownCommand(CSErr_Error, "CSCM0002", "Unknown command '%s'");
const CSError MsgWrongArgCount(CSErr_Error, "CSCM0003", "wrong # of args: Should be \"%s value\"");
const CSError MsgBadValue(CSErr_Error, "CSCM0004", "Bad value '%s' for '%s'");
const CSError MsgIntervalArgs(CSErr_Error, "CSCM0005",
                              "%s: %s arguments:\n\tUsage: %s start-time [ end-time ]");

// Adds a list column for each signal the search of add list finds, named by its path below
// the top instance (":tb:u1:clk" is "u1:clk"; a package's signal keeps its whole path).
class CSRTListMonitorAdder : public CSRTSearchFilter {
public:
    CSRTListMonitorAdder(CSRTListMonitor *monitor, const CString &topPath)
        : CSRTSearchFilter(0), m_monitor(monitor), m_topPath(topPath)
    {
    }

    void AddSignal(CSRTSignal *signal, CString &path, CSElabInfo *) override
    {
        const int length = m_topPath.GetLength();
        // The top path is removed only when the signal's path begins with it; any other path, such
        // as a package signal's, is kept whole.
        const CString name = path.Left(length) == m_topPath ? path.Mid(length) : path;
        m_monitor->Add(new CSRTListMonitorItem(signal, name.c_str()));
    }

private:
    CSRTListMonitor *m_monitor;
    CString m_topPath;
};

// Longer lines are cut into pieces of this size, each handled as a line.
constexpr size_t kMaxLineLength = 9998;

// Where a script line is reported.
struct ScriptPlace {
    const char *script;
    int line;
};

// Splits on white space; a blank line gives no words.
std::vector<std::string> WordsOf(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The text after the first two words and the white space that follows them.
std::string RestAfterTwoWords(const std::string &line)
{
    // Skips two words and the white space that follows each. For example, "add list  u1:*  x"
    // gives "u1:*  x". A line with two words or fewer gives "".
    size_t at = 0;
    for (int word = 0; word < 2; ++word) {
        at = line.find_first_not_of(" \t\r\n\f\v", at);
        at = at == std::string::npos ? line.size() : line.find_first_of(" \t\r\n\f\v", at);
        if (at == std::string::npos)
            return {};
    }
    at = line.find_first_not_of(" \t\r\n\f\v", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

void AddList(const std::vector<std::string> &words, const std::string &line, ScriptPlace place,
             CSElabInfo *top)
{
    // Only "list" is accepted after "add", compared without regard to case. "add wave" is reported
    // as the unknown command "add wave".
    if (words.size() < 2 || strcasecmp(words[1].c_str(), "list") != 0) {
        const std::string command = "add " + (words.size() < 2 ? std::string() : words[1]);
        MsgUnknownCommand.PrintSourceL(place.script, place.line, command.c_str());
        return;
    }
    const std::string pattern = RestAfterTwoWords(line);
    auto *monitor = dynamic_cast<CSRTListMonitor *>(CSRTKernel::CreateMonitorProcess());
    // An empty pattern, a missing top instance or a monitor that is not a list monitor ends the
    // command without a report.
    if (pattern.empty() || !top || !monitor)
        return;
    CString topPath;
    top->GetPathName(topPath);
    CSRTListMonitorAdder adder(monitor, topPath);
    // Problems found by the search are reported at the script and line of the command.
    top->FindSignals(adder, pattern.c_str(), place.script, place.line, 0);
}

void SetListHeaderStyle(const std::vector<std::string> &words, ScriptPlace place)
{
    static const char *const kCommand = "SetListHeaderStyle";
    // Exactly one value must follow the command.
    if (words.size() != 2) {
        MsgWrongArgCount.PrintSourceL(place.script, place.line, kCommand);
        return;
    }
    static const std::pair<const char *, CSRTListMonitor::HeaderStyle> kStyles[] = {
        {"horizontal", CSRTListMonitor::HeaderStacked},
        {"vertical", CSRTListMonitor::HeaderVertical},
        {"wrapped", CSRTListMonitor::HeaderWrapped},
    };
    for (const auto &[name, style] : kStyles) {
        // Style names are matched exactly, including case.
        if (words[1] == name) {
            CSRTListMonitor::SetStyle(style);
            return;
        }
    }
    MsgBadValue.PrintSourceL(place.script, place.line, words[1].c_str(), kCommand);
}

void SetListStyle(const std::vector<std::string> &words, ScriptPlace place)
{
    // Each word is applied on its own. A bad word is reported and the others still take effect; no
    // words change nothing.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word == "delta")
            CSRTListMonitor::SetPrintDeltas(1);
        else if (word == "nodelta")
            CSRTListMonitor::SetPrintDeltas(0);
        else if (word == "collapse")
            CSRTListMonitor::SetCollapseDeltas(1);
        else if (word == "nocollapse")
            CSRTListMonitor::SetCollapseDeltas(0);
        else
            MsgBadValue.PrintSourceL(place.script, place.line, word.c_str(), "SetListStyle");
    }
}

// Whether text reads as a time the way CSType::ParseTime takes it: a number, a unit of the
// time table or a number and a unit. (ParseTime writes an uncounted message for a bad unit
// and reads a bad number as 0.)
bool IsScriptTime(const std::string &text)
{
    // The trailing letters are the unit. "10ns" splits into "10" and "ns", and "ns" alone counts
    // as a time. "1e3ns" stops at the digit 3, leaving the number "1e3".
    size_t unit = text.size();
    while (unit > 0 && std::isalpha(static_cast<unsigned char>(text[unit - 1])))
        --unit;
    LONGLONG multiplier = 0;
    if (unit < text.size() && !CSType::GetTimeMultiplier(text.c_str() + unit, multiplier))
        return false;
    if (unit == 0)
        return true;
    const std::string number = text.substr(0, unit);
    char *end = nullptr;
    std::strtod(number.c_str(), &end);
    // The whole number must be consumed, so "1.5.2ns" is refused.
    return end == number.c_str() + number.size();
}

int64_t ScriptTime(const std::string &text)
{
    return CSAdjustToResolution(CSType::ParseTime(text.c_str(), nullptr));
}

void SetListInterval(const std::vector<std::string> &words, ScriptPlace place)
{
    static const char *const kCommand = "SetListInterval";
    if (words.size() < 2) {
        MsgIntervalArgs.PrintSourceL(place.script, place.line, kCommand, "Too few", kCommand);
        return;
    }
    // A time that does not read is reported, and the command changes nothing.
    bool timesRead = true;
    // Only the start and end values are checked; more words are reported at the end, but the first
    // two still apply.
    for (size_t i = 1; i < words.size() && i <= 2; ++i) {
        if (!IsScriptTime(words[i])) {
            MsgBadValue.PrintSourceL(place.script, place.line, words[i].c_str(), kCommand);
            timesRead = false;
        }
    }
    auto *monitor = dynamic_cast<CSRTListMonitor *>(CSRTKernel::CreateMonitorProcess());
    if (monitor && timesRead) {
        // A window cannot start in the past: such a start is ignored.
        const int64_t start = ScriptTime(words[1]);
        // The end is compared with the monitor's current start, which stays the earlier one when
        // the new start was ignored.
        if (start >= CSRTKernel::Now())
            monitor->SetStartTime(start);
        if (words.size() > 2) {
            const int64_t end = ScriptTime(words[2]);
            if (end >= monitor->GetStartTime())
                monitor->SetEndTime(end);
        }
    }
    if (words.size() > 3)
        MsgIntervalArgs.PrintSourceL(place.script, place.line, kCommand, "Too many", kCommand);
}

} // namespace

void ExecDoScriptLine(const char *line, const char *scriptName, int lineNumber, CSElabInfo *top)
{
    const std::string text = line;
    const std::vector<std::string> words = WordsOf(text);
    // A first word that begins with '#', as in "#add" or "# note", makes the whole line a comment.
    if (words.empty() || words[0][0] == '#')
        return;
    const ScriptPlace place{scriptName, lineNumber};
    const std::string &command = words[0];
    // Command names are matched exactly, including case.
    if (command == "add")
        AddList(words, text, place, top);
    else if (command == "SetListHeaderStyle")
        SetListHeaderStyle(words, place);
    else if (command == "SetListStyle")
        SetListStyle(words, place);
    else if (command == "SetListInterval")
        SetListInterval(words, place);
    else
        MsgUnknownCommand.PrintSourceL(scriptName, lineNumber, command.c_str());
}

void ReadDoScript(const char *scriptName, CSElabInfo *top)
{
    // The cleaned path is used both to open the script and to report its lines.
    const CString cleaned = CSPathString(CSCleanUpPathName(scriptName));
    std::ifstream in;
    if (!CSIsDirectory(cleaned))
        in.open(cleaned.c_str(), std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        MsgCannotOpen.PrintSource(cleaned.c_str());
        return;
    }
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        // A carriage return before the line feed is dropped, so scripts with CRLF line ends read
        // the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t at = 0;
        // The do-while still passes an empty line on, so it counts as a line. A 20000-byte line is
        // run as pieces of 9998, 9998 and 4 bytes, and each piece takes the next line number.
        do {
            const std::string piece = line.substr(at, kMaxLineLength);
            ExecDoScriptLine(piece.c_str(), cleaned.c_str(), ++lineNumber, top);
            at += kMaxLineLength;
        } while (at < line.size());
    }
}
