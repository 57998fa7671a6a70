// The line reader of workspace files.
#include "Gui/CSWsParser.h"

#include <limits>
#include <streambuf>

namespace {

// The two %s take the expected text and the line found, in that order, as ReportExpected passes
// them.
const CSError MsgExpecting(CSErr_Error, "CSWS0005", "Expecting %s. Found '%s' instead");

bool IsWhiteSpace(char ch)
{
    // The six white space characters of the C locale, compared directly.
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

std::string Trimmed(const std::string &text)
{
    size_t first = 0;
    size_t end = text.size();
    while (first < end && IsWhiteSpace(text[first]))
        ++first;
    // The second loop stops at first, so a text of only white space gives an empty string.
    while (end > first && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

// Expects value to begin with '"', as SplitNameValue checks: the quoted text "a\"b" gives a"b.
std::string Unquoted(const std::string &value)
{
    std::string inner = value.substr(1);
    if (!inner.empty() && inner.back() == '"')
        inner.pop_back();
    std::string result;
    result.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\')
            result += inner[i];
        else if (++i < inner.size()) // a lone '\' at the end is dropped
            result += inner[i];
    }
    return result;
}

} // namespace

CSWsParser::CSWsParser(std::istream &in, const char *fileName, Tcl_Interp *interp)
    : m_in(in), m_fileName(fileName), m_interp(interp)
{
}

bool CSWsParser::ReadPhysicalLine(std::string &text)
{
    text.clear();
    std::streambuf *buffer = m_in.rdbuf();
    // Once eofbit or an error is set, later calls return false without reading.
    if (!buffer || !m_in.good())
        return false;
    using Traits = std::streambuf::traits_type;
    int ch = buffer->sbumpc();
    if (Traits::eq_int_type(ch, Traits::eof())) {
        m_in.setstate(std::ios::eofbit);
        return false;
    }
    // Once set, cut stays set: the rest of the line is still consumed up to its line feed but
    // dropped, so the next call starts on the next line.
    bool cut = false;
    for (; !Traits::eq_int_type(ch, Traits::eof()); ch = buffer->sbumpc()) {
        if (ch == '\n')
            return true;
        // Names and values end up as C strings: a null byte ends the line's text.
        cut = cut || ch == 0 || text.size() >= kMaxLineLength;
        if (!cut)
            text += Traits::to_char_type(ch);
    }
    // A last line without a line feed still counts as a line; the eofbit ends the next call.
    m_in.setstate(std::ios::eofbit);
    return true;
}

int CSWsParser::ReadLine(CString &line)
{
    std::string text;
    while (ReadPhysicalLine(text)) {
        ++m_lineNo;
        text = Trimmed(text);
        if (text.empty() || text[0] == '#')
            continue;
        line = CString(std::move(text));
        return 1;
    }
    return 0;
}

int CSWsParser::SplitNameValue(const CString &line, CString &key, CString &value, int unquote)
{
    const std::string &text = line.str();
    // The first '=' splits, so later ones stay in the value: "a = b=c" gives key a and value b=c.
    size_t equals = text.find('=');
    if (equals == std::string::npos)
        return 0;
    key = Trimmed(text.substr(0, equals));
    std::string rest = Trimmed(text.substr(equals + 1));
    // Blanks inside the quotes survive, since no trimming follows the unquoting: the quoted value
    // " x " keeps both blanks.
    if (unquote && !rest.empty() && rest[0] == '"')
        rest = Unquoted(rest);
    value = CString(std::move(rest));
    return 1;
}

bool CSWsParser::OpensSection(const CString &line)
{
    // "[]" and any line beginning with it close a section and never open one; a lone "[" opens
    // one.
    return line.GetLength() > 0 && line[0] == '[' && !ClosesSection(line);
}

bool CSWsParser::ClosesSection(const CString &line)
{
    return line.GetLength() >= 2 && line[0] == '[' && line[1] == ']';
}

void CSWsParser::ReportExpected(const char *expected, const CString &found)
{
    Report(MsgExpecting, expected, found.c_str());
    if (OpensSection(found))
        SkipSection();
}

void CSWsParser::SkipSection()
{
    // A counter, not recursion: no file nests deep enough to exhaust the stack.
    long depth = 1;
    CString line;
    while (depth > 0 && ReadLine(line)) {
        if (ClosesSection(line))
            --depth;
        else if (OpensSection(line))
            ++depth;
    }
}

int CSWsParseInt(const char *text)
{
    if (!text)
        return 0;
    const char *digits = text;
    bool negative = *digits == '-';
    if (*digits == '-' || *digits == '+')
        ++digits;
    long long value = 0;
    // Digits stop at the first other character, so "12abc" gives 12 and "-" or "abc" gives 0.
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        value = value * 10 + (*digits - '0');
        // The bound is INT_MAX + 1 so that "-2147483648" can reach INT_MIN; the same magnitude
        // without a sign is refused below.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}
