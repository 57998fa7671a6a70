// CSRangeExpr, a range "left TO right" or "left DOWNTO right" (LRM 93 3.1): the bounds of
// scalar types, index constraints, slices, loop and generate ranges and choices.
#pragma once

#include "Expressions/CSExpr.h"

// The direction of a range, kept in one bit of the archive.
enum CSRangeDir : int {
    CSRangeTo = 0,
    CSRangeDownTo = 1,
};

class CSRangeExpr : public CSExpr {
    DECLARE_SERIAL(CSRangeExpr)

public:
    // Takes both bounds over.
    CSRangeExpr(const CSType *type, CSExpr *left, CSExpr *right, CSRangeDir direction);
    // Copies both bounds.
    CSRangeExpr(const CSRangeExpr &other);
    ~CSRangeExpr() override; // deletes both bounds

    // The expression part, the bounds as objects, then the direction in bit 0 of a byte.
    void Serialize(CArchive &archive) override;
    int IsRangeExpr() const override { return 1; }
    // 1 when two choices share a value, 0 when they do not, -1 when it cannot tell.
    int DoesChoiceOverlap(const CSExpr *other) const override;
    // Folds both bounds in place; the range itself stays.
    CSExpr *EvalStatic() override;
    // Types the range from its bounds: INTEGER for integer literals and universal attributes
    // (LRM 93 3.2.1.1), else their common scalar type; reports bounds of different types.
    void ResolveType() override;
    void FinalizeType(const CSType *context) override { MatchType(context, 1); }
    // Post-order: left, right, the range.
    void Iterate(CSExprIterHelper *helper) override;
    // Both bounds are.
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    int IsVitalStatic() const override;
    CSExpr *Dup() const override { return new CSRangeExpr(*this); }
    // Elaboration supplies the body.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // "left TO right"
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSExpr *GetLeft() const { return m_left; }
    CSExpr *GetRight() const { return m_right; }
    CSRangeDir GetDirection() const { return m_direction; }
    int IsAscending() const { return m_direction == CSRangeTo; }

    // The number of values between the bounds, 0 for a null range; the bounds must be
    // literals (callers fold first), 0 when either has no discrete position.
    unsigned long GetLength() const;
    // |right - left| + 1 whatever the direction; 0 when a position is missing.
    unsigned long GetRawLength() const;

    // 1 when both bounds can be of type; with finalise the range takes it, and bounds that
    // cannot are reported.
    int MatchType(const CSType *type, int finalise);
    // An integer or real type for a range whose bounds are of that class of type.
    void TypeConvert(const CSType *type);

protected:
    CSRangeExpr() = default; // dynamic creation

private:
    // The discrete positions of both bounds; false when either has none.
    bool BoundPositions(int &left, int &right) const;
    // Both literal bounds can be of type and form a range that is not null.
    bool LiteralBoundsNotNull(const CSType *type);

    CSExpr *m_left = nullptr;  // owned
    CSExpr *m_right = nullptr; // owned
    CSRangeDir m_direction = CSRangeTo;
};
