// The scanner's life (opening, publishing its position), its raw character access and the
// actions of its lexical rules: literal values, identifier checks and scanner messages.
#include "Zorak/VHDLLexer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Common/CSError.h"
#include "Common/CSPathUtil.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/VhdlGrammar.h"

namespace {

const CSError MsgDoubleUnderscore(CSErr_Error, "CSVHDL0000", "Double underscores not allowed: %s");
const CSError MsgIllegalChar(CSErr_Error, "CSVHDL0001", "Illegal char '%s'");
const CSError MsgUnterminated(CSErr_Error, "CSVHDL0003", "Unterminated string. Missing '%c'");
const CSError MsgTrailingUnderscore(CSErr_Error, "CSVHDL0279",
                                    "Trailing underscores not allowed: %s");
const CSError MsgNotGraphic(CSErr_Error, "CSVHDL0322",
                            "Only graphic characters may stand in %s: character code %d is a "
                            "format effector or control character");

// LRM 93 13.1: the graphic characters are those of ISO 8859-1 but the control characters
// (C0, DEL and C1) and the format effectors among them (TAB, VT, CR, LF, FF).
bool IsGraphic(unsigned char c)
{
    return (c >= 0x20 && c < 0x7F) || c >= 0xA0;
}

// Reports the first character of text that is not graphic; whether there was one.
bool ReportNonGraphic(const std::string &text, const char *construct)
{
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (!IsGraphic(code)) {
            ReportAtScanner(MsgNotGraphic, construct, static_cast<int>(code));
            return true;
        }
    }
    return false;
}

bool HasDoubleUnderscore(const std::string &text)
{
    return text.find("__") != std::string::npos;
}

// Whether an underscore of an abstract literal is not followed by a digit (LRM 93 13.4): a
// digit of its base between the sharps (or colons), a decimal digit elsewhere.
bool HasUnderscoreBeforeNonDigit(const std::string &text)
{
    bool based = false;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '#' || c == ':')
            based = !based;
        if (c != '_')
            continue;
        const auto next = static_cast<unsigned char>(i + 1 < text.size() ? text[i + 1] : '\0');
        if (!(based ? std::isxdigit(next) : std::isdigit(next)))
            return true;
    }
    return false;
}

// Every run of underscores becomes one.
void SqueezeUnderscores(std::string &text)
{
    std::string::size_type at;
    while ((at = text.find("__")) != std::string::npos)
        text.erase(at, 1);
}

void RemoveUnderscores(std::string &text)
{
    std::erase(text, '_');
}

// Identifiers and literals are ASCII (the rules match no other letter): folded in place,
// without a library call for each character.
void ToLower(char *text, std::size_t length)
{
    for (char *c = text; c != text + length; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
    }
}

void ToLower(std::string &text)
{
    ToLower(text.data(), text.size());
}

// A bit string or string cut by a line end gets its closing delimiter back, with a message.
void MendUnterminated(std::string &text)
{
    const char delimiter = text[0] == '"' || text[0] == '%' ? text[0] : text[1];
    if (text.size() > 1 && text.back() == delimiter)
        return;
    text.back() = delimiter;
    ReportAtScanner(MsgUnterminated, delimiter);
}

} // namespace

VHDLLexer::VHDLLexer(const char *fileName, int ownsStream, std::istream *input,
                     std::ostream *output)
    : VhdlLFlexLexer(input, output), m_fileName(fileName ? fileName : "<stdin>"), m_stream(input),
      m_ownsStream(ownsStream)
{
    CSSymTable::CSLexerFileName = m_fileName;
    CSSymTable::CSLexerLineNum = &yylineno;
}

VHDLLexer::~VHDLLexer()
{
    CSSymTable::CSLexerFileName = nullptr;
    CSSymTable::CSLexerLineNum = nullptr;
    if (m_ownsStream)
        delete m_stream;
}

VHDLLexer *VHDLLexer::Open(const char *fileName)
{
    // A folder is refused like a missing file; a FIFO does not block the open.
    std::unique_ptr<std::istream> stream = CSOpenInputStream(fileName, kInputBufferSize);
    if (!stream)
        return nullptr;
    return new VHDLLexer(fileName, 1, stream.release(), nullptr);
}

int VHDLLexer::ReadRaw()
{
    return m_ended ? 0 : yyinput();
}

void VHDLLexer::PushBack(int c)
{
    yyunput(c, yytext);
}

int VHDLLexer::EndOfInput()
{
    m_ended = true;
    return 0;
}

int VHDLLexer::BitStringLiteral()
{
    std::string value(yytext, yyleng);
    MendUnterminated(value);
    ToLower(value);
    if (HasDoubleUnderscore(value)) {
        ReportAtScanner(MsgDoubleUnderscore, value.c_str());
        SqueezeUnderscores(value);
    }
    // The base letter followed directly by the digits.
    value = value[0] + value.substr(2, value.size() - 3);
    RemoveUnderscores(value);
    SetValue(NewTokenText(value.c_str(), value.size()));
    return BIT_STRING_LITERAL;
}

int VHDLLexer::StringLiteral()
{
    std::string text(yytext, yyleng);
    MendUnterminated(text);
    const char delimiter = text[0];
    std::string value;
    value.reserve(text.size());
    for (std::string::size_type i = 1; i + 1 < text.size(); ++i) {
        value += text[i];
        if (text[i] == delimiter)
            ++i; // a doubled delimiter stands for one
    }
    ReportNonGraphic(value, "a string literal");
    SetValue(NewTokenText(value.c_str(), value.size()));
    return STRING_LITERAL;
}

int VHDLLexer::CharacterLiteral()
{
    // A refused character goes on as the space literal: the name is still read as a
    // character literal, one that CHARACTER declares.
    if (ReportNonGraphic(std::string(1, yytext[1]), "a character literal")) {
        SetValue(NewTokenText("' '"));
        return CHARACTER_LITERAL;
    }
    SetValue(NewTokenText(yytext, yyleng));
    return CHARACTER_LITERAL;
}

int VHDLLexer::NumericLiteral(int token, bool lowerCase)
{
    m_afterNumber = 1;
    // Most literals have no underscore: nothing to report or remove, the text is taken as it
    // lies.
    if (!std::memchr(yytext, '_', yyleng)) {
        if (lowerCase)
            ToLower(yytext, yyleng);
        SetValue(NewTokenText(yytext, yyleng));
        return token;
    }
    std::string value(yytext, yyleng);
    if (HasDoubleUnderscore(value))
        ReportAtScanner(MsgDoubleUnderscore, value.c_str());
    else if (HasUnderscoreBeforeNonDigit(value))
        ReportAtScanner(MsgTrailingUnderscore, value.c_str());
    RemoveUnderscores(value);
    if (lowerCase)
        ToLower(value);
    SetValue(NewTokenText(value.c_str(), value.size()));
    return token;
}

int VHDLLexer::NegativeExponent()
{
    std::string text(yytext, yyleng);
    text.erase(text.rfind('-'));
    ReportSyntaxError((text + " must be followed by a postive exponent. Invalid integer").c_str());
    SetValue(NewTokenText("0"));
    m_afterNumber = 1;
    return DECIMAL_INTEGER;
}

int VHDLLexer::Identifier()
{
    return Word(scanwords::ClassesIn(yytext, yyleng));
}

int VHDLLexer::Word(unsigned classes)
{
    // The matched text itself becomes the repaired, lower-cased word: the token classifier
    // takes it as the token's text. A well-formed word, the common case, is lower-cased where
    // it lies. Only a word with an underscore can need repairs, only one with a capital letter
    // lower-casing, and no reserved word has a digit.
    std::size_t length = yyleng;
    const std::string_view matched(yytext, length);
    if ((classes & scanwords::kUnderscore) &&
        (matched.find("__") != std::string_view::npos || matched.back() == '_')) {
        std::string text(matched);
        if (HasDoubleUnderscore(text)) {
            ReportAtScanner(MsgDoubleUnderscore, text.c_str());
            SqueezeUnderscores(text);
        }
        if (text.back() == '_')
            ReportAtScanner(MsgTrailingUnderscore, text.c_str());
        length = text.copy(yytext, text.size());
        yytext[length] = '\0';
    }
    if (classes & scanwords::kUpper)
        ToLower(yytext, length);
    if (!(classes & scanwords::kDigit)) {
        const int keyword = IsVhdlKeyWord(yytext, length);
        if (keyword >= 0)
            return keyword;
    }
    SetValue(NewTokenText(yytext, length));
    return IDENTIFIER;
}

int VHDLLexer::ExtendedIdentifier()
{
    ReportNonGraphic(std::string(yytext + 1, yyleng - 2), "an extended identifier");
    SetValue(NewTokenText(yytext, yyleng));
    return IDENTIFIER;
}

void VHDLLexer::IllegalCharacter()
{
    ReportAtScanner(MsgIllegalChar, yytext);
}
