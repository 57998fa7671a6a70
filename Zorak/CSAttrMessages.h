// The messages that names, attribute names and operations share.
#pragma once

#include "Common/CSError.h"

extern const CSError MsgSignatureNotSubprogram; // CSVHDL0101
extern const CSError MsgLiteralNeedsSignature;  // CSVHDL0102
extern const CSError MsgLiteralSignature;       // CSVHDL0103
extern const CSError MsgSignatureMatches;       // CSVHDL0104
extern const CSError MsgAttrPrefixKind;     // CSVHDL0108
extern const CSError MsgAttrNeedsArgument;  // CSVHDL0109
extern const CSError MsgAttrNoArgument;     // CSVHDL0110
extern const CSError MsgAttrBaseAlone;      // CSVHDL0111
extern const CSError MsgAttrDimensionKind;  // CSVHDL0112
extern const CSError MsgAttrDimensionRange; // CSVHDL0113
extern const CSError MsgAttrTimeArgument;   // CSVHDL0114
extern const CSError MsgAttrPrefixType;     // CSVHDL0115
extern const CSError MsgAttrArgumentType;   // CSVHDL0116
extern const CSError MsgAttrForeign;        // CSVHDL0219
extern const CSError MsgAttrDriving;        // CSVHDL0221
extern const CSError MsgUndeclared;         // CSVHDL0018
extern const CSError MsgUndefinedOperator;  // CSVHDL0105

class CSExpr;
class CSName;

// Reports a name that denotes nothing visible at expr: undeclared (CSVHDL0018), or hidden
// because the use clauses in scope make two declarations of it visible that hide each
// other (CSVHDL0326).
void ReportUndeclaredName(const CSExpr *expr, const char *name);
// Reports the second case alone, at the scanner's line; whether it applied.
bool ReportUseClauseConflict(const char *name);
class CSSymbol;
enum CSAttrEnum : int;

// The expression of prefix'attribute[(time)] for 'DELAYED, 'STABLE, 'QUIET and 'TRANSACTION
// of the signal named by prefix: the implicit signal, made once per region; consumes prefix
// and time.
CSExpr *MakeImplicitSignalAttr(CSAttrEnum attribute, CSName *signal, CSExpr *prefix, CSExpr *time);
// A time argument of 'DELAYED, 'STABLE or 'QUIET resolved against TIME: kept when it is a
// static non-negative time, else reported (CSVHDL0114) and deleted; the TIME literal 0
// stands for none.
CSExpr *CheckSignalAttrTime(CSExpr *time);
// Marks the signal as read through the attribute (LRM 93 12.6.2: the kernel keeps the
// activity and event data the attribute needs).
void MarkSignalAttrPrefix(CSAttrEnum attribute, CSName *signal, CSExpr *prefix);
// The type of a signal attribute of a prefix of type prefixType.
const class CSType *SignalAttrType(CSAttrEnum attribute, const CSType *prefixType);
