// The services around the generated parser: the parser entry, the table of token names that
// messages print and the reserved-word map is built from, and the syntax-error report.
#pragma once

#include "Common/CSError.h"
#include "VhdlBase/CSSymTable.h"

// Parses one source file to its end, taking its tokens from yylex: 0 when the input was
// accepted, 1 when it was abandoned after an unrecoverable syntax error, 2 when the stacks
// would pass their limit.
int yyparse();

// Once before the first file: fixes the printed names of the reserved words and compound
// delimiters in the token-name table and builds the reserved-word map from it.
void InitTokenNames();
// One name per grammar symbol in internal order, then null.
const char *const *GetTokenNameTable();
// The printed name of a token code as yylex returns it.
const char *GetTokenName(int code);

// Reports the text as a syntax error (CSVHDL0002) at the scanner's file and line; the C
// error stream is flushed first so that the report follows what was written there.
void ReportSyntaxError(const char *text);
// The scanner's current line; 0 while no scanner exists.
inline int ScannerLine()
{
    return CSSymTable::CSLexerLineNum ? *CSSymTable::CSLexerLineNum : 0;
}

// Reports a message located at the scanner's file name and current line; the arguments are
// the message's.
template <class... Args> void ReportAtScanner(const CSError &message, Args... args)
{
    message.PrintSourceL(CSSymTable::CSLexerFileName, ScannerLine(), args...);
}
