// CString: the byte string of the class library, over std::string.
#include "Platform/CString.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Maps a signed count or index into [0, limit]. For example, Mid(2, 10) on "hello" takes from 2
// with count Clamp(10, 3) = 3, giving "llo".
size_t Clamp(int value, size_t limit)
{
    if (value < 0)
        return 0;
    return std::min(static_cast<size_t>(value), limit);
}

bool IsBlank(char ch)
{
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

} // namespace

CString& CString::operator=(const char* text)
{
    // A null pointer assigns the empty string rather than failing.
    m_str = text ? text : "";
    return *this;
}

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& text)
{
    m_str += text.m_str;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    if (text)
        m_str += text;
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_str += ch;
    return *this;
}

int CString::Compare(const char* text) const
{
    // A null argument compares as the empty string. strcmp stops at the first NUL, so embedded
    // NULs in m_str are not compared.
    return std::strcmp(m_str.c_str(), text ? text : "");
}

int CString::CompareNoCase(const char* text) const
{
    return strcasecmp(m_str.c_str(), text ? text : "");
}

CString CString::Mid(int first) const
{
    size_t from = Clamp(first, m_str.size());
    return CString(m_str.substr(from));
}

CString CString::Mid(int first, int count) const
{
    size_t from = Clamp(first, m_str.size());
    return CString(m_str.substr(from, Clamp(count, m_str.size() - from)));
}

CString CString::Left(int count) const
{
    return CString(m_str.substr(0, Clamp(count, m_str.size())));
}

CString CString::Right(int count) const
{
    // Right(2) on "hello" keeps the last 2 characters, from index 3: "lo". A count over the length
    // returns the whole string.
    size_t n = Clamp(count, m_str.size());
    return CString(m_str.substr(m_str.size() - n));
}

int CString::Find(char ch, int start) const
{
    // A start equal to the length already yields -1 here. The substring overload allows it, so an
    // empty substring can match at the end.
    if (start < 0 || static_cast<size_t>(start) >= m_str.size())
        return -1;
    size_t at = m_str.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* sub, int start) const
{
    if (!sub || start < 0 || static_cast<size_t>(start) > m_str.size())
        return -1;
    size_t at = m_str.find(sub, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const
{
    size_t at = m_str.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* chars) const
{
    size_t at = m_str.find_first_of(chars ? chars : "");
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

void CString::MakeLower()
{
    for (char& ch : m_str)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

void CString::MakeUpper()
{
    for (char& ch : m_str)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

void CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
}

void CString::TrimLeft()
{
    // Leading whitespace, as isspace sees it, is erased up to the first non-blank character. An
    // all-blank string becomes empty.
    m_str.erase(m_str.begin(), std::find_if_not(m_str.begin(), m_str.end(), IsBlank));
}

void CString::TrimRight()
{
    // The reverse iterator's base is the position just after the last non-blank character, so
    // everything from there on is erased.
    m_str.erase(std::find_if_not(m_str.rbegin(), m_str.rend(), IsBlank).base(), m_str.end());
}

void CString::TrimLeft(char ch)
{
    // When every character is ch, find_first_not_of gives npos and the erase empties the string.
    m_str.erase(0, m_str.find_first_not_of(ch));
}

void CString::TrimRight(char ch)
{
    size_t keep = m_str.find_last_not_of(ch);
    // An all-ch string gives npos, which maps to erase(0) and empties it.
    m_str.erase(keep == std::string::npos ? 0 : keep + 1);
}

int CString::Replace(char from, char to)
{
    int count = 0;
    for (char& ch : m_str) {
        if (ch == from) {
            ch = to;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char* from, const char* to)
{
    // An empty search string would match everywhere, so it replaces nothing and returns 0.
    if (!from || !*from)
        return 0;
    std::string replacement = to ? to : "";
    size_t fromLength = std::strlen(from);
    int count = 0;
    // The next search resumes after the inserted text, so a replacement containing from is not
    // rescanned. For example, "aa" with "a" replaced by "aa" gives "aaaa" and a count of 2.
    for (size_t at = m_str.find(from); at != std::string::npos;
         at = m_str.find(from, at + replacement.size())) {
        m_str.replace(at, fromLength, replacement);
        ++count;
    }
    return count;
}

int CString::Remove(char ch)
{
    size_t before = m_str.size();
    // The returned count is the drop in length, which equals the number of ch removed.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, char ch)
{
    // The index is clamped, so a negative index prepends and one past the end appends.
    m_str.insert(Clamp(index, m_str.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    m_str.insert(Clamp(index, m_str.size()), text ? text : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    size_t from = Clamp(index, m_str.size());
    // The count is clamped to what follows index, so an oversized count deletes to the end.
    m_str.erase(from, Clamp(count, m_str.size() - from));
    return GetLength();
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    va_list copy;
    // The size-measuring pass consumes a va_list, so it works on a copy and the original stays
    // usable for the real write.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // On an encoding error from vsnprintf the content is cleared rather than left stale.
    if (needed < 0) {
        m_str.clear();
        return;
    }
    m_str.resize(static_cast<size_t>(needed));
    // The size passed includes room for the terminator, which lands in std::string's own
    // terminating slot.
    std::vsnprintf(m_str.data(), m_str.size() + 1, format, args);
}

void CString::AppendFormat(const char* format, ...)
{
    // Formatting into a temporary keeps FormatV's replace-the-content behaviour from wiping the
    // existing text.
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    m_str += tail.m_str;
}

char* CString::GetBuffer(int minLength)
{
    // The buffer only grows; a smaller minLength keeps the current content and length.
    if (minLength > 0 && static_cast<size_t>(minLength) > m_str.size())
        m_str.resize(static_cast<size_t>(minLength));
    return m_str.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_str.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return m_str.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // With -1 the length ends at the first NUL. For example, after writing "ab" and a NUL into
    // GetBuffer(8), the length becomes 2.
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_str.c_str()));
    // The length can only shrink here, never grow past the current size.
    m_str.resize(std::min(static_cast<size_t>(newLength), m_str.size()));
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.str() + b.str());
}

CString operator+(const CString& a, const char* b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const char* a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, char b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(char a, const CString& b)
{
    // CString(a) builds a one-character string through the repeat constructor.
    CString result(a);
    result += b;
    return result;
}
