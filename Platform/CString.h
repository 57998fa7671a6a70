// CString: the byte string of the class library, over std::string.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "Platform/BaseTypes.h"

class CString {
public:
    CString() = default;
    // A null pointer yields an empty string. Every const char* entry point in the class treats
    // null this way.
    CString(const char* text) : m_str(text ? text : "") {}
    // Exactly length bytes are copied, embedded NULs included. With a null text the length is
    // forced to 0.
    CString(const char* text, int length) : m_str(text ? text : "", text ? length : 0) {}
    // A repeat of zero or below gives an empty string.
    CString(char ch, int repeat = 1) : m_str(repeat > 0 ? repeat : 0, ch) {}
    CString(const std::string& text) : m_str(text) {}
    CString(std::string&& text) : m_str(std::move(text)) {}
    CString(std::string_view text) : m_str(text) {}

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    // std::string::at bounds-checks, so an index outside [0, length) throws std::out_of_range,
    // negative ones included after the cast.
    char GetAt(int index) const { return m_str.at(static_cast<size_t>(index)); }
    void SetAt(int index, char ch) { m_str.at(static_cast<size_t>(index)) = ch; }
    char operator[](int index) const { return GetAt(index); }

    // The pointer stays valid only until the string is next modified.
    operator const char*() const { return m_str.c_str(); }
    const char* c_str() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }

    CString& operator=(const char* text);
    CString& operator=(char ch);
    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);

    // Comparisons: <0, 0, >0 as strcmp.
    int Compare(const char* text) const;
    // strcasecmp folds case byte by byte and, like Compare, stops at the first NUL.
    int CompareNoCase(const char* text) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    // Index of the first match at or after start, -1 when there is none.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    // Searches from the end and returns -1 when ch is absent.
    int ReverseFind(char ch) const;
    // Returns the first position holding any character of chars. A null chars matches nothing.
    int FindOneOf(const char* chars) const;

    void MakeLower();
    void MakeUpper();
    void MakeReverse();
    void TrimLeft();
    void TrimRight();
    void TrimLeft(char ch);
    void TrimRight(char ch);

    int Replace(char from, char to);
    // Returns the number of replacements made.
    int Replace(const char* from, const char* to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    // Each of these returns the new length.
    int Delete(int index, int count = 1);

    // printf-style formatting; replaces the content.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Direct writes into the buffer: GetBuffer makes room for at least minLength
    // characters; ReleaseBuffer sets the length (-1: up to the first NUL).
    char* GetBuffer(int minLength = 0);
    // Sets the length exactly, truncating or growing. A negative length empties the string.
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string m_str;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

// Comparing two CStrings compares every byte, including embedded NULs. The mixed forms go through
// Compare, which stops at the first NUL and treats a null pointer as empty.
inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) { return !(a == b); }
// Ordering follows strcmp, so bytes compare as unsigned characters.
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }

template <>
struct std::hash<CString> {
    // The hash agrees with the CString-to-CString operator==, since both use the whole underlying
    // std::string.
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
