// Name references in expressions: CSNameExpr (a simple name), CSPrefixedNameExpr (an
// expanded name written with a library or package prefix), the copy hook that elaboration
// installs, and CSNameMapper, the visitor that re-points references by their text.
#pragma once

#include "Expressions/CSExpr.h"

class CSName;
class CSNameExpr;

// Offered every plain name reference that is being copied; elaboration installs one for the
// span of one copy to replace references to the names of a scope.
class CSNameExprDupHelper {
public:
    virtual ~CSNameExprDupHelper() = default;
    // A replacement for the copy of expr, owned by the caller from then on, or null for
    // the ordinary copy.
    virtual CSExpr *Intercept(const CSNameExpr *expr) = 0;
};

class CSNameExpr : public CSExpr {
    DECLARE_SERIAL(CSNameExpr)

public:
    // Typed by the name's type.
    explicit CSNameExpr(CSName *name);
    // While a table duplication runs the name maps to its copy.
    CSNameExpr(const CSNameExpr &other);
    ~CSNameExpr() override = default; // never deletes the name

    // A byte saying whether the type is the name's own, the expression part (without the
    // type when it is), then the name as a symbol reference.
    void Serialize(CArchive &archive) override;
    // The compact form of association lists: the expression part without type and the
    // name; the type is the name's. Loading ignores expr and returns a new reference.
    static CSNameExpr *SerializeNoType(CSNameExpr *expr, CArchive &archive);

    int IsNameExpr() const override { return 1; }
    // The value of a locally static constant (or of the constant an alias names), as a
    // copy placed at this reference; the reference itself otherwise.
    CSExpr *EvalStatic() override;
    // A signal contributes a copy of this reference.
    void ExtractSensitivity(CSExprArray *out) const override;
    int IsGloballyStaticName() const override;
    int IsLocallyStaticName() const override;
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    // Offered to the installed interceptor first.
    CSExpr *Dup() const override;
    // Elaboration supplies the body.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // The name's text, with "@0x<address/4>" while unique printing is on.
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSName *GetValue() const { return m_name; }
    int IsUnknown() const;
    // Re-points the reference; the type becomes the new name's.
    void ReplaceValue(CSName *name);

    // Sets whether constants with aggregate values fold; returns the previous setting.
    static int ExpandAggregates(int expand);

    static int m_bUniquePrint;                  // nonzero: print the name's address too
    static int ForceAggregateExpanding;         // nonzero: aggregate values fold
    static CSNameExprDupHelper *DupInterceptor; // set around one copy; not owned

protected:
    CSNameExpr() = default; // dynamic creation

private:
    // Folding through an object alias: the aliased expression when it is locally static.
    CSExpr *EvalAlias() const;
    static CSExpr *AggregateValue(const class CSAggregateExpr *value);

    CSName *m_name = nullptr; // the declared name; not owned
};

// A name written with a library or package prefix; a class of its own so that places that
// take only a simple name reject it by class.
class CSPrefixedNameExpr : public CSNameExpr {
    DECLARE_SERIAL(CSPrefixedNameExpr)

public:
    explicit CSPrefixedNameExpr(CSName *name) : CSNameExpr(name) {}
    CSPrefixedNameExpr(const CSPrefixedNameExpr &other) = default;

    // Never offered to the interceptor.
    CSExpr *Dup() const override { return new CSPrefixedNameExpr(*this); }

protected:
    CSPrefixedNameExpr() = default; // dynamic creation
};

// Re-points every reference whose text equals the name's text exactly (case included) to
// that name; apply it with CSExpr::Iterate. Collects nothing.
class CSNameMapper : public CSExprIterHelper {
public:
    explicit CSNameMapper(CSName *name) : m_name(name) {}

    void ActOn(CSExpr *expr) override;

private:
    CSName *m_name; // the name to map to; not owned
};
