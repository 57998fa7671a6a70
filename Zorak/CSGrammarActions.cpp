// Helpers of the grammar's semantic actions.
#include "Zorak/CSGrammarActions.h"

#include "Common/CSStringHash.h"
#include "VhdlTypes/CSAliasedName.h"
#include "Zorak/CSParseValue.h"

const char *InternText(char *text)
{
    const char *interned = CSStringHash::Get(text);
    FreeTokenText(text);
    return interned;
}

CSSymbol *ResolveAliasSymbol(CSSymbol *symbol)
{
    if (symbol->IsAlias() && symbol->IsName() && static_cast<CSName *>(symbol)->IsAliasedName())
        return static_cast<CSAliasedName *>(symbol)->GetAliasedName();
    return symbol;
}
