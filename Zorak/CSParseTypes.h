// The type declarations' helpers that other analyser files share: subtypes made from a type
// and its constraint, ranges typed by their enumeration literals, the test that two
// constraints name the same things, and the finishing of declared values.
#pragma once

#include <string>

#include "Common/CSError.h"

class CSCArrayType;
class CSExpr;
class CSExprArray;
class CSSymTable;
class CSType;

// A constrained array subtype of array over ranges (taken over; deleted on failure), named
// name in the current scope; null after a reported error. With skipCheck the array may be
// constrained already (slices of constrained arrays).
CSCArrayType *MakeConstrainedSubtype(CSType *array, CSExprArray *ranges, const char *name,
                                     int skipCheck);
// A scalar subtype of type over range (taken over on success), named name in the current
// scope; null after a reported error.
CSType *MakeRangeSubtype(CSType *type, CSExpr *range, const char *name);
// Types a range that has no type yet from its bounds, or from the one enumeration type
// visible from scope that has both literal bounds; left untyped when two types fit.
void ResolveRangeType(CSSymTable *scope, CSExpr *range);
// Types an enumeration literal that has no type yet by the one enumeration type visible
// from scope that holds it (LRM 93 7.3.1: a literal standing alone, such as a CASE
// expression); left untyped when two types hold it.
void ResolveLiteralType(CSSymTable *scope, CSExpr *literal);
// The one type visible from scope among those holding the literal that expr (the literal,
// or a range with it as a bound) can take; null when none or several.
const CSType *OnlyFittingLiteralType(CSSymTable *scope, CSExpr *literal, CSExpr *expr);
// 1 when the constraint names the same symbols, in the same order, as the range
// constraints of subtype.
int HaveSameNames(const CSType *subtype, CSExpr *constraint);

// The expression as VHDL text: the part of the names of anonymous subtypes that tells
// constraints apart.
std::string PrintedText(const CSExpr *expr);

// Installs the maker of slice subtypes that the syntax tree calls (before any analysis).
void InstallSliceSubtypeMaker();

// Messages that type, object and interface declarations share.
extern const CSError MsgRedeclared;          // a name declared twice in one region
extern const CSError MsgIncompleteHere;      // an incomplete type other than in an access type
extern const CSError MsgUnconstrainedObject; // an object or element of an unconstrained type
extern const CSError MsgHasFileOrAccess;     // a constant or signal type holding a file or access
extern const CSError MsgNotAFileType;        // a file object of another type
