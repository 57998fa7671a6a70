// Helpers and state of the grammar's semantic actions.
#pragma once

class CSDesignUnit;
class CSLibrary;
class CSSymbol;

// The unit of a physical literal written as a unit name alone, so that a choice made of it is
// taken for a name; cleared by every library unit and before each file.
extern CSSymbol *BarePhysicalUnit;

// The interned copy of a scanner text; the text is freed.
const char *InternText(char *text);
// The symbol an alias of a name stands for; any other symbol itself.
CSSymbol *ResolveAliasSymbol(CSSymbol *symbol);

// The interned logical name of a library, and the interned simple name of a design unit.
const char *LibraryNameOf(const CSLibrary *library);
const char *UnitNameOf(const CSDesignUnit *unit);
