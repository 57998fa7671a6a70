// The token classifier: the parser's token function, which hands identifiers over classified
// by what they name in the live scopes and resolves library and design-unit prefixes ahead,
// and CSToken, one token read ahead.
#pragma once

#include <cstdint>

#include "Common/CSObject.h"
#include "Zorak/CSParseValue.h"

class VHDLLexer;

// A token read ahead: its code and the scanner's line packed in one word, and its value.
class CSToken : public CSObject {
public:
    CSToken(int code, int line, CSParseValue value);

    int GetCode() const { return static_cast<int>(m_codeAndLine >> kCodeShift); }
    int GetLine() const { return static_cast<int>(m_codeAndLine & kLineMask); }
    CSParseValue GetValue() const { return m_value; }

    static constexpr int kCodeShift = 23;
    static constexpr uint32_t kLineMask = (1u << kCodeShift) - 1;

private:
    uint32_t m_codeAndLine; // bits 31-23 the code (0 to 511), bits 22-0 the line
    CSParseValue m_value;   // goes with the token to whoever takes it from the queue
};

// The parser's token function: the next token code (0 at the end of input), its value
// stored in the slot. parserState is the state the parser reads the token in (-1: not known);
// an identifier that state takes as a bare name is not looked up.
int yylex(CSParseValue *slot, int parserState = -1);

// The scanner yylex reads from (null: none; yylex then gives the end of input).
void SetTokenSource(VHDLLexer *scanner);
// After each file: the tokens still queued, the token text and the memory of the last
// token go.
void ReleaseFileTokens();

// While disabled, identifiers and character literals pass unclassified (names being declared).
void DisableNameLookup();
void EnableNameLookup();
// Under the strict switch, the name of the subprogram being specified passes unclassified
// until ClearStrictName.
void SetStrictName(const char *name);
void ClearStrictName();
// Lets a following library or package name end in ALL, as after the reserved word USE.
void ForceLastTokenUse();

// Whether a token's value belongs to its receiver: the scanner's texts and the homograph
// sets of SUBPROGRAM_NAME; DisposeTokenValue frees such a value.
bool TokenOwnsValue(int code);
void DisposeTokenValue(int code, CSParseValue value);
