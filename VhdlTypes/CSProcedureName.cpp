// Subprogram names: construction, operator ids, formals and signature, printing, copying
// and the archive record.
#include "VhdlTypes/CSProcedureName.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Common/CSError.h"
#include "Expressions/CSFunctionCall.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/VhdlTypesInternal.h"

// Builds the names of declared and predefined subprograms and keeps their state in a few owned
// objects plus one flag word. The flag word holds impure, implicit and wait, a two-bit declaration
// counter that starts at 1, an eight-bit operator id whose all-ones value means none, and the
// outer-reference mark. SetFormals and Serialize each rebuild the signature from the formals and
// the type, and reset the cached leading formals so they are worked out again on the next
// question. Serialize packs the flags into one byte and the operator into another, checks the
// operator on reading, and clears the per-run files and elaboration unit. CSFunctionName takes its
// operator id from a quoted designator and keeps the signature's return type in step with its
// type.
IMPLEMENT_SERIAL(CSProcedureName, CSName, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSFunctionName, CSProcedureName, VERSIONABLE_SCHEMA | 1)

namespace {

// The counter a new subprogram starts with; IncCount counts up from it within two bits.
constexpr DWORD kDeclarationCounterStart = 1;
// GetOperator's -1 cast to a byte is 0xFF, so this is how a subprogram without an operator id
// appears in the archive.
constexpr int kNoOperator = 0xFF;
// The flag byte of the archive: bit 0 wait, bit 1 implicit, bit 2 impure, bits 3-4 the
// declaration counter, bit 5 outer reference.
constexpr BYTE kStoredWait = 0x1;
constexpr BYTE kStoredImplicit = 0x2;
constexpr BYTE kStoredImpure = 0x4;
constexpr int kStoredCountShift = 3;
constexpr BYTE kStoredOuterReference = 0x20;

// The id of an operator designator such as "+" (with its quotes); -1 for other names.
int OperatorOfDesignator(const char *name)
{
    // Only a quoted designator can name an operator; a null or unquoted name gives -1.
    if (!name || name[0] != '"')
        return -1;
    if (std::strcmp(name, "\"abs\"") == 0)
        return CSOpAbs;
    if (std::strcmp(name, "\"not\"") == 0)
        return CSOpNot;
    // Drops the opening quote and, when present, the closing one, so "\"+\"" becomes "+" before
    // the lookup.
    std::string text(name + 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    return IsOperatorString(text.c_str());
}

} // namespace

CSProcedureName::CSProcedureName() = default;

// Delegates with pure set to 1, so this constructor never makes an impure subprogram.
CSProcedureName::CSProcedureName(const char *name, CSSymTable *scope, unsigned implicit)
    : CSProcedureName(name, scope, 1, implicit)
{
}

CSProcedureName::CSProcedureName(const char *name, CSSymTable *scope, unsigned pure,
                                 unsigned implicit)
    : CSName(name, nullptr), m_scope(scope)
{
    MakeSubprogram();
    if (!pure)
        m_flags |= kImpure;
    if (implicit)
        m_flags |= kImplicit;
    // Puts the starting counter into bits 3-4: 1 << 3 gives 0x8.
    m_flags |= kDeclarationCounterStart << kCountShift;
    if (scope)
        scope->MakeSubprog();
}

// m_flags is copied whole, counter and operator id included; the leading-formal cache keeps its
// default of -1, so the copy works it out from its own formals.
CSProcedureName::CSProcedureName(const CSProcedureName &other)
    : CSName(other), m_formals(other.m_formals ? other.m_formals->Dup() : nullptr),
      m_scope(CSSymTable::SymbolMapAvailable ? CSSymTable::SymbolTableMap(other.m_scope)
                                             : other.m_scope),
      m_signature(other.m_signature ? other.m_signature->Dup() : nullptr),
      m_body(other.m_body ? other.m_body->Dup() : nullptr), m_flags(other.m_flags)
{
}

CSProcedureName::~CSProcedureName()
{
    // A later subprogram at this address must not inherit the cached id.
    CSFunctionCall::ForgetAccelId(this);
    delete m_body;
    delete m_signature;
    delete m_formals;
    delete m_files;
}

void CSProcedureName::RebuildSignature()
{
    // A subprogram with neither formals (a null or empty list) nor a type ends with a null
    // signature; an empty procedure, for example, gets none.
    delete m_signature;
    m_signature = nullptr;
    if ((m_formals && m_formals->GetSize()) || GetType())
        m_signature = new CSSignature(m_formals, GetType());
}

void CSProcedureName::SetFormals(CSFormalParams *formals)
{
    m_formals = formals;
    // Invalidates the cached leading formals, which describe the old list, so the next
    // GetLeadingFormalCount rereads them.
    m_leadingCount = -1;
    for (int i = 0; formals && i < formals->GetSize(); ++i)
        formals->GetName(i)->MakeSubprogParam();
    // Runs after the formals are marked; GetType adds a function's return type to the signature.
    RebuildSignature();
}

void CSProcedureName::AddStatements(CSStatementArray *body)
{
    // Passing the current body again keeps it alive instead of deleting it and then taking a
    // dangling pointer.
    if (body != m_body)
        delete m_body;
    m_body = body;
}

void CSProcedureName::AddFile(CSFileName *file)
{
    // The list is created at the first file, so a subprogram without files keeps a null list.
    if (!m_files)
        m_files = new CSSymbolArray;
    m_files->Add(file);
}

CSName *CSProcedureName::GetFormal(int i) const
{
    return m_formals ? m_formals->GetName(i) : nullptr;
}

void CSProcedureName::KnowLeadingFormals() const
{
    // With three formals the count is min(3, 2) = 2; without a list it is 0 and no base is filled.
    const int count = m_formals ? std::min(m_formals->GetSize(), kLeadingFormals) : 0;
    for (int i = 0; i < count; ++i) {
        const CSType *type = m_formals->GetType(i);
        m_leadingBases[i] = type ? type->GetBaseType() : nullptr;
    }
    // Set after the bases, so a count of 0 or more means the bases up to it are filled.
    m_leadingCount = static_cast<signed char>(count);
}

void CSProcedureName::HasWait(unsigned wait)
{
    if (wait)
        m_flags |= kWait;
    else
        m_flags &= ~kWait;
}

void CSProcedureName::IncCount()
{
    // The counter wraps within two bits: from 3 the next value is (3 + 1) & 3 = 0.
    const DWORD count = (static_cast<DWORD>(GetCount()) + 1) & kCountMask;
    // Replaces only bits 3-4 and leaves the other flags as they are.
    m_flags = (m_flags & ~(kCountMask << kCountShift)) | (count << kCountShift);
}

int CSProcedureName::GetOperator() const
{
    // The operator id sits in bits 5-12; the field is all ones by default, which reads as -1.
    const DWORD op = (m_flags >> kOperatorShift) & kOperatorMask;
    return op == kOperatorMask ? -1 : static_cast<int>(op);
}

void CSProcedureName::SetOperator(int op)
{
    // The id is masked to eight bits, so SetOperator(-1) stores 0xFF, which GetOperator reads back
    // as -1.
    m_flags = (m_flags & ~(kOperatorMask << kOperatorShift)) |
              ((static_cast<DWORD>(op) & kOperatorMask) << kOperatorShift);
}

void CSProcedureName::SetSignature(CSSignature *signature)
{
    // As in AddStatements, the current signature passed again is not deleted.
    if (signature != m_signature)
        delete m_signature;
    m_signature = signature;
}

void CSProcedureName::PrintHeader(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    // Predefined operations are no VHDL declarations of their own.
    if (IsImplicit())
        out << "-- ";
    // A return type decides between function and procedure.
    if (GetType())
        out << (IsImpure() ? "IMPURE FUNCTION " : "PURE FUNCTION ");
    else
        out << "PROCEDURE ";
    out << GetNameStr();
    if (m_formals)
        m_formals->PrintVhdl(out, indent);
    if (GetType())
        out << " RETURN " << GetTypeNameStr();
}

void CSProcedureName::PrintVhdl(std::ostream &out, int indent) const
{
    PrintHeader(out, indent);
    // Without a body only the header and ";" are printed, as for a declaration.
    if (m_body) {
        out << " IS" << std::endl;
        // The local declarations are printed one level deeper than the header.
        if (m_scope)
            VhdlTypesPrintRegion(m_scope, out, indent + 1);
        IndentVhdl(out, indent);
        out << "BEGIN" << std::endl;
        m_body->PrintVhdl(out, indent + 1);
        IndentVhdl(out, indent);
        out << "END " << GetNameStr();
    }
    out << ";" << std::endl;
    // The blank line separates a subprogram body from what follows.
    if (m_body)
        out << std::endl;
}

void CSProcedureName::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring()) {
        // The counter goes into bits 3-4 of the byte; count 2 with wait and impure gives 0x10 |
        // 0x1 | 0x4 = 0x15.
        BYTE stored = static_cast<BYTE>(GetCount() << kStoredCountShift);
        stored |= HasWait() ? kStoredWait : 0;
        stored |= IsImplicit() ? kStoredImplicit : 0;
        stored |= IsImpure() ? kStoredImpure : 0;
        // The outer-reference mark moves from bit 13 of the flags to bit 5 of the byte.
        stored |= HasOuterReference() ? kStoredOuterReference : 0;
        // Formals, scope, flag byte, operator byte and body are written in the order the reading
        // branch reads them.
        archive.WriteObject(m_formals);
        archive.WriteObject(m_scope);
        archive << stored << static_cast<BYTE>(GetOperator());
        archive.WriteObject(m_body);
        return;
    }
    archive >> m_formals;
    m_leadingCount = -1;
    // The scope belongs to the region tree, which takes it when it reads its children.
    m_scope = static_cast<CSSymTable *>(archive.ReadObject(RUNTIME_CLASS(CSSymTable)));
    BYTE stored;
    BYTE op;
    archive >> stored >> op;
    // An operator id indexes the evaluators of the predefined operators.
    if (op != kNoOperator && op > CSOpNot)
        VhdlTypesRefuse();
    // The flags are rebuilt from zero, so the operator field stays empty until SetOperator fills
    // it below.
    m_flags = 0;
    HasWait(stored & kStoredWait);
    m_flags |= (stored & kStoredImplicit) ? kImplicit : 0;
    m_flags |= (stored & kStoredImpure) ? kImpure : 0;
    m_flags |= (stored & kStoredOuterReference) ? kOuterReference : 0;
    m_flags |= static_cast<DWORD>((stored >> kStoredCountShift) & kCountMask) << kCountShift;
    // A stored 0xFF becomes "no operator" again.
    SetOperator(op);
    archive >> m_body;
    // The signature is not archived; it is rebuilt from the formals and the type that the name
    // part read.
    RebuildSignature();
    // Files and elaboration unit belong to an elaboration and are not archived, so reading resets
    // them.
    delete m_files;
    m_files = nullptr;
    m_elabUnit = -1;
    if (m_scope)
        m_scope->MakeSubprog();
}

// ---------------------------------------------------------------------------------------
// CSFunctionName

CSFunctionName::CSFunctionName(const char *name, CSSymTable *scope, unsigned pure,
                               unsigned implicit)
    : CSProcedureName(name, scope, pure, implicit)
{
    // "\"+\"" gets its operator id; a plain name gets -1, stored as "no operator".
    SetOperator(OperatorOfDesignator(GetNameStr()));
}

void CSFunctionName::SetReturnType(CSType *type)
{
    SetType(type);
    // An existing signature gets the new return type in place; otherwise a new one is made without
    // formal types.
    if (CSSignature *signature = GetMutableSignature())
        signature->SetReturnType(type);
    else
        SetSignature(new CSSignature(static_cast<CSTypeArray *>(nullptr), type));
}

CSEId CSFunctionName::GetReturnLoc() const
{
    const CSType *type = GetType();
    // Before elaboration sets it, the unit part is -1.
    return CSEId(GetElabUnit(), type && type->IsDoubleWordType() ? -2 : -1);
}
