// CSProcedureName and CSFunctionName: declared and predefined subprograms with their
// interface list, scope, signature, body and flags (impure, implicit, wait, outer reference,
// declaration counter, operator id).
#pragma once

#include "VhdlTypes/CSName.h"

class CSFileName;
class CSFormalParams;
class CSSignature;
class CSStatementArray;
class CSSymTable;

class CSProcedureName : public CSName {
    DECLARE_SERIAL(CSProcedureName)

public:
    // A procedure without formals, signature or body; implicit marks a predefined
    // operation.
    CSProcedureName(const char *name, CSSymTable *scope, unsigned implicit);
    // During a table duplication the scope maps to its copy; formals, signature and body
    // are copied, files and elaboration unit are not.
    CSProcedureName(const CSProcedureName &other);
    ~CSProcedureName() override; // deletes body, signature, formals and the file list

    // The name part, the formals and the scope as objects, the flags and the operator id
    // in a byte each, the body as an object; reading rebuilds the signature.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSProcedureName(*this); }
    // Elaboration supplies the body.
    void Elaborate(CSElabInfo *info) override;
    CSEntityTag GetEntityTag() const override { return CSTagProcedure; }
    // The header; with a body the declarations, BEGIN, the statements and END.
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsProcedureName() const override { return 1; }
    int IsVhdlObject() const override { return 0; }

    // Takes the list (the previous one is not deleted), marks the formals as subprogram
    // parameters and rebuilds the signature.
    void SetFormals(CSFormalParams *formals);
    // Deletes the old body and takes the new one.
    void AddStatements(CSStatementArray *body);
    // Appends a file object declared in the subprogram; the files stay their region's.
    void AddFile(CSFileName *file);

    CSFormalParams *GetFormals() const { return m_formals; }
    // Element i of the interface list; null without list.
    CSName *GetFormal(int i) const;
    // How many formals lead the list, up to kLeadingFormals, and the base type of leading
    // formal i (null for a formal without type). Overload resolution asks them of every
    // candidate: kept in the subprogram, they are read without going through the list, its
    // elements and their names. Worked out at the first question after the list was set.
    static constexpr int kLeadingFormals = 2;
    int GetLeadingFormalCount() const
    {
        if (m_leadingCount < 0)
            KnowLeadingFormals();
        return m_leadingCount;
    }
    const CSType *GetLeadingFormalBase(int i) const
    {
        if (m_leadingCount < 0)
            KnowLeadingFormals();
        return m_leadingBases[i];
    }
    const CSSignature *GetSignature() const { return m_signature; }
    CSSymTable *GetSymTable() const { return m_scope; }
    CSSymbolArray *GetFiles() const { return m_files; }
    CSStatementArray *GetBody() const { return m_body; }
    int HasBody() const { return m_body ? 1 : 0; }
    int IsImplicit() const { return (m_flags & kImplicit) ? 1 : 0; }
    int IsImpure() const { return (m_flags & kImpure) ? 1 : 0; }
    int HasWait() const { return (m_flags & kWait) ? 1 : 0; }
    void HasWait(unsigned wait);
    // Whether the body names a signal or variable declared outside the outermost
    // subprogram around it, a file object other than a parameter, or calls an impure
    // function: what a pure function may not reach through a call.
    int HasOuterReference() const { return (m_flags & kOuterReference) ? 1 : 0; }
    void MakeOuterReference() { m_flags |= kOuterReference; }
    // The declaration counter (0-3), which the analyser counts up for each further
    // declaration of the subprogram.
    int GetCount() const { return static_cast<int>((m_flags >> kCountShift) & kCountMask); }
    void IncCount();
    // The operator id of an operator function; -1 for none.
    int GetOperator() const;
    // The unit of the subprogram's own elaboration record; -1 until elaboration sets it.
    int GetElabUnit() const { return m_elabUnit; }
    void SetElabUnit(int unit) { m_elabUnit = static_cast<short>(unit); }
    // The unit of the subprogram's record, elaborating the subprogram first when it has
    // none; negative for a subprogram without code of its own.
    int GetElabUnitId();
    // The closing of the subprogram's file objects at a RETURN or at the end of its body;
    // the list stays until the body is generated.
    void RemoveFiles(CSElabInfo *info);

    // "PURE FUNCTION name(formals) RETURN type" or "PROCEDURE name(formals)", as a VHDL
    // comment for an implicit operation.
    void PrintHeader(std::ostream &out, int indent) const;

protected:
    CSProcedureName(); // dynamic creation
    CSProcedureName(const char *name, CSSymTable *scope, unsigned pure, unsigned implicit);

    void SetSignature(CSSignature *signature);
    CSSignature *GetMutableSignature() { return m_signature; }
    void SetOperator(int op);

private:
    static constexpr DWORD kImpure = 0x1;
    static constexpr DWORD kImplicit = 0x2;
    static constexpr DWORD kWait = 0x4;
    static constexpr int kCountShift = 3;
    static constexpr DWORD kCountMask = 0x3;
    static constexpr int kOperatorShift = 5;
    static constexpr DWORD kOperatorMask = 0xFF;
    static constexpr DWORD kOuterReference = 0x2000;

    // The signature of the formals and the return type; none when there are neither.
    void RebuildSignature();
    // Fills the leading formals' count and base types from the list.
    void KnowLeadingFormals() const;
    // The subprogram's own record under the declaring record: result item and parameters.
    void CreateRecord(CSElabInfo *declaring);
    // The declarations and statements of the body into the record, then its combined code.
    void GenerateBody();

    CSFormalParams *m_formals = nullptr; // owned; null without parameters
    CSSymTable *m_scope = nullptr;       // the subprogram's own region; belongs to the tree
    CSSignature *m_signature = nullptr;  // owned; null without formals and return type
    CSStatementArray *m_body = nullptr;  // owned; null without body
    CSSymbolArray *m_files = nullptr;    // the list is owned, the files are not; not stored
    short m_elabUnit = -1;               // set by elaboration
    // The leading formals' base types (KnowLeadingFormals); not stored, not copied: a copy's
    // formals are other objects. A count of -1: not worked out since the list was set.
    mutable const CSType *m_leadingBases[kLeadingFormals] = {};
    mutable signed char m_leadingCount = -1;
    DWORD m_flags = kOperatorMask << kOperatorShift; // impure, implicit, wait, counter, operator,
                                                     // outer reference
};

class CSFunctionName : public CSProcedureName {
    DECLARE_SERIAL(CSFunctionName)

public:
    // An operator designator ("+") gets its operator id.
    CSFunctionName(const char *name, CSSymTable *scope, unsigned pure, unsigned implicit);
    CSFunctionName(const CSFunctionName &other) = default;

    CSSymbol *Dup() const override { return new CSFunctionName(*this); }
    CSEntityTag GetEntityTag() const override { return CSTagFunction; }
    int IsProcedureName() const override { return 0; }
    int IsFunctionName() const override { return 1; }

    // Sets the result type and the signature's return type.
    void SetReturnType(CSType *type);
    CSType *GetReturnType() const { return GetType(); }
    // Where the interpreter finds the result after a call: the elaboration unit, slot -1
    // for a 32-bit result, -2 for a 64-bit one.
    CSEId GetReturnLoc() const;

protected:
    CSFunctionName() = default; // dynamic creation
};

inline void CSReadSymbolRef(CArchive &archive, CSProcedureName *&subprogram)
{
    CSReadSymbolRefOf(archive, subprogram, RUNTIME_CLASS(CSProcedureName));
}
inline void CSReadSymbolRef(CArchive &archive, CSFunctionName *&function)
{
    CSReadSymbolRefOf(archive, function, RUNTIME_CLASS(CSFunctionName));
}
