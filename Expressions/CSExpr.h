// CSExpr, the root of every syntax-tree node that stands for a value or an action, the
// expression list CSExprArray and the post-order visitor CSExprIterHelper.
#pragma once

#include <ostream>
#include <vector>

#include "Common/CSObject.h"
#include "Platform/CArchive.h"
#include "Platform/CArray.h"
#include "VhdlVM/CSElabInfo.h"

class CSExprArray;
class CSExprIterHelper;
class CSType;

// The modes of CSExpr::CodeGen: compute the value into the target; the same with a
// signal's object copied into the slot before the target; store the value in the target
// into the named object; drive it on the named signal (the target CSEId::NullId: a null
// transaction).
enum CSCodeGenMode : int {
    CSModeValue = 0,
    CSModeSignalRef = 1,
    CSModeStore = 2,
    CSModeDrive = 3,
};

class CSExpr : public CSObject {
    DECLARE_SERIAL(CSExpr)

public:
    ~CSExpr() override = default;

    // Type reference, line, then the source index and universal flag in one word.
    void Serialize(CArchive &archive) override;
    // The same without the type reference; a node read so has no type.
    void SerializeNoType(CArchive &archive);

    // Kind tests: each answers 1 only in the classes of its kind.
    virtual int IsLiteral() const { return 0; }
    virtual int IsAggregate() const { return 0; }
    virtual int IsNameExpr() const { return 0; }
    virtual int IsPrefixedExpr() const { return 0; }
    virtual int IsWaveExpr() const { return 0; }
    virtual int IsNullExpr() const { return 0; }
    virtual int IsRangeExpr() const { return 0; }
    virtual int IsFunctionCall() const { return 0; }
    virtual int IsTypeConversion() const { return 0; }
    virtual int IsStringLiteral() const { return 0; }
    virtual int IsEnumLiteral() const { return 0; }
    virtual int IsIntegerLiteral() const { return 0; }
    virtual int IsRealLiteral() const { return 0; }
    virtual int IsPhysicalLiteral() const { return 0; }
    virtual int IsAttrExpr() const { return 0; }
    // 1 when both stand for the same static value; the base never knows.
    virtual int IsValueSameAs(const CSExpr *other) const { return 0; }
    // Whether two choices overlap: 0 or 1, -1 when it cannot tell.
    virtual int DoesChoiceOverlap(const CSExpr *other) const { return -1; }
    // The folded form of the node; the node itself when nothing folds.
    virtual CSExpr *EvalStatic() { return this; }
    // Narrows the possible types bottom-up; the base has nothing to narrow.
    virtual void ResolveType() {}
    // Picks the type from the context (see the body for the base rule).
    virtual void FinalizeType(const CSType *context);
    // Appends the signal names that the node reads.
    virtual void ExtractSensitivity(CSExprArray *out) const {}
    // Post-order walk: the sub-expressions first, then the visitor's ActOn with the node.
    virtual void Iterate(CSExprIterHelper *helper);
    virtual int IsGloballyStaticName() const { return 0; }
    virtual int IsLocallyStaticName() const { return 0; }
    virtual int IsGloballyStatic() const { return 0; }
    virtual int IsLocallyStatic() const { return 0; }
    virtual int IsVitalStatic() const { return IsGloballyStatic(); }
    // Emits into the elaboration state's current code stream the code that evaluates the
    // node, storing the value at target when one is given, and answers where the value
    // is. Each expression kind supplies its own; elaboration owns the bodies.
    virtual CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags);
    // A copy of the node and of what it owns; null in the base.
    virtual CSExpr *Dup() const;
    // Prints the node back as VHDL; the base prints nothing.
    virtual void PrintVhdl(std::ostream &out, int indent) const;

    void SetType(const CSType *type) { m_type = type; }
    const CSType *GetType() const { return m_type; }
    // The base type of the node's type; null without type.
    const CSType *GetBaseType() const;
    int GetLineNo() const { return m_line; }
    unsigned GetSourceFileNo() const { return (m_flags >> kSourceShift) & kSourceMask; }
    // The path of the node's source file; null when it has none.
    const char *GetSourceFile() const;
    void SetUniversal(int universal);
    int IsUniversal() const { return (m_flags & kUniversal) ? 1 : 0; }
    int IsBad() const { return (m_flags & kBad) ? 1 : 0; }
    // Marks a node that has been reported, so that later passes skip it.
    void MakeBad() { m_flags |= kBad; }
    // Takes line and source file of other; the flags stay.
    void SetSourceLine(const CSExpr *other);
    // Takes the scanner's current line and source file (line 0 and none while no scanner
    // runs), as a new node does; the flags stay.
    void SetScannerPosition();

    // The node as PrintVhdl writes it at level 0, in a new string the caller frees
    // with delete[].
    char *AsAString() const;

    // Folds expr in place, then generates the code of what stands there.
    static CSEId ExprCodeGen(CSExpr *&expr, CSElabInfo *info, const CSEId *target, int flags);
    // Folds expr (every element of list, last first) in place; 1 when the result is
    // static.
    static int EVALStatic(CSExpr *&expr);
    static int EVALStatic(CSExprArray *list);

protected:
    CSExpr(); // dynamic creation
    // At the scanner's line and source file while the analyser runs, else none.
    explicit CSExpr(const CSType *type);
    // During a table duplication the type maps to its copy.
    CSExpr(const CSExpr &other);
    CSExpr &operator=(const CSExpr &) = delete;

private:
    static constexpr DWORD kUniversal = 0x1;
    static constexpr DWORD kBad = 0x2;
    static constexpr int kSourceShift = 2;
    static constexpr DWORD kSourceMask = 0xFFFF;

    void SetSourceFileNo(unsigned number);
    void SerializeLineAndSource(CArchive &archive);

    const CSType *m_type = nullptr;              // null until type resolution chose one; not owned
    LONG m_line = 0;                             // 0 when the analyser did not make the node
    DWORD m_flags = kSourceMask << kSourceShift; // universal, bad, source index
};

// A list of expressions; an owning list deletes its elements, the last first. The
// destructor and folding accept null elements, every other operation expects all present.
class CSExprArray : public CObArray {
    DECLARE_SERIAL(CSExprArray)

public:
    CSExprArray() = default; // owning
    explicit CSExprArray(int owner) : m_owner(static_cast<short>(owner ? 1 : 0)) {}
    ~CSExprArray() override;
    CSExprArray(const CSExprArray &) = delete;
    CSExprArray &operator=(const CSExprArray &) = delete;

    // The elements as objects, then the owner flag.
    void Serialize(CArchive &archive) override;

    void SetDeleteFlag(int owner) { m_owner = static_cast<short>(owner ? 1 : 0); }
    int GetDeleteFlag() const { return m_owner; }

    CSExpr **GetData() { return reinterpret_cast<CSExpr **>(CObArray::GetData()); }
    CSExpr *GetAt(int i) const { return static_cast<CSExpr *>(CObArray::GetAt(i)); }
    void SetAt(int i, CSExpr *expr) { CObArray::SetAt(i, expr); }
    CSExpr *&ElementAt(int i) { return reinterpret_cast<CSExpr *&>(CObArray::ElementAt(i)); }
    void SetAtGrow(int i, CSExpr *expr) { CObArray::SetAtGrow(i, expr); }
    int Add(CSExpr *expr) { return CObArray::Add(expr); }
    int Append(const CSExprArray &other) { return CObArray::Append(other); }
    void Copy(const CSExprArray &other) { CObArray::Copy(other); }
    CSExpr *operator[](int i) const { return GetAt(i); }
    CSExpr *&operator[](int i) { return ElementAt(i); }
    void InsertAt(int i, CSExpr *expr, int count = 1) { CObArray::InsertAt(i, expr, count); }
    void InsertAt(int i, const CSExprArray *list);

    // Iterate of each element, first to last.
    void Iterate(CSExprIterHelper *helper);
    // 1 when every element answers 1 (an empty list does).
    int IsGloballyStatic() const;
    int IsLocallyStatic() const;
    int IsVitalStatic() const;
    // 1 when an element is erroneous.
    int IsBad() const;
    // A list with the same owner flag holding the Dup of each element.
    CSExprArray *Dup() const;
    // One id per element, each generated without target in mode 0; the caller releases
    // the temporaries among them.
    std::vector<CSEId> CodeGen(CSElabInfo *info);
    // "(a, b)"
    void PrintVhdl(std::ostream &out, int indent) const;
    // "(a,b)" in a new string the caller frees with delete[].
    char *AsAString() const;

private:
    short m_owner = 1; // nonzero: the list deletes its elements
};

// A post-order visitor of expression trees: Iterate hands it every node, leaves before
// their parents. The base ActOn collects the nodes in the work list.
class CSExprIterHelper {
public:
    CSExprIterHelper() = default;
    CSExprIterHelper(const CSExprIterHelper &) = delete;
    CSExprIterHelper &operator=(const CSExprIterHelper &) = delete;
    virtual ~CSExprIterHelper() = default;

    virtual void ActOn(CSExpr *expr);
    CSExprArray *GetItems() { return &m_items; }

private:
    CSExprArray m_items{0}; // the nodes met, in walk order; not owned
};
