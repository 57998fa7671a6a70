// The SDF scanner's rule actions, input and messages.
#include "Sdf/CSSdfLexer.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Common/CSError.h"

namespace {

const CSError MsgUnterminatedString(CSErr_Error, "CSSDF0001", "Unterminated string. Missing '%c'");
const CSError MsgIllegalChar(CSErr_Error, "CSSDF0002", "Illegal char '%s'");
const CSError MsgBadSeparator(CSErr_Error, "CSSDF0003",
                              "Bad hierarchical separator '%c'. Expecting '%c'");

// The file name and why it cannot be read.
const CSError MsgCannotRead(CSErr_Error, "CSSDF0004", "'%s': %s");

} // namespace

// An empty or null file name is shown as "<stdin>" in messages. The flex base gets no streams
// because all input comes through LexerInput.
SdfLexer::SdfLexer(const char *fileName, int fd)
    : SdfLFlexLexer(nullptr, nullptr), m_fileName(fileName && *fileName ? fileName : "<stdin>"),
      m_fd(fd)
{
}

SdfLexer::~SdfLexer()
{
    // A negative descriptor means the scanner owns none.
    if (m_fd >= 0)
        close(m_fd);
}

SdfLexer *SdfLexer::Open(const char *fileName)
{
    // O_CLOEXEC keeps the descriptor from leaking into child processes.
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        MsgCannotRead.PrintSource(nullptr, fileName, "Could not open file for reading");
        return nullptr;
    }
    SdfInitKeywords();
    return new SdfLexer(fileName, fd);
}

int SdfLexer::Scan()
{
    const int token = yylex();
    // Remembers whether the token was DIVIDER, so that Separator treats the next separator
    // character as the file's divider.
    m_afterDivider = token == SdfTok_Divider;
    return token;
}

void SdfLexer::ReportReadError() const
{
    MsgCannotRead.PrintSource(nullptr, GetFileName(), std::strerror(m_readError));
}

int SdfLexer::LexerInput(char *buffer, int size)
{
    // Once a read has failed, every later call reports end of input, so the scanner stops instead
    // of reading again.
    if (m_readError)
        return 0;
    for (;;) {
        const ssize_t got = read(m_fd, buffer, static_cast<size_t>(size));
        // A result of 0 is end of file and is passed on; a read interrupted by a signal (EINTR) is
        // retried.
        if (got >= 0)
            return static_cast<int>(got);
        if (errno != EINTR) {
            m_readError = errno;
            return 0;
        }
    }
}

void SdfLexer::LexerError(const char *message)
{
    // A scanner fault becomes an internal error and control returns to the scanner.
    CSError::InternalError(__FILE__, __LINE__, message);
}

int SdfLexer::EndOfInput()
{
    m_ended = true;
    return 0;
}

int SdfLexer::QuotedString()
{
    const int length = YYLeng();
    const char *text = YYText();
    // Copies everything after the opening quote: the token "ab" (with quotes, length 4) gives ab",
    // and the branch below drops the trailing quote.
    m_value.text.assign(text + 1, static_cast<size_t>(length - 1));
    if (text[length - 1] == '"') {
        m_value.text.pop_back();
    } else {
        m_value.text.pop_back(); // the line feed
        if (!m_value.text.empty() && m_value.text.back() == '\r')
            m_value.text.pop_back();
        MsgUnterminatedString.PrintSourceL(GetFileName(), lineno(), '"');
    }
    return SdfTok_QString;
}

int SdfLexer::Edge(CSSdfEdge edge)
{
    m_value.integer = edge;
    return SdfTok_EdgeIdentifier;
}

int SdfLexer::BitValue()
{
    // The last character of the token is the bit digit; subtracting '0' turns '1' into 1.
    m_value.integer = YYText()[YYLeng() - 1] - '0';
    return SdfTok_BitValue;
}

int SdfLexer::Name()
{
    const int keyword = SdfLookupKeyword(YYText());
    if (keyword >= 0)
        return keyword;
    // An escaped character stands for itself; a name with an escape is never a keyword.
    m_value.text.clear();
    const char *text = YYText();
    for (int i = 0; i < YYLeng(); ++i) {
        // A backslash is skipped and the character after it is kept as it stands.
        if (text[i] == '\\')
            ++i;
        m_value.text += text[i];
    }
    return SdfTok_Identifier;
}

int SdfLexer::Separator()
{
    const char found = YYText()[0];
    // Right after DIVIDER, the character becomes the file's divider and is returned as its own
    // character code, not as HChar.
    if (m_afterDivider) {
        m_divider = found;
        return static_cast<unsigned char>(found);
    }
    // A separator other than the divider is reported only the first time in a file, but it is
    // still returned as HChar.
    if (found != m_divider && !m_separatorReported) {
        m_separatorReported = true;
        MsgBadSeparator.PrintSourceL(GetFileName(), lineno(), found, m_divider);
    }
    return SdfTok_HChar;
}

int SdfLexer::Real()
{
    // The text is a decimal number of the C locale; from_chars takes no '+'.
    const char *text = YYText();
    const char *end = text + YYLeng();
    // A leading '+' is skipped because from_chars does not accept it.
    if (*text == '+')
        ++text;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error == std::errc::result_out_of_range)
        value = std::strtod(text, nullptr); // infinity or zero, as the sign and size say
    m_value.real = static_cast<float>(value);
    return SdfTok_Real;
}

int SdfLexer::Integer()
{
    const char *text = YYText();
    const char *end = text + YYLeng();
    if (*text == '+')
        ++text;
    int value = 0;
    // On invalid input from_chars leaves value at 0.
    const auto [stop, error] = std::from_chars(text, end, value);
    // A number past INT_MAX stays the largest int, as the C library's conversions do.
    m_value.integer = error == std::errc::result_out_of_range ? INT_MAX : value;
    return SdfTok_Integer;
}

void SdfLexer::IllegalCharacter()
{
    // The token is copied by its length so the message shows exactly the illegal text.
    const std::string text(YYText(), static_cast<size_t>(YYLeng()));
    MsgIllegalChar.PrintSourceL(GetFileName(), lineno(), text.c_str());
}
