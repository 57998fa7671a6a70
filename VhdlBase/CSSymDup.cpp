// Duplication of region trees for elaboration: the symbol, table and statement maps that
// copy constructors consult while a duplication is open.
#include <thread>
#include <vector>

#include "Common/CSBitSet.h"
#include "Common/CSError.h"
#include "Platform/CMap.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSType.h"

int CSSymTable::SymbolMapAvailable = 0;

namespace {

constexpr unsigned kTableMapBuckets = 29;
constexpr unsigned kStatementMapBuckets = 509;

// One entry per symbol id of the copied root's tree. Ids are unique within one unit only:
// a symbol of another unit may carry the id of one of the tree, so membership goes by the
// symbol itself. A symbol outside the copied tree stays shared.
struct SymbolMapEntry {
    CSSymbol *copy = nullptr;           // the copy once made (0 and 1: the unit symbols)
    const CSSymbol *original = nullptr; // the symbol of the copied tree with this id
};

struct DuplicationState {
    std::vector<SymbolMapEntry> symbols;
    DWORD lastId = 0;
    CMapPtrToPtr tables;
    CMapPtrToPtr statements;
    bool bucketsSet = false;
#ifndef NDEBUG
    std::thread::id owner; // the maps are unlocked: one elaboration thread uses them
#endif
};

DuplicationState &State()
{
    static DuplicationState state;
#ifndef NDEBUG
    if (state.owner == std::thread::id())
        state.owner = std::this_thread::get_id();
    CSASSERT(state.owner == std::this_thread::get_id());
#endif
    return state;
}

} // namespace

CSSymTable *CSSymTable::Dup(CSSymbol *unitSymbol, CSSymbol *secondarySymbol) const
{
    if (SymbolMapAvailable) {
        CSINTERR("CSSymTable::Dup called while duplicating something else");
        return nullptr;
    }
    DuplicationState &state = State();
    SetLastSymbolId();
    if (!state.bucketsSet) {
        state.tables.InitHashTable(kTableMapBuckets);
        state.statements.InitHashTable(kStatementMapBuckets);
        state.bucketsSet = true;
    }
    state.symbols.assign(static_cast<size_t>(state.lastId) + 1, SymbolMapEntry());
    state.symbols[0].copy = unitSymbol;
    state.symbols[1].copy = secondarySymbol;

    CSSymTable *copy = CreateSkeleton(m_parent);
    SymbolMapAvailable = 1;
    copy->DuplicateSymbols(this, m_parent != nullptr);
    return copy;
}

void CSSymTable::SetLastSymbolId() const
{
    const CSSymTable *root = this;
    while (root->m_parent)
        root = root->m_parent;
    State().lastId = root->m_nextId;
}

void CSSymTable::DupDone()
{
    DuplicationState &state = State();
    state.symbols.clear();
    state.symbols.shrink_to_fit();
    state.tables.RemoveAll();
    state.statements.RemoveAll();
    SymbolMapAvailable = 0;
}

CSSymTable *CSSymTable::CreateSkeleton(const CSSymTable *newParent) const
{
    DuplicationState &state = State();
    auto *copy = new CSSymTable(const_cast<CSSymTable *>(newParent), this);
    copy->m_nextId = m_nextId;
    copy->m_flags = (copy->m_flags & ~(kExtendedFlag | kSubprogFlag)) |
                    (m_flags & (kExtendedFlag | kSubprogFlag));
    state.tables.SetAt(const_cast<CSSymTable *>(this), copy);

    if (m_children) {
        copy->m_children = new CSSymTableArray;
        for (int i = 0; i < m_children->GetSize(); ++i)
            copy->m_children->Add(m_children->GetAt(i)->CreateSkeleton(copy));
    }
    if (m_context) {
        copy->m_context = new CSUseContext;
        for (int i = 0; i < m_context->GetSize(); ++i) {
            auto *item = static_cast<CSUseItem *>(m_context->GetAt(i)->Dup());
            item->SetSymOwner(copy);
            item->MakeInternal(); // the copy's own, as its symbols are (DuplicateSymbols)
            copy->m_context->Add(item);
        }
    }
    for (int i = 0; i < GetLocalSymbolCount(); ++i) {
        const CSSymbol *symbol = m_symbols->GetAt(i);
        const DWORD id = symbol->GetId();
        if (id > 1 && id <= state.lastId)
            state.symbols[id].original = symbol;
    }
    return copy;
}

void CSSymTable::DuplicateSymbols(const CSSymTable *from, int renumber)
{
    if (from->m_signature)
        m_signature = new CSBitSet(*from->m_signature);
    if (from->m_symbols) {
        m_symbols = new CSSymHash;
        m_symbols->SetDeleteFlag(1);
        CSSymTable *root = GetRoot();
        for (int i = 0; i < from->m_symbols->GetSize(); ++i) {
            CSSymbol *member = from->m_symbols->GetAt(i);
            CSSymbol *copy = SymbolMap(member);
            // A member that maps to itself (two members of one id, as only a damaged
            // archive has them) would be owned by both regions.
            if (copy == member)
                copy = member->Dup();
            if (!copy) {
                // A symbol class without copy has no place in a region that is copied.
                CSError::InternalError(member, __FILE__, __LINE__, "symbol cannot be duplicated");
                continue;
            }
            if (renumber)
                copy->SetId(root->m_nextId++);
            copy->SetSymOwner(this);
            // The copy belongs to the unit being built, whose archive holds it, also when
            // the copied unit was read from a library (its symbols marked external).
            copy->MakeInternal();
            m_symbols->CSSymbolArray::Add(copy);
        }
        m_symbols->Rehash();
    }
    for (int i = 0; i < GetNumChildren(); ++i)
        m_children->GetAt(i)->DuplicateSymbols(from->m_children->GetAt(i), renumber);
    if (from->m_compConfs)
        m_compConfs = from->m_compConfs->Dup();
    if (from->m_attrs)
        m_attrs = from->m_attrs->Dup();
}

void CSSymTable::RecordSymbolCopy(const CSSymbol &original, CSSymbol *copy)
{
    DuplicationState &state = State();
    const DWORD id = original.GetId();
    if (id < state.symbols.size() && state.symbols[id].original == &original)
        state.symbols[id].copy = copy;
}

CSSymbol *CSSymTable::SymbolMap(CSSymbol *symbol)
{
    if (!symbol)
        return nullptr;
    if (!SymbolMapAvailable)
        return symbol->Dup();
    DuplicationState &state = State();
    const DWORD id = symbol->GetId();
    if (id > state.lastId)
        return symbol;
    const SymbolMapEntry &entry = state.symbols[id];
    if (id <= 1) // the unit's name symbols, unless they are another unit's
        return entry.copy && !symbol->IsExternal() ? entry.copy : symbol;
    // A symbol of the copied tree is copied whatever its external mark says: sharing it
    // would give it two owning regions, and references written from the copy would name
    // the copy's unit for it.
    if (entry.original != symbol)
        return symbol;
    // The copy constructor records the copy under the symbol's id.
    return entry.copy ? entry.copy : symbol->Dup();
}

CSType *CSSymTable::TypeMap(CSType *type)
{
    return static_cast<CSType *>(SymbolMap(type));
}

CSSymTable *CSSymTable::SymbolTableMap(CSSymTable *table)
{
    if (!table)
        return nullptr;
    void *&entry = State().tables[table];
    return entry ? static_cast<CSSymTable *>(entry) : table;
}

CSStatement *CSSymTable::StatementMap(const CSStatement *statement)
{
    if (!statement)
        return nullptr;
    if (SymbolMapAvailable) {
        void *&entry = State().statements[const_cast<CSStatement *>(statement)];
        if (entry)
            return static_cast<CSStatement *>(entry);
    }
    // The copy constructor records the copy in the statement map.
    const CSExpr *node = statement;
    return static_cast<CSStatement *>(node->Dup());
}

void CSSymTable::SetStatementMap(const CSStatement *old, CSStatement *copy)
{
    State().statements[const_cast<CSStatement *>(old)] = copy;
}
