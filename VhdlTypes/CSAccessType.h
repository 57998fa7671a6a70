// The types that designate another type: CSAccessType (LRM 93 3.3), CSFileType (3.4) and
// CSIncompleteType (3.3.1), which stands for a type until its full declaration.
#pragma once

#include "Platform/CArray.h"
#include "VhdlTypes/CSType.h"

class CSSymTable;

class CSAccessType : public CSType {
    DECLARE_SERIAL(CSAccessType)

public:
    // Added to the scope with its predefined operations (a type without parent).
    CSAccessType(const char *name, CSSymTable *scope, CSType *parent, CSType *designated);
    // The designated type maps to its copy during a table duplication; no elaboration mark.
    CSAccessType(const CSAccessType &other);

    // The type part, then the designated type as a reference.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSAccessType(*this); }
    // Elaboration supplies the body.
    void Elaborate(CSElabInfo *info) override;
    void CreateFrameObject(CSElabInfo *info, CSName *object) const override;
    // "TYPE name IS ACCESS designated;"
    void PrintVhdl(std::ostream &out, int indent) const override;
    // The type's own name.
    const char *HasAccessType() const override { return GetNameStr(); }

    void SetAccessType(CSType *designated) { m_designated = designated; }
    CSType *GetAccessType() const { return m_designated; }
    // The designated-type field, for an incomplete type to patch.
    CSType **GetAccessTypeRef() { return &m_designated; }
    // Nonzero while elaboration works on the type (a recursive access type).
    int IsAccessTypeElaborating() const { return m_elaborating ? 1 : 0; }
    void SetAccessTypeElaborating(const void *mark) { m_elaborating = mark; }

protected:
    CSAccessType() = default; // dynamic creation
    WORD GetKindBits() const override { return CSTypeAccess; }

    void MakeImplicitFunctions(CSSymTable *scope);

private:
    CSType *m_designated = nullptr;      // not owned
    const void *m_elaborating = nullptr; // elaboration's mark; null after copy and loading
};

class CSFileType : public CSType {
    DECLARE_SERIAL(CSFileType)

public:
    // Added to the scope with its predefined subprograms (a type without parent).
    CSFileType(const char *name, CSSymTable *scope, CSType *parent, CSType *designated);
    // The designated type maps to its copy during a table duplication.
    CSFileType(const CSFileType &other);

    // The type part, then the designated type as a reference.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSFileType(*this); }
    // Elaboration supplies the body.
    void Elaborate(CSElabInfo *info) override;
    void CreateFrameObject(CSElabInfo *info, CSName *object) const override;
    // "TYPE name IS FILE OF designated;"
    void PrintVhdl(std::ostream &out, int indent) const override;
    // The type's own name.
    const char *HasFileType() const override { return GetNameStr(); }

    void SetFileType(CSType *designated) { m_designated = designated; }
    CSType *GetFileType() const { return m_designated; }

protected:
    CSFileType() = default; // dynamic creation
    WORD GetKindBits() const override { return CSTypeFile; }

    void MakeImplicitFunctions(CSSymTable *scope);

private:
    CSType *m_designated = nullptr; // the element type of the file; not owned
};

class CSIncompleteType : public CSType {
    DECLARE_SERIAL(CSIncompleteType)

public:
    // No parent and no full type yet; added to the scope.
    CSIncompleteType(const char *name, CSSymTable *scope);
    // The full type maps to its copy during a table duplication; no places to patch.
    CSIncompleteType(const CSIncompleteType &other);
    ~CSIncompleteType() override; // deletes the list of places

    // The type part, then the full type as a reference; the places are not stored.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSIncompleteType(*this); }
    // "TYPE name;"
    void PrintVhdl(std::ostream &out, int indent) const override;
    // An object of a type never completed has no storage.
    void CreateFrameObject(CSElabInfo *info, CSName *object) const override {}

    // A type pointer that holds this type and takes the full type once it is declared.
    void AddRef(CSType **place);
    // Stores the full type and writes it into every recorded place, the last first.
    void SetFinalType(CSType *full);
    CSType *GetFinalType() const { return m_final; }
    // Renames the type "<name>(obsolete)", so that its name finds it no longer.
    void Invalidate();

protected:
    CSIncompleteType() = default; // dynamic creation
    WORD GetKindBits() const override { return CSTypeIncomplete; }

private:
    CSType *m_final = nullptr;                        // the full type; not owned
    CArray<CSType **, CSType **> *m_places = nullptr; // places to patch; owned; null when none
};

inline void CSReadSymbolRef(CArchive &archive, CSAccessType *&type)
{
    CSReadSymbolRefOf(archive, type, RUNTIME_CLASS(CSAccessType));
}
inline void CSReadSymbolRef(CArchive &archive, CSFileType *&type)
{
    CSReadSymbolRefOf(archive, type, RUNTIME_CLASS(CSFileType));
}
