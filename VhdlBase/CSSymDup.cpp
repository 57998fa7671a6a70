// Duplication of region trees for elaboration: the symbol, table and statement maps that
// copy constructors consult while a duplication is open.
#include <algorithm>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Common/CSBitSet.h"
#include "Common/CSError.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"

int CSSymTable::SymbolMapAvailable = 0;

namespace {

// One entry per symbol id of the copied tree, from its lowest id to its highest. Ids are
// unique within one unit only: a symbol of another unit may carry the id of one of the tree,
// so membership goes by the symbol itself. A symbol outside the copied tree stays shared.
// The map spans the tree's own ids, not the unit's: copying one region of a large unit (an
// iteration of a generate among thousands) costs what the region holds.
struct SymbolMapEntry {
    CSSymbol *copy = nullptr;           // the copy once made
    const CSSymbol *original = nullptr; // the symbol of the copied tree with this id
};

// The ids of the unit's two name symbols, which the copy replaces by the symbols it is given.
constexpr DWORD kUnitSymbolIds = 2;

struct DuplicationState {
    std::vector<SymbolMapEntry> symbols; // index: id minus firstId
    DWORD firstId = kUnitSymbolIds;
    CSSymbol *unitSymbols[kUnitSymbolIds] = {};
    const CSSymTable *root = nullptr; // the copied tree's root, which owns the unit's names
    const CSSymbol *renamed = nullptr; // a symbol outside the tree that the copy names
    CSSymbol *renamedTo = nullptr;     // by this one instead
    // Regions and statements of the copied tree to their copies. Sized by what one copy
    // holds and emptied after it: an instance of a small architecture among thousands pays
    // for its own few statements, not for a table sized for the largest.
    std::unordered_map<const void *, void *> tables;
    std::unordered_map<const void *, void *> statements;
#ifndef NDEBUG
    std::thread::id owner; // the maps are unlocked: one elaboration thread uses them
#endif

    // The entry of an id of the copied tree; null for an id outside its range.
    SymbolMapEntry *Find(DWORD id)
    {
        if (id < firstId || id - firstId >= symbols.size())
            return nullptr;
        return &symbols[id - firstId];
    }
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
    DWORD lowest = ~DWORD{0};
    DWORD highest = 0;
    GetOwnIdRange(lowest, highest);
    state.firstId = lowest <= highest ? lowest : kUnitSymbolIds;
    state.symbols.assign(lowest <= highest ? highest - lowest + 1 : 0, SymbolMapEntry());
    state.unitSymbols[0] = unitSymbol;
    state.unitSymbols[1] = secondarySymbol;
    state.root = this;

    CSSymTable *copy = CreateSkeleton(m_parent);
    SymbolMapAvailable = 1;
    copy->DuplicateSymbols(this, m_parent != nullptr);
    return copy;
}

void CSSymTable::GetOwnIdRange(DWORD &lowest, DWORD &highest) const
{
    for (int i = 0; i < GetLocalSymbolCount(); ++i) {
        const DWORD id = m_symbols->GetAt(i)->GetId();
        if (id < kUnitSymbolIds)
            continue;
        lowest = std::min(lowest, id);
        highest = std::max(highest, id);
    }
    for (int i = 0; i < GetNumChildren(); ++i)
        m_children->GetAt(i)->GetOwnIdRange(lowest, highest);
}

void CSSymTable::DupDone()
{
    DuplicationState &state = State();
    state.symbols.clear();
    state.symbols.shrink_to_fit();
    state.unitSymbols[0] = state.unitSymbols[1] = nullptr;
    state.root = nullptr;
    state.renamed = nullptr;
    state.renamedTo = nullptr;
    std::unordered_map<const void *, void *>().swap(state.tables);
    std::unordered_map<const void *, void *>().swap(state.statements);
    SymbolMapAvailable = 0;
}

CSSymTable *CSSymTable::CreateSkeleton(const CSSymTable *newParent) const
{
    DuplicationState &state = State();
    auto *copy = new CSSymTable(const_cast<CSSymTable *>(newParent), this);
    copy->m_nextId = m_nextId;
    copy->m_flags = (copy->m_flags & ~(kExtendedFlag | kSubprogFlag)) |
                    (m_flags & (kExtendedFlag | kSubprogFlag));
    state.tables[this] = copy;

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
        if (SymbolMapEntry *entry = state.Find(symbol->GetId()))
            entry->original = symbol;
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
    SymbolMapEntry *entry = State().Find(original.GetId());
    if (entry && entry->original == &original)
        entry->copy = copy;
}

void CSSymTable::RenameWhileDuplicating(const CSSymbol *symbol, CSSymbol *replacement)
{
    DuplicationState &state = State();
    state.renamed = symbol;
    state.renamedTo = replacement;
}

CSSymbol *CSSymTable::SymbolMap(CSSymbol *symbol)
{
    if (!symbol)
        return nullptr;
    if (!SymbolMapAvailable)
        return symbol->Dup();
    DuplicationState &state = State();
    if (symbol == state.renamed)
        return state.renamedTo;
    const DWORD id = symbol->GetId();
    if (id < kUnitSymbolIds) { // the unit's name symbols, unless they are another unit's
        // A placeholder of an undeclared name has no id either: the parse owns it and every
        // copy of a unit kept after its error shares it.
        if (symbol->IsName() && static_cast<CSName *>(symbol)->IsUnknown())
            return symbol;
        // The copied unit's names are owned by the copied root, another unit's by that unit's
        // root, whatever their external marks say.
        CSSymbol *copy = state.unitSymbols[id];
        return copy && symbol->GetSymOwner() == state.root ? copy : symbol;
    }
    // A symbol of the copied tree is copied whatever its external mark says: sharing it
    // would give it two owning regions, and references written from the copy would name
    // the copy's unit for it.
    const SymbolMapEntry *entry = state.Find(id);
    if (!entry || entry->original != symbol)
        return symbol;
    // The copy constructor records the copy under the symbol's id.
    return entry->copy ? entry->copy : symbol->Dup();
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
        void *&entry = State().statements[statement];
        if (entry)
            return static_cast<CSStatement *>(entry);
    }
    // The copy constructor records the copy in the statement map.
    const CSExpr *node = statement;
    return static_cast<CSStatement *>(node->Dup());
}

void CSSymTable::SetStatementMap(const CSStatement *old, CSStatement *copy)
{
    State().statements[old] = copy;
}
