// CSTypeConversion, an explicit type conversion T(e) between closely related types (LRM 93
// 7.3.5): numeric types among themselves, and arrays of the same dimensions whose index
// types convert and whose elements share a base type.
#pragma once

#include "Expressions/CSExpr.h"

class CSTypeConversion : public CSExpr {
    DECLARE_SERIAL(CSTypeConversion)

public:
    // type is the target type mark; takes the operand over.
    CSTypeConversion(const CSType *type, CSExpr *operand);
    CSTypeConversion(const CSTypeConversion &other); // copies the operand
    ~CSTypeConversion() override;                    // deletes the operand

    // The expression part, then the operand as an object.
    void Serialize(CArchive &archive) override;
    int IsTypeConversion() const override { return 1; }
    // The folded value of a static operand; the conversion itself otherwise.
    CSExpr *EvalStatic() override;
    void ResolveType() override { FinalizeType(GetType()); }
    // Types the operand and checks that its type converts to the target type; the context
    // plays no part.
    void FinalizeType(const CSType *context) override;
    void ExtractSensitivity(CSExprArray *out) const override;
    // Post-order: the operand, then the conversion.
    void Iterate(CSExprIterHelper *helper) override;
    int IsGloballyStatic() const override;
    CSExpr *Dup() const override { return new CSTypeConversion(*this); }
    // Elaboration supplies the body.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // "T(operand)"
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSExpr *GetExpr() const { return m_operand; }
    // Deletes the old operand.
    void SetExpr(CSExpr *operand);

    // Whether a value of type from converts to type to; nested checks (of index types)
    // report nothing.
    int IsCloselyRelated(const CSType *to, const CSType *from, int nested) const;

protected:
    CSTypeConversion() = default; // dynamic creation

private:
    int ArraysCloselyRelated(const CSType *to, const CSType *from, int nested) const;
    // A real literal converted to an integer type: the nearest integer, or null after
    // reporting a value that the type cannot hold.
    CSExpr *RoundedInteger(double value);
    // The folded conversion of a static aggregate operand to an array type.
    CSExpr *ConvertedAggregate(const CSType *target);
    // LRM 93 7.3.5: the value of an array conversion, with the bounds of a constrained
    // target subtype (the lengths checked to match), else with the operand's bounds, checked
    // to belong to the target's index subtypes.
    CSEId ArrayCodeGen(CSElabInfo *info, const CSEId *target, int flags);
    // The checks that the bounds of the converted value at value belong to the index
    // subtypes of the unconstrained target, where the operand's type does not promise it.
    void CheckIndexBounds(CSElabInfo *info, const CSEId &value) const;

    CSExpr *m_operand = nullptr; // owned
};
