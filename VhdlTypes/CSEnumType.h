// CSEnumType, an enumeration type or subtype (LRM 93 3.1.1): its literals, range,
// predefined operators and print form.
#pragma once

#include "VhdlTypes/CSType.h"

class CSEnumLiteral;
class CSSymTable;

class CSEnumType : public CSType {
    DECLARE_SERIAL(CSEnumType)

public:
    // A new type over the literals (the list as the analyser hands it over; its delete
    // flag says whether the literals go with it): each literal gets the type and its
    // index as position; the type is added to the scope with its operators, then ranges
    // from the first literal to the last.
    CSEnumType(const char *name, CSSymTable *scope, CSSymbolArray *literals);
    // A subtype with the range (taken over), added to the scope; no operators.
    CSEnumType(const char *name, CSSymTable *scope, CSType *parent, CSExpr *range);
    // The literal list is copied (its members mapped during a table duplication).
    CSEnumType(const CSEnumType &other);
    ~CSEnumType() override; // deletes the literal list and the range

    // The type part, the literal list and the range as objects.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSEnumType(*this); }
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    // "TYPE name IS (a, b, ...);", eight literals a line, or "SUBTYPE name IS p RANGE ...;"
    void PrintVhdl(std::ostream &out, int indent) const override;
    // A literal of the base type is a character literal.
    int IsCharType() const override;
    // The widest literal of the base type, a character literal counting 1; -1 without any.
    int GetPrintWidth(CSRTComposite *value) const override;
    using CSType::GetConstRange;
    // The positions of the literals at the bounds.
    int GetConstRange(int &left, int &right, int &direction, int dimension) const override;
    CSExpr *GetRangeConstraint(int dimension) const override { return m_range; }
    // Elaboration supplies the bodies.
    void Elaborate(CSElabInfo *info) override;
    void CreateFrameObject(CSElabInfo *info, CSName *object) const override;

    // The lists are the type's own, else its base type's.
    int GetEnumLiteralPos(const CSSymbol *literal) const;
    // Null outside the list.
    CSEnumLiteral *GetEnumLiteral(unsigned index) const;
    int GetSize() const;
    void SetRangeConstraint(CSExpr *range);

    // The last literal whose interned name is the symbol's (the text's); its index goes
    // through pos, -1 with a null result.
    CSEnumLiteral *FindEnumLiteral(const CSSymbol *symbol, int &pos) const;
    CSEnumLiteral *FindEnumLiteral(const char *name, int &pos) const;
    // The literal named as CHARACTER's literal of that code.
    CSEnumLiteral *FindEnumLiteral(char c, int &pos) const;

protected:
    CSEnumType() = default; // dynamic creation
    WORD GetKindBits() const override { return CSTypeEnum; }

    void MakeImplicitFunctions(CSSymTable *scope);

private:
    static constexpr int kMaxCharLiterals = 256; // literals of a byte-sized enumeration

    const CSSymbolArray *Literals() const;
    CSEnumLiteral *FindByInternedName(const char *name, int &pos) const;

    CSSymbolArray *m_literals = nullptr; // owned list; null in a subtype
    CSExpr *m_range = nullptr;           // owned
    mutable short m_charType = -1;       // IsCharType, -1 until known
    mutable short m_printWidth = -1;     // GetPrintWidth, -1 until known
};

inline void CSReadSymbolRef(CArchive &archive, CSEnumType *&type)
{
    CSReadSymbolRefOf(archive, type, RUNTIME_CLASS(CSEnumType));
}
