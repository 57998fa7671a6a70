// Breakpoints on source lines in connected mode: the list of breakpoints, the sim bp
// commands that set, enable, disable, delete and list them, and the hit test the
// interpreter asks when it passes a marked statement. A breakpoint marks every statement
// marker of its line with the breakpoint opcode; deleting it puts back the marker form the
// code generator gave it.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Common/CSError.h"

struct CommandLineReader;
class CSRTDbgLineInfo;
class CSRTDebugFile;

extern const CSError MsgUnknownSimCommand;  // CSCMD0015
extern const CSError MsgBpTooManyArguments; // CSCMD0020
extern const CSError MsgBpNotEnoughWords;   // CSCMD0021
extern const CSError MsgBpNoOptionValue;    // CSCMD0022
extern const CSError MsgBpUnknownOption;    // CSCMD0023
extern const CSError MsgBpBadPlace;         // CSCMD0024
extern const CSError MsgBpBadId;            // CSCMD0025
extern const CSError MsgBpNearestLine;      // CSCMD0026
extern const CSError MsgBpNothingAtLine;    // CSCMD0027

// One breakpoint: the line-table entry whose markers it marks, what the IDE gave with it,
// and its hit counter.
class CSBreakPt {
public:
    static constexpr uint32_t kDisabled = 0x80000000u;
    static constexpr uint32_t kIdMask = 0x7FFFFFFFu;

    CSBreakPt(CSRTDebugFile *file, CSRTDbgLineInfo *line, int id, int count)
        : m_file(file), m_line(line), m_count(count), m_idWord(static_cast<uint32_t>(id))
    {
    }

    CSRTDebugFile *GetFile() const { return m_file; }
    CSRTDbgLineInfo *GetLine() const { return m_line; }
    int GetId() const { return static_cast<int>(m_idWord & kIdMask); }
    bool IsDisabled() const { return (m_idWord & kDisabled) != 0; }
    void SetDisabled(bool disabled)
    {
        m_idWord = disabled ? (m_idWord | kDisabled) : (m_idWord & kIdMask);
    }
    int GetCount() const { return m_count; }
    const std::string &GetRegion() const { return m_region; }
    const std::string &GetCommand() const { return m_command; }
    void SetRegion(const std::string &region) { m_region = region; }
    void SetCommand(const std::string &command) { m_command = command; }
    // One more pass: true when it reaches the count (the counter starts again).
    bool CountHit();

    // The breakpoint record "yb" on out.
    void WriteRecord(std::ostream &out) const;
    // The report line: prefix ("BreakPt"), the id, the file, the line and what applies.
    void WriteReport(std::ostream &out, const char *prefix) const;

private:
    CSRTDebugFile *m_file;
    CSRTDbgLineInfo *m_line;
    std::string m_region;  // -region, kept and reported only
    std::string m_command; // -command, handed back on a stop, never run
    int m_hits = 0;        // passes since the last stop
    int m_count;           // stops at every count-th pass, at least 1
    uint32_t m_idWord;     // the id, and the disabled bit
};

// The breakpoints in the order they were made. The commands change the list only while
// the run thread is paused or gone; the hit test reads it on the run thread.
class CSBreakPoints {
public:
    CSBreakPoints() = default;
    CSBreakPoints(const CSBreakPoints &) = delete;
    CSBreakPoints &operator=(const CSBreakPoints &) = delete;

    int GetSize() const { return static_cast<int>(m_points.size()); }
    CSBreakPt *GetAt(int index) const { return m_points[index].get(); }
    // The breakpoint of a line-table entry, or null; next receives 1 + the largest id
    // (0 when there is none).
    CSBreakPt *Find(const CSRTDbgLineInfo *line, int &next) const;
    // The breakpoint of an id, or null.
    CSBreakPt *FindId(int id) const;
    // A new breakpoint at the end, its markers set.
    CSBreakPt *Add(std::unique_ptr<CSBreakPt> point);
    // A breakpoint in place of the one with the same entry and id (the markers stay set).
    CSBreakPt *Replace(CSBreakPt *old, std::unique_ptr<CSBreakPt> point);
    // Puts the markers' own forms back, writes "yd" and the note, and frees the breakpoint.
    void Delete(CSBreakPt *point, std::ostream &record);
    // Every breakpoint deleted that way, in list order.
    void DeleteAll(std::ostream &record);

private:
    std::vector<std::unique_ptr<CSBreakPt>> m_points;
};

// The breakpoints of the process.
extern CSBreakPoints BreakPoints;

// "sim bp word...": set, enable, disable, list, clear, delete.
void CmdBp(CommandLineReader *reader);

// The hit test of the interpreter at a marked statement: 1 when the run is to stop there
// (the report line written), command set to the breakpoint's command text or null.
int CheckBreakPointHit(CSRTDbgLineInfo *line, const char **command);
