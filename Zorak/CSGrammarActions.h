// Helpers of the grammar's semantic actions.
#pragma once

class CSSymbol;

// The interned copy of a scanner text; the text is freed.
const char *InternText(char *text);
// The symbol an alias of a name stands for; any other symbol itself.
CSSymbol *ResolveAliasSymbol(CSSymbol *symbol);
