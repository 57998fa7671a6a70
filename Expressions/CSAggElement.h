// The element associations of an aggregate (LRM 93 7.3.2): CSAggElement (a positional
// value), CSAggElementOthers (OTHERS => value), CSAggElementChoice (choice => value), the
// owning list CSAggElementArray, and CSAggregateItem, the element of aggregates archived
// with the first aggregate schema, which reading turns into the elements above.
#pragma once

#include <ostream>

#include "Common/CSObject.h"
#include "Expressions/CSExpr.h"
#include "Platform/CArray.h"

class CSAggElement : public CSObject {
    DECLARE_SERIAL(CSAggElement)

public:
    // Takes the value over.
    explicit CSAggElement(CSExpr *value) : m_value(value) {}
    CSAggElement(const CSAggElement &) = delete;
    CSAggElement &operator=(const CSAggElement &) = delete;
    ~CSAggElement() override; // deletes the value

    // The class schema, then the value as an object (may be null).
    void Serialize(CArchive &archive) override;

    virtual int IsOthers() const { return 0; }
    virtual CSExpr *GetChoice() const { return nullptr; }
    // The value's walk, when there is a value.
    virtual void Iterate(CSExprIterHelper *helper);
    // Folds the value in place.
    virtual void EvalStatic();
    virtual int IsGloballyStatic() const;
    virtual int IsLocallyStatic() const;
    // A positional (OTHERS) element with a copy of the value, placed at where when given.
    virtual CSAggElement *DupNoChoice(const CSExpr *where) const;
    virtual CSAggElement *Dup() const;
    virtual void PrintVhdl(std::ostream &out, int indent) const;

    CSExpr *GetExpr() const { return m_value; }
    CSExpr *&GetExprRef() { return m_value; }
    // Replaces the value without deleting the old one.
    void SetExpr(CSExpr *value) { m_value = value; }
    // The choice denotes a discrete range.
    int IsARange() const { return IsARange(GetChoice()); }

    // A range expression, or a RANGE or REVERSE_RANGE attribute; a null choice is none.
    static int IsARange(const CSExpr *choice);
    static void SkipUnknownChoice(int skip) { SkipUknownChoiceInIter = skip; }

    static int SkipUknownChoiceInIter; // nonzero: walks pass over undeclared name choices

protected:
    CSAggElement() = default; // dynamic creation
    // The value copied; at where when given.
    CSExpr *CopyValue(const CSExpr *where) const;

private:
    CSExpr *m_value = nullptr; // owned
};

class CSAggElementOthers : public CSAggElement {
    DECLARE_SERIAL(CSAggElementOthers)

public:
    explicit CSAggElementOthers(CSExpr *value) : CSAggElement(value) {}

    int IsOthers() const override { return 1; }
    CSAggElement *DupNoChoice(const CSExpr *where) const override;
    CSAggElement *Dup() const override;
    // "OTHERS => value"
    void PrintVhdl(std::ostream &out, int indent) const override;

protected:
    CSAggElementOthers() = default; // dynamic creation
};

class CSAggElementChoice : public CSAggElement {
    DECLARE_SERIAL(CSAggElementChoice)

public:
    // Takes choice and value over.
    CSAggElementChoice(CSExpr *choice, CSExpr *value) : CSAggElement(value), m_choice(choice) {}
    ~CSAggElementChoice() override; // deletes the choice

    // The element's record, then the choice as an object.
    void Serialize(CArchive &archive) override;
    CSExpr *GetChoice() const override { return m_choice; }
    // The choice (unless it is an undeclared name while those are skipped), then the value.
    void Iterate(CSExprIterHelper *helper) override;
    // Folds the choice, then the value.
    void EvalStatic() override;
    // A record field name counts as static: only the value decides then.
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    CSAggElement *Dup() const override;
    // "choice => value"
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSExpr *&GetChoiceRef() { return m_choice; }
    // Replaces the choice, deleting the old one.
    void SetChoice(CSExpr *choice);

protected:
    CSAggElementChoice() = default; // dynamic creation

private:
    // The choice names a field of a record.
    int IsFieldChoice() const;

    CSExpr *m_choice = nullptr; // owned
};

// The owning list of an aggregate's elements; the destructor deletes them, the last first.
class CSAggElementArray : public CObArray {
    DECLARE_SERIAL(CSAggElementArray)

public:
    CSAggElementArray() = default;
    ~CSAggElementArray() override;

    // The object array's own form, then a 32-bit count and the same elements again (back
    // references); reading requires the second pass to name the first pass's elements.
    void Serialize(CArchive &archive) override;

    CSAggElement **GetData() { return reinterpret_cast<CSAggElement **>(CObArray::GetData()); }
    CSAggElement *GetAt(int i) const { return static_cast<CSAggElement *>(CObArray::GetAt(i)); }
    void SetAt(int i, CSAggElement *element) { CObArray::SetAt(i, element); }
    CSAggElement *&ElementAt(int i)
    {
        return reinterpret_cast<CSAggElement *&>(CObArray::ElementAt(i));
    }
    void SetAtGrow(int i, CSAggElement *element) { CObArray::SetAtGrow(i, element); }
    int Add(CSAggElement *element) { return CObArray::Add(element); }
    int Append(const CSAggElementArray &other) { return CObArray::Append(other); }
    void Copy(const CSAggElementArray &other) { CObArray::Copy(other); }
    CSAggElement *operator[](int i) const { return GetAt(i); }
    CSAggElement *&operator[](int i) { return ElementAt(i); }
    void InsertAt(int i, CSAggElement *element, int count = 1)
    {
        CObArray::InsertAt(i, element, count);
    }
    // The list's elements at i, in their order; the list keeps them too.
    void InsertAt(int i, const CSAggElementArray *list);

    // Each element's walk, first to last.
    void Iterate(CSExprIterHelper *helper);
    // 1 when every element is (an empty list is).
    int IsGloballyStatic() const;
    int IsLocallyStatic() const;
    // A new list of each element's copy.
    CSAggElementArray *Dup() const;
    // "(a, b => c, OTHERS => d)"
    void PrintVhdl(std::ostream &out, int indent) const;
};

// The element of aggregates of the first schema: value, optional choice and flags.
class CSAggregateItem : public CSExpr {
    DECLARE_SERIAL(CSAggregateItem)

public:
    // Take the expressions over.
    CSAggregateItem(CSExpr *choice, CSExpr *value) : m_value(value), m_choice(choice) {}
    CSAggregateItem(int others, CSExpr *value) : m_value(value), m_others(others ? 1 : 0) {}
    CSAggregateItem(const CSAggregateItem &other);
    ~CSAggregateItem() override; // deletes value and choice

    // The expression part, value, choice, then a byte: bit 0 OTHERS, bit 1 slice.
    void Serialize(CArchive &archive) override;
    void Iterate(CSExprIterHelper *helper) override;
    // Folds choice and value in place.
    CSExpr *EvalStatic() override;
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    CSExpr *Dup() const override { return new CSAggregateItem(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    // An item with a copy of the value and no choice, at where (or at this item).
    CSAggregateItem *DupNoChoice(const CSExpr *where) const;

    void MakeSlice() { m_slice = 1; }
    int IsSlice() const { return m_slice; }
    int IsOthers() const { return m_others; }
    CSExpr *GetChoice() const { return m_choice; }
    CSExpr *GetExpr() const { return m_value; }
    // Hands value and choice to the caller; the item keeps neither.
    void Release()
    {
        m_value = nullptr;
        m_choice = nullptr;
    }

    static void SkipUnknownChoice(int skip) { SkipUknownChoiceInIter = skip; }

    static int SkipUknownChoiceInIter; // nonzero: walks pass over undeclared name choices

protected:
    CSAggregateItem() = default; // dynamic creation

private:
    CSExpr *m_value = nullptr;  // owned
    CSExpr *m_choice = nullptr; // owned; null for a positional item
    int m_others = 0;
    int m_slice = 0;
};
