// The expression base: fields, defaults of the node operations, copying, the archive
// record, the expression list and visitor, and the expression-located reports of CSError.
#include "Expressions/CSExpr.h"

#include <cstdarg>
#include <cstring>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSType.h"

IMPLEMENT_SERIAL(CSExpr, CSObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSExprArray, CObArray, 1)

namespace {

// The schema of CSExpr from which line and source index are stored in two words.
constexpr unsigned kTwoWordVersion = 2;
constexpr DWORD kStoredUniversal = 0x10000;
// The one-word form of older archives: line above bit 11, 11 bits of source index.
constexpr int kOldLineShift = 11;
constexpr DWORD kOldSourceMask = 0x7FF;

char *HeapCopy(const std::string &text)
{
    auto *copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

CSExpr::CSExpr() = default;

CSExpr::CSExpr(const CSType *type) : m_type(type)
{
    SetScannerPosition();
}

void CSExpr::SetScannerPosition()
{
    if (CSSymTable::CSLexerLineNum) {
        m_line = *CSSymTable::CSLexerLineNum;
        SetSourceFileNo(static_cast<unsigned>(CSDesignUnit::GetCurrentSource()));
        return;
    }
    m_line = 0;
    SetSourceFileNo(kSourceMask);
}

CSExpr::CSExpr(const CSExpr &other)
    : CSObject(other), m_type(CSMapWhileDuplicating(const_cast<CSType *>(other.m_type))),
      m_line(other.m_line), m_flags(other.m_flags)
{
}

void CSExpr::SetSourceFileNo(unsigned number)
{
    m_flags = (m_flags & ~(kSourceMask << kSourceShift)) | ((number & kSourceMask) << kSourceShift);
}

const CSType *CSExpr::GetBaseType() const
{
    return m_type ? m_type->GetBaseType() : nullptr;
}

const char *CSExpr::GetSourceFile() const
{
    const unsigned number = GetSourceFileNo();
    return number == kSourceMask ? nullptr : CSDesignUnit::SourceNoToSourceFile(number);
}

void CSExpr::SetUniversal(int universal)
{
    if (universal)
        m_flags |= kUniversal;
    else
        m_flags &= ~kUniversal;
}

void CSExpr::SetSourceLine(const CSExpr *other)
{
    m_line = other->m_line;
    SetSourceFileNo(other->GetSourceFileNo());
}

void CSExpr::FinalizeType(const CSType *context)
{
    if (IsBad() || !m_type || !context)
        return;
    // An unconstrained array value takes the context's unconstrained subtype of the same
    // base type, so that it prints and converts as the context names it.
    if (m_type->GetBaseType() == context->GetBaseType() && m_type->IsUnConstrained() &&
        context->IsUnConstrained())
        m_type = context;
}

void CSExpr::Iterate(CSExprIterHelper *helper)
{
    helper->ActOn(this);
}

CSEId CSExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    CSError::InternalError(this, __FILE__, __LINE__, "Unhandled expr");
    return CSEId::NullId;
}

CSExpr *CSExpr::Dup() const
{
    return nullptr;
}

void CSExpr::PrintVhdl(std::ostream &out, int indent) const {}

char *CSExpr::AsAString() const
{
    std::ostringstream text;
    PrintVhdl(text, 0);
    return HeapCopy(text.str());
}

CSEId CSExpr::ExprCodeGen(CSExpr *&expr, CSElabInfo *info, const CSEId *target, int flags)
{
    EVALStatic(expr);
    return expr ? expr->CodeGen(info, target, flags) : CSEId::NullId;
}

void CSExpr::Serialize(CArchive &archive)
{
    CSObject::Serialize(archive);
    if (archive.IsStoring())
        CSWriteSymbolRef(archive, m_type);
    else
        CSReadSymbolRef(archive, m_type);
    SerializeLineAndSource(archive);
}

void CSExpr::SerializeNoType(CArchive &archive)
{
    CSObject::Serialize(archive);
    if (archive.IsLoading())
        m_type = nullptr;
    SerializeLineAndSource(archive);
}

void CSExpr::SerializeLineAndSource(CArchive &archive)
{
    if (archive.IsStoring()) {
        archive << m_line << (GetSourceFileNo() | (IsUniversal() ? kStoredUniversal : 0));
        return;
    }
    unsigned source;
    m_flags = 0; // a node read back was never reported
    if (VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSExpr)) < kTwoWordVersion) {
        DWORD word;
        archive >> word;
        m_line = static_cast<LONG>(word >> kOldLineShift);
        source = word & kOldSourceMask;
        if (source == kOldSourceMask)
            source = kSourceMask;
    } else {
        DWORD packed;
        archive >> m_line >> packed;
        SetUniversal((packed & kStoredUniversal) ? 1 : 0);
        source = packed & kSourceMask;
    }
    // The archive numbers its unit's source files; the process numbers them its own way.
    if (source != kSourceMask) {
        CSUnitServices *unit = VhdlBaseDocumentUnit(archive);
        source = unit ? unit->GetSourceNo(source) : kSourceMask;
    }
    SetSourceFileNo(source);
}

// ---------------------------------------------------------------------------------------
// CSExprArray

CSExprArray::~CSExprArray()
{
    if (!m_owner)
        return;
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}

void CSExprArray::InsertAt(int i, const CSExprArray *list)
{
    for (int k = list->GetUpperBound(); k >= 0; --k)
        InsertAt(i, list->GetAt(k));
}

void CSExprArray::Iterate(CSExprIterHelper *helper)
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->Iterate(helper);
}

int CSExprArray::IsGloballyStatic() const
{
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (!GetAt(i)->IsGloballyStatic())
            return 0;
    }
    return 1;
}

int CSExprArray::IsLocallyStatic() const
{
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (!GetAt(i)->IsLocallyStatic())
            return 0;
    }
    return 1;
}

int CSExprArray::IsVitalStatic() const
{
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (!GetAt(i)->IsVitalStatic())
            return 0;
    }
    return 1;
}

int CSExprArray::IsBad() const
{
    for (int i = 0; i < GetSize(); ++i) {
        if (GetAt(i)->IsBad())
            return 1;
    }
    return 0;
}

CSExprArray *CSExprArray::Dup() const
{
    auto *copy = new CSExprArray(m_owner);
    copy->SetSize(GetSize());
    for (int i = 0; i < GetSize(); ++i)
        copy->SetAt(i, GetAt(i)->Dup());
    return copy;
}

void CSExprArray::PrintVhdl(std::ostream &out, int indent) const
{
    out << "(";
    for (int i = 0; i < GetSize(); ++i) {
        if (i)
            out << ", ";
        GetAt(i)->PrintVhdl(out, indent);
    }
    out << ")";
}

char *CSExprArray::AsAString() const
{
    std::ostringstream text;
    text << "(";
    for (int i = 0; i < GetSize(); ++i) {
        if (i)
            text << ",";
        GetAt(i)->PrintVhdl(text, 0);
    }
    text << ")";
    return HeapCopy(text.str());
}

void CSExprArray::Serialize(CArchive &archive)
{
    // Every archived expression list owns the nodes it holds, whatever the stored flag
    // says; the elements read so far are freed with the list when a read fails.
    if (archive.IsLoading())
        m_owner = 1;
    SerializeElements(archive, RUNTIME_CLASS(CSExpr), Elements::owned, true);
    if (archive.IsStoring()) {
        archive << m_owner;
        return;
    }
    short storedOwner;
    archive >> storedOwner;
}

// ---------------------------------------------------------------------------------------
// CSExprIterHelper

void CSExprIterHelper::ActOn(CSExpr *expr)
{
    m_items.Add(expr);
}

// ---------------------------------------------------------------------------------------
// Reports located at an expression

namespace {

// The VHDL location of a node: its line, and its source file when it has a line.
int ExprLine(const CSExpr *expr)
{
    return expr ? expr->GetLineNo() : 0;
}

const char *ExprFile(const CSExpr *expr)
{
    return ExprLine(expr) ? expr->GetSourceFile() : nullptr;
}

} // namespace

void CSError::PrintExpr(const CSExpr *expr, ...) const
{
    va_list args;
    va_start(args, expr);
    const int line = ExprLine(expr);
    ReportV(ExprFile(expr), line ? kLine : kNoLine, line, 0, args);
    va_end(args);
}

void CSError::InternalError(const CSExpr *expr, const char *file, int line, const char *text)
{
    InternalErrorAt(ExprFile(expr), ExprLine(expr), file, line, text);
}

void CSError::Assert(const CSExpr *expr, const char *file, int line, const char *cond,
                     const char *text)
{
    AssertAt(ExprFile(expr), ExprLine(expr), file, line, cond, text);
}
