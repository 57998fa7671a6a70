// CSStatement, the root of the sequential and concurrent statements, and CSStatementArray,
// the owning statement list of a body, a branch or a region.
#pragma once

#include <ostream>

#include "Expressions/CSExpr.h"

class CSLabelName;
class CSStatementArray;
class CSSymTable;

class CSStatement : public CSExpr {
    DECLARE_SERIAL(CSStatement)

public:
    // Bit numbers of the flag set.
    enum CSStmtEnums : int {
        CSStmtPostponed = 0,
        CSStmtProcessWaits = 1,
        CSStmtImplicitProcess = 2,
    };

    // While a dropping guard lives, a deleted statement leaves its label labelling nothing.
    ~CSStatement() override;

    // Deletes statements the parser drops (a statement or a list, with everything inside
    // it). Their labels stay declared in regions that live on, where a copy of the region
    // would otherwise follow them to freed memory.
    template <class Dropped> static void DeleteDropped(Dropped *dropped)
    {
        DroppingGuard guard;
        delete dropped;
    }

    // The expression part without type, the label as a reference, the scope as an
    // object, the flags in a byte.
    void Serialize(CArchive &archive) override;
    // The common prefix: indentation, "label:" and " POSTPONED ".
    void PrintVhdl(std::ostream &out, int indent) const override;

    // The nested statement list of the statement; null in the base.
    virtual CSStatementArray *GetStatements() const { return nullptr; }
    virtual int IsAGenerate() const { return 0; }
    virtual int IsABlock() const { return 0; }
    virtual int IsACompInst() const { return 0; }
    virtual int IsAProcess() const { return 0; }
    virtual int IsAssignmentStmt() const { return 0; }
    virtual int IsVarAssignmentStmt() const { return 0; }
    virtual int IsSigAssignmentStmt() const { return 0; }
    virtual int IsReturnStmt() const { return 0; }
    // Emits the statement's intermediate code at the position of the elaboration state's
    // current code stream; the process and the sequential statements supply their own,
    // elaboration owns the bodies. The base reports the internal error "Unhandled stmt".
    virtual void StmtCodeGen(CSElabInfo *info, POSITION at);
    // Null when the statement stays; otherwise the statements that replace it (an empty
    // list removes it), detached from it.
    virtual CSStatementArray *Simplify() { return nullptr; }

    // Binds a non-null label back to this statement.
    void SetLabel(CSLabelName *label);
    CSLabelName *GetLabel() const { return m_label; }
    void SetSymTable(CSSymTable *scope) { m_scope = scope; }
    CSSymTable *GetSymTable() const { return m_scope; }
    // The flag tests answer the flag's mask value, not 0/1.
    void MakePostponed() { SetFlag(CSStmtPostponed); }
    int IsPostponed() const { return GetFlag(CSStmtPostponed); }
    void MakeProcessWaitFlag() { SetFlag(CSStmtProcessWaits); }
    int DoesProcessWait() const { return GetFlag(CSStmtProcessWaits); }
    void MakeImplicitProcess() { SetFlag(CSStmtImplicitProcess); }
    int IsImplicitProcess() const { return GetFlag(CSStmtImplicitProcess); }
    // The copy of this statement in the running duplication.
    CSStatement *DupStmt() const;

protected:
    CSStatement() = default; // dynamic creation
    CSStatement(CSSymTable *scope, CSLabelName *label);
    // Records the copy in the running duplication before anything nested is copied, so
    // that references from nested statements find it; label and scope map to their copies.
    CSStatement(const CSStatement &other);

private:
    // Counts the drops in progress on this thread: labels of other units, which a
    // statement read from a library may name, are never touched outside one.
    struct DroppingGuard {
        DroppingGuard() { ++s_dropping; }
        ~DroppingGuard() { --s_dropping; }
        DroppingGuard(const DroppingGuard &) = delete;
        DroppingGuard &operator=(const DroppingGuard &) = delete;
    };
    static thread_local int s_dropping;

    // Only the concrete statements copy.
    CSExpr *Dup() const override { return nullptr; }

    void SetFlag(CSStmtEnums bit) { m_flags |= static_cast<BYTE>(1u << bit); }
    int GetFlag(CSStmtEnums bit) const { return m_flags & (1u << bit); }

    CSLabelName *m_label = nullptr; // a symbol of the enclosing region; not owned
    CSSymTable *m_scope = nullptr;  // the region the statement opens; owned by the tree
    BYTE m_flags = 0;               // CSStmtEnums bits
};

// Owns its statements and deletes them last first.
class CSStatementArray : public CObArray {
    DECLARE_SERIAL(CSStatementArray)

public:
    CSStatementArray() = default;
    explicit CSStatementArray(CSStatement *statement) { Add(statement); }
    ~CSStatementArray() override;
    CSStatementArray(const CSStatementArray &) = delete;
    CSStatementArray &operator=(const CSStatementArray &) = delete;

    // The count, then each statement as an object.
    void Serialize(CArchive &archive) override;

    CSStatement **GetData() { return reinterpret_cast<CSStatement **>(CObArray::GetData()); }
    CSStatement *GetAt(int i) const { return static_cast<CSStatement *>(CObArray::GetAt(i)); }
    // SetAt and Copy do not delete the statements they overwrite.
    void SetAt(int i, CSStatement *statement) { CObArray::SetAt(i, statement); }
    CSStatement *&ElementAt(int i)
    {
        return reinterpret_cast<CSStatement *&>(CObArray::ElementAt(i));
    }
    void SetAtGrow(int i, CSStatement *statement) { CObArray::SetAtGrow(i, statement); }
    int Add(CSStatement *statement) { return CObArray::Add(statement); }
    int Append(const CSStatementArray &other) { return CObArray::Append(other); }
    void Copy(const CSStatementArray &other) { CObArray::Copy(other); }
    CSStatement *operator[](int i) const { return GetAt(i); }
    CSStatement *&operator[](int i) { return ElementAt(i); }
    void InsertAt(int i, CSStatement *statement, int count = 1)
    {
        CObArray::InsertAt(i, statement, count);
    }
    void InsertAt(int i, const CSStatementArray *list);

    // Removes the last statement without deleting it.
    void RemoveLast();
    // Null for an empty list.
    CSStatement *GetLast() const;
    // Replaces each statement by what its Simplify hands back, in place.
    void Simplify();
    // Iterate of each statement in order.
    void Iterate(CSExprIterHelper *helper);
    // Each statement at the level.
    void PrintVhdl(std::ostream &out, int indent) const;
    // The copies of the running duplication, made last first.
    CSStatementArray *Dup() const;
};
