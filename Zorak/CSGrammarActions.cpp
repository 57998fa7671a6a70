// Helpers of the grammar's semantic actions.
#include "Zorak/CSGrammarActions.h"

#include "Common/CSStringHash.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlTypes/CSAliasedName.h"
#include "Zorak/CSParseValue.h"

CSSymbol *BarePhysicalUnit = nullptr;

const char *InternText(char *text)
{
    const char *interned = CSStringHash::Get(text);
    // Get reads the token's text, so the text is freed only after interning; the caller keeps the
    // hash's pointer, not the token.
    FreeTokenText(text);
    return interned;
}

CSSymbol *ResolveAliasSymbol(CSSymbol *symbol)
{
    // The alias is followed one step only; the symbol it gives is returned as it is, even when
    // that is an alias too.
    if (symbol->IsAlias() && symbol->IsName() && static_cast<CSName *>(symbol)->IsAliasedName())
        return static_cast<CSAliasedName *>(symbol)->GetAliasedName();
    return symbol;
}

const char *LibraryNameOf(const CSLibrary *library)
{
    return CSStringHash::Get(library->GetName());
}

const char *UnitNameOf(const CSDesignUnit *unit)
{
    return CSStringHash::Get(unit->GetName());
}
