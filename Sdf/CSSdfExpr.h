// CSSdfExpr and its nodes: the conditions of SDF COND entries and timing-check ports, and
// their text in VITAL generic names (operands and operator mnemonics joined by '_').
#pragma once

#include <ostream>

#include "Sdf/CSSdfHashedObject.h"

class CSSdfPortPath;

// A node owns its operands; only the root of a condition is interned. Operands compare by
// pointer, so an identifier node is equal to itself only and a condition that names a port
// is never shared.
class CSSdfExpr : public CSSdfHashedObject {
public:
    ~CSSdfExpr() override = default;

    void GetHashValues(unsigned int &start, unsigned int &step) const override;
    virtual void PrintVhdl(std::ostream &out) const = 0;
    virtual int IsEqual(const CSSdfExpr *other) const = 0;
    virtual void AddHashValue(unsigned int &start, unsigned int &step) const = 0;
    CSSdfExpr *PrepareForHash() { return this; }

protected:
    CSSdfExpr() = default;
    // Both nodes of the same class.
    int IsSameClass(const CSSdfExpr *other) const;
};

// A port; the node owns the port path, which is not interned.
class CSSdfExprIdent : public CSSdfExpr {
public:
    explicit CSSdfExprIdent(CSSdfPortPath *ident) : m_ident(ident) {}
    ~CSSdfExprIdent() override;

    void PrintVhdl(std::ostream &out) const override;
    int IsEqual(const CSSdfExpr *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    const CSSdfPortPath *GetIdent() const { return m_ident; }

private:
    CSSdfPortPath *m_ident; // owned
};

// A bit value or an integer constant.
class CSSdfExprInteger : public CSSdfExpr {
public:
    explicit CSSdfExprInteger(int value) : m_value(value) {}

    void PrintVhdl(std::ostream &out) const override;
    int IsEqual(const CSSdfExpr *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    int GetValue() const { return m_value; }

private:
    int m_value;
};

// A floating constant; the reader makes none, the family has it for completeness of the
// SDF constant forms.
class CSSdfExprReal : public CSSdfExpr {
public:
    explicit CSSdfExprReal(float value) : m_value(value) {}

    void PrintVhdl(std::ostream &out) const override;
    int IsEqual(const CSSdfExpr *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    float GetValue() const { return m_value; }

private:
    float m_value;
};

// An operator over one operand. The code is the operator's character or, for the
// two-character operators, its token number (SdfToken).
class CSSdfExprUnaryOp : public CSSdfExpr {
public:
    CSSdfExprUnaryOp(int op, CSSdfExpr *right) : m_op(op), m_right(right) {}
    ~CSSdfExprUnaryOp() override;

    void PrintVhdl(std::ostream &out) const override;
    int IsEqual(const CSSdfExpr *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    int GetOp() const { return m_op; }
    const CSSdfExpr *GetRight() const { return m_right; }

private:
    int m_op;
    CSSdfExpr *m_right; // owned
};

// An operator over two operands (the operator code as for CSSdfExprUnaryOp).
class CSSdfExprBinaryOp : public CSSdfExpr {
public:
    CSSdfExprBinaryOp(int op, CSSdfExpr *left, CSSdfExpr *right)
        : m_op(op), m_left(left), m_right(right)
    {
    }
    ~CSSdfExprBinaryOp() override;

    void PrintVhdl(std::ostream &out) const override;
    int IsEqual(const CSSdfExpr *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    int GetOp() const { return m_op; }
    const CSSdfExpr *GetLeft() const { return m_left; }
    const CSSdfExpr *GetRight() const { return m_right; }

protected:
    int m_op;
    CSSdfExpr *m_left;  // owned
    CSSdfExpr *m_right; // owned; null in a one-element concatenation
};

// cond ? left : right
class CSSdfExprTernaryOp : public CSSdfExpr {
public:
    CSSdfExprTernaryOp(CSSdfExpr *cond, CSSdfExpr *left, CSSdfExpr *right)
        : m_cond(cond), m_left(left), m_right(right)
    {
    }
    ~CSSdfExprTernaryOp() override;

    void PrintVhdl(std::ostream &out) const override;
    int IsEqual(const CSSdfExpr *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    int GetOp() const { return ':'; }
    const CSSdfExpr *GetCond() const { return m_cond; }
    const CSSdfExpr *GetLeft() const { return m_left; }
    const CSSdfExpr *GetRight() const { return m_right; }

private:
    CSSdfExpr *m_cond;  // owned
    CSSdfExpr *m_left;  // owned; the value when the condition holds
    CSSdfExpr *m_right; // owned
};

// ( expression )
class CSSdfExprSubExpr : public CSSdfExpr {
public:
    explicit CSSdfExprSubExpr(CSSdfExpr *expr) : m_expr(expr) {}
    ~CSSdfExprSubExpr() override;

    void PrintVhdl(std::ostream &out) const override;
    int IsEqual(const CSSdfExpr *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    const CSSdfExpr *GetExpr() const { return m_expr; }

private:
    CSSdfExpr *m_expr; // owned
};

// { left , right }, or { left } with no right operand.
class CSSdfExprConcat : public CSSdfExprBinaryOp {
public:
    CSSdfExprConcat(CSSdfExpr *left, CSSdfExpr *right) : CSSdfExprBinaryOp(',', left, right) {}

    // "OB_a_CM_b_CB"; a one-element concatenation "OB_a_CB".
    void PrintVhdl(std::ostream &out) const override;
};
