// CSEnumLiteral, the declared name of an enumeration literal (LRM 93 3.1.1), and of an
// alias of one.
#pragma once

#include "VhdlTypes/CSName.h"

class CSEnumType;
class CSSignature;

class CSEnumLiteral : public CSName {
    DECLARE_SERIAL(CSEnumLiteral)

public:
    // No type until its enumeration type takes it; position -1.
    explicit CSEnumLiteral(const char *name);
    // The signature is not copied: the copy builds its own on demand.
    CSEnumLiteral(const CSEnumLiteral &other);
    ~CSEnumLiteral() override; // deletes the signature

    // The name part, then the position.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSEnumLiteral(*this); }
    // Elaboration supplies the body, which does nothing.
    void Elaborate(CSElabInfo *info) override {}
    int IsGloballyStatic() const override { return 1; }
    int IsLocallyStatic() const override { return 1; }
    CSEntityTag GetEntityTag() const override { return CSTagLiteral; }
    // The ALIAS line of an alias; an ordinary literal prints with its type.
    void PrintVhdl(std::ostream &out, int indent) const override;

    using CSSymbol::MakeAlias;
    void SetPos(int pos) { m_pos = pos; }
    int GetPos() const { return m_pos; }
    // Makes this literal an alias of target: its position and its base type.
    void MakeAlias(CSEnumLiteral *target);
    // [RETURN type], built once on first use; null without type.
    const CSSignature *GetSignature() const;

protected:
    friend class CSEnumType;   // gives its literals their type
    CSEnumLiteral() = default; // dynamic creation

private:
    LONG m_pos = -1;                            // position in its type
    mutable CSSignature *m_signature = nullptr; // owned; built on demand
};

inline void CSReadSymbolRef(CArchive &archive, CSEnumLiteral *&literal)
{
    CSReadSymbolRefOf(archive, literal, RUNTIME_CLASS(CSEnumLiteral));
}
