// CSAllocator, an allocator "new T" or "new T'(e)" (LRM 93 7.3.6): a new object of the
// designated subtype, with the qualified expression as its initial value.
#pragma once

#include "Expressions/CSExpr.h"

class CSAllocator : public CSExpr {
    DECLARE_SERIAL(CSAllocator)

public:
    // new T'(e): takes the qualified expression over; the designated subtype is its type.
    CSAllocator(const CSType *accessType, CSExpr *qualified);
    // new T: no initial value.
    CSAllocator(const CSType *accessType, CSType *subtype);
    // Copies the value; during a table duplication the subtype maps to its copy.
    CSAllocator(const CSAllocator &other);
    ~CSAllocator() override; // deletes the initial value

    // The expression part, the subtype as a symbol reference, the value as an object.
    void Serialize(CArchive &archive) override;
    // Folds the initial value in place; the allocator stays.
    CSExpr *EvalStatic() override;
    // Takes the access type of the context when it designates the same base type.
    void FinalizeType(const CSType *context) override;
    // Post-order: the initial value, then the allocator.
    void Iterate(CSExprIterHelper *helper) override;
    CSExpr *Dup() const override { return new CSAllocator(*this); }
    // Elaboration supplies the body.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // "NEW T'(e)" or "NEW T"
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSExpr *GetExpr() const { return m_initialValue; }
    const CSType *GetDesignated() const { return m_designated; }

protected:
    CSAllocator() = default; // dynamic creation

private:
    CSType *m_designated = nullptr;   // not owned
    CSExpr *m_initialValue = nullptr; // owned; null for new T
};
