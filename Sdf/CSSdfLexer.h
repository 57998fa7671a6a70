// SdfLexer, the scanner of the SDF reader: the flex-generated automaton (SdfScanner.l) with
// the reader's rule actions, the file it reads, its line counter and hierarchy divider.
#pragma once

#include <string>

#include "Sdf/CSSdfHashedObject.h"
#include "Sdf/CSSdfTokens.h"

// FlexLexer.h declares the scanner class once per prefix; the generated scanner has
// included it already when it includes this header.
#if !defined(yyFlexLexerOnce)
#undef yyFlexLexer
#define yyFlexLexer SdfLFlexLexer
#include <FlexLexer.h>
#endif

// The value of the token scanned last.
struct SdfTokenValue {
    int integer = 0;   // INTEGER, EDGE_IDENTIFIER (a CSSdfEdge), BITVALUE (0 or 1)
    float real = 0.0f; // REAL
    std::string text;  // IDENTIFIER (escapes removed), QSTRING (between the quotes)
};

// One scanner per SDF file, reading it through a file descriptor of its own. A failing
// read ends the token stream and is kept for the loader to report: it never ends the
// process.
class SdfLexer : public SdfLFlexLexer {
public:
    ~SdfLexer() override;
    SdfLexer(const SdfLexer &) = delete;
    SdfLexer &operator=(const SdfLexer &) = delete;

    // A scanner over the file; null after CSSDF0004 when it cannot be opened. fileName is
    // the name used in messages.
    static SdfLexer *Open(const char *fileName);

    // The next token code (0 at the end of input), its value in GetValue.
    int Scan();
    // One token of the rules; Scan calls it. Generated.
    int yylex() override;
    const SdfTokenValue &GetValue() const { return m_value; }
    // The text of the token scanned last.
    const char *GetText() const { return YYText(); }
    int GetLine() const { return lineno(); }
    const char *GetFileName() const { return m_fileName.c_str(); }
    // The errno of a failed read, 0 when the input was read to its end.
    int GetReadError() const { return m_readError; }
    // CSSDF0004 with the file name and the read error's reason.
    void ReportReadError() const;

protected:
    int LexerInput(char *buffer, int size) override;
    // The scanner's own program checks (none is reachable from the input): an internal
    // error, never an exit.
    void LexerError(const char *message) override;

private:
    SdfLexer(const char *fileName, int fd);

    // Rule actions; each returns the token code.
    int EndOfInput();
    int QuotedString();
    int Edge(CSSdfEdge edge);
    int BitValue();
    int Name();
    int Separator();
    int Real();
    int Integer();
    void IllegalCharacter();

    std::string m_fileName;
    int m_fd;                       // owned
    int m_readError = 0;
    SdfTokenValue m_value;
    int m_divider = '.';            // the hierarchy divider of the file
    bool m_separatorReported = false; // CSSDF0003 once per file
    bool m_afterDivider = false;    // the previous token was the keyword DIVIDER
    bool m_ended = false;           // the byte 0x1A or the end of a comment's input
};
