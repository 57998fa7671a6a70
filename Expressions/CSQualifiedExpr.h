// CSQualifiedExpr, a qualified expression T'(e) (LRM 93 7.3.4): the operand is of the type
// that the mark names.
#pragma once

#include "Expressions/CSExpr.h"

class CSQualifiedExpr : public CSExpr {
    DECLARE_SERIAL(CSQualifiedExpr)

public:
    // type is the qualifying type mark; takes the operand over.
    CSQualifiedExpr(const CSType *type, CSExpr *operand);
    CSQualifiedExpr(const CSQualifiedExpr &other); // copies the operand
    ~CSQualifiedExpr() override;                   // deletes the operand

    // The expression part, then the operand as an object.
    void Serialize(CArchive &archive) override;
    // The folded operand; the qualified expression itself where the mark constrains an
    // array whose value is not known to have the mark's bounds.
    CSExpr *EvalStatic() override;
    void ResolveType() override { FinalizeType(GetType()); }
    // Types the operand with the qualifying type; the context plays no part.
    void FinalizeType(const CSType *context) override;
    void ExtractSensitivity(CSExprArray *out) const override;
    // LRM 93 7.4: static when its operand and the subtype its mark denotes are.
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    // Post-order: the operand, then the qualified expression.
    void Iterate(CSExprIterHelper *helper) override;
    CSExpr *Dup() const override { return new CSQualifiedExpr(*this); }
    // Elaboration supplies the body: the operand's value, which a constrained array mark
    // gives its bounds once the lengths are checked to match (LRM 93 7.3.4).
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // "T'(operand)"
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSExpr *GetExpr() const { return m_operand; }
    // Deletes the old operand.
    void SetExpr(CSExpr *operand);

protected:
    CSQualifiedExpr() = default; // dynamic creation

private:
    CSExpr *m_operand = nullptr; // owned
};
