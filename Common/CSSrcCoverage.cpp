// The source-coverage database: counters, totals, sorting and the big-endian file format.
#include "Common/CSSrcCoverage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "Common/CSAtomicFile.h"
#include "Common/CSPathUtil.h"
#include "Common/zipstream.h"

namespace {

constexpr int kDatabaseVersion = 1;
constexpr int kFileRecordVersion = 1;
// Each reserved block is a count followed by that many words; SkipReserved skips whatever count it
// reads, so longer blocks load too.
constexpr int kReservedInts = 16; // written as zeros behind every record and the database
constexpr uint32_t kMaxCounter = 0xFFFFFFFFu;

constexpr const char* kEndOfData = "Unexpected end of the coverage database";

// In the order of the enum's values, so a key indexes its own name.
const std::array<const char*, 5> kSortKeyNames = {"percentage", "lines", "hits", "filename",
                                                  "none"};

bool IsSortKey(int value)
{
    // The keys are contiguous from 0 to 4, so one range test covers them all.
    return value >= CSCodeCov_Percentage && value <= CSCodeCov_None;
}

void WriteString(std::ostream& out, const CString& text)
{
    // The extra byte writes the terminating 0, which ReadString uses as the delimiter.
    out.write(text.c_str(), text.GetLength() + 1);
}

// A 0-terminated string; false when the data ends before the terminator.
bool ReadString(std::istream& in, CString& text)
{
    std::string read;
    // getline consumes the 0 terminator without storing it; eof is set only when the data ran out
    // before a terminator, which is the failure this tests for.
    if (!std::getline(in, read, '\0') || in.eof())
        return false;
    text = read;
    return true;
}

void WriteReserved(std::ostream& out)
{
    // The count 16 followed by 16 zeros: 17 words, 68 bytes.
    CSSrcFileCoverage::WriteIntToStream(out, kReservedInts);
    for (int i = 0; i < kReservedInts; ++i)
        CSSrcFileCoverage::WriteIntToStream(out, 0);
}

// Counts come from the file: a negative one is damage. A count too large for the data runs
// into the end of the data, since nothing is allocated ahead of what is read.
bool ReadCount(std::istream& in, int& count, CString& error)
{
    if (!CSSrcFileCoverage::ReadIntToStream(in, count)) {
        error = kEndOfData;
        return false;
    }
    if (count < 0) {
        error.Format("Damaged coverage database: count %d", count);
        return false;
    }
    return true;
}

bool SkipReserved(std::istream& in, CString& error)
{
    int count = 0;
    if (!ReadCount(in, count, error))
        return false;
    for (int i = 0; i < count; ++i) {
        int ignored = 0;
        if (!CSSrcFileCoverage::ReadIntToStream(in, ignored)) {
            error = kEndOfData;
            return false;
        }
    }
    return true;
}

bool ReadUIntArray(std::istream& in, int count, CArray<uint32_t, uint32_t>& values, CString& error)
{
    for (int i = 0; i < count; ++i) {
        unsigned int value = 0;
        if (!CSSrcFileCoverage::ReadUIntToStream(in, value)) {
            error = kEndOfData;
            return false;
        }
        // Appends to what the array holds; Load passes arrays that are still empty.
        values.Add(value);
    }
    return true;
}

int CompareNumbers(double p, double q)
{
    // Yields -1, 0 or 1 with no subtraction that could overflow; the int counts convert to double
    // exactly.
    return (p > q) - (p < q);
}

int CompareBy(CSCodeCovSortKey key, const CSSrcFileCoverage& p, const CSSrcFileCoverage& q)
{
    switch (key) {
    case CSCodeCov_Percentage:
        return CompareNumbers(p.GetHitPercentage(), q.GetHitPercentage());
    case CSCodeCov_Lines:
        return CompareNumbers(p.GetNumCodeLines(), q.GetNumCodeLines());
    case CSCodeCov_Hits:
        return CompareNumbers(p.GetNumCodeLinesHit(), q.GetNumCodeLinesHit());
    case CSCodeCov_FileName:
        // Case-insensitive, unlike RegisterFile's name match.
        return p.GetFileName().CompareNoCase(q.GetFileName());
    case CSCodeCov_None:
        break;
    }
    // The key None makes every pair equal, which leaves the decision to the secondary key.
    return 0;
}

} // namespace

CSSrcFileCoverage::CSSrcFileCoverage(const char* fileName, int lineCount)
    : m_fileName(fileName), m_relativeFileName(fileName)
{
    // Every counter starts at 0, no code, until RegisterLine marks it.
    m_hitCounts.SetSize(lineCount);
}

void CSSrcFileCoverage::RegisterLine(int line)
{
    // Growing to line + 1 makes index line valid.
    if (line >= GetLineCount())
        m_hitCounts.SetSize(line + 1);
    // Only 0 is raised to 1, so registering a line that was already executed keeps its count.
    if (m_hitCounts[line] == 0)
        m_hitCounts[line] = 1;
}

void CSSrcFileCoverage::RegisterHit(int line, int count)
{
    if (count <= 0)
        return;
    // Summed in 64 bits, then clamped: a counter of 0xFFFFFFF0 plus 100 becomes 0xFFFFFFFF instead
    // of wrapping.
    uint64_t sum = uint64_t{m_hitCounts[line]} + static_cast<uint64_t>(count);
    m_hitCounts[line] = static_cast<uint32_t>(std::min<uint64_t>(sum, kMaxCounter));
}

void CSSrcFileCoverage::AddException(unsigned int first, unsigned int last)
{
    m_exceptions.Add(first);
    m_exceptions.Add(last);
}

void CSSrcFileCoverage::GetExceptionAt(int i, unsigned int& first, unsigned int& last) const
{
    first = m_exceptions[2 * i];
    last = m_exceptions[2 * i + 1];
}

int CSSrcFileCoverage::IsLineDisabled(int line) const
{
    return m_excludedLines.Get(line);
}

void CSSrcFileCoverage::CalcHitCounts()
{
    m_numCodeLines = 0;
    m_numCodeLinesHit = 0;
    m_maxHitCount = 0;
    // Reset first, so a disabled file reports no code lines and a percentage of -1.
    m_hitPercentage = -1.0;
    if (m_disabled)
        return;

    const uint32_t lineCount = static_cast<uint32_t>(GetLineCount());
    m_excludedLines.Clear();
    // One more bit than lines, because the clamped ranges can reach index lineCount.
    m_excludedLines.SetSize(static_cast<int>(lineCount) + 1);
    for (int i = 0; i < GetExceptionCount(); ++i) {
        unsigned int first = 0;
        unsigned int last = 0;
        GetExceptionAt(i, first, last);
        for (uint32_t line = std::min(first, lineCount); line <= std::min(last, lineCount); ++line)
            m_excludedLines.Set(static_cast<int>(line));
    }

    uint32_t highest = 0;
    for (uint32_t line = 0; line < lineCount; ++line) {
        uint32_t counter = m_hitCounts[static_cast<int>(line)];
        if (counter == 0 || m_excludedLines.Get(static_cast<int>(line)))
            continue;
        ++m_numCodeLines;
        // A counter of 1 is code never executed, so only 2 and up count as hit.
        if (counter >= 2)
            ++m_numCodeLinesHit;
        highest = std::max(highest, counter);
    }
    // Counters store executions plus one: a highest counter of 5 means 4 executions.
    m_maxHitCount = highest ? highest - 1 : 0;
    if (m_numCodeLines > 0)
        m_hitPercentage = 100.0 * m_numCodeLinesHit / m_numCodeLines;
}

void CSSrcFileCoverage::CalcRelativeFileName(const char* base)
{
    m_relativeFileName = CSGetRelativePathName(m_fileName, base).get();
}

int CSSrcFileCoverage::GetRealLineCount()
{
    // The file is recounted only when its modification time differs from the last one seen; the
    // initial -1 makes the first call count.
    long modTime = CSGetFileModTime(m_fileName);
    if (modTime != m_lastModTime) {
        m_lastModTime = modTime;
        // Kept when the source cannot be opened.
        m_realLineCount = GetLineCount();
        const std::unique_ptr<std::istream> source = CSOpenInputStream(m_fileName);
        if (source) {
            // Counts line feeds, so a last line without one is not counted; the max below makes up
            // for it.
            m_realLineCount = static_cast<int>(std::count(std::istreambuf_iterator<char>(*source),
                                                          std::istreambuf_iterator<char>(), '\n'));
        }
    }
    return std::max(m_realLineCount, GetLineCount());
}

void CSSrcFileCoverage::Save(std::ostream& out) const
{
    WriteIntToStream(out, kFileRecordVersion);
    // Record layout: version, disabled flag, 0-terminated name, counter count and counters,
    // exception word count and words, reserved block.
    WriteIntToStream(out, m_disabled);
    WriteString(out, m_fileName);
    WriteIntToStream(out, GetLineCount());
    for (uint32_t counter : m_hitCounts)
        WriteUIntToStream(out, counter);
    // The count is in words, twice the number of ranges; Load rejects an odd count.
    WriteIntToStream(out, 2 * GetExceptionCount());
    for (int i = 0; i < 2 * GetExceptionCount(); ++i)
        WriteUIntToStream(out, m_exceptions[i]);
    WriteReserved(out);
}

CSSrcFileCoverage* CSSrcFileCoverage::Load(std::istream& in, CString& error)
{
    int version = 0;
    int disabled = 0;
    CString fileName;
    if (!ReadIntToStream(in, version)) {
        error = kEndOfData;
        return nullptr;
    }
    if (version != kFileRecordVersion) {
        error.Format("CSSRCFILECOVERAGE_VERSION mismatch. Expecting version > 0 && <= %d, got %d",
                     kFileRecordVersion, version);
        return nullptr;
    }
    if (!ReadIntToStream(in, disabled) || !ReadString(in, fileName)) {
        error = kEndOfData;
        return nullptr;
    }

    // Made with no lines; ReadUIntArray appends the counters read.
    auto record = std::make_unique<CSSrcFileCoverage>(fileName, 0);
    record->SetDisabled(disabled);
    int lineCount = 0;
    if (!ReadCount(in, lineCount, error) ||
        !ReadUIntArray(in, lineCount, record->m_hitCounts, error))
        return nullptr;
    int wordCount = 0;
    if (!ReadCount(in, wordCount, error))
        return nullptr;
    // The words are pairs; an odd count would leave a range without its end.
    if (wordCount % 2) {
        error.Format("Damaged coverage database: odd exception count %d", wordCount);
        return nullptr;
    }
    if (!ReadUIntArray(in, wordCount, record->m_exceptions, error) || !SkipReserved(in, error))
        return nullptr;
    // Released only once the whole record is read; every earlier return deletes the partial record
    // through the unique_ptr.
    return record.release();
}

void CSSrcFileCoverage::WriteIntToStream(std::ostream& out, int value)
{
    WriteUIntToStream(out, static_cast<unsigned int>(value));
}

void CSSrcFileCoverage::WriteUIntToStream(std::ostream& out, unsigned int value)
{
    // Most significant byte first: 0x01020304 is written as 01 02 03 04.
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.write(bytes, 4);
}

bool CSSrcFileCoverage::ReadIntToStream(std::istream& in, int& value)
{
    unsigned int read = 0;
    if (!ReadUIntToStream(in, read))
        return false;
    // The int written as FF FF FF FF reads back as -1, so negative values round-trip.
    value = static_cast<int>(read);
    return true;
}

bool CSSrcFileCoverage::ReadUIntToStream(std::istream& in, unsigned int& value)
{
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4))
        return false;
    value = (unsigned{bytes[0]} << 24) | (unsigned{bytes[1]} << 16) | (unsigned{bytes[2]} << 8) |
            unsigned{bytes[3]};
    return true;
}

CSSrcCoverage::~CSSrcCoverage()
{
    for (CSSrcFileCoverage* file : m_files)
        delete file;
}

CSSrcFileCoverage* CSSrcCoverage::RegisterFile(const char* fileName, int lineCount)
{
    // Searched from the last record, so the newest match wins; the name compare is exact and
    // case-sensitive.
    for (int i = m_files.GetUpperBound(); i >= 0; --i) {
        if (m_files[i]->GetFileName() == fileName)
            return m_files[i];
    }
    auto file = std::make_unique<CSSrcFileCoverage>(fileName, lineCount);
    m_files.Add(file.get());
    // The array owns the record; release only drops the unique_ptr's claim after Add.
    return file.release();
}

void CSSrcCoverage::InsertFileAt(int i, CSSrcFileCoverage* file)
{
    if (i >= GetNumFiles())
        m_files.Add(file);
    else
        m_files.InsertAt(i, file);
}

void CSSrcCoverage::CalcHitCounts()
{
    for (CSSrcFileCoverage* file : m_files)
        file->CalcHitCounts();
}

void CSSrcCoverage::Clear()
{
    for (CSSrcFileCoverage* file : m_files)
        file->Clear();
}

int CSSrcCoverage::Compare(const CSSrcFileCoverage& p, const CSSrcFileCoverage& q) const
{
    // The primary key decides unless equal; each key applies its own direction.
    if (int result = CompareBy(m_sortKey, p, q))
        return m_sortAscending ? result : -result;
    if (int result = CompareBy(m_sortKey2, p, q))
        return m_sortAscending2 ? result : -result;
    return 0;
}

void CSSrcCoverage::SortEntries()
{
    // With key None every pair compares equal, so sorting would change nothing.
    if (GetNumFiles() < 2 || m_sortKey == CSCodeCov_None)
        return;
    // A stable sort keeps files that compare equal in their present order.
    std::stable_sort(m_files.begin(), m_files.end(),
                     [this](const CSSrcFileCoverage* p, const CSSrcFileCoverage* q) {
                         return Compare(*p, *q) < 0;
                     });
}

void CSSrcCoverage::SortEntries(CSCodeCovSortKey key, int ascending)
{
    if (key != m_sortKey) {
        // Sorting again by the current key only changes its direction and keeps the secondary key.
        m_sortKey2 = m_sortKey;
        m_sortAscending2 = m_sortAscending;
    }
    m_sortKey = key;
    m_sortAscending = ascending;
    SortEntries();
}

void CSSrcCoverage::SortEntries(const char* keyName, int ascending)
{
    CString lowered(keyName);
    lowered.MakeLower();
    CSCodeCovSortKey key = CSCodeCov_Percentage;
    for (size_t i = 0; i < kSortKeyNames.size(); ++i) {
        // The names are distinct, so at most one matches; no match leaves "percentage".
        if (lowered == kSortKeyNames[i])
            key = static_cast<CSCodeCovSortKey>(i);
    }
    SortEntries(key, ascending);
}

const char* CSSrcCoverage::GetKeyTypeStr() const
{
    // m_sortKey is always one of the five keys (Load checks the stored ones), so the index is in
    // range.
    return kSortKeyNames[static_cast<size_t>(m_sortKey)];
}

const char* CSSrcCoverage::GetKeyTypeStr2() const
{
    return kSortKeyNames[static_cast<size_t>(m_sortKey2)];
}

void CSSrcCoverage::Save(std::ostream& out)
{
    // Database layout: version, both sort keys with their directions, file count and records,
    // exception count and strings, reserved block.
    CSSrcFileCoverage::WriteIntToStream(out, kDatabaseVersion);
    CSSrcFileCoverage::WriteIntToStream(out, m_sortKey);
    CSSrcFileCoverage::WriteIntToStream(out, m_sortAscending);
    CSSrcFileCoverage::WriteIntToStream(out, m_sortKey2);
    CSSrcFileCoverage::WriteIntToStream(out, m_sortAscending2);
    CSSrcFileCoverage::WriteIntToStream(out, GetNumFiles());
    for (const CSSrcFileCoverage* file : m_files)
        file->Save(out);
    CSSrcFileCoverage::WriteIntToStream(out, m_globalExceptions.GetSize());
    for (const CString& text : m_globalExceptions)
        WriteString(out, text);
    WriteReserved(out);
}

CSSrcCoverage* CSSrcCoverage::Load(std::istream& in, CString& error)
{
    int version = 0; // a version that cannot be read counts as 0
    // A failed read leaves version at 0, which fails the version test below.
    CSSrcFileCoverage::ReadIntToStream(in, version);
    if (version != kDatabaseVersion) {
        error.Format("CSSRCCOVERAGE_VERSION mismatch. Expecting version > 0 && <= %d, got %d",
                     kDatabaseVersion, version);
        return nullptr;
    }

    auto database = std::make_unique<CSSrcCoverage>();
    int sortKey = 0;
    int sortKey2 = 0;
    int fileCount = 0;
    // The direction flags go straight into the database; the keys are read into ints to be checked
    // first.
    if (!CSSrcFileCoverage::ReadIntToStream(in, sortKey) ||
        !CSSrcFileCoverage::ReadIntToStream(in, database->m_sortAscending) ||
        !CSSrcFileCoverage::ReadIntToStream(in, sortKey2) ||
        !CSSrcFileCoverage::ReadIntToStream(in, database->m_sortAscending2)) {
        error = kEndOfData;
        return nullptr;
    }
    // The key names are looked up by key: an unknown key is damage.
    if (!IsSortKey(sortKey) || !IsSortKey(sortKey2)) {
        error.Format("Damaged coverage database: sort keys %d and %d", sortKey, sortKey2);
        return nullptr;
    }
    database->m_sortKey = static_cast<CSCodeCovSortKey>(sortKey);
    database->m_sortKey2 = static_cast<CSCodeCovSortKey>(sortKey2);

    if (!ReadCount(in, fileCount, error))
        return nullptr;
    for (int i = 0; i < fileCount; ++i) {
        // On failure the unique_ptr deletes the database, and its destructor deletes the records
        // already added.
        CSSrcFileCoverage* file = CSSrcFileCoverage::Load(in, error);
        if (!file)
            return nullptr;
        database->m_files.Add(file);
    }

    int exceptionCount = 0;
    if (!ReadCount(in, exceptionCount, error))
        return nullptr;
    for (int i = 0; i < exceptionCount; ++i) {
        CString text;
        if (!ReadString(in, text)) {
            error = kEndOfData;
            return nullptr;
        }
        // Empty strings are dropped, so the loaded list may be shorter than the stored count.
        if (!text.IsEmpty())
            database->m_globalExceptions.Add(text);
    }
    if (!SkipReserved(in, error))
        return nullptr;
    return database.release();
}

CSSrcCoverage::SaveResult CSSrcCoverage::SaveFile(const char* path)
{
    // The temporary lies in the same directory as path, so the rename below only replaces the
    // directory entry.
    std::string temporary = CSAtomicFile::CreateTemporaryBeside(path).str();
    if (temporary.empty())
        return kCouldNotOpen;
    SaveResult result = kSaved;
    {
        // Scoped so that the stream is closed and destroyed before the rename.
        ozipstream out(temporary.c_str(), std::ios::out, 9);
        if (!out) {
            result = kCouldNotOpen;
        } else {
            Save(out);
            // Close flushes the last compressed data; a write error may show only here.
            out.close();
            if (!out)
                result = kWriteFailed;
        }
    }
    if (result == kSaved && std::rename(temporary.c_str(), path) != 0)
        result = kWriteFailed;
    // Any failure removes the temporary, leaving the file at path as it was.
    if (result != kSaved)
        std::remove(temporary.c_str());
    return result;
}
