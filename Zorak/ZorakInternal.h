// What the analyser's files share with the generated parser: its symbol tables and the
// syntax-error text.
#pragma once

#include <string>

// At most this many expected tokens are listed in a syntax error.
constexpr int kMaxExpectedTokens = 4;

// Grammar symbols (terminals, then nonterminals) by their internal numbers.
int GrammarSymbolCount();
// The name of a grammar symbol: the grammar's, with $end for the end of input and
// $undefined for an unknown code.
const char *GrammarSymbolName(int symbol);
// The internal number of a token code as yylex returns it; 0 (the end) for codes of 0 or
// less, the undefined token for unknown codes.
int GrammarSymbolOfToken(int code);
// Whether, in that parser state, an identifier read as the look-ahead becomes a bare name
// (any_name) whatever declared object, type, subprogram or unit name the classifier makes of
// it: a name being declared, or repeated at an end. Libraries and units are not among them.
bool GrammarTakesNameAlone(int state);
int GrammarStateCount();

// The text of a syntax error met with the look-ahead symbol unexpected, where the state
// accepts the count symbols of expected (count 0: none, or more than kMaxExpectedTokens),
// or has only a default action (defaultOnly).
std::string SyntaxErrorText(bool defaultOnly, int unexpected, const int *expected, int count);
