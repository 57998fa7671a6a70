// Elaboration records: ids, the unit table, frames and their growth, the frames of
// re-entered subprograms, search, destruction and the run-time objects of an instance.
#include "VhdlVM/CSElabInfo.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <unordered_map>

#include "Common/CSError.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSVitalObjects.h"

const CSEId CSEId::NullId;

// This is the unit table, indexed by unit number. Entries stay null until a record or unit entry
// is installed, and are nulled again when it goes.
CArray<CSElabInfoBase *, CSElabInfoBase *> CSElabInfoBase::m_pAllElabs;
// Unit numbers are handed out in increasing order and are not reused by the code here.
int CSElabInfoBase::m_nNextUnit = 0;
// Every constructed record is listed in order of construction. Destructors remove their own
// record, and DeleteAllEInfos walks the list from the end.
std::vector<CSElabInfo *> CSElabInfo::AllElabs;
CSElabInfo *CSElabInfo::PackagesRecord = nullptr;

namespace {

// Stack items are at most this many slots; positions fit a signed 16-bit slot word.
constexpr int kMaxStackItem = 128;
// Stack items are addressed as the negative of their top position, so depths stay within the
// positive range of a 16-bit slot.
constexpr int kMaxStackDepth = 32767;
// Growth steps and the frame trimmed after specialisation.
constexpr int kMaxGrowth = 4096;
// FreeExtraSpace leaves frames alone when they need this many slots or more.
constexpr int kTrimLimit = 10000;

// "Overflow of <what> storage area.": the frame or the unit numbers are exhausted.
// An abort: what follows would name a unit the table does not have.
const CSError MsgUnitLimit(CSErr_Abort, "CSVHE0123",
                           "Elaborating '%s' exceeds the limit of %d design units, subprograms "
                           "and 32768-slot parts of their frames, which is not supported");

// Callers return CSEId::NullId after this report.
void TooBig(const char *what)
{
    const std::string text = std::string("Overflow of ") + what + " storage area.";
    CSINTERR(text.c_str());
}

// The connections made onto package signals, by source, with the instance record that
// made each.
std::unordered_map<const CSRTSource *, CSElabInfo *> &GlobalConns()
{
    // The table is built on first use and emptied by DeleteAllEInfos, so no entry outlives the
    // records it names.
    static std::unordered_map<const CSRTSource *, CSElabInfo *> table;
    return table;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The unit table

CSElabInfoBase::CSElabInfoBase(CSElabInfo *owner, int unitIndex)
    : m_pOwner(owner), m_nUnitIndex(static_cast<int16_t>(unitIndex)), m_bMultiUnit(1),
      m_nFlags((owner->m_nFlags & (kAutoDelete | kHasGlobalConns)) | kOwnsData | kFrameFree)
{
}

CSElabInfoBase::~CSElabInfoBase() = default;

void CSElabInfoBase::DeleteEInfo()
{
    // Only a record, which has no owner, releases its frame's composites first. Unit entries hold
    // no composites of their own.
    if (!m_pOwner)
        GetParent()->FreeCompositesNow();
    delete this;
}

void CSElabInfoBase::DeleteAllEInfos()
{
    // By the list of records, not the unit table: a duplicate that is not installed
    // owns its block and entries too. A record's further units go with it.
    const std::vector<CSElabInfo *> &records = CSElabInfo::GetAllElabs();
    // The walk runs from newest to oldest record.
    for (size_t i = records.size(); i-- > 0;) {
        // Deleting a record can shorten the list. Indexes that fell past its new end are skipped.
        if (i >= records.size())
            continue;
        CSElabInfo *record = records[i];
        if (record->IsAutoDelete())
            record->DeleteEInfo();
    }
    ClearAllElabs();
    // The table is emptied so that no source keeps naming a deleted record.
    GlobalConns().clear();
}

int CSElabInfoBase::GetUnitId() const
{
    // A record answers with its current unit. A further unit entry looks up its index in the
    // owner's unit list: index 2 gives the third unit number the owner took.
    if (!m_pOwner)
        return static_cast<const CSElabInfo *>(this)->GetCurrentUnit();
    return m_pOwner->GetData()->m_aUnits[static_cast<size_t>(m_nUnitIndex)];
}

void CSElabInfoBase::ResetVarPtr(DWORD *frame, int index)
{
    // Each unit entry sees the shared frame shifted by whole units. For example, index 2 starts 2
    // * kUnitSlots slots past the variable start.
    m_pVarData = frame + static_cast<ptrdiff_t>(kUnitSlots) * index;
}

CSElabInfoBase *CSElabInfoBase::GetElabInfo(int unit)
{
    // Out-of-range or negative numbers give null and do not grow the table.
    if (unit < 0 || unit >= m_pAllElabs.GetSize())
        return nullptr;
    return m_pAllElabs[unit];
}

int CSElabInfoBase::GetNextUnit(const CSElabInfo &record)
{
    // At the limit, the abort message is printed with the region's source position when it has
    // one. The caller gets -1, and the counter does not advance.
    if (m_nNextUnit >= kMaxUnits) {
        const CSSymTable *region = record.GetSymTable();
        if (region && region->GetSourceFile())
            MsgUnitLimit.PrintSourceL(region->GetSourceFile(), region->GetStartLineNo(),
                                      record.GetName(), kMaxUnits);
        else
            MsgUnitLimit.PrintSource(nullptr, record.GetName(), kMaxUnits);
        return -1;
    }
    const int unit = m_nNextUnit++;
    // Growing with null reserves the table entry. The caller installs the entry with SetElabInfo.
    m_pAllElabs.SetAtGrow(unit, nullptr);
    return unit;
}

// ---------------------------------------------------------------------------------------
// Shared data

CSElabInfoData::CSElabInfoData(CSSymTable *symTable, const char *name)
    : m_pSymTable(symTable), m_pSimpleName(name ? name : "")
{
}

// A record copy that does not share its data gets this duplicate of the slot layout, slot kinds,
// constant pool and unit list.
CSElabInfoData::CSElabInfoData(const CSElabInfoData &other)
    : m_pSymTable(other.m_pSymTable), m_pSimpleName(other.m_pSimpleName),
      m_nStackDepth(other.m_nStackDepth), m_nUsedSlots(other.m_nUsedSlots),
      m_nStackSize(other.m_nStackSize), m_nMaxStackDepth(other.m_nMaxStackDepth),
      m_nMaxStackDepth2(other.m_nMaxStackDepth2), m_nVarCapacity(other.m_nVarCapacity),
      m_nFrameSize(other.m_nFrameSize), m_ConstSlots(other.m_ConstSlots),
      m_SignalSlots(other.m_SignalSlots), m_CompositeSlots(other.m_CompositeSlots),
      m_aStackItemSizes(other.m_aStackItemSizes), m_FreeStackItems(other.m_FreeStackItems),
      m_nPhase(other.m_nPhase), m_aUnits(other.m_aUnits),
      m_pUnitOrSubprogram(other.m_pUnitOrSubprogram), m_nKind(other.m_nKind),
      m_nOwnUnit(other.m_nOwnUnit), m_nLastUnitIndex(other.m_nLastUnitIndex),
      m_ConstSlotsByWord(other.m_ConstSlotsByWord)
{
}

CSElabInfoData::~CSElabInfoData() = default;

// ---------------------------------------------------------------------------------------
// Records

CSElabInfo::CSElabInfo(CSSymTable *symTable, int, const char *name, int slots)
    : m_pData(new CSElabInfoData(symTable, name))
{
    AllElabs.push_back(this);
    // The record has no frame block yet, so this creates the first frame. It has `slots` variable
    // slots (16 if none are asked) and 4 stack slots.
    GrowFrameData(slots, 0);
    // This runs after the frame exists. The record becomes entry 0 of its own unit list.
    TakeFirstUnit();
}

CSElabInfo::CSElabInfo(const CSElabInfo &source, int share)
    : m_pData(share ? source.m_pData : new CSElabInfoData(*source.m_pData)),
      m_nFirstUnit(source.m_nFirstUnit), m_pHierParent(source.m_pHierParent),
      m_pLabel(source.m_pLabel)
{
    // A sharing copy points at the same data, takes a reference, and does not count as the data's
    // owner.
    if (share) {
        m_pData->Ref();
        m_nFlags &= ~kOwnsData;
    }
    // Only the auto-delete flag is taken from the source.
    m_nFlags = (m_nFlags & ~kAutoDelete) | (source.m_nFlags & kAutoDelete);
    m_bMultiUnit = source.m_bMultiUnit;
    AllElabs.push_back(this);
    const int words = m_pData->m_nFrameSize;
    // The copy gets its own frame block, word for word, including the stack area.
    m_pFrameBlock = new DWORD[static_cast<size_t>(words)]();
    std::copy(source.m_pFrameBlock, source.m_pFrameBlock + words, m_pFrameBlock);
    m_pVarData = m_pFrameBlock + m_pData->m_nStackSize;
    // The copied composite slots hold references of their own: each record releases its
    // frame's composites when it goes.
    const CSBitSet &composites = source.m_pData->m_CompositeSlots;
    // Each composite in the copied frame is also referenced by the source's frame. Each frame
    // releases its own reference when its record goes.
    for (int a = composites.First(); a >= 0; a = composites.Next(a)) {
        if (auto *value = CSFrameSlot::GetObject<CSRTComposite>(m_pVarData + a))
            value->Ref();
    }
    m_aAllEInfos.push_back(this);
    // The copy gets new entries for units 1 and up, under the source's unit numbers. Nothing here
    // installs them in the unit table; InstallUnits does that.
    for (int u = 1; u <= m_pData->m_nLastUnitIndex; ++u)
        m_aAllEInfos.push_back(new CSElabInfoBase(this, u));
    ResetFramePointers();
    InstallFrame();
}

CSElabInfo::~CSElabInfo()
{
    if (PackagesRecord == this)
        PackagesRecord = nullptr;
    // The search runs from the end, and std::next(...).base() turns the reverse position into the
    // element's forward iterator.
    auto self = std::find(AllElabs.rbegin(), AllElabs.rend(), this);
    if (self != AllElabs.rend())
        AllElabs.erase(std::next(self).base());
    // No unit number goes on naming a freed frame.
    for (size_t u = 0; u < m_aAllEInfos.size(); ++u) {
        const int unit = m_pData->m_aUnits[u];
        // A copy shares unit numbers with its source. Only the record whose entry the table
        // currently names clears that number.
        if (CSElabInfoBase::GetElabInfo(unit) == m_aAllEInfos[u])
            SetElabInfo(unit, nullptr);
        // Entry 0 is the record itself and is not deleted here.
        if (u > 0)
            delete m_aAllEInfos[u];
    }
    // The reference is dropped only after the loop above, which still reads the unit list.
    m_pData->Deref();
    for (const CSFrInfo &saved : m_aSavedFrames) {
        // A saved block equal to the current block is skipped here, so it is deleted only once,
        // just below.
        if (saved.block != m_pFrameBlock)
            delete[] saved.block;
    }
    delete[] m_pFrameBlock;
    // This also lowers the global count of spare blocks. The recursion blocks are freed as well.
    FreeSpareBlocks();
    FreeRecursionBlocks();
}

void CSElabInfo::TakeFirstUnit()
{
    const int unit = GetNextUnit(*this);
    m_pData->m_nOwnUnit = static_cast<int16_t>(unit);
    // The first unit is index 0 of the unit list, matching entry 0 of m_aAllEInfos.
    m_pData->m_aUnits.push_back(static_cast<int16_t>(unit));
    m_aAllEInfos.push_back(this);
    m_nFirstUnit = unit;
    SetElabInfo(unit, this);
}

void CSElabInfo::SetHierParent(CSElabInfo *parent, const char *label)
{
    m_pHierParent = parent;
    // A null label is kept as empty, which PrependHierarchy treats as an unlabelled level.
    m_pLabel = label ? label : "";
}

const char *CSElabInfo::PrependHierarchy(CString &path, bool instanceForm) const
{
    // The walk goes from this record up to the root, putting each level in front of the path.
    // Example: path "x", a child labelled "u1" under a root architecture "top" in path form, gives
    // "u1:x", then "top:u1:x", then ":top:u1:x".
    for (const CSElabInfo *level = this; level; level = level->m_pHierParent) {
        const CSArchitecture *arch = level->GetArch();
        CString text;
        if (!level->m_pLabel.IsEmpty()) {
            text = level->m_pLabel;
            if (instanceForm && arch)
                text += "@" + arch->GetFullName();
        } else if (arch) {
            text = instanceForm ? arch->GetFullName() : arch->GetPrimaryName();
        } else {
            // Levels with neither a label nor an architecture add nothing.
            continue;
        }
        path = text + ":" + path;
    }
    // Exactly one leading colon is kept. An empty result becomes ":".
    if (path.IsEmpty() || path[0] != ':')
        path = ":" + path;
    return path;
}

const char *CSElabInfo::GetPathName(CString &path) const
{
    return PrependHierarchy(path, false);
}

const char *CSElabInfo::GetInstName(CString &path) const
{
    return PrependHierarchy(path, true);
}

void CSElabInfo::SetArch(CSArchitecture *arch)
{
    m_pData->m_pUnitOrSubprogram = arch;
    // Kind 2 marks an architecture. GetArch returns the pointer only for this kind.
    m_pData->m_nKind = 2;
}

CSArchitecture *CSElabInfo::GetArch() const
{
    return IsArch() ? static_cast<CSArchitecture *>(m_pData->m_pUnitOrSubprogram) : nullptr;
}

void CSElabInfo::SetSubprogram(CSProcedureName *subprogram)
{
    m_pData->m_pUnitOrSubprogram = subprogram;
    // Kind 1 marks a subprogram. GetSubprogram returns the pointer only for this kind.
    m_pData->m_nKind = 1;
}

CSProcedureName *CSElabInfo::GetSubprogram() const
{
    return IsSubprogram() ? static_cast<CSProcedureName *>(m_pData->m_pUnitOrSubprogram) : nullptr;
}

int CSElabInfo::NextPhase()
{
    // Only the first call made in the first phase advances and returns 1. Every later call returns
    // 0.
    if (m_pData->m_nPhase != CSElabPhase_First)
        return 0;
    m_pData->m_nPhase = CSElabPhase_Second;
    return 1;
}

void CSElabInfo::InstallUnits()
{
    // The unit table is pointed at this record's entries. A copy shares its source's unit numbers
    // without installing itself.
    for (size_t u = 0; u < m_aAllEInfos.size(); ++u)
        SetElabInfo(m_pData->m_aUnits[u], m_aAllEInfos[u]);
}

CSElabInfo *CSElabInfo::GetElabInfo(const CSEId &id, int &absolute)
{
    CSElabInfoBase *entry = CSElabInfoBase::GetElabInfo(id.GetUnit());
    if (!entry) {
        // An unknown unit gives null and absolute slot 0.
        CSINTERR("Bad unit index");
        absolute = 0;
        return nullptr;
    }
    absolute = id.GetSlot();
    // A variable id's slot counts within its unit. The absolute slot adds the unit's offset: slot
    // 5 of unit index 1 gives kUnitSlots + 5. Stack ids keep their negative slot.
    if (!id.IsStackId())
        absolute += kUnitSlots * entry->GetUnitIndex();
    return entry->GetParent();
}

int CSElabInfo::AbsoluteOf(const CSEId &id, CSElabInfo *&owner)
{
    int absolute;
    owner = GetElabInfo(id, absolute);
    // Stack ids have no absolute variable slot and give -1. The Mark and Is methods below then do
    // nothing or answer 0.
    return id.IsStackId() ? -1 : absolute;
}

// ---------------------------------------------------------------------------------------
// Ids and storage

void CSElabInfo::AddUnit(int u)
{
    const int unit = GetNextUnit(*this);
    // The new unit gets a fresh unit number, and its entry gets index u within this record.
    m_pData->m_aUnits.push_back(static_cast<int16_t>(unit));
    m_bMultiUnit = 1;
    auto *entry = new CSElabInfoBase(this, u);
    SetElabInfo(unit, entry);
    m_aAllEInfos.push_back(entry);
    ++m_pData->m_nLastUnitIndex;
    // Units must be added in order: u must be the next index.
    if (u != m_pData->m_nLastUnitIndex)
        CSINTERR("Bad unit index");
}

int CSElabInfo::GetNextId(int n)
{
    // An item larger than a unit could never fit inside one unit.
    if (n > kUnitSlots) {
        CSINTERR("Bad unit index");
        return 0;
    }
    CSElabInfoData &data = *m_pData;
    int start = data.m_nUsedSlots;
    int u = start >> kUnitShift;
    // An item never straddles a unit boundary: it starts the unit holding its last slot.
    if (n > 1 && ((start + n - 1) >> kUnitShift) != u) {
        u = (start + n - 1) >> kUnitShift;
        start = u << kUnitShift;
    }
    const bool newUnit = u != data.m_nLastUnitIndex;
    if (newUnit)
        AddUnit(u);
    // The frame grows by at least the shortfall, and GrowFrameData adds headroom. Growing also
    // refreshes the unit pointers. Otherwise a new unit's entry still needs its pointer set here,
    // because AddUnit leaves it unset.
    if (data.m_nVarCapacity < start + n)
        GrowFrameData(std::max(n, start + n - data.m_nVarCapacity), 0);
    else if (newUnit)
        ResetFramePointers();
    // The result is an absolute slot; callers turn it into an id.
    data.m_nUsedSlots = start + n;
    return start;
}

CSEId CSElabInfo::GetNextVarId(int n, const CSName *name)
{
    // A variable outside a subprogram has its monitor object in the slot before it.
    const int monitor = name && !IsSubprogram() && name->IsVariable() ? 1 : 0;
    const int first = GetNextId(n + monitor);
    // With nothing reserved, first may lie past the capacity, so nothing is written.
    if (n + monitor > 0)
        m_pVarData[first] = 0;
    return ToEId(first + monitor);
}

CSEId CSElabInfo::GetNextSignalId(int n)
{
    // The extra slot before the value holds the signal object. The mark is set on that slot, and
    // IsSignal looks one slot before the id. RepointSignals relies on this pairing.
    const int first = GetNextId(n + 1);
    m_pData->m_SignalSlots.Set(first);
    m_pVarData[first] = 0;
    return ToEId(first + 1);
}

CSEId CSElabInfo::GetNextConstId(int n, const DWORD *words)
{
    CSElabInfoData &data = *m_pData;
    // A run of equal pooled words holds each word at its place: the candidates are the
    // pooled slots of the rarest of the words, taken in ascending order, so that the
    // earliest run is shared, as a scan of every pooled slot would find it, at a cost that
    // does not grow with the pool.
    const std::vector<int> *rarest = nullptr;
    int offset = 0;
    // If any word has never been pooled, no matching run can exist, and the search is skipped.
    // Each word's list is in ascending slot order because slots are only appended.
    for (int k = 0; k < n; ++k) {
        const auto byWord = data.m_ConstSlotsByWord.find(words[k]);
        if (byWord == data.m_ConstSlotsByWord.end()) {
            rarest = nullptr;
            break;
        }
        if (!rarest || byWord->second.size() < rarest->size()) {
            rarest = &byWord->second;
            offset = k;
        }
    }
    // Example: words {7, 9} where 7 sits at slots 3, 10 and 20, and 9 only at slot 11. The rarest
    // word is 9 at offset 1, so c = 10 is tried, and slots 10 and 11 match, giving 10.
    for (size_t i = 0; rarest && i < rarest->size(); ++i) {
        const int c = (*rarest)[i] - offset;
        // Composite slots hold object references, not pooled values, so they are never shared.
        if (c < 0 || !data.m_ConstSlots.Get(c) || data.m_CompositeSlots.Get(c))
            continue;
        // An id addresses slots within one unit, so a run crossing a unit boundary cannot be
        // named.
        if ((c >> kUnitShift) != ((c + n - 1) >> kUnitShift))
            continue;
        int k = 0;
        // Values are compared in the current frame, where the constants were stored.
        while (k < n && data.m_ConstSlots.Get(c + k) && m_pVarData[c + k] == words[k])
            ++k;
        if (k == n)
            return ToEId(c);
    }
    // No run matched. A new run is stored, marked constant, and pooled word by word.
    const int first = GetNextId(n);
    for (int k = 0; k < n; ++k) {
        m_pVarData[first + k] = words[k];
        data.m_ConstSlots.Set(first + k);
        data.m_ConstSlotsByWord[words[k]].push_back(first + k);
    }
    return ToEId(first);
}

CSEId CSElabInfo::GetNextStackId(int n)
{
    // The size of each item is kept in one byte at its top position.
    if (n >= kMaxStackItem) {
        TooBig("Stack Item");
        return CSEId::NullId;
    }
    CSElabInfoData &data = *m_pData;
    // First fit by lowest position among the freed items below the current depth, with the same
    // size only.
    for (int p = data.m_FreeStackItems.First(); p >= 0 && p < data.m_nStackDepth;
         p = data.m_FreeStackItems.Next(p)) {
        if (data.m_aStackItemSizes[static_cast<size_t>(p)] == n) {
            data.m_FreeStackItems.Clear(p);
            return CSEId(GetCurrentUnit(), -p);
        }
    }
    // A new item sits on top. Its id is the negative of its top position, and its size is recorded
    // at that position.
    const int depth = data.m_nStackDepth + n;
    if (depth > kMaxStackDepth) {
        TooBig("Stack");
        return CSEId::NullId;
    }
    data.m_nStackDepth = depth;
    data.m_nMaxStackDepth = std::max(data.m_nMaxStackDepth, depth);
    data.m_nMaxStackDepth2 = std::max(data.m_nMaxStackDepth2, depth);
    if (data.m_aStackItemSizes.size() < static_cast<size_t>(depth) + 1)
        data.m_aStackItemSizes.resize(static_cast<size_t>(depth) + 1, 0);
    data.m_aStackItemSizes[static_cast<size_t>(depth)] = static_cast<uint8_t>(n);
    // The stack area grows by at least the shortfall.
    if (data.m_nStackSize < depth)
        GrowFrameData(0, std::max(n, depth - data.m_nStackSize));
    return CSEId(GetCurrentUnit(), -depth);
}

void CSElabInfo::PopId(int slot)
{
    // Non-negative slots are not stack ids and are ignored.
    if (slot >= 0)
        return;
    CSElabInfoData &data = *m_pData;
    const int p = -slot;
    // An item below the top is only marked free. It can be reused by size or removed later by the
    // top's release.
    if (p != data.m_nStackDepth) {
        data.m_FreeStackItems.Set(p);
        return;
    }
    // Items released out of order below the top go with it once they are on top, so that
    // the depth falls back as far as nothing holds the stack.
    int depth = p - data.m_aStackItemSizes[static_cast<size_t>(p)];
    // Example: items topping at 2 (size 2), 5 (size 3) and 6 (size 1), with 5 already free.
    // Popping 6 gives depth 5; 5 is free, so the depth drops to 2; 2 is not free, so it stays 2.
    while (depth > 0 && data.m_FreeStackItems.Get(depth)) {
        data.m_FreeStackItems.Clear(depth);
        depth -= data.m_aStackItemSizes[static_cast<size_t>(depth)];
    }
    data.m_nStackDepth = depth;
    // Marks above the new depth are cleared. A later push could otherwise lift the depth over a
    // stale mark, and the lookup would hand out a live position.
    for (int above = data.m_FreeStackItems.Next(depth); above >= 0;
         above = data.m_FreeStackItems.Next(above))
        data.m_FreeStackItems.Clear(above);
}

void CSElabInfo::IncrementId(CSEId &id, int n)
{
    const int slot = id.GetSlot() + n;
    // Stack ids, and slots that stay inside the unit, only change the slot number.
    if (id.IsStackId() || (slot >= 0 && slot < kUnitSlots - 1)) {
        id.SetId(slot);
        return;
    }
    CSElabInfoBase *entry = CSElabInfoBase::GetElabInfo(id.GetUnit());
    if (!entry) {
        CSINTERR("Bad unit index");
        return;
    }
    CSElabInfo *owner = entry->GetParent();
    // Otherwise the id is moved through the absolute slot. It must lie within the owner's units,
    // and the id is rebuilt from it, possibly in another unit.
    const int absolute = kUnitSlots * entry->GetUnitIndex() + slot;
    const int index = absolute >> kUnitShift;
    if (absolute < 0 || index > owner->m_pData->m_nLastUnitIndex) {
        CSINTERR("Bad unit index");
        return;
    }
    id = owner->AbsToEId(absolute);
}

void CSElabInfo::MarkComposite(const CSEId &id)
{
    CSElabInfo *owner;
    const int absolute = AbsoluteOf(id, owner);
    if (absolute < 0 || !owner)
        return;
    owner->m_pData->m_CompositeSlots.Set(absolute);
    // The slot is zeroed so that releasing the frame finds no object until one is stored.
    owner->m_pVarData[absolute] = 0;
}

void CSElabInfo::MarkFileVar(const CSEId &id)
{
    CSElabInfo *owner;
    const int absolute = AbsoluteOf(id, owner);
    if (absolute >= 0 && owner)
        owner->m_pData->m_FileSlots.Set(absolute);
}

void CSElabInfo::MarkAccessVar(const CSEId &id)
{
    CSElabInfo *owner;
    const int absolute = AbsoluteOf(id, owner);
    if (absolute >= 0 && owner)
        owner->m_pData->m_AccessSlots.Set(absolute);
}

int CSElabInfo::IsConstant(const CSEId &id)
{
    CSElabInfo *owner;
    const int absolute = AbsoluteOf(id, owner);
    return absolute >= 0 && owner ? owner->m_pData->m_ConstSlots.Get(absolute) : 0;
}

int CSElabInfo::IsSignal(const CSEId &id)
{
    CSElabInfo *owner;
    const int absolute = AbsoluteOf(id, owner);
    // The id names the value; the signal mark is on the slot before, so absolute must be at least
    // 1.
    return absolute > 0 && owner ? owner->m_pData->m_SignalSlots.Get(absolute - 1) : 0;
}

int CSElabInfo::IsComposite(const CSEId &id) const
{
    CSElabInfo *owner;
    const int absolute = AbsoluteOf(id, owner);
    return absolute >= 0 && owner ? owner->m_pData->m_CompositeSlots.Get(absolute) : 0;
}

int CSElabInfo::IsFileVar(const CSEId &id) const
{
    CSElabInfo *owner;
    const int absolute = AbsoluteOf(id, owner);
    return absolute >= 0 && owner ? owner->m_pData->m_FileSlots.Get(absolute) : 0;
}

int CSElabInfo::IsAccessVar(const CSEId &id) const
{
    CSElabInfo *owner;
    const int absolute = AbsoluteOf(id, owner);
    return absolute >= 0 && owner ? owner->m_pData->m_AccessSlots.Get(absolute) : 0;
}

void CSElabInfo::AddScalarSigObject(int slot)
{
    // These are value slots. ReloadScalarSignals finds each signal object in the slot before.
    m_pData->m_aScalarSigSlots.push_back(static_cast<int16_t>(slot));
}

// ---------------------------------------------------------------------------------------
// The frame

void CSElabInfo::GrowFrameData(int varSlots, int stackSlots)
{
    CSElabInfoData &data = *m_pData;
    // Negative requests count as zero.
    varSlots = std::max(varSlots, 0);
    stackSlots = std::max(stackSlots, 0);
    // The first call only creates the frame, with defaults of 4 stack slots and 16 variable slots
    // when none are asked.
    if (!m_pFrameBlock) {
        data.m_nStackSize = stackSlots > 0 ? stackSlots : 4;
        data.m_nVarCapacity = varSlots > 0 ? varSlots : 16;
        data.m_nFrameSize = data.m_nStackSize + data.m_nVarCapacity;
        m_pFrameBlock = new DWORD[static_cast<size_t>(data.m_nFrameSize)]();
        m_pVarData = m_pFrameBlock + data.m_nStackSize;
        ResetFramePointers();
        return;
    }
    if (!varSlots && !stackSlots)
        return;
    const int oldStack = data.m_nStackSize;
    data.m_nVarCapacity += varSlots;
    data.m_nStackSize += stackSlots;
    // Headroom is twice the frame size, capped at 4096. Example: a 100-word frame asked for 5
    // variable slots gains 205 variable slots.
    const int extra = std::min(2 * data.m_nFrameSize, kMaxGrowth);
    if (!varSlots) {
        data.m_nStackSize += extra;
    } else if (!stackSlots) {
        data.m_nVarCapacity += extra;
    } else {
        // When both areas grow, the stack takes an eighth of the headroom, at most 10 slots, and
        // the variables take the rest.
        const int toStack = std::min(extra / 8, 10);
        data.m_nStackSize += toStack;
        data.m_nVarCapacity += extra - toStack;
    }
    Reallocate(oldStack, data.m_nVarCapacity + data.m_nStackSize);
}

void CSElabInfo::Reallocate(int oldStack, int words)
{
    CSElabInfoData &data = *m_pData;
    DWORD *block = new DWORD[static_cast<size_t>(words)]();
    // The variables sit right after the stack area, whose new size is already set.
    DWORD *frame = block + data.m_nStackSize;
    // The variable slots in use, and the stack area as far as both blocks hold it.
    const int used = std::min(data.m_nUsedSlots, data.m_nVarCapacity);
    std::copy(m_pVarData, m_pVarData + used, frame);
    const int stack = std::min(oldStack, data.m_nStackSize);
    // Stack slots are addressed backwards from the variable start. Copying the slots just below it
    // keeps each negative offset in place.
    std::copy(m_pVarData - stack, m_pVarData, frame - stack);
    delete[] m_pFrameBlock;
    m_pFrameBlock = block;
    m_pVarData = frame;
    data.m_nFrameSize = words;
    ResetFramePointers();
    // Each signal holds a pointer to its value slot, which has just moved. Subprogram records are
    // not repointed.
    if (!IsSubprogram())
        RepointSignals();
}

void CSElabInfo::ResetFramePointers()
{
    // Entry 0 is the record itself, whose pointer is set directly.
    for (size_t u = 1; u < m_aAllEInfos.size(); ++u)
        m_aAllEInfos[u]->ResetVarPtr(m_pVarData, static_cast<int>(u));
}

void CSElabInfo::RepointSignals()
{
    const CSBitSet &signals = m_pData->m_SignalSlots;
    for (int a = signals.First(); a >= 0; a = signals.Next(a)) {
        if (CSRTSignal *signal = CSRTSignalInSlot(m_pVarData + a))
            signal->ResetCurValuePtr(m_pVarData + a + 1);
    }
}

void CSElabInfo::FreeExtraSpace()
{
    CSElabInfoData &data = *m_pData;
    const int needed = data.m_nUsedSlots + data.m_nMaxStackDepth2;
    // Example: 50 used slots and a deepest stack of 6 need 56. A 120-word frame shrinks to 56; a
    // 58-word frame is left as it is.
    if (needed + 4 >= data.m_nFrameSize || needed >= kTrimLimit)
        return;
    const int oldStack = data.m_nStackSize;
    data.m_nVarCapacity = data.m_nUsedSlots;
    data.m_nStackSize = data.m_nMaxStackDepth2;
    Reallocate(oldStack, needed);
}

// ---------------------------------------------------------------------------------------
// Frames of re-entered subprograms

namespace {

// Activation blocks kept on the records' spare lists, over all records: a recursion or a
// re-entry takes one instead of allocating, and the total stays bounded.
constexpr int kMaxSpareFrameBlocks = 500;
// The count is shared by all records, so that kMaxSpareFrameBlocks bounds the total.
int SpareFrameBlocks = 0;

} // namespace

inline int CSElabInfo::FrameBlockSize() const
{
    // An activation block holds the deepest stack and the used variables, without headroom.
    return m_pData->m_nMaxStackDepth + m_pData->m_nUsedSlots;
}

inline DWORD *CSElabInfo::TakeFrameBlock()
{
    const int words = FrameBlockSize();
    while (!m_aSpareBlocks.empty()) {
        const CSSpareBlock spare = m_aSpareBlocks.back();
        m_aSpareBlocks.pop_back();
        --SpareFrameBlocks;
        // Spares of another size are deleted while searching for one of the current size.
        if (spare.words == words)
            return spare.block;
        delete[] spare.block; // the frame grew while code was generated
    }
    // A new block is not zeroed. _PushNewFrame fills every word of it.
    return new DWORD[static_cast<size_t>(words)];
}

inline void CSElabInfo::GiveBackFrameBlock(DWORD *block)
{
    if (SpareFrameBlocks >= kMaxSpareFrameBlocks) {
        delete[] block;
        return;
    }
    m_aSpareBlocks.push_back({block, FrameBlockSize()});
    ++SpareFrameBlocks;
}

void CSElabInfo::FreeSpareBlocks()
{
    for (const CSSpareBlock &spare : m_aSpareBlocks)
        delete[] spare.block;
    SpareFrameBlocks -= static_cast<int>(m_aSpareBlocks.size());
    m_aSpareBlocks.clear();
}

void CSElabInfo::_PushNewFrame(int copyStack)
{
    const CSElabInfoData &data = *m_pData;
    const int depth = data.m_nMaxStackDepth;
    const int used = data.m_nUsedSlots;
    DWORD *block = TakeFrameBlock();
    DWORD *frame = block + depth;
    if (copyStack) {
        // When copying the stack, the stack and variables come over in one run. Otherwise the
        // stack starts zeroed and only the variables are copied.
        std::copy(m_pVarData - depth, m_pVarData + used, block);
    } else {
        std::fill(block, frame, DWORD{0});
        std::copy(m_pVarData, m_pVarData + used, frame);
    }
    // The previous block and variable start are saved, so that _DeleteFrame or SelectFrame can
    // return to them.
    m_aSavedFrames.push_back({m_pFrameBlock, m_pVarData});
    m_pFrameBlock = block;
    m_pVarData = frame;
    ResetFramePointers();
}

inline std::vector<CSElabInfo::CSFrInfo>::iterator CSElabInfo::FindSavedFrame(DWORD *frame)
{
    // The search runs from newest to oldest, by variable start.
    for (auto saved = m_aSavedFrames.end(); saved != m_aSavedFrames.begin();) {
        --saved;
        if (saved->varData == frame)
            return saved;
    }
    CSINTERR("Could not find frame ptr");
    return m_aSavedFrames.end();
}

void CSElabInfo::_DeleteFrame(DWORD *frame, DWORD *savedFrame)
{
    // Only the current frame can be deleted.
    if (frame != m_pVarData) {
        CSINTERR("corrupted stack");
        return;
    }
    // With no saved frame named, the most recent one is restored. Otherwise the named one is
    // restored, which may lie below others when frames of re-entries end out of order.
    auto saved = savedFrame ? FindSavedFrame(savedFrame) : m_aSavedFrames.end() - 1;
    if (saved == m_aSavedFrames.end())
        return;
    // The current block goes to the spare list, or is deleted when that list is full.
    GiveBackFrameBlock(m_pFrameBlock);
    m_pFrameBlock = saved->block;
    m_pVarData = saved->varData;
    if (saved + 1 == m_aSavedFrames.end())
        m_aSavedFrames.pop_back(); // a recursion returning: the last one saved
    else
        m_aSavedFrames.erase(saved);
    ResetFramePointers();
}

namespace {

// This is the number of 32-bit words a pointer takes, for example 2 for 8-byte pointers. Each
// recursion block has this many extra words.
constexpr int kRecursionLinkWords = sizeof(DWORD *) / sizeof(DWORD);

} // namespace

void CSElabInfo::FreeFirstRecursionBlock()
{
    DWORD *listed = m_pRecursionBlocks;
    m_pRecursionBlocks = NextRecursionBlock(listed, m_nRecursionWords);
    delete[] listed;
    --m_nRecursionBlocks;
}

void CSElabInfo::RecursionStackCorrupted()
{
    CSINTERR("corrupted stack");
}

DWORD *CSElabInfo::NewRecursionBlock(int words)
{
    // A size change frees every listed block first, so the list only holds blocks of
    // m_nRecursionWords words.
    if (words != m_nRecursionWords) {
        FreeRecursionBlocks();
        m_nRecursionWords = words;
    }
    return new DWORD[static_cast<size_t>(words + kRecursionLinkWords)];
}

void CSElabInfo::FreeRecursionBlocks()
{
    // The walk relies on m_nRecursionWords still being the size of the listed blocks.
    while (DWORD *block = m_pRecursionBlocks) {
        m_pRecursionBlocks = NextRecursionBlock(block, m_nRecursionWords);
        delete[] block;
    }
    m_nRecursionBlocks = 0;
}

void CSElabInfo::SelectFrame(DWORD *frame)
{
    auto saved = FindSavedFrame(frame);
    if (saved == m_aSavedFrames.end())
        return;
    // The swap leaves the previously current frame saved in the selected one's place.
    std::swap(saved->block, m_pFrameBlock);
    std::swap(saved->varData, m_pVarData);
    ResetFramePointers();
}

void CSElabInfo::RestoreFrame(DWORD *frame)
{
    if (frame != m_pVarData)
        SelectFrame(frame);
    // Frame copies hold scalar signal values as they were when saved. The values are reloaded from
    // the signals.
    ReloadScalarSignals(m_pVarData);
}

void CSElabInfo::ReloadScalarSignals(DWORD *frame)
{
    const std::vector<int16_t> &slots = m_pData->m_aScalarSigSlots;
    for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
        DWORD *value = frame + *slot;
        const CSRTSignal *signal = CSRTSignalInSlot(value - 1);
        if (!signal)
            continue;
        // Each run-time kind is stored in its own slot form. An unknown kind reports an internal
        // error and stops the reload.
        switch (signal->GetType()) {
        case CSRTData_Byte:
            CSFrameSlot::SetInt(value, signal->GetCharValue());
            break;
        case CSRTData_Int:
            CSFrameSlot::SetInt(value, signal->GetIntValue());
            break;
        case CSRTData_Physical:
            CSFrameSlot::SetBigInt(value, signal->GetPhysicalValue());
            break;
        case CSRTData_Float:
            CSFrameSlot::SetReal(value, signal->GetFloatValue());
            break;
        default:
            CSINTERR("bad sig type");
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Composites, search

void CSElabInfo::FreeCompositesNow()
{
    // Subprogram frames are skipped.
    if (!IsSubprogram())
        ReleaseFrameComposites(m_pVarData);
}

void CSElabInfo::ReleaseFrameComposites(DWORD *frame)
{
    const CSBitSet &composites = m_pData->m_CompositeSlots;
    for (int a = composites.First(); a >= 0; a = composites.Next(a)) {
        DWORD *slot = frame + a;
        auto *value = CSFrameSlot::GetObject<CSRTComposite>(slot);
        *slot = 0; // released once, whoever deletes the record afterwards
        if (value)
            value->Deref();
    }
}

CSElabInfo *CSElabInfo::FindElabInfo(const CSSymTable *table)
{
    // The innermost scope is tried first, and within a scope the newest unit first. Only records,
    // which are their own parent, match.
    for (const CSSymTable *scope = table; scope; scope = scope->GetParent()) {
        for (int unit = GetNumElabs() - 1; unit >= 0; --unit) {
            CSElabInfoBase *entry = GetAllElabInfos()[unit];
            if (entry && entry->GetParent() == entry &&
                static_cast<CSElabInfo *>(entry)->GetSymTable() == scope)
                return static_cast<CSElabInfo *>(entry);
        }
        // The packages are children of the region of the shared package record.
        CSElabInfo *packages = GetPackagesRecord();
        // At the root scope, the shared package record answers for the scopes that its region has
        // as children.
        if (!scope->GetParent() && packages && packages->GetSymTable() &&
            packages->GetSymTable()->IsChild(scope))
            return packages;
    }
    return nullptr;
}

CSElabInfo *CSElabInfo::FindElabInfo(const CSSymbol *symbol)
{
    return symbol ? FindElabInfo(symbol->GetSymOwner()) : nullptr;
}

int CSElabInfo::HandleForwardReference(CSSymbol *symbol)
{
    // Elaboration is attempted only when a record is found. The symbol's state decides the result
    // either way.
    if (CSElabInfo *record = FindElabInfo(symbol))
        symbol->ElaborateSafe(record);
    if (symbol->IsElaborated())
        return 1;
    const std::string text = std::string("Failed to elaborate '") + CSSymbol::NameOf(symbol) + "'";
    CSINTERR(text.c_str());
    return 0;
}

// ---------------------------------------------------------------------------------------
// Run-time objects of the instance

CSArchElabData::~CSArchElabData()
{
    // The VITAL objects are released first. Components are then deleted from newest to oldest.
    m_pVitalObjects.reset();
    for (auto component = m_aComponents.rbegin(); component != m_aComponents.rend(); ++component)
        delete *component;
}

CSRTComponent *CSElabInfo::FindComponent(const CSCompInst *instantiation) const
{
    const std::vector<CSRTComponent *> &components = m_ArchData.m_aComponents;
    // The search runs from newest to oldest.
    for (auto component = components.rbegin(); component != components.rend(); ++component) {
        if ((*component)->GetCompInst() == instantiation)
            return *component;
    }
    return nullptr;
}

CSElabInfo *CSElabInfo::GetComponentInfo(int i) const
{
    return GetComponentAt(i)->GetElabInfo();
}

int CSElabInfo::GetComponentIndex(const CSElabInfo *child) const
{
    for (int i = GetNumComponents() - 1; i >= 0; --i) {
        if (GetComponentInfo(i) == child)
            return i;
    }
    // A record that is not a child gives -1.
    CSINTERR("bad child einfo");
    return -1;
}

int CSElabInfo::AddVitalObject(CSVitalObject *object)
{
    return GetVitalObjects().Add(object);
}

CSVitalObject *CSElabInfo::GetVitalObject(int i) const
{
    return m_ArchData.m_pVitalObjects ? m_ArchData.m_pVitalObjects->GetAt(i) : nullptr;
}

CSVitalObjects &CSElabInfo::GetVitalObjects()
{
    // The list is created on first use. GetVitalObject answers null until then.
    if (!m_ArchData.m_pVitalObjects)
        m_ArchData.m_pVitalObjects = std::make_unique<CSVitalObjects>();
    return *m_ArchData.m_pVitalObjects;
}

namespace {

// Bytes of frame slots and code words.
constexpr long kSlotBytes = sizeof(DWORD);
// Frame slots and code words are counted by their storage sizes.
constexpr long kCodeWordBytes = sizeof(short);
// What the list of a VITAL object costs besides the object.
constexpr long kVitalEntryBytes = 9;

} // namespace

int CSElabInfo::CountVitalObjects()
{
    int objects = 0;
    for (const CSElabInfo *record : AllElabs) {
        if (const CSVitalObjects *vital = record->m_ArchData.m_pVitalObjects.get())
            objects += vital->GetSize();
    }
    return objects;
}

long CSElabInfo::StatVitalObjects()
{
    long objects = 0, vitalBytes = 0, recordBytes = 0, frameBytes = 0, wastedBytes = 0,
         codeBytes = 0, processCodeBytes = 0;
    for (const CSElabInfo *record : AllElabs) {
        if (const CSVitalObjects *vital = record->m_ArchData.m_pVitalObjects.get()) {
            objects += vital->GetSize();
            for (int i = 0; i < vital->GetSize(); ++i)
                vitalBytes += vital->GetAt(i)->GetSize();
        }
        const CSElabInfoData &data = *record->m_pData;
        // Entry 0 is the record itself, so only the further unit entries are added.
        recordBytes += sizeof(CSElabInfo) +
                       sizeof(CSElabInfoBase) * static_cast<long>(record->m_aAllEInfos.size() - 1);
        // Unused space is the variable slots past the used ones plus the stack slots never
        // reached.
        frameBytes += kSlotBytes * data.m_nFrameSize;
        // Variable slots past the used ones, stack slots below the deepest use.
        wastedBytes += kSlotBytes * ((data.m_nVarCapacity - data.m_nUsedSlots) +
                                     (data.m_nStackSize - data.m_nMaxStackDepth));
        // Shared data and its code are counted once, under the record that owns the data.
        if (!record->IsOwnerOfData())
            continue;
        recordBytes += sizeof(CSElabInfoData);
        for (const CSCodeWords &code : data.m_aCode)
            codeBytes += kCodeWordBytes * code.GetSize();
    }
    for (int id = 0; id < CSRTProcessBase::GetNumProcesses(); ++id) {
        // Only processes of type CSRTProcess add their code size.
        if (auto *process = dynamic_cast<CSRTProcess *>(CSRTProcessBase::GetProcess(id)))
            processCodeBytes += process->GetCodeSize();
    }
    std::cout << "#Vital objects    = " << objects << "\n"
              << "#Vital size       = " << vitalBytes << "\n"
              << "#Vital total mem  = " << vitalBytes + kVitalEntryBytes * objects << "\n"
              << "#CSElabInfo total = " << recordBytes << "\n"
              << "#CSElabInfo frame = " << frameBytes << "\n"
              << "#Wasted spaced    = " << wastedBytes << "\n"
              << "#Amount of code   = " << codeBytes << "\n"
              << "#Amount proccode  = " << processCodeBytes << std::endl;
    return vitalBytes;
}

void CSElabInfo::AddGlobalConn(CSRTSource *source, CSElabInfo *record)
{
    // emplace leaves an existing entry unchanged, so a source keeps its first record.
    GlobalConns().emplace(source, record); // the first registration of a source stays
}

CSElabInfo *CSElabInfo::GetGlobalConnElabInfo(const CSRTSource *source)
{
    auto found = GlobalConns().find(source);
    return found == GlobalConns().end() ? nullptr : found->second;
}
