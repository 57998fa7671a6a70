// CSLiteral, the literal values of the syntax tree (LRM 93 7.3.1): enumeration, integer,
// real, physical and string literals and NULL, with the conversion of abstract literals
// from their text and the parsing of user-typed numbers.
#pragma once

#include "Expressions/CSExpr.h"
#include "Platform/CArray.h"

class CSSymbol;
class CSUnitName;

class CSLiteral : public CSExpr {
    DECLARE_SERIAL(CSLiteral)

public:
    ~CSLiteral() override = default;

    int IsLiteral() const override { return 1; }
    int IsGloballyStatic() const override { return 1; }
    int IsLocallyStatic() const override { return 1; }
    // Only the concrete literal classes copy.
    CSExpr *Dup() const override;

    // The position of a discrete value (an integer's value, an enumeration literal's
    // position) through pos; 0 when the literal has none.
    virtual int GetDiscretePos(int &pos) const { return 0; }
    // 1 when the literal can be of the type; with commit it takes the type and is checked
    // against the type's range. The base matches nothing.
    virtual int MatchType(const CSType *type, int commit) { return 0; }

    // While the check is off, matching never checks a value against a subtype's range.
    static void DisableSubtypeCheck() { m_nDoSubtypeCheck = 0; }
    static void EnableSubtypeCheck() { m_nDoSubtypeCheck = 1; }
    static int IsSubtypeCheckEnabled() { return m_nDoSubtypeCheck; }

    // The analyser's abstract literals (lower case, underscores allowed): each converts
    // the text in place, reports a value out of range or a bad digit at where and still
    // gives a literal (clamped, or with the digit counted as the base).
    static CSLiteral *ConvertDecimalInteger(const CSExpr *where, char *text);
    static CSLiteral *ConvertBasedInteger(const CSExpr *where, char *text);
    static CSLiteral *ConvertDecimalFloat(const CSExpr *where, char *text);
    static CSLiteral *ConvertBasedFloat(const CSExpr *where, char *text);
    // User-typed numbers (simulator commands, generic overrides, 'VALUE, TEXTIO reads):
    // an integer (real) literal, or a physical literal of the unit's type when a unit is
    // given; null when the text is not such a literal. The text is lowered in place. With
    // where the result takes its line, source file and type.
    static CSLiteral *ParseInteger(CSExpr *where, char *text, CSUnitName *unit);
    static CSLiteral *ParseReal(CSExpr *where, char *text, CSUnitName *unit);

    static int m_nDoSubtypeCheck; // initially 1

protected:
    CSLiteral() = default; // dynamic creation
    explicit CSLiteral(const CSType *type) : CSExpr(type) {}
    CSLiteral(const CSLiteral &other) = default;

    // The common part of the numeric matches: the type is this literal's, has its base
    // type, or (for an untyped or universal literal) carries the flag.
    int MatchesNumericType(const CSType *type, int (CSType::*hasFlag)() const) const;
    // The report of a value outside the type's range: the literal is marked bad.
    void ReportOutOfRange(const class CSError &message, const CSType *type, ...);
};

// An enumeration value: normally an enumeration literal of its type; before typing a bare
// symbol that only carries the name.
class CSEnumLit : public CSLiteral {
    DECLARE_SERIAL(CSEnumLit)

public:
    explicit CSEnumLit(CSSymbol *symbol); // untyped
    CSEnumLit(const CSType *type, CSSymbol *symbol);
    // The literal at pos of the type's list (its base type's when it has none).
    CSEnumLit(const CSType *type, int pos);
    // During a table duplication the symbol maps to its copy.
    CSEnumLit(const CSEnumLit &other);

    // The expression part, then the symbol as a reference.
    void Serialize(CArchive &archive) override;
    int IsEnumLiteral() const override { return 1; }
    int IsValueSameAs(const CSExpr *other) const override;
    int DoesChoiceOverlap(const CSExpr *other) const override;
    void FinalizeType(const CSType *type) override { MatchType(type, 1); }
    CSExpr *Dup() const override { return new CSEnumLit(*this); }
    // Elaboration supplies the body.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // The symbol's name.
    void PrintVhdl(std::ostream &out, int indent) const override;
    int GetDiscretePos(int &pos) const override;
    int MatchType(const CSType *type, int commit) override;

    CSSymbol *GetSymbol() const { return m_symbol; }
    // The position of the symbol in its type; -1 for a bare symbol.
    int GetValue() const { return GetPos(); }
    int GetPos() const;

    // An enumeration literal at a position other than 0 (TRUE, '1'), or at 0.
    static int IsConstantTrue(const CSExpr *expr);
    static int IsConstantFalse(const CSExpr *expr);

protected:
    CSEnumLit() = default; // dynamic creation

private:
    CSSymbol *m_symbol = nullptr; // not owned: the literal belongs to its type's region
};

class CSIntegerLit : public CSLiteral {
    DECLARE_SERIAL(CSIntegerLit)

public:
    CSIntegerLit(const CSType *type, int value) : CSLiteral(type), m_value(value) {}
    CSIntegerLit(const CSIntegerLit &other) = default;

    // The expression part, then the value as an int32.
    void Serialize(CArchive &archive) override;
    int IsIntegerLiteral() const override { return 1; }
    int IsValueSameAs(const CSExpr *other) const override;
    int DoesChoiceOverlap(const CSExpr *other) const override;
    void FinalizeType(const CSType *type) override { MatchType(type, 1); }
    CSExpr *Dup() const override { return new CSIntegerLit(*this); }
    // Elaboration supplies the body.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    void PrintVhdl(std::ostream &out, int indent) const override { out << m_value; }
    int GetDiscretePos(int &pos) const override;
    int MatchType(const CSType *type, int commit) override;

    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

protected:
    CSIntegerLit() = default; // dynamic creation

private:
    LONG m_value = 0;
};

class CSRealLit : public CSLiteral {
    DECLARE_SERIAL(CSRealLit)

public:
    CSRealLit(const CSType *type, double value) : CSLiteral(type), m_value(value) {}
    CSRealLit(const CSRealLit &other) = default;

    // The expression part, then the 8 bytes of the double.
    void Serialize(CArchive &archive) override;
    int IsRealLiteral() const override { return 1; }
    int IsValueSameAs(const CSExpr *other) const override;
    void FinalizeType(const CSType *type) override { MatchType(type, 1); }
    CSExpr *Dup() const override { return new CSRealLit(*this); }
    // Elaboration supplies the body.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // As ConvToStr writes it.
    void PrintVhdl(std::ostream &out, int indent) const override;
    int MatchType(const CSType *type, int commit) override;

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }

    // The C library's "%.16g" in the C locale, made a VHDL real literal: a "." always
    // followed by a digit (1.0e+20, 5.0). buffer holds at least 32 characters.
    static void ConvToStr(double value, char *buffer);

protected:
    CSRealLit() = default; // dynamic creation

private:
    double m_value = 0;
};

// A physical value in the base unit of its type; a TIME literal written in the source
// remembers its unit, so that a simulator that loads it converts it to its resolution.
class CSPhysicalLit : public CSLiteral {
    DECLARE_SERIAL(CSPhysicalLit)

public:
    CSPhysicalLit(const CSType *type, LONGLONG value) : CSLiteral(type), m_value(value) {}
    CSPhysicalLit(const CSPhysicalLit &other) = default;

    // The expression part, the value (low word first) and, from schema 2 on, the original
    // unit and the parsed flag in a byte each. Outside the analyser a TIME literal read so
    // is converted to the resolution.
    void Serialize(CArchive &archive) override;
    int IsPhysicalLiteral() const override { return 1; }
    int IsValueSameAs(const CSExpr *other) const override;
    void FinalizeType(const CSType *type) override { MatchType(type, 1); }
    CSExpr *Dup() const override { return new CSPhysicalLit(*this); }
    // Elaboration supplies the body.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // The value and the base unit's name: "10 ns".
    void PrintVhdl(std::ostream &out, int indent) const override;
    // The low 32 bits of the value.
    int GetDiscretePos(int &pos) const override;
    int MatchType(const CSType *type, int commit) override;

    LONGLONG GetValue() const { return m_value; }
    void SetValue(LONGLONG value) { m_value = value; }
    // The position of the unit the source named, in its type's unit list.
    unsigned GetOriginalUnit() const { return m_parseInfo & 0xFF; }
    // Written in the source as an abstract literal with a unit.
    int IsParsedLiteral() const { return (m_parseInfo >> 8) & 0xFF; }
    void SetParseInfo(unsigned unit, unsigned parsed);

protected:
    CSPhysicalLit() = default; // dynamic creation
    // A parsed TIME literal becomes a count of resolution units, once.
    void AdjustToResolution();

private:
    LONGLONG m_value = 0;
    WORD m_parseInfo = 0; // low byte the original unit, high byte the parsed flag
};

// The characters of a string or bit-string literal, without the quotes.
class CSStringLit : public CSLiteral {
    DECLARE_SERIAL(CSStringLit)

public:
    // Copies length bytes.
    CSStringLit(const CSType *type, const char *text, int length);
    // The copy has its own bytes.
    CSStringLit(const CSStringLit &other);
    ~CSStringLit() override; // deletes the bytes

    // The expression part, then the bytes as an object.
    void Serialize(CArchive &archive) override;
    int IsStringLiteral() const override { return 1; }
    // Takes the type when the characters are literals of its element type.
    void FinalizeType(const CSType *type) override;
    CSExpr *Dup() const override { return new CSStringLit(*this); }
    // Between double quotes, an embedded quote doubled.
    void PrintVhdl(std::ostream &out, int indent) const override;
    // Never called: a string is typed by FinalizeType.
    int MatchType(const CSType *type, int commit) override;

    const CByteArray *GetValue() const { return m_bytes; }
    // The byte at the index as 0 to 255.
    // Elaboration: generated as the aggregate of its characters.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    int GetAt(int i) const { return m_bytes->GetAt(i); }
    int GetSize() const { return m_bytes->GetSize(); }
    void SetValue(const char *text, int length);

protected:
    CSStringLit(); // dynamic creation

private:
    CByteArray *m_bytes; // owned, never null
};

// NULL, the value of every access type.
class CSNullExpr : public CSLiteral {
    DECLARE_SERIAL(CSNullExpr)

public:
    CSNullExpr() : CSLiteral(nullptr) {}
    CSNullExpr(const CSNullExpr &other) = default;

    int IsNullExpr() const override { return 1; }
    void FinalizeType(const CSType *type) override { MatchType(type, 1); }
    CSExpr *Dup() const override { return new CSNullExpr(*this); }
    // Elaboration supplies the body.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    void PrintVhdl(std::ostream &out, int indent) const override { out << "NULL"; }
    int MatchType(const CSType *type, int commit) override;
};
