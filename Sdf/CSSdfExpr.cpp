// Condition nodes of SDF entries: equality, hashing and generic-name text.
#include "Sdf/CSSdfExpr.h"

#include <bit>
#include <typeinfo>

#include "Sdf/CSSdfPortPath.h"
#include "Sdf/CSSdfTokens.h"

void CSSdfExpr::GetHashValues(unsigned int &start, unsigned int &step) const
{
    start = 0;
    step = 1;
    // Each node class folds its own fields onto the start and step set here.
    AddHashValue(start, step);
}

int CSSdfExpr::IsSameClass(const CSSdfExpr *other) const
{
    // The check uses the dynamic type. So a CSSdfExprConcat never equals a CSSdfExprBinaryOp with
    // operator ',', even though their fields match.
    return typeid(*this) == typeid(*other);
}

CSSdfExprIdent::~CSSdfExprIdent()
{
    delete m_ident;
}

void CSSdfExprIdent::PrintVhdl(std::ostream &out) const
{
    m_ident->PrintVhdl(out);
}

int CSSdfExprIdent::IsEqual(const CSSdfExpr *other) const
{
    // Port paths compare by pointer because each identifier node owns its own path.
    return IsSameClass(other) && m_ident == static_cast<const CSSdfExprIdent *>(other)->m_ident;
}

void CSSdfExprIdent::AddHashValue(unsigned int &start, unsigned int &step) const
{
    SdfHashFoldPointer(start, step, m_ident);
}

void CSSdfExprInteger::PrintVhdl(std::ostream &out) const
{
    out << m_value;
}

int CSSdfExprInteger::IsEqual(const CSSdfExpr *other) const
{
    return IsSameClass(other) && m_value == static_cast<const CSSdfExprInteger *>(other)->m_value;
}

void CSSdfExprInteger::AddHashValue(unsigned int &start, unsigned int &step) const
{
    // A negative value converts modulo 2^32, so -1 folds 0xFFFFFFFF.
    SdfHashFoldNumber(start, step, static_cast<uint32_t>(m_value));
}

void CSSdfExprReal::PrintVhdl(std::ostream &out) const
{
    out << m_value;
}

int CSSdfExprReal::IsEqual(const CSSdfExpr *other) const
{
    // The values compare by bit pattern, not by float equality, which matches the hash. So 0.0 and
    // -0.0 differ, and a NaN equals another NaN with the same bits.
    return IsSameClass(other) &&
           std::bit_cast<uint32_t>(m_value) ==
               std::bit_cast<uint32_t>(static_cast<const CSSdfExprReal *>(other)->m_value);
}

void CSSdfExprReal::AddHashValue(unsigned int &start, unsigned int &step) const
{
    SdfHashFoldNumber(start, step, std::bit_cast<uint32_t>(m_value));
}

CSSdfExprUnaryOp::~CSSdfExprUnaryOp()
{
    delete m_right;
}

void CSSdfExprUnaryOp::PrintVhdl(std::ostream &out) const
{
    // Operator a gives the operator's mnemonic, then '_', then the text of a.
    out << SdfTokenMnemonic(m_op) << '_';
    m_right->PrintVhdl(out);
}

int CSSdfExprUnaryOp::IsEqual(const CSSdfExpr *other) const
{
    if (!IsSameClass(other))
        return 0;
    const auto *unary = static_cast<const CSSdfExprUnaryOp *>(other);
    return m_op == unary->m_op && m_right == unary->m_right;
}

void CSSdfExprUnaryOp::AddHashValue(unsigned int &start, unsigned int &step) const
{
    SdfHashFold(start, step, static_cast<uint32_t>(m_op));
    SdfHashFoldPointer(start, step, m_right);
}

CSSdfExprBinaryOp::~CSSdfExprBinaryOp()
{
    delete m_left;
    delete m_right;
}

void CSSdfExprBinaryOp::PrintVhdl(std::ostream &out) const
{
    m_left->PrintVhdl(out);
    // a op b gives "a_", the mnemonic, "_b".
    out << '_' << SdfTokenMnemonic(m_op) << '_';
    m_right->PrintVhdl(out);
}

int CSSdfExprBinaryOp::IsEqual(const CSSdfExpr *other) const
{
    if (!IsSameClass(other))
        return 0;
    const auto *binary = static_cast<const CSSdfExprBinaryOp *>(other);
    return m_op == binary->m_op && m_left == binary->m_left && m_right == binary->m_right;
}

void CSSdfExprBinaryOp::AddHashValue(unsigned int &start, unsigned int &step) const
{
    // The operator is folded first, then the operands in the same order in which IsEqual compares
    // them.
    SdfHashFold(start, step, static_cast<uint32_t>(m_op));
    SdfHashFoldPointer(start, step, m_left);
    SdfHashFoldPointer(start, step, m_right);
}

CSSdfExprTernaryOp::~CSSdfExprTernaryOp()
{
    delete m_cond;
    delete m_left;
    delete m_right;
}

void CSSdfExprTernaryOp::PrintVhdl(std::ostream &out) const
{
    m_cond->PrintVhdl(out);
    out << '_' << SdfTokenMnemonic('?') << '_';
    m_left->PrintVhdl(out);
    out << '_' << SdfTokenMnemonic(':') << '_';
    m_right->PrintVhdl(out);
}

int CSSdfExprTernaryOp::IsEqual(const CSSdfExpr *other) const
{
    if (!IsSameClass(other))
        return 0;
    const auto *ternary = static_cast<const CSSdfExprTernaryOp *>(other);
    // No operator is compared, because GetOp is the same ':' for every ternary node.
    return m_cond == ternary->m_cond && m_left == ternary->m_left && m_right == ternary->m_right;
}

void CSSdfExprTernaryOp::AddHashValue(unsigned int &start, unsigned int &step) const
{
    // The operator value is the same for every ternary node, so only the three operand pointers
    // tell nodes apart.
    SdfHashFold(start, step, static_cast<uint32_t>(GetOp()));
    SdfHashFoldPointer(start, step, m_cond);
    SdfHashFoldPointer(start, step, m_left);
    SdfHashFoldPointer(start, step, m_right);
}

CSSdfExprSubExpr::~CSSdfExprSubExpr()
{
    delete m_expr;
}

void CSSdfExprSubExpr::PrintVhdl(std::ostream &out) const
{
    // (a) gives the '(' mnemonic, "_a_", then the ')' mnemonic.
    out << SdfTokenMnemonic('(') << '_';
    m_expr->PrintVhdl(out);
    out << '_' << SdfTokenMnemonic(')');
}

int CSSdfExprSubExpr::IsEqual(const CSSdfExpr *other) const
{
    return IsSameClass(other) && m_expr == static_cast<const CSSdfExprSubExpr *>(other)->m_expr;
}

void CSSdfExprSubExpr::AddHashValue(unsigned int &start, unsigned int &step) const
{
    SdfHashFoldPointer(start, step, m_expr);
}

void CSSdfExprConcat::PrintVhdl(std::ostream &out) const
{
    out << SdfTokenMnemonic('{') << '_';
    m_left->PrintVhdl(out);
    // A one-element concatenation has a null right operand, so the comma and the second operand
    // are left out.
    if (m_right) {
        out << '_' << SdfTokenMnemonic(',') << '_';
        m_right->PrintVhdl(out);
    }
    out << '_' << SdfTokenMnemonic('}');
}
