// Constants and the constant-like names: generics, loop and generate parameters and
// constant parameters of subprograms.
#pragma once

#include "VhdlTypes/CSName.h"

class CSConstant : public CSName {
    DECLARE_SERIAL(CSConstant)

public:
    // Without value: a deferred constant until its full declaration gives one.
    CSConstant(const char *name, CSType *type) : CSName(name, type) {}
    CSConstant(const CSConstant &other) = default;

    CSSymbol *Dup() const override { return new CSConstant(*this); }
    // Elaboration supplies the body, which the whole family shares.
    void Elaborate(CSElabInfo *info) override;
    int IsGloballyStatic() const override { return 1; }
    // LRM 93 7.4.1: a constant of a locally static subtype with a locally static value.
    int IsLocallyStatic() const override;
    CSEntityTag GetEntityTag() const override { return CSTagConstant; }
    // "CONSTANT name:type := value;" or the ALIAS line; the other classes of the family
    // print in their interface lists.
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsConstant() const override { return 1; }
    int IsDeferredConstant() const override;

protected:
    CSConstant() = default; // dynamic creation
};

class CSGeneric : public CSConstant {
    DECLARE_SERIAL(CSGeneric)

public:
    CSGeneric(const char *name, CSType *type) : CSConstant(name, type) {}
    CSGeneric(const CSGeneric &other) = default;

    // The constant part, then the VITAL mark; the elaborated mark is not stored.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSGeneric(*this); }
    int IsGloballyStatic() const override { return 1; }
    // Once elaboration has put in its value, unless it is a VITAL generic.
    int IsLocallyStatic() const override { return m_elaborated && !m_vital ? 1 : 0; }
    CSPortMode GetMode() const override { return CSModeIn; }
    int IsDeferredConstant() const override { return 0; }
    int IsGeneric() const override { return 1; }
    virtual int IsVitalStatic() const { return 1; }

    void SetElaborated() { m_elaborated = 1; }
    void SetVitalFlag() { m_vital = 1; }
    int IsVitalGeneric() const { return m_vital; }

protected:
    CSGeneric() = default; // dynamic creation

private:
    short m_elaborated = 0; // set by elaboration; never stored
    short m_vital = 0;      // a VITAL generic
};

class CSLoopParam : public CSConstant {
    DECLARE_SERIAL(CSLoopParam)

public:
    CSLoopParam(const char *name, CSType *type) : CSConstant(name, type) {}
    CSLoopParam(const CSLoopParam &other) = default;

    CSSymbol *Dup() const override { return new CSLoopParam(*this); }
    int IsGloballyStatic() const override { return 0; }
    int IsLocallyStatic() const override { return 0; }
    int IsDeferredConstant() const override { return 0; }
    int IsLoopParam() const override { return 1; }

protected:
    CSLoopParam() = default; // dynamic creation
};

class CSGenerateParam : public CSConstant {
    DECLARE_SERIAL(CSGenerateParam)

public:
    CSGenerateParam(const char *name, CSType *type) : CSConstant(name, type) {}
    CSGenerateParam(const CSGenerateParam &other) = default;

    // The constant part; the elaborated mark is not stored.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSGenerateParam(*this); }
    int IsGloballyStatic() const override { return 1; }
    int IsLocallyStatic() const override { return m_elaborated ? 1 : 0; }
    int IsDeferredConstant() const override { return 0; }
    // A generate parameter until elaboration has given it its value.
    int IsGenerateParam() const override { return m_elaborated ? 0 : 1; }

    void SetElaborated() { m_elaborated = 1; }

protected:
    CSGenerateParam() = default; // dynamic creation

private:
    LONG m_elaborated = 0; // set by elaboration; never stored
};

class CSConstantParam : public CSConstant {
    DECLARE_SERIAL(CSConstantParam)

public:
    CSConstantParam(const char *name, CSType *type) : CSConstant(name, type) {}
    CSConstantParam(const CSConstantParam &other) = default;

    CSSymbol *Dup() const override { return new CSConstantParam(*this); }
    int IsGloballyStatic() const override { return 0; }
    int IsLocallyStatic() const override { return 0; }
    CSPortMode GetMode() const override { return CSModeIn; }
    int IsConstantParam() const override { return 1; }
    int IsDeferredConstant() const override { return 0; }

protected:
    CSConstantParam() = default; // dynamic creation
};

inline void CSReadSymbolRef(CArchive &archive, CSConstant *&name)
{
    CSReadSymbolRefOf(archive, name, RUNTIME_CLASS(CSConstant));
}
inline void CSReadSymbolRef(CArchive &archive, CSGeneric *&name)
{
    CSReadSymbolRefOf(archive, name, RUNTIME_CLASS(CSGeneric));
}
inline void CSReadSymbolRef(CArchive &archive, CSLoopParam *&name)
{
    CSReadSymbolRefOf(archive, name, RUNTIME_CLASS(CSLoopParam));
}
inline void CSReadSymbolRef(CArchive &archive, CSGenerateParam *&name)
{
    CSReadSymbolRefOf(archive, name, RUNTIME_CLASS(CSGenerateParam));
}
inline void CSReadSymbolRef(CArchive &archive, CSConstantParam *&name)
{
    CSReadSymbolRefOf(archive, name, RUNTIME_CLASS(CSConstantParam));
}
