// Breakpoints: the sim command's bp branch, the breakpoint list, the marks in the code and
// the hit test.
#include "Maxel/CSBreakPoints.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <strings.h>

#include "Common/CSFdOStream.h"
#include "Common/CSPipeRecords.h"
#include "Maxel/CSCommandInterpreter.h"
#include "Maxel/CSCommandProtocol.h"
#include "Maxel/CSCommandReader.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTDebugFile.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSTTable.h"

// Reported by CmdBp when the word after "bp" is none of set, enable, disable, clear, delete or
// list; the %s receives "bp " plus that word, or just "bp " when the word is missing.
const CSError MsgUnknownSimCommand(CSErr_Error, "CSCMD0015", "Unknown simulation command '%s'", 0);
const CSError MsgBpTooManyArguments(CSErr_Error, "CSCMD0020",
                                    "Invalid argument (too many argumnents?) for command 'bp set'",
                                    0);
const CSError MsgBpNotEnoughWords(CSErr_Error, "CSCMD0021",
                                  "Not enough arguments. Must have file-name and line-num", 0);
const CSError MsgBpNoOptionValue(CSErr_Error, "CSCMD0022", "No value specified for arg '%s'", 0);
const CSError MsgBpUnknownOption(CSErr_Error, "CSCMD0023", "Unknown option '%s'", 0);
const CSError MsgBpBadPlace(CSErr_Error, "CSCMD0024", "%s", 0);
const CSError MsgBpBadId(CSErr_Error, "CSCMD0025", "Invalid break point id '%s'", 0);
const CSError MsgBpNearestLine(CSErr_Note, "CSCMD0026",
                               "No code found at line '%d'. Setting breakpoint at nearest code "
                               "line '%d'",
                               0);
const CSError MsgBpNothingAtLine(CSErr_Error, "CSCMD0027", "No code/breakpoint found at line %d",
                                 0);

// The one list of the process: CmdBp changes it, and CheckBreakPointHit reads it at each marked
// statement.
CSBreakPoints BreakPoints;

namespace {

// Sets or clears the breakpoint in every statement marker of the entry; a cleared marker
// gets back the form the code generator gave it, fused with the instruction after it where
// that has a fused form. The code is only patched while the run thread is paused (its
// release is the store that publishes the words) or gone.
void MarkCode(const CSRTDbgLineInfo *line, bool breakpoint)
{
    // The word at this offset is the first word of the instruction after the marker, and
    // CSMarkerBefore picks the cleared form from it.
    constexpr int kMarkerWords = CSFixedLength(CSOp_Marker);
    for (int i = 0; i < line->GetNumMarkers(); ++i) {
        // The line table hands out read-only marker pointers, but the code words are patched in
        // place.
        auto *marker = const_cast<short *>(line->GetMarkerAt(i));
        marker[0] = static_cast<short>(breakpoint ? CSOp_BreakMarker
                                                  : CSMarkerBefore(marker[kMarkerWords]));
    }
}

// An option value read as C's atoi reads it, held to the int range.
int LeadingNumber(const char *text)
{
    errno = 0;
    // strtol stops at the first non-digit, so "12abc" gives 12 and "abc" gives 0; a value outside
    // int, such as "5000000000" where long is 64 bits, is clamped to INT_MAX.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

// What the options and words of "sim bp set" give.
struct BpSetRequest {
    const char *file = nullptr;
    const char *line = nullptr;
    // A count of 1 stops on every pass.
    int count = 1;
    // Empty texts are left out of both the record and the report.
    const char *command = "";
    const char *region = "";
    bool disabled = false;
    bool remove = false;
};

// Reads the words from index 3; false (reported) for a bad option or a third position.
bool ParseBpSet(CommandLineReader *reader, BpSetRequest &request)
{
    // Fields 0 to 2 hold the words up to "set", because CmdBp reads the subcommand from field 2.
    for (int i = 3; i < reader->count; ++i) {
        const char *word = reader->fields[i];
        if (word[0] != '-') {
            if (!request.file) {
                request.file = word;
            } else if (!request.line) {
                request.line = word;
            } else {
                MsgBpTooManyArguments.PrintSourceL(kPipeLocation, reader->line);
                return false;
            }
            continue;
        }
        // An option in last place has no value.
        if (i + 1 >= reader->count) {
            MsgBpNoOptionValue.PrintSourceL(kPipeLocation, reader->line, word);
            return false;
        }
        const char *option = word + 1;
        // The value is taken whatever it starts with, so "-command -x" sets the command to "-x".
        const char *value = reader->fields[++i];
        if (std::strcmp(option, "count") == 0) {
            // "-count 0" and "-count abc" both give 1.
            request.count = std::max(1, LeadingNumber(value));
        } else if (std::strcmp(option, "command") == 0) {
            request.command = value;
        } else if (std::strcmp(option, "region") == 0) {
            request.region = value;
        } else if (std::strcmp(option, "disabled") == 0) {
            // Any nonzero leading number means true; "yes" reads as 0, which is false.
            request.disabled = LeadingNumber(value) != 0;
        } else if (std::strcmp(option, "delete") == 0) {
            request.remove = LeadingNumber(value) != 0;
        } else {
            MsgBpUnknownOption.PrintSourceL(kPipeLocation, reader->line, word);
            return false;
        }
    }
    return true;
}

void Report(const CSBreakPt *point)
{
    point->WriteReport(std::cout, "BreakPt");
}

void CmdBpSet(CommandLineReader *reader)
{
    BpSetRequest request;
    // Fewer than four words means nothing follows "set".
    if (reader->count < 4) {
        MsgBpNotEnoughWords.PrintSourceL(kPipeLocation, reader->line);
        return;
    }
    if (!ParseBpSet(reader, request))
        return;
    // Options alone leave a position null.
    if (!request.file || !request.line) {
        MsgBpNotEnoughWords.PrintSourceL(kPipeLocation, reader->line);
        return;
    }
    int fileId = 0;
    int lineNumber = 0;
    if (!ParseWholeDecimal(request.file, fileId) || fileId >= CSRTDebugFile::GetNumDbgFiles()) {
        MsgBpBadPlace.PrintSourceL(kPipeLocation, reader->line,
                                   "Malformed 'bp set' command. Invalid file id");
        return;
    }
    if (!ParseWholeDecimal(request.line, lineNumber)) {
        MsgBpBadPlace.PrintSourceL(kPipeLocation, reader->line,
                                   "Malformed 'bp set' command. Invalid line number");
        return;
    }
    CSRTDebugFile *file = CSRTDebugFile::GetDbgFileInfoById(fileId);
    if (!file || file->GetNumLines() == 0) {
        MsgBpBadPlace.PrintSourceL(kPipeLocation, reader->line,
                                   "No debug information available here");
        return;
    }
    CSRTDbgLineInfo *line = file->FindClosestCode(lineNumber);
    if (!line || line->GetNumMarkers() == 0) {
        MsgBpBadPlace.PrintSourceL(kPipeLocation, reader->line, "No code found at specified line");
        return;
    }
    // When the entry found lies on another line, a set moves to it with a note (asked for 40, code
    // at 42), while a delete refuses, since it would remove a breakpoint on a line that was not
    // named.
    if (line->GetLineNum() != lineNumber) {
        if (request.remove) {
            MsgBpNothingAtLine.PrintSourceL(kPipeLocation, reader->line, lineNumber);
            return;
        }
        MsgBpNearestLine.PrintSourceL(kPipeLocation, reader->line, lineNumber, line->GetLineNum());
    }
    int next = 0;
    // next is one past the largest id still in the list, so ids 0 and 3 give 4; deleting the
    // highest id lets that id be handed out again.
    CSBreakPt *found = BreakPoints.Find(line, next);
    // The locks are held until return, while the records and the report are written.
    CSMutexLocker hold(OutputLock);
    CSFdOStreamLocker stream(CSCmdStrm);
    if (request.remove) {
        if (found)
            BreakPoints.Delete(found, CSCmdStrm);
        else
            MsgBpNothingAtLine.PrintSourceL(kPipeLocation, reader->line, lineNumber);
        return;
    }
    // Setting a line that already has a breakpoint keeps its id. The new object's pass counter
    // starts at 0.
    auto point = std::make_unique<CSBreakPt>(file, line, found ? found->GetId() : next,
                                             request.count);
    CSBreakPt *kept = found ? BreakPoints.Replace(found, std::move(point))
                            : BreakPoints.Add(std::move(point));
    // Options that were left out fall back to their defaults, so setting a line again without
    // -disabled enables it.
    kept->SetRegion(request.region);
    kept->SetCommand(request.command);
    kept->SetDisabled(request.disabled);
    kept->WriteRecord(CSCmdStrm);
    Report(kept);
}

// The breakpoints a word names: every one for "all" (any case), else the one of the id.
// False (reported) for a word that names none.
template <class Action> bool ForEachNamed(CommandLineReader *reader, const char *word, Action act)
{
    if (strcasecmp(word, "all") == 0) {
        for (int i = 0; i < BreakPoints.GetSize(); ++i)
            act(BreakPoints.GetAt(i));
        return true;
    }
    int id = 0;
    // A word that is not a whole decimal, or that names no id, is reported with the word itself.
    CSBreakPt *point = ParseWholeDecimal(word, id) ? BreakPoints.FindId(id) : nullptr;
    if (!point) {
        MsgBpBadId.PrintSourceL(kPipeLocation, reader->line, word);
        return false;
    }
    act(point);
    return true;
}

// Every word is checked before any breakpoint changes: a bad id changes nothing.
bool AllNamed(CommandLineReader *reader)
{
    for (int i = 3; i < reader->count; ++i) {
        // The no-op action only checks the word: the first bad word is reported, and nothing has
        // changed yet.
        if (!ForEachNamed(reader, reader->fields[i], [](CSBreakPt *) {}))
            return false;
    }
    return true;
}

void CmdBpEnable(CommandLineReader *reader, bool enable)
{
    if (!AllNamed(reader))
        return;
    CSMutexLocker hold(OutputLock);
    CSFdOStreamLocker stream(CSCmdStrm);
    // The second pass applies each word in order. A repeated id is applied twice, and a record is
    // written each time.
    for (int i = 3; i < reader->count; ++i) {
        ForEachNamed(reader, reader->fields[i], [&](CSBreakPt *point) {
            point->SetDisabled(!enable);
            point->WriteRecord(CSCmdStrm);
        });
    }
}

void CmdBpDelete(CommandLineReader *reader)
{
    if (!AllNamed(reader))
        return;
    CSMutexLocker hold(OutputLock);
    CSFdOStreamLocker stream(CSCmdStrm);
    for (int i = 3; i < reader->count; ++i) {
        const char *word = reader->fields[i];
        int id = 0;
        // In "all 3", the 3 passed the check, but after all breakpoints are gone FindId finds
        // nothing, so the word is skipped.
        if (strcasecmp(word, "all") == 0)
            BreakPoints.DeleteAll(CSCmdStrm);
        else if (ParseWholeDecimal(word, id) && BreakPoints.FindId(id))
            BreakPoints.Delete(BreakPoints.FindId(id), CSCmdStrm);
    }
}

void CmdBpList()
{
    CSMutexLocker hold(OutputLock);
    // Listing writes only report lines, with no records to the command stream.
    for (int i = 0; i < BreakPoints.GetSize(); ++i)
        Report(BreakPoints.GetAt(i));
}

} // namespace

void CmdBp(CommandLineReader *reader)
{
    // With no subcommand, the empty word falls through to the unknown-command report.
    const char *word = reader->count > 2 ? reader->fields[2] : "";
    if (std::strcmp(word, "set") == 0)
        CmdBpSet(reader);
    else if (std::strcmp(word, "enable") == 0 || std::strcmp(word, "disable") == 0)
        CmdBpEnable(reader, word[0] == 'e');
    else if (std::strcmp(word, "clear") == 0 || std::strcmp(word, "delete") == 0)
        CmdBpDelete(reader);
    else if (std::strcmp(word, "list") == 0)
        CmdBpList();
    else
        MsgUnknownSimCommand.PrintSourceL(kPipeLocation, reader->line,
                                          (std::string("bp ") + word).c_str());
}


// ---- a breakpoint

bool CSBreakPt::CountHit()
{
    // With count 3, passes 1 and 2 return false and pass 3 returns true, resetting the counter to
    // 0.
    if (++m_hits < m_count)
        return false;
    m_hits = 0;
    return true;
}

void CSBreakPt::WriteRecord(std::ostream &out) const
{
    std::vector<std::string> fields = {std::to_string(GetId()), std::to_string(m_file->GetId()),
                                       std::to_string(m_line->GetLineNum())};
    const auto option = [&](const char *name, const std::string &value) {
        fields.emplace_back(name);
        fields.push_back(value);
    };
    if (IsDisabled())
        option("-disabled", "1");
    if (!m_region.empty())
        option("-region", m_region);
    if (!m_command.empty())
        option("-command", m_command);
    if (m_count > 1)
        option("-count", std::to_string(m_count));
    CSWritePipeRecord(out, CSPipeRecordId::kBreakpoint, fields);
}

void CSBreakPt::WriteReport(std::ostream &out, const char *prefix) const
{
    out << prefix << ": Id=" << GetId() << ": " << m_file->GetName() << ": (line "
        << m_line->GetLineNum() << "):";
    if (m_count > 1)
        out << " -count " << m_count;
    if (!m_region.empty())
        out << " -region " << m_region;
    if (!m_command.empty())
        out << " -command {" << m_command << "}";
    if (IsDisabled())
        out << " (disabled)";
    out << std::endl;
}

// ---- the list

CSBreakPt *CSBreakPoints::Find(const CSRTDbgLineInfo *line, int &next) const
{
    // An empty list leaves next at 0.
    next = 0;
    CSBreakPt *found = nullptr;
    for (const auto &point : m_points) {
        next = std::max(next, point->GetId() + 1);
        // Only the first match is kept, but the loop still visits every breakpoint so the largest
        // id is seen.
        if (!found && point->GetLine() == line)
            found = point.get();
    }
    return found;
}

CSBreakPt *CSBreakPoints::FindId(int id) const
{
    for (const auto &point : m_points) {
        if (point->GetId() == id)
            return point.get();
    }
    return nullptr;
}

CSBreakPt *CSBreakPoints::Add(std::unique_ptr<CSBreakPt> point)
{
    // The markers are set from the point's line before the point is moved into the list.
    MarkCode(point->GetLine(), true);
    m_points.push_back(std::move(point));
    return m_points.back().get();
}

CSBreakPt *CSBreakPoints::Replace(CSBreakPt *old, std::unique_ptr<CSBreakPt> point)
{
    for (auto &entry : m_points) {
        if (entry.get() == old) {
            // Overwriting the entry frees the old breakpoint, so old dangles from here on; if old
            // is not in the list, null is returned and nothing changes.
            entry = std::move(point);
            return entry.get();
        }
    }
    return nullptr;
}

void CSBreakPoints::Delete(CSBreakPt *point, std::ostream &record)
{
    // The order matters: the markers are restored and the record and note written, all reading
    // point, before erase frees it.
    MarkCode(point->GetLine(), false);
    CSWritePipeRecord(record, CSPipeRecordId::kBreakpointGone, point->GetId());
    std::cout << "Deleted break point '" << point->GetId() << "'" << std::endl;
    std::erase_if(m_points, [point](const auto &entry) { return entry.get() == point; });
}

void CSBreakPoints::DeleteAll(std::ostream &record)
{
    // Each Delete erases the front entry, so the loop always takes the new front.
    while (!m_points.empty())
        Delete(m_points.front().get(), record);
}

// ---- the commands and the hit test

int CheckBreakPointHit(CSRTDbgLineInfo *line, const char **command)
{
    // The command stays null when there is no stop or the breakpoint has no command.
    if (command)
        *command = nullptr;
    int next = 0;
    CSBreakPt *point = BreakPoints.Find(line, next);
    // CountHit runs only for an enabled breakpoint, so a disabled one keeps its pass count
    // unchanged.
    if (!point || point->IsDisabled() || !point->CountHit())
        return 0;
    const CString stopped =
        CString("BreakPt (stopped at) ") + CSRTKernel::GetFormattedTime().c_str();
    point->WriteReport(std::cout, stopped.c_str());
    // This points into the breakpoint's own string and lives only until that breakpoint is
    // replaced or deleted.
    if (command && !point->GetCommand().empty())
        *command = point->GetCommand().c_str();
    return 1;
}
