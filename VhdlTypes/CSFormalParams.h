// Interface lists: CSFormalParam, one interface object, and CSFormalParams, the owning
// list of them of a component, entity, block or subprogram.
#pragma once

#include <ostream>

#include "Common/CSObject.h"
#include "Platform/CArray.h"
#include "VhdlTypes/CSName.h"

class CSFormalParam : public CSObject {
    DECLARE_SERIAL(CSFormalParam)

public:
    explicit CSFormalParam(CSName *name) : m_name(name) {}
    // During a table duplication the name maps to its copy.
    CSFormalParam(const CSFormalParam &other);
    CSFormalParam &operator=(const CSFormalParam &) = delete;
    ~CSFormalParam() override = default;

    // The class record, then the name as a reference.
    void Serialize(CArchive &archive) override;
    CSFormalParam *Dup() const { return new CSFormalParam(*this); }

    CSName *GetName() const { return m_name; }
    // The name of the interface object's type; "" without type.
    const char *GetTypeName() const;
    CSPortMode GetMode() const { return m_name->GetMode(); }
    // "SIGNAL name:IN type := default"
    void PrintVhdl(std::ostream &out, int indent) const;

protected:
    CSFormalParam() = default; // dynamic creation

private:
    CSName *m_name = nullptr; // the interface object; belongs to its region
};

// Owns its elements and deletes them last first; lookups find the later of two elements
// of one name.
class CSFormalParams : public CObArray {
    DECLARE_SERIAL(CSFormalParams)

public:
    CSFormalParams() = default;
    ~CSFormalParams() override;
    CSFormalParams(const CSFormalParams &) = delete;
    CSFormalParams &operator=(const CSFormalParams &) = delete;

    // The count, then each element as an object.
    void Serialize(CArchive &archive) override;

    CSFormalParam **GetData() { return reinterpret_cast<CSFormalParam **>(CObArray::GetData()); }
    CSFormalParam *GetAt(int i) const { return static_cast<CSFormalParam *>(CObArray::GetAt(i)); }
    void SetAt(int i, CSFormalParam *formal) { CObArray::SetAt(i, formal); }
    CSFormalParam *&ElementAt(int i)
    {
        return reinterpret_cast<CSFormalParam *&>(CObArray::ElementAt(i));
    }
    void SetAtGrow(int i, CSFormalParam *formal) { CObArray::SetAtGrow(i, formal); }
    int Add(CSFormalParam *formal) { return CObArray::Add(formal); }
    int Append(const CSFormalParams &other) { return CObArray::Append(other); }
    void Copy(const CSFormalParams &other) { CObArray::Copy(other); }
    CSFormalParam *operator[](int i) const { return GetAt(i); }
    CSFormalParam *&operator[](int i) { return ElementAt(i); }
    void InsertAt(int i, CSFormalParam *formal, int count = 1)
    {
        CObArray::InsertAt(i, formal, count);
    }
    void InsertAt(int i, const CSFormalParams *list);

    CSName *GetName(int i) const { return GetAt(i)->GetName(); }
    CSType *GetType(int i) const { return GetName(i)->GetType(); }
    // Null when the name has no type.
    CSType *GetBaseType(int i) const { return GetName(i)->GetBaseType(); }
    // The name of the last element named as symbol is.
    CSName *GetName(const CSSymbol *symbol) const;
    // The last element of that name and its index; null and -1 when none.
    CSName *Lookup(const char *text, int &index) const;
    // As Lookup, but an identifier that is not extended matches without ASCII case.
    CSName *LookupIgnoreCase(const char *text, int &index) const;
    CSName *GetNameIgnoreCase(const char *text) const;

    // Copies of the elements.
    CSFormalParams *Dup() const;
    // One element a line ("...;\n<indent>...)") or "(a; b)"; nothing for an empty list.
    void PrintVhdl(std::ostream &out, int indent, int onePerLine) const;
    // An interface clause: "<keyword> (" on a line of its own at indent, the elements one a
    // line a level deeper, ");"; nothing for an empty list.
    void PrintClause(std::ostream &out, int indent, const char *keyword) const;
    virtual void PrintVhdl(std::ostream &out, int indent) const { PrintVhdl(out, indent, 0); }
};
