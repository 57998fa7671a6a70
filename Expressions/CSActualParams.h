// Association elements of calls, instances, blocks and configurations: CSActualParamBase
// (a formal name and its actual), CSActualParam (with a formal part), CSActualIParam (an
// individual association) and the association list CSActualParams with its full and
// compact archive forms.
#pragma once

#include <ostream>

#include "Common/CSObject.h"
#include "Expressions/CSExpr.h"
#include "Platform/CArchive.h"
#include "Platform/CArray.h"

class CSActualParams;
class CSFormalParams;
class CSName;
class CSProcedureName;

// A plain association: "formal => actual", or a positional actual. OPEN has no actual.
class CSActualParamBase : public CSObject {
    DECLARE_SERIAL(CSActualParamBase)

public:
    CSActualParamBase(CSName *formal, CSExpr *actual);
    CSActualParamBase &operator=(const CSActualParamBase &) = delete;
    ~CSActualParamBase() override; // deletes the actual

    // The class records, the formal name as a symbol reference, the actual as an object.
    void Serialize(CArchive &archive) override;

    // The expression on the formal side when it is more than a simple name; null here.
    virtual CSExpr *GetFormal() const { return nullptr; }
    // The formal part's walk (when there is one), then the actual's.
    virtual void Iterate(CSExprIterHelper *helper);
    // Deletes the old formal part and takes the new; a plain association has none to
    // replace (internal error).
    virtual void ReplaceFormal(CSExpr *formal);
    virtual int IsSimpleParam() const { return 1; }
    // The plain form of the association: itself, or a new plain association that takes
    // over the formal name and the actual, in which case this one is deleted.
    virtual CSActualParamBase *ConvertToBase() { return this; }
    virtual CSActualParamBase *Dup() const { return new CSActualParamBase(*this); }
    // "formal=>actual", "actual" or "formal=>OPEN".
    virtual void PrintVhdl(std::ostream &out, int indent) const;

    CSExpr *GetActual() const { return m_actual; }
    // The slot of the actual, so that folding can replace it in place.
    CSExpr *&GetActualRef() { return m_actual; }
    CSName *GetName() const { return m_formal; }
    void SetName(CSName *formal) { m_formal = formal; }
    void ReplaceName(CSName *formal) { m_formal = formal; }
    // Deletes the old actual and takes the new one.
    void ReplaceActual(CSExpr *actual);
    // Hands the actual to the caller and leaves the association OPEN.
    CSExpr *ReleaseActual();

    // OPEN counts as static.
    int IsGloballyStatic() const;
    int IsLocallyStatic() const;
    int IsVitalStatic() const;

    // The expression that names the object behind the actual: the argument of a
    // conversion function or type conversion, else the actual itself; null for OPEN.
    CSExpr *GetActualNameWithin() const;
    // The declared name of that object (the prefix of an indexed, sliced or selected
    // name), with the expression that named it through out; null when there is none.
    CSName *GetActualBaseNameWithin(CSExpr **out) const;
    // Stores the actual into the formal's slot, or into where when given: the value of a
    // formal that the callee reads (IN, INOUT, composite, file), with the signal object
    // for a signal formal. A composite constant formal of a callee that can change objects
    // while it runs receives a value that no change made meanwhile reaches.
    void CodeGenIn(CSElabInfo *info, const CSEId *where, const CSProcedureName *callee);
    // Copies a scalar OUT or INOUT formal back into its actual; where, when given,
    // locates the formal's value instead of its own slot.
    void CodeGenOut(CSElabInfo *info, const CSEId *where);

protected:
    CSActualParamBase() = default; // dynamic creation
    // During a table duplication the formal name maps to its copy; the actual is copied.
    CSActualParamBase(const CSActualParamBase &other);

    void SerializeBase(CArchive &archive);

private:
    // CodeGenIn of a composite constant formal of such a callee, into destination: false
    // when the actual names an object passed by reference as usual.
    bool CodeGenHeldValue(CSElabInfo *info, const CSEId &destination,
                          const CSProcedureName *callee);

    CSName *m_formal = nullptr; // the formal's declared name; null while positional and unbound
    CSExpr *m_actual = nullptr; // owned; null for OPEN
};

// An association with a formal part: a conversion function or type conversion around the
// formal, or an indexed, sliced or selected sub-element of it.
class CSActualParam : public CSActualParamBase {
    DECLARE_SERIAL(CSActualParam)

public:
    CSActualParam(CSName *formal, CSExpr *formalPart, CSExpr *actual);
    ~CSActualParam() override; // deletes the formal part

    // The plain association's record, then the formal part as an object.
    void Serialize(CArchive &archive) override;

    CSExpr *GetFormal() const override { return m_formalPart; }
    void Iterate(CSExprIterHelper *helper) override;
    void ReplaceFormal(CSExpr *formal) override;
    int IsSimpleParam() const override { return 0; }
    CSActualParamBase *ConvertToBase() override;
    CSActualParamBase *Dup() const override { return new CSActualParam(*this); }

protected:
    CSActualParam() = default; // dynamic creation
    CSActualParam(const CSActualParam &other);

private:
    CSExpr *m_formalPart = nullptr; // owned; null when the formal is a simple name
};

// An individual association: the sub-element associations of one formal gathered into
// an aggregate, which is the actual; the source associations are kept beside it.
class CSActualIParam : public CSActualParam {
    DECLARE_SERIAL(CSActualIParam)

public:
    // aggregate is the aggregate that combines the source associations.
    CSActualIParam(CSName *formal, CSExpr *aggregate, CSActualParams *sources);
    ~CSActualIParam() override; // deletes the source associations

    // The association's record, then the source list as an object.
    void Serialize(CArchive &archive) override;

    CSActualParamBase *ConvertToBase() override { return this; }
    CSActualParamBase *Dup() const override { return new CSActualIParam(*this); }

    CSActualParams *GetOrigParams() const { return m_sources; }

protected:
    CSActualIParam() = default; // dynamic creation
    CSActualIParam(const CSActualIParam &other);

private:
    CSActualParams *m_sources = nullptr; // owned
};

// An association list; owns its associations and deletes them last first. It knows the
// interface list it associates with (set by its owner, not archived), so that the compact
// form can store the actuals alone in formal order.
class CSActualParams : public CObArray {
    DECLARE_SERIAL(CSActualParams)

public:
    explicit CSActualParams(const CSFormalParams *formals) : m_formals(formals) {}
    ~CSActualParams() override;
    CSActualParams(const CSActualParams &) = delete;
    CSActualParams &operator=(const CSActualParams &) = delete;

    // The plain forms of the associations (converted in memory too) as an object list.
    // Reading leaves the list without interface list.
    void Serialize(CArchive &archive) override;
    // A mode byte, then the actuals alone when they are in formal order (mode 1), or as
    // compact name references (mode 2), else the full form (mode 0). The owner binds the
    // interface list first, on both sides.
    void SerializeCompact(CArchive &archive);

    const CSFormalParams *GetFormals() const { return m_formals; }
    void SetFormals(const CSFormalParams *formals) { m_formals = formals; }

    CSActualParamBase **GetData()
    {
        return reinterpret_cast<CSActualParamBase **>(CObArray::GetData());
    }
    CSActualParamBase *GetAt(int i) const
    {
        return static_cast<CSActualParamBase *>(CObArray::GetAt(i));
    }
    void SetAt(int i, CSActualParamBase *assoc) { CObArray::SetAt(i, assoc); }
    CSActualParamBase *&ElementAt(int i)
    {
        return reinterpret_cast<CSActualParamBase *&>(CObArray::ElementAt(i));
    }
    void SetAtGrow(int i, CSActualParamBase *assoc) { CObArray::SetAtGrow(i, assoc); }
    int Add(CSActualParamBase *assoc) { return CObArray::Add(assoc); }
    int Append(const CSActualParams &other) { return CObArray::Append(other); }
    void Copy(const CSActualParams &other) { CObArray::Copy(other); }
    CSActualParamBase *operator[](int i) const { return GetAt(i); }
    CSActualParamBase *&operator[](int i) { return ElementAt(i); }
    void InsertAt(int i, CSActualParamBase *assoc, int count = 1)
    {
        CObArray::InsertAt(i, assoc, count);
    }
    void InsertAt(int i, const CSActualParams *list);

    // Iterate of each association, first to last.
    void Iterate(CSExprIterHelper *helper);
    // 1 when every association answers 1 (an empty list does).
    int IsGloballyStatic() const;
    int IsLocallyStatic() const;
    int IsVitalStatic() const;
    // A list with the same interface list holding the Dup of each association.
    CSActualParams *Dup() const;
    // The association of that formal name, searched from the last; null when none.
    CSActualParamBase *GetAssoc(const CSName *formal) const;
    // Replaces every association by its plain form.
    void ConvertToBase();
    // "(a, b=>c)", with onePerLine each association on a line of its own at indent;
    // nothing for an empty list.
    void PrintVhdl(std::ostream &out, int indent, int onePerLine) const;
    virtual void PrintVhdl(std::ostream &out, int indent) const { PrintVhdl(out, indent, 0); }

protected:
    CSActualParams() = default; // dynamic creation

private:
    enum CompactMode : BYTE { kFullForm = 0, kActualsInOrder = 1, kNamesInOrder = 2 };

    CompactMode ChooseCompactMode() const;
    void DeleteAssociations();
    // Modes 1 and 2: one plain association a formal of the bound interface list; with names
    // each actual in the compact form of a name reference.
    void ReadActualsInOrder(CArchive &archive, bool names);

    const CSFormalParams *m_formals = nullptr; // the interface list; not owned, not archived
};
