// CSAttr, the names and classes of the predefined attributes (LRM 93 14.1), and CSAttrExpr,
// an attribute name used as an expression: T'LEFT, S'EVENT, A'LENGTH(2), T'VALUE("12").
#pragma once

#include "Common/CSBitSet.h"
#include "Expressions/CSExpr.h"

class CSLiteral;
class CSNameExpr;
class CSSymbol;

// The predefined attributes in table order; CSAttrOther for a user-defined or unknown one.
enum CSAttrEnum : int {
    CSAttrBase,
    CSAttrLeft,
    CSAttrRight,
    CSAttrHigh,
    CSAttrLow,
    CSAttrAscending,
    CSAttrImage,
    CSAttrValue,
    CSAttrPos,
    CSAttrVal,
    CSAttrSucc,
    CSAttrPred,
    CSAttrLeftOf,
    CSAttrRightOf,
    CSAttrRange,
    CSAttrReverseRange,
    CSAttrLength,
    CSAttrDelayed,
    CSAttrStable,
    CSAttrQuiet,
    CSAttrTransaction,
    CSAttrEvent,
    CSAttrActive,
    CSAttrLastEvent,
    CSAttrLastActive,
    CSAttrLastValue,
    CSAttrDriving,
    CSAttrDrivingValue,
    CSAttrSimpleName,
    CSAttrInstanceName,
    CSAttrPathName,
    CSAttrForeign,
    CSAttrOther,
};

// The attribute names and their classification; static members only.
class CSAttr {
public:
    CSAttr() = delete;

    // The lower-case name; "*error*" for CSAttrOther and beyond.
    static const char *AttrToString(CSAttrEnum attr);
    // The attribute of a name compared after lower-casing; CSAttrOther for an extended
    // identifier or an unknown name.
    static CSAttrEnum StringToAttr(const char *name);

    // T'BASE to T'RIGHTOF.
    static int IsTypeAttr(CSAttrEnum attr) { return Member(Init().type, attr); }
    // LEFT, RIGHT, HIGH, LOW, ASCENDING, RANGE, REVERSE_RANGE and LENGTH of arrays.
    static int IsArrayAttr(CSAttrEnum attr) { return Member(Init().array, attr); }
    // 'DELAYED to 'DRIVING_VALUE: only a simulation knows them.
    static int IsSimulationAttr(CSAttrEnum attr) { return Member(Init().simulation, attr); }
    // 'DELAYED to 'LAST_VALUE: they read their prefix signal.
    static int IsReadingAttr(CSAttrEnum attr) { return Member(Init().reading, attr); }
    // 'DELAYED, 'STABLE, 'QUIET and 'TRANSACTION: implicit signals.
    static int IsSignalAttr(CSAttrEnum attr) { return Member(Init().signal, attr); }
    static int IsPathAttr(CSAttrEnum attr) { return Member(Init().path, attr); }
    static int ArgNeeded(CSAttrEnum attr) { return Member(Init().argNeeded, attr); }
    static int ArgOptional(CSAttrEnum attr) { return Member(Init().argOptional, attr); }
    static int ArgOkay(CSAttrEnum attr) { return ArgNeeded(attr) || ArgOptional(attr); }

private:
    struct Sets {
        CSBitSet type, array, simulation, reading, signal, path, argNeeded, argOptional;
    };
    // The sets, filled on first use.
    static const Sets &Init();
    static int Member(const CSBitSet &set, CSAttrEnum attr);
};

class CSAttrExpr : public CSExpr {
    DECLARE_SERIAL(CSAttrExpr)

public:
    // A predefined attribute of a named type or object (target), of a prefix expression, and
    // a user-defined attribute of a named item. Each takes the argument over (may be null).
    CSAttrExpr(const CSType *type, CSSymbol *target, CSAttrEnum kind, CSExpr *argument);
    CSAttrExpr(const CSType *type, CSExpr *prefix, CSAttrEnum kind, CSExpr *argument);
    CSAttrExpr(const CSType *type, CSSymbol *target, CSSymbol *userAttr, CSExpr *argument);
    // Copies prefix and argument; during a table duplication the symbols map to their copies.
    CSAttrExpr(const CSAttrExpr &other);
    ~CSAttrExpr() override;

    // The expression part, the target and user attribute as symbol references, the prefix
    // and argument as objects, then the kind in a byte.
    void Serialize(CArchive &archive) override;
    int IsAttrExpr() const override { return 1; }
    // The folded literal or range of a predefined attribute of a locally static prefix;
    // the attribute itself when it does not fold.
    CSExpr *EvalStatic() override;
    void FinalizeType(const CSType *context) override { MatchType(context, 1); }
    // The attribute's value by the attribute instructions (CSAttrCodeGen.cpp): range
    // attributes from a type's elaborated range data or from a run-time array, the value
    // attributes of types, the signal attributes and the path names.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // 'DELAYED, 'STABLE, 'QUIET and 'TRANSACTION are implicit signals, never generated here.
    CSEId CodeGenSignalAttr(CSElabInfo *info, const CSEId *target, int flags);
    CSEId CodeGenPathAttr(CSElabInfo *info, const CSEId *target);
    CSEId CodeGenSimAttr(CSElabInfo *info, const CSEId *target);
    void ExtractSensitivity(CSExprArray *out) const override;
    // The argument, the prefix (see SetModeCheckInIter), then the attribute.
    void Iterate(CSExprIterHelper *helper) override;
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    int IsVitalStatic() const override;
    CSExpr *Dup() const override { return new CSAttrExpr(*this); }
    // "prefix'NAME(argument)"
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSSymbol *GetTarget() const { return m_target; }
    CSExpr *GetPrefix() const { return m_prefix; }
    CSSymbol *GetUserAttr() const { return m_userAttr; }
    CSExpr *GetArg() const { return m_argument; }
    CSAttrEnum GetAttrType() const { return m_kind; }

    // 1 when the attribute's type is expected or has its base type; 'POS and 'LENGTH (of
    // universal integer) also match every integer type, taking it when final is set.
    int MatchType(const CSType *expected, int final);

    // While set, a walk shows the prefix only of the attributes that read it, as the
    // signals that a process reads.
    static void SetModeCheckInIter(int on) { DoModeCheck = on ? 1 : 0; }
    static int DoModeCheck;

protected:
    CSAttrExpr() = default; // dynamic creation

private:
    // Marks 'POS and 'LENGTH universal and warns of a 'POS of a physical value.
    void CheckPredefined();
    // The subject type of folding and the dimension; null when it does not fold.
    const CSType *FoldSubject(int &dimension) const;
    CSExpr *FoldOnRange(const CSType *subject, int dimension);
    CSExpr *FoldPosition(const CSType *subject, int left, int right, int direction);
    CSExpr *FoldPhysicalStep(const CSType *subject);
    CSExpr *FoldRange(const CSType *subject, int dimension);
    CSExpr *FoldImage();
    CSExpr *FoldValue();
    // A literal of the attribute's type at the attribute's line.
    CSLiteral *MakeLiteralExpr(int discrete, double real, LONGLONG wide) const;
    CSLiteral *MakeLiteralOf(const CSType *type, int discrete, double real, LONGLONG wide) const;
    CSNameExpr *NamedPrefixExpr() const;

    CSSymbol *m_target = nullptr;   // the named prefix; not owned
    CSExpr *m_prefix = nullptr;     // the prefix expression; owned
    CSSymbol *m_userAttr = nullptr; // the declaration of a user-defined attribute; not owned
    CSExpr *m_argument = nullptr;   // owned
    CSAttrEnum m_kind = CSAttrOther;
};
