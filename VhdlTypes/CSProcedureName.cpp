// Subprogram names: construction, operator ids, signature and copying.
#include "VhdlTypes/CSProcedureName.h"

#include <cstring>
#include <string>

#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSType.h"

namespace {

constexpr DWORD kDeclarationCounterStart = 1;

// The id of an operator designator such as "+" (with its quotes); -1 for other names.
int OperatorOfDesignator(const char *name)
{
    if (!name || name[0] != '"')
        return -1;
    if (std::strcmp(name, "\"abs\"") == 0)
        return CSOpAbs;
    if (std::strcmp(name, "\"not\"") == 0)
        return CSOpNot;
    std::string text(name + 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    return IsOperatorString(text.c_str());
}

} // namespace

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
    m_flags |= kDeclarationCounterStart << kCountShift;
    if (scope)
        scope->MakeSubprog();
}

CSProcedureName::CSProcedureName(const CSProcedureName &other)
    : CSName(other),
      m_scope(CSSymTable::SymbolMapAvailable ? CSSymTable::SymbolTableMap(other.m_scope)
                                             : other.m_scope),
      m_signature(other.m_signature ? other.m_signature->Dup() : nullptr), m_flags(other.m_flags)
{
}

CSProcedureName::~CSProcedureName()
{
    delete m_signature;
}

int CSProcedureName::GetOperator() const
{
    const DWORD op = (m_flags >> kOperatorShift) & kOperatorMask;
    return op == kOperatorMask ? -1 : static_cast<int>(op);
}

void CSProcedureName::SetOperator(int op)
{
    m_flags = (m_flags & ~(kOperatorMask << kOperatorShift)) |
              ((static_cast<DWORD>(op) & kOperatorMask) << kOperatorShift);
}

void CSProcedureName::SetSignature(CSSignature *signature)
{
    delete m_signature;
    m_signature = signature;
}

CSFunctionName::CSFunctionName(const char *name, CSSymTable *scope, unsigned pure,
                               unsigned implicit)
    : CSProcedureName(name, scope, pure, implicit)
{
    SetOperator(OperatorOfDesignator(GetNameStr()));
}

void CSFunctionName::SetReturnType(CSType *type)
{
    SetType(type);
    if (CSSignature *signature = GetMutableSignature())
        signature->SetReturnType(type);
    else
        SetSignature(new CSSignature(nullptr, type));
}
