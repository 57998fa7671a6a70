// VHDLLexer, the source scanner of the analyser: the flex-generated automaton (VhdlScanner.l)
// with the analyser's rule actions, its raw character access and its published position.
#pragma once

#include <array>
#include <istream>
#include <ostream>

#include "Zorak/CSParseValue.h"

// FlexLexer.h declares the scanner class once per prefix; the generated scanner has
// included it already when it includes this header.
#if !defined(yyFlexLexerOnce)
#undef yyFlexLexer
#define yyFlexLexer VhdlLFlexLexer
#include <FlexLexer.h>
#endif

// The bytes of the words that the scanner takes without its automaton (VHDLLexer::ScanWord):
// a letter, then letters, digits and underscores. Each byte's class is a bit, so that the
// classes met in a word are known after one pass.
namespace scanwords {

enum ByteClass : unsigned char {
    kLower = 1,
    kUpper = 2,
    kDigit = 4,
    kUnderscore = 8,
};

inline constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] = kLower;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] = kUpper;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = kDigit;
    classes['_'] = kUnderscore;
    return classes;
}();

inline unsigned ClassOf(char c)
{
    return kClasses[static_cast<unsigned char>(c)];
}

// The classes of the bytes of a text.
inline unsigned ClassesIn(const char *text, std::size_t length)
{
    unsigned seen = 0;
    for (std::size_t i = 0; i < length; ++i)
        seen |= ClassOf(text[i]);
    return seen;
}

} // namespace scanwords

// One scanner per source file. While it exists it publishes its file name and line counter
// in CSSymTable::CSLexerFileName and CSSymTable::CSLexerLineNum, so at most one is alive.
class VHDLLexer final : public VhdlLFlexLexer {
public:
    // The input stream is deleted with the scanner when ownsStream is set.
    VHDLLexer(const char *fileName, int ownsStream, std::istream *input, std::ostream *output);
    ~VHDLLexer() override;
    VHDLLexer(const VHDLLexer &) = delete;
    VHDLLexer &operator=(const VHDLLexer &) = delete;

    // A scanner over the file, read in binary through a buffer of kInputBufferSize bytes;
    // null when the file cannot be opened (a folder cannot; a FIFO without a writer reads as
    // empty). The name is not copied.
    static VHDLLexer *Open(const char *fileName);

    // The next token code (0 at the end of input); a token that carries text stores a new
    // text through the value slot, others leave the slot alone. White space, words and the
    // one-byte delimiters are taken here; the rest goes to the automaton generated from the
    // rules, which also sets up the buffer at the first call.
    int yylex() override
    {
        if (m_ended || !yy_init)
            return Automaton();
        SkipWhiteSpace();
        if (int token; ScanWord(token) || ScanDelimiter(token))
            return token;
        return Automaton();
    }
    // The next raw character, 0 when the input is exhausted (as for a NUL byte); a line feed
    // is counted.
    int ReadRaw();
    // Puts a character back in front of the input; a line feed is uncounted.
    void PushBack(int c);

    void SetValueSlot(CSParseValue *slot) { m_slot = slot; }
    // Set by every numeric literal, cleared by the token classifier before each token.
    int IsAfterNumber() const { return m_afterNumber; }
    void ClearAfterNumber() { m_afterNumber = 0; }
    const char *GetFileName() const { return m_fileName; }

    static constexpr int kInputBufferSize = 65504;

private:
    // The automaton generated from the rules (VhdlScanner.l).
    int Automaton();

    // Rule actions; each returns the token code.
    int BitStringLiteral();
    int StringLiteral();
    int NumericLiteral(int token, bool lowerCase);
    int NegativeExponent();
    int Identifier();
    // The identifier rule's action for the matched word, given the classes of its bytes.
    int Word(unsigned classes);
    int ExtendedIdentifier();
    int CharacterLiteral();
    void IllegalCharacter();
    int EndOfInput();

    void SetValue(char *text) { m_slot->text = text; }

    // Steps over the white space in front of the next token before the automaton runs, each
    // line feed counted: most tokens follow a blank or a line's indentation, and that run
    // would be a match of its own. The byte at the scan position is the one the last match
    // held back for its text's terminator; the run stops at the buffer's end marker (a zero
    // byte), where the automaton refills the buffer and the white-space rule takes the rest.
    void SkipWhiteSpace()
    {
        char *next = yy_c_buf_p;
        *next = yy_hold_char;
        for (;; ++next) {
            const char c = *next;
            if (c == '\n')
                ++yylineno;
            else if (c != ' ' && c != '\t' && c != '\r' && c != '\f')
                break;
        }
        yy_hold_char = *next;
        yy_c_buf_p = next;
    }

    // Scans a word (a letter, then letters, digits and underscores) without the automaton and
    // gives the identifier rule's token, leaving the matched text as the automaton would:
    // most tokens are words, and the automaton takes a table step and an accepting-state
    // check for each letter. False when the automaton must take the token: the next byte
    // starts no word, the word is one letter that opens a bit string (the longer match), or
    // the word runs up to a zero byte (the buffer's end marker, which the automaton refills).
    // Called after SkipWhiteSpace, so the byte at the scan position is the real one.
    bool ScanWord(int &token)
    {
        char *start = yy_c_buf_p;
        unsigned seen = scanwords::ClassOf(*start);
        if (!(seen & (scanwords::kLower | scanwords::kUpper)))
            return false;
        char *end = start + 1;
        while (const unsigned byteClass = scanwords::ClassOf(*end)) {
            seen |= byteClass;
            ++end;
        }
        if (*end == '\0')
            return false;
        if (end - start == 1 && (*end == '"' || *end == '%') && OpensBitString(*start))
            return false;
        TakeMatch(start, end);
        token = Word(seen);
        return true;
    }
    // Gives a delimiter that starts no longer token ( ( ) ; , . & + [ ] | and ! for | ) as the
    // automaton would, without it. False for any other byte.
    bool ScanDelimiter(int &token)
    {
        char *const start = yy_c_buf_p;
        switch (*start) {
        case '(':
        case ')':
        case ';':
        case ',':
        case '.':
        case '&':
        case '+':
        case '[':
        case ']':
        case '|':
            token = static_cast<unsigned char>(*start);
            break;
        case '!':
            token = '|';
            break;
        default:
            return false;
        }
        TakeMatch(start, start + 1);
        return true;
    }
    // Makes the bytes from start to end the matched text, as the automaton leaves a match.
    void TakeMatch(char *start, char *end)
    {
        yytext = start;
        yyleng = static_cast<int>(end - start);
        yy_hold_char = *end;
        *end = '\0';
        yy_c_buf_p = end;
    }
    static bool OpensBitString(char c)
    {
        const char lower = static_cast<char>(c | 0x20);
        return lower == 'b' || lower == 'o' || lower == 'x';
    }

    const char *m_fileName; // not owned; "<stdin>" when none was given
    std::istream *m_stream; // owned when m_ownsStream
    int m_ownsStream;
    CSParseValue *m_slot = nullptr; // the caller's value slot, set before each yylex
    int m_afterNumber = 0;
    bool m_ended = false; // the byte 0x1A was met: nothing more is read
};
