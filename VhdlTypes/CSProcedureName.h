// CSProcedureName and CSFunctionName: declared subprograms with their scope, signature
// and flags (impure, implicit, operator id).
#pragma once

#include "VhdlTypes/CSName.h"

class CSSignature;
class CSSymTable;

class CSProcedureName : public CSName {
public:
    // A procedure: no formals or signature; implicit marks a predefined operation.
    CSProcedureName(const char *name, CSSymTable *scope, unsigned implicit);
    // During a table duplication the scope maps to its copy; the signature is copied.
    CSProcedureName(const CSProcedureName &other);
    ~CSProcedureName() override;

    CSSymbol *Dup() const override { return new CSProcedureName(*this); }
    CSEntityTag GetEntityTag() const override { return CSTagProcedure; }

    const CSSignature *GetSignature() const { return m_signature; }
    CSSymTable *GetSymTable() const { return m_scope; }
    int IsImplicit() const { return (m_flags & kImplicit) ? 1 : 0; }
    int IsImpure() const { return (m_flags & kImpure) ? 1 : 0; }
    // The operator id of an operator function; -1 for none.
    int GetOperator() const;

protected:
    CSProcedureName(const char *name, CSSymTable *scope, unsigned pure, unsigned implicit);

    void SetSignature(CSSignature *signature);
    CSSignature *GetMutableSignature() { return m_signature; }
    void SetOperator(int op);

private:
    static constexpr DWORD kImpure = 0x1;
    static constexpr DWORD kImplicit = 0x2;
    static constexpr int kCountShift = 3;
    static constexpr int kOperatorShift = 5;
    static constexpr DWORD kOperatorMask = 0xFF;

    CSSymTable *m_scope = nullptr;                   // the subprogram's own region; not owned
    CSSignature *m_signature = nullptr;              // owned; null without formals and return type
    DWORD m_flags = kOperatorMask << kOperatorShift; // impure, implicit, counter, operator
};

class CSFunctionName : public CSProcedureName {
public:
    // An operator designator ("+") gets its operator id.
    CSFunctionName(const char *name, CSSymTable *scope, unsigned pure, unsigned implicit);
    CSFunctionName(const CSFunctionName &other) = default;

    CSSymbol *Dup() const override { return new CSFunctionName(*this); }
    CSEntityTag GetEntityTag() const override { return CSTagFunction; }

    // Sets the result type and the signature's return type.
    void SetReturnType(CSType *type);
    CSType *GetReturnType() const { return GetType(); }
};
