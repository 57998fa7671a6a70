// CSParseValue, the parser's semantic value, and the heap texts that the scanner hands out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CSActualParamBase;
class CSActualParams;
class CSAggElementArray;
class CSBlockConf;
class CSBlockConfArray;
struct CSBindingIndication;
class CSCompConf;
class CSDesignUnit;
class CSExpr;
class CSExprArray;
class CSLabelName;
class CSLibrary;
class CSSignature;
class CSStatement;
class CSStatementArray;
class CSSymbol;
class CSSymbolArray;
class CSSymTable;
class CSType;
class CSTypeArray;
class CStringArray;

// One machine word whose meaning depends on the grammar symbol it belongs to: a scanner
// text (identifiers and literals; the receiver owns it), an interned name, a symbol, a
// library or a design unit (the classifier's name tokens), a small code, or whatever a
// rule's action gives. A value-initialised CSParseValue is null in every member.
union CSParseValue {
    intptr_t code;               // operators, modes, flags
    char *text;                  // a scanner text, freed with FreeTokenText by whoever consumes it
    const char *name;            // an interned name
    CSSymbol *symbol;            // KNOWN_IDENTIFIER, TYPE_NAME, UNIT_NAME; SUBPROGRAM_NAME's set
    CSLibrary *library;          // LIBRARY_NAME
    CSDesignUnit *unit;          // PACKAGE_NAME, NON_PACKAGE_NAME
    CSActualParams *assocs;      // association lists; owned
    CSActualParamBase *assoc;    // one association; owned
    CSExpr *expr;                // expressions, names, ranges, literals; owned by the receiver
    CSExprArray *exprs;          // expression lists, discrete ranges and choices; owned
    CSAggElementArray *elements; // an aggregate's element associations; owned
    CSTypeArray *types;          // type mark lists
    CSSignature *signature;
    CSStatement *stmt;            // statements; owned by the receiver
    CSStatementArray *stmts;      // statement lists, if-parts, alternatives; owned
    CSLabelName *label;           // a declared label; its scope owns it
    CSType *type;                 // subtype indications, type marks
    CStringArray *strings;        // identifier and enumeration-literal lists; owned
    CSSymTable *scope;            // the region a subprogram body is declared in
    CSBindingIndication *binding; // a binding indication; owned
    CSCompConf *compConf;         // a component specification until it is registered; owned
    CSSymbolArray *symbols;       // the targets of an attribute specification (ReleaseAttrTargets)
    CSBlockConf *blockConf;       // a block configuration; owned
    CSBlockConfArray *blockConfs; // a configuration level's block configurations; owned
};
static_assert(sizeof(CSParseValue) == sizeof(void *), "the semantic value is one machine word");

// A new NUL-terminated copy of length bytes of text.
inline char *NewTokenText(const char *text, size_t length)
{
    char *copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

inline char *NewTokenText(const char *text)
{
    return NewTokenText(text, std::strlen(text));
}

inline void FreeTokenText(char *text)
{
    delete[] text;
}
