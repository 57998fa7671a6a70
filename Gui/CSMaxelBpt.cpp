// Source files and breakpoints of the simulation: canonical file names, the "ys", "yb" and
// "yd" records of the command pipe, and the lookup of an editor's file name.
#include "Gui/CSMaxelBpt.h"

#include <charconv>
#include <iostream>
#include <strings.h>

#include "Common/CSPathUtil.h"
#include "Common/CSPipeRecords.h"
#include "Gui/CSMaxel.h"

// Makes the name form the table stores and lookups compare: the path relative to pwd with forward
// slashes, except that a path starting with four or more "../" keeps its absolute form. For
// example, pwd /w/a and name src/x.v give "src/x.v".
CString CSSimSourceFile::CannonicalizeFileName(const char *name, const char *pwd)
{
    CString absolute = CSPathString(CSGetFullPathName(name, pwd));
    CString relative = CSPathString(CSGetRelativePathName(absolute, pwd));
    CString canonical = relative.Find("../../../../") == 0 ? absolute : relative;
    canonical.Replace('\\', '/');
    return canonical;
}

// The name comparison ignores case, and an entry with a negative id never matches.
bool CSSimSourceFile::MatchFileName(const CString &canonical) const
{
    return m_id >= 0 && strcasecmp(m_name, canonical) == 0;
}

namespace {

// A whole decimal number of the record, below 2^31.
bool ParseCount(const std::string &text, int &value)
{
    // The parse fails on trailing text such as "12x", on values that overflow int, and on an empty
    // field; a leading minus sign still parses.
    const char *end = text.data() + text.size();
    auto [next, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && next == end && !text.empty();
}

} // namespace

void CSMaxel::ParseSourceLine(const CSPipeRecord &record)
{
    // Records with any other id are ignored.
    switch (record.spec->id) {
    case CSPipeRecordId::kSource:
        ParseSourceFile(record);
        break;
    case CSPipeRecordId::kBreakpoint:
        ParseBreakpoint(record);
        break;
    case CSPipeRecordId::kBreakpointGone:
        ParseBreakpointGone(record);
        break;
    default:
        break;
    }
}

void CSMaxel::ParseSourceFile(const CSPipeRecord &record)
{
    // The table grows to the id: an id no design reaches would take all memory.
    constexpr int kMaxSourceFileId = 1 << 20;
    // A bad id or an empty name drops the record. Id 5 with a two-entry table resizes the table to
    // six, leaving default entries at ids 2 to 4. A repeated id replaces its entry.
    int id = -1;
    if (!ParseCount(record.fields[0], id) || id < 0 || id > kMaxSourceFileId ||
        record.fields[1].empty())
        return;
    // The lock is taken before canonicalizing because m_pwd is guarded by the table lock.
    CSMutexLocker held(m_tableLock);
    const CString name = CSSimSourceFile::CannonicalizeFileName(record.fields[1].c_str(), m_pwd);
    if (static_cast<size_t>(id) >= m_sourceFiles.size())
        m_sourceFiles.resize(static_cast<size_t>(id) + 1);
    m_sourceFiles[static_cast<size_t>(id)] = CSSimSourceFile(id, name);
}

void CSMaxel::ParseBreakpoint(const CSPipeRecord &record)
{
    const std::vector<std::string> &fields = record.fields;
    CSMaxelBpt breakpoint;
    int id = 0;
    if (fields.size() < 3 || !ParseCount(fields[0], id) || !ParseCount(fields[1], breakpoint.fileId) ||
        !ParseCount(fields[2], breakpoint.line)) {
        std::cout << "Internal Error: bad breakpt response from simulator" << std::endl;
        return;
    }
    // Clearing the sign bit lets a negative id compare equal in ParseBreakpointGone, which masks
    // the same way. For example, -1 becomes 0x7fffffff.
    breakpoint.id = id & 0x7fffffff;
    {
        CSMutexLocker held(m_tableLock);
        // A breakpoint whose file id has no table entry yet, such as one arriving before its "ys"
        // record, is reported and dropped.
        if (breakpoint.fileId < 0 || static_cast<size_t>(breakpoint.fileId) >= m_sourceFiles.size()) {
            std::cout << "Internal Error: Invalid file id " << breakpoint.fileId << std::endl;
            return;
        }
        const CString &name = m_sourceFiles[static_cast<size_t>(breakpoint.fileId)].GetName();
        breakpoint.path = CSIsFullPathName(name) ? name : m_pwd + "/" + name;
        breakpoint.path.Replace('\\', '/');
        // Fields after the third come as option/value pairs, and a trailing option without a value
        // is skipped. Every pair, known or not, is kept in options in order.
        for (size_t i = 3; i + 1 < fields.size(); i += 2) {
            const std::string &option = fields[i];
            const std::string &value = fields[i + 1];
            if (option == "-disabled") {
                int number = 0;
                // A -disabled value that is not a number leaves the breakpoint enabled.
                breakpoint.disabled = ParseCount(value, number) && number != 0;
            } else if (option == "-command") {
                breakpoint.command = value.c_str();
            } else if (option == "-region") {
                breakpoint.region = value.c_str();
            }
            breakpoint.options.push_back(option);
            breakpoint.options.push_back(value);
        }
        // A breakpoint reported again keeps its place in the list.
        auto same = m_breakpoints.rbegin();
        // Searching from the back finds the last entry with that id.
        while (same != m_breakpoints.rend() && same->id != breakpoint.id)
            ++same;
        if (same != m_breakpoints.rend())
            *same = std::move(breakpoint);
        else
            m_breakpoints.push_back(std::move(breakpoint));
    }
    // The change is announced after the table lock is released.
    Event(BreakPtChange, m_waveFile, nullptr);
}

void CSMaxel::ParseBreakpointGone(const CSPipeRecord &record)
{
    int id = 0;
    if (ParseCount(record.fields[0], id)) {
        CSMutexLocker held(m_tableLock);
        for (auto it = m_breakpoints.rbegin(); it != m_breakpoints.rend(); ++it) {
            if (it->id == (id & 0x7fffffff)) {
                // std::next(it).base() is the forward iterator of the same element, so only the
                // last entry with the id is erased.
                m_breakpoints.erase(std::next(it).base());
                break;
            }
        }
    }
    // The change is announced even when the id did not parse or matched no breakpoint.
    Event(BreakPtChange, m_waveFile, nullptr);
}

void CSMaxel::ClearSourceFiles()
{
    CSMutexLocker held(m_tableLock);
    // Only the source table is cleared; the breakpoint list is kept.
    m_sourceFiles.clear();
}

int CSMaxel::ConvertFileNameToIndex(const char *name)
{
    CSMutexLocker held(m_tableLock);
    // The editor's name is canonicalized the same way as the table's names, so relative and
    // absolute spellings of one file match.
    const CString canonical = CSSimSourceFile::CannonicalizeFileName(name, m_pwd);
    for (const CSSimSourceFile &file : m_sourceFiles) {
        if (file.MatchFileName(canonical))
            return file.GetId();
    }
    return -1;
}

int CSMaxel::GetNumSourceFiles()
{
    CSMutexLocker held(m_tableLock);
    return static_cast<int>(m_sourceFiles.size());
}

CSSimSourceFile CSMaxel::GetSourceFileAt(int index)
{
    CSMutexLocker held(m_tableLock);
    if (index < 0 || static_cast<size_t>(index) >= m_sourceFiles.size())
        return {};
    return m_sourceFiles[static_cast<size_t>(index)];
}

std::vector<CSMaxelBpt> CSMaxel::GetBreakpoints()
{
    CSMutexLocker held(m_tableLock);
    // Returning a copy lets callers walk the list without holding the lock.
    return m_breakpoints;
}

CString CSMaxel::GetPwd()
{
    CSMutexLocker held(m_tableLock);
    return m_pwd;
}
