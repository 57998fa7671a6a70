// CSType, the root of VHDL types and subtypes, the type list CSTypeArray and CSSignature,
// the parameter-and-result profile that tells homographs apart.
#pragma once

#include "VhdlBase/CSSymbol.h"

class CSType : public CSSymbol {
    DECLARE_SERIAL(CSType)

public:
    ~CSType() override = default;

    void Serialize(CArchive &archive) override;
    int IsGloballyStatic() const override { return 1; }
    // TYPE without parent, SUBTYPE with one, none for an anonymous type ('name).
    CSEntityTag GetEntityTag() const override;

    // The type at the top of the parent chain.
    CSType *GetBaseType() const;
    CSType *GetImmediateBaseType() const { return m_parent; }
    // 1 when the parent chain from this type meets type (a type is its own subtype).
    int IsSubTypeOf(const CSType *type) const;
    void SetBaseType(CSType *parent, CSSymbol *resolution);
    CSSymbol *GetResolutionFunc() const { return m_resolution; }
    void SetResolutionFunc(CSSymbol *resolution) { m_resolution = resolution; }
    WORD GetTypeFlags() const { return m_typeFlags; }
    // Creates the storage of an object of this type in the frame of the elaboration
    // state; each concrete type supplies its own, elaboration owns the bodies.
    virtual void CreateFrameObject(CSElabInfo *info, CSName *object) const;

protected:
    CSType(); // dynamic creation
    // The resolution function is the parent's.
    CSType(const char *name, CSType *parent);
    // During a table duplication parent and resolution function map to their copies.
    CSType(const CSType &other);

    void SetTypeFlag(WORD mask) { m_typeFlags |= mask; }
    void ClearTypeFlag(WORD mask) { m_typeFlags &= static_cast<WORD>(~mask); }
    int GetTypeFlag(WORD mask) const { return (m_typeFlags & mask) ? 1 : 0; }

private:
    CSType *m_parent = nullptr;       // the type mark a subtype was declared from; not owned
    CSSymbol *m_resolution = nullptr; // resolution function; not owned
    WORD m_typeFlags = 0;             // kind and state bits
};

// A list of types (index types, parameter types); owns nothing.
class CSTypeArray : public CSSymbolArray {
    DECLARE_SERIAL(CSTypeArray)

public:
    CSTypeArray() = default;

    CSType *GetAt(int i) const { return static_cast<CSType *>(CSSymbolArray::GetAt(i)); }
    void SetAt(int i, CSType *type) { CSSymbolArray::SetAt(i, type); }
    int Add(CSType *type) { return CSSymbolArray::Add(type); }
    int AddConst(const CSType *type) { return Add(const_cast<CSType *>(type)); }
    CSType *operator[](int i) const { return GetAt(i); }

    // During a table duplication the members map to their copies; otherwise the copy
    // holds the same types.
    CSTypeArray *Dup() const;
};

// Base types of the parameters and of the result; never archived (owners rebuild it).
class CSSignature : public CSObject {
public:
    // Takes the list, reducing every element and the result to its base type.
    CSSignature(CSTypeArray *types, const CSType *result);
    CSSignature(const CSSignature &) = delete;
    CSSignature &operator=(const CSSignature &) = delete;
    ~CSSignature() override;

    CSSignature *Dup() const;
    const CSType *GetReturnType() const { return m_returnType; }
    CSTypeArray *GetArgTypes() const { return m_argTypes; }
    void SetReturnType(const CSType *type);

    // Same return type and the same parameter base types (both lists absent counts as
    // equal); a null other never matches.
    int Match(const CSSignature *other) const;

private:
    CSTypeArray *m_argTypes;    // owned; null without parameters
    const CSType *m_returnType; // base type; null for procedures
};

inline void CSReadSymbolRef(CArchive &archive, CSType *&type)
{
    CSReadSymbolRefOf(archive, type, RUNTIME_CLASS(CSType));
}
