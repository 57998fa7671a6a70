// Attribute specifications: CSAttrStore (one "ATTRIBUTE a OF x : class IS value") and
// CSAttrValues, the specifications of one region.
#pragma once

#include <ostream>

#include "Common/CSObject.h"
#include "Platform/CArchive.h"
#include "Platform/CArray.h"

class CSAttrName;
class CSExpr;
class CSSymbol;

class CSAttrStore : public CSObject {
    DECLARE_SERIAL(CSAttrStore)

public:
    // target is the item named, CSSymTable::Others or ::All, or the placeholder of a label
    // not yet declared; the store owns value.
    CSAttrStore(CSAttrName *attribute, CSSymbol *target, CSExpr *value, int entityClass);
    // During a table duplication attribute and target map to their copies; the value is
    // always copied.
    CSAttrStore(const CSAttrStore &other);
    CSAttrStore &operator=(const CSAttrStore &) = delete;
    ~CSAttrStore() override;

    void Serialize(CArchive &archive) override;
    CSAttrStore *Dup() const;
    void PrintVhdl(std::ostream &out, int indent) const;

    CSAttrName *GetAttrName() const { return m_attribute; }
    CSSymbol *GetTarget() const { return m_target; }
    void SetTarget(CSSymbol *target) { m_target = target; }
    CSExpr *GetValue() const { return m_value; }
    int GetEntityClass() const { return m_entityClass; }

    // A target of OTHERS or ALL: the attribute specification covers a whole entity class.
    int IsClassWide() const;

protected:
    CSAttrStore(); // dynamic creation

private:
    CSAttrName *m_attribute = nullptr; // not owned
    CSSymbol *m_target = nullptr;      // not owned
    CSExpr *m_value = nullptr;         // owned
    int m_entityClass = 0;             // a CSEntityTag
};

// The specifications of one region in source order; owns them.
class CSAttrValues : public CObArray {
    DECLARE_SERIAL(CSAttrValues)

public:
    CSAttrValues() = default;
    CSAttrValues(const CSAttrValues &) = delete;
    CSAttrValues &operator=(const CSAttrValues &) = delete;
    ~CSAttrValues() override;

    void Serialize(CArchive &archive) override;

    CSAttrStore *GetAt(int i) const;
    void SetAt(int i, CSAttrStore *store);
    int Add(CSAttrStore *store);
    CSAttrStore *operator[](int i) const { return GetAt(i); }

    // The first specification of attribute that names the symbol, or that covers its
    // entity class when class-wide specifications may apply to it.
    CSAttrStore *Lookup(const CSSymbol *symbol, const CSAttrName *attribute) const;
    // The first class-wide specification of attribute for the entity class.
    CSAttrStore *Lookup(int entityClass, const CSAttrName *attribute) const;

    CSAttrValues *Dup() const;
    void PrintVhdl(std::ostream &out, int indent) const;
};
