// CSLiteral, the root of the literal values of the syntax tree: enumeration, integer, real,
// physical and string literals and NULL.
#pragma once

#include "Expressions/CSExpr.h"

class CSLiteral : public CSExpr {
    DECLARE_SERIAL(CSLiteral)

public:
    ~CSLiteral() override = default;

    int IsLiteral() const override { return 1; }
    int IsGloballyStatic() const override { return 1; }
    int IsLocallyStatic() const override { return 1; }
    // Only the concrete literal classes copy.
    CSExpr *Dup() const override;

    // The position of a discrete value (an integer's value, an enumeration literal's
    // position) through pos; 0 when the literal has none.
    virtual int GetDiscretePos(int &pos) const { return 0; }
    // 1 when the literal can be of the type; with commit it takes the type and is checked
    // against the type's range. The base matches nothing.
    virtual int MatchType(const CSType *type, int commit) { return 0; }

    // While the check is off, matching never checks a value against a subtype's range.
    static void DisableSubtypeCheck() { m_nDoSubtypeCheck = 0; }
    static void EnableSubtypeCheck() { m_nDoSubtypeCheck = 1; }
    static int IsSubtypeCheckEnabled() { return m_nDoSubtypeCheck; }

    static int m_nDoSubtypeCheck; // initially 1

protected:
    CSLiteral() = default; // dynamic creation
    explicit CSLiteral(const CSType *type) : CSExpr(type) {}
    CSLiteral(const CSLiteral &other) = default;
};
