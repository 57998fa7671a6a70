// ACCESS cells: the slots they live in, their handles, the checked reads and the leak
// report.
#include "VhdlVM/CSRTAccess.h"

#include <cstdlib>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/CSError.h"
#include "Platform/CException.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTDebugFile.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSSimException.h"

namespace {

const CSError MsgLeaks(CSErr_Warning, "CSSIM0017",
                       "Found %d ACCESS type object(s) that were never deallocated");
const CSError MsgLeaksAtLine(CSErr_Note, "CSSIM0018",
                             "%d Leaked ACCESS object(s) allocated at this line");
const CSError MsgBadAccess(CSErr_Error, "CSSIM0020", "Access through a bad ACCESS value");

constexpr int kIndexBits = CSRTAccess::kSlotIndexBits;
constexpr DWORD kIndexMask = (DWORD{1} << kIndexBits) - 1;
constexpr DWORD kGenerationMask = 0x3F;
constexpr uint32_t kSlotsPerPage = 4096;
// A freed slot is used again only once this many others wait behind it, so that a
// stale handle meets its slot's generation again only after that many times 64
// deallocations.
constexpr uint32_t kQuarantine = 4096;

enum SlotState : uint8_t { SlotFree, SlotAllocated, SlotRegistered };

// The cell comes first: a cell's address is its slot's.
struct Slot {
    alignas(8) unsigned char cell[sizeof(CSRTAccess)];
    const short *marker; // the statement marker current at registration, or null
    uint32_t nextFree;   // the next slot of the free queue
    uint8_t generation;
    uint8_t state;
};

// The slots of all cells: pages of the C heap that live as long as the program, so
// that a cell's memory is only ever a cell and a pointer is tested without reading it.
// Slot 0 is never used: handle 0 is null.
class AccessRegistry {
public:
    static AccessRegistry &Get()
    {
        static AccessRegistry registry;
        return registry;
    }

    ~AccessRegistry()
    {
        for (Slot *page : m_pages)
            std::free(page);
    }

    void *Allocate()
    {
        uint32_t index;
        if (m_freeCount > kQuarantine) {
            index = m_freeHead;
            m_freeHead = At(index).nextFree;
            --m_freeCount;
        } else {
            index = NewSlot();
        }
        Slot &slot = At(index);
        slot.state = SlotAllocated;
        slot.marker = nullptr;
        return slot.cell;
    }

    void Release(void *cell)
    {
        uint32_t index = 0;
        Slot *slot = SlotOf(cell, &index);
        if (!slot || slot->state == SlotFree) {
            CSINTERR("Bad ACCESS cell freed");
            std::abort();
        }
        slot->state = SlotFree;
        slot->generation = static_cast<uint8_t>((slot->generation + 1) & kGenerationMask);
        slot->nextFree = 0;
        if (m_freeCount == 0)
            m_freeHead = index;
        else
            At(m_freeTail).nextFree = index;
        m_freeTail = index;
        ++m_freeCount;
    }

    // The slot whose cell is at address, with its index; null for any other address.
    Slot *SlotOf(const void *address, uint32_t *indexOut = nullptr) const
    {
        const auto at = reinterpret_cast<uintptr_t>(address);
        auto page = m_pageOf.upper_bound(at);
        if (page == m_pageOf.begin())
            return nullptr;
        --page;
        const uintptr_t offset = at - page->first;
        if (offset >= kSlotsPerPage * sizeof(Slot) || offset % sizeof(Slot) != 0)
            return nullptr;
        const uint32_t index =
            page->second * kSlotsPerPage + static_cast<uint32_t>(offset / sizeof(Slot));
        if (index == 0 || index >= m_count)
            return nullptr;
        if (indexOut)
            *indexOut = index;
        return reinterpret_cast<Slot *>(at);
    }

    void Register(const void *cell, const short *marker)
    {
        Slot *slot = SlotOf(cell);
        if (!slot || slot->state == SlotFree) {
            CSINTERR("ACCESS cell outside the registry");
            std::abort();
        }
        if (slot->state != SlotRegistered)
            ++m_live;
        slot->state = SlotRegistered;
        slot->marker = marker;
    }

    void Unregister(const void *cell)
    {
        Slot *slot = SlotOf(cell);
        if (slot && slot->state == SlotRegistered) {
            slot->state = SlotAllocated;
            --m_live;
        }
    }

    bool IsRegistered(const void *cell) const
    {
        const Slot *slot = SlotOf(cell);
        return slot && slot->state == SlotRegistered;
    }

    DWORD HandleOf(const void *cell) const
    {
        uint32_t index = 0;
        const Slot *slot = SlotOf(cell, &index);
        return slot ? index | (DWORD{slot->generation} << kIndexBits) : 0;
    }

    CSRTAccess *CellOf(DWORD handle)
    {
        const uint32_t index = handle & kIndexMask;
        if (index == 0 || index >= m_count)
            return nullptr;
        Slot &slot = At(index);
        if (slot.state != SlotRegistered || slot.generation != (handle >> kIndexBits))
            return nullptr;
        return reinterpret_cast<CSRTAccess *>(slot.cell);
    }

    int GetNumLive() const { return m_live; }

    // Every registered cell with its marker, in slot order.
    std::vector<std::pair<CSRTAccess *, const short *>> LiveCells()
    {
        std::vector<std::pair<CSRTAccess *, const short *>> cells;
        for (uint32_t index = 1; index < m_count; ++index) {
            Slot &slot = At(index);
            if (slot.state == SlotRegistered)
                cells.emplace_back(reinterpret_cast<CSRTAccess *>(slot.cell), slot.marker);
        }
        return cells;
    }

private:
    AccessRegistry() = default;

    Slot &At(uint32_t index) { return m_pages[index / kSlotsPerPage][index % kSlotsPerPage]; }
    uint32_t NewSlot()
    {
        if (m_count > kIndexMask) {
            CSINTERR("Too many ACCESS objects");
            std::abort();
        }
        if (m_count >= m_pages.size() * kSlotsPerPage) {
            auto *page = static_cast<Slot *>(std::calloc(kSlotsPerPage, sizeof(Slot)));
            if (!page)
                throw CMemoryException();
            m_pageOf.emplace(reinterpret_cast<uintptr_t>(page),
                             static_cast<uint32_t>(m_pages.size()));
            m_pages.push_back(page);
        }
        return m_count++;
    }

    std::vector<Slot *> m_pages;
    std::map<uintptr_t, uint32_t> m_pageOf; // page address -> page number
    uint32_t m_count = 1;                   // slots handed out, slot 0 included
    uint32_t m_freeHead = 0;                // free queue, oldest first
    uint32_t m_freeTail = 0;
    uint32_t m_freeCount = 0;
    int m_live = 0; // registered cells
};

} // namespace

// ---- construction and destruction

CSRTAccess::CSRTAccess(double value)
{
    m_value.real = value;
    Init(CSRTData_Float);
}

CSRTAccess::CSRTAccess(int64_t value)
{
    m_value.bigInt = value;
    Init(CSRTData_Physical);
}

CSRTAccess::CSRTAccess(int value)
{
    m_value.single = value;
    Init(CSRTData_Int);
}

CSRTAccess::CSRTAccess(const CSRTAccess *target)
{
    m_value.access = target ? target->GetWord() : 0;
    Init(CSRTData_Access);
}

CSRTAccess::CSRTAccess(CSRTFile *file)
{
    m_value.file = file;
    Init(CSRTData_File);
}

CSRTAccess::CSRTAccess(CSRTComposite *composite)
{
    composite->Ref();
    m_value.composite = composite;
    Init(composite->IsArray() ? CSRTData_Array : CSRTData_Record);
}

CSRTAccess &CSRTAccess::operator=(const CSRTAccess &other)
{
    if (this == &other)
        return *this;
    const bool registered = AccessRegistry::Get().IsRegistered(this);
    ReleaseComposite();
    m_tag = other.m_tag;
    m_value = other.m_value;
    if ((m_tag & kCompositeFlag) && m_value.composite)
        m_value.composite->Ref();
    // A cell that was not alive does not become alive by taking a value.
    if (!registered)
        m_tag &= ~kMarkMask;
    return *this;
}

CSRTAccess::~CSRTAccess()
{
    m_tag &= ~kMarkMask;
    ReleaseComposite();
    AccessRegistry::Get().Unregister(this);
}

void CSRTAccess::ReleaseComposite()
{
    if ((m_tag & kCompositeFlag) && m_value.composite)
        m_value.composite->Deref();
    m_value.composite = nullptr;
}

void CSRTAccess::SetTag(CSRTDataType type)
{
    m_tag = kMark | (static_cast<uint32_t>(type) << kTypeShift);
    if (CSRTIsCompositeKind(type))
        m_tag |= kCompositeFlag;
}

void CSRTAccess::Init(CSRTDataType type)
{
    SetTag(type);
    Register();
}

void CSRTAccess::Register()
{
    AccessRegistry::Get().Register(this, CSCurrentStatement);
}

void *CSRTAccess::operator new(size_t bytes)
{
    if (bytes != sizeof(CSRTAccess)) {
        CSINTERR("Bad ACCESS cell size");
        std::abort();
    }
    return AccessRegistry::Get().Allocate();
}

void CSRTAccess::operator delete(void *cell)
{
    if (cell)
        AccessRegistry::Get().Release(cell);
}

// ---- checks and reads

int CSRTAccess::IsValid() const
{
    // The registry first: the tag of a cell that is not alive is not looked at.
    if (!AccessRegistry::Get().IsRegistered(this))
        return 0;
    return IsLive();
}

DWORD CSRTAccess::GetWord() const
{
    return AccessRegistry::Get().HandleOf(this);
}

const CSRTAccess *CSRTAccess::Checked(const CSRTAccess *cell, int type)
{
    if (!cell || !cell->IsValid())
        BadAccess();
    const int kind = cell->GetType();
    const bool matches = type == CSRTData_Int     ? kind == CSRTData_Byte || kind == CSRTData_Int
                         : type == CSRTData_Array ? CSRTIsCompositeKind(kind)
                                                  : kind == type;
    if (!matches)
        BadAccess();
    return cell;
}

int32_t CSRTAccess::GetSingle(const CSRTAccess *cell)
{
    return Checked(cell, CSRTData_Int)->m_value.single;
}

double CSRTAccess::GetFloat(const CSRTAccess *cell)
{
    return Checked(cell, CSRTData_Float)->m_value.real;
}

int64_t CSRTAccess::GetBigInt(const CSRTAccess *cell)
{
    return Checked(cell, CSRTData_Physical)->m_value.bigInt;
}

void CSRTAccess::SetScalar(CSRTAccess *cell, const DWORD *value)
{
    if (!cell || !cell->IsValid())
        BadAccess();
    switch (cell->GetType()) {
    case CSRTData_Byte:
    case CSRTData_Int:
        cell->m_value.single = static_cast<int32_t>(value[0]);
        return;
    case CSRTData_Access:
        cell->m_value.access = value[0];
        return;
    case CSRTData_Float:
        cell->m_value.real = CSFrameSlot::GetReal(value);
        return;
    case CSRTData_Physical:
        cell->m_value.bigInt = CSFrameSlot::GetBigInt(value);
        return;
    default:
        BadAccess();
    }
}

CSRTFile *CSRTAccess::GetFile(const CSRTAccess *cell)
{
    return Checked(cell, CSRTData_File)->m_value.file;
}

DWORD CSRTAccess::GetAccess(const CSRTAccess *cell)
{
    return Checked(cell, CSRTData_Access)->m_value.access;
}

CSRTComposite *CSRTAccess::GetComposite(const CSRTAccess *cell)
{
    CSRTComposite *composite = Checked(cell, CSRTData_Array)->m_value.composite;
    if (composite)
        composite->Ref();
    return composite;
}

void CSRTAccess::ReplaceComposite(CSRTComposite *composite)
{
    ReleaseComposite();
    m_value.composite = composite;
    if (composite) {
        const CSRTDataType type = composite->IsArray() ? CSRTData_Array : CSRTData_Record;
        m_tag = (m_tag & kMarkMask) | kCompositeFlag | (static_cast<uint32_t>(type) << kTypeShift);
    }
}

CSRTAccess *CSRTAccess::FromWord(DWORD word)
{
    return word ? AccessRegistry::Get().CellOf(word) : nullptr;
}

void CSRTAccess::Deallocate(DWORD &word)
{
    if (word == 0)
        return; // DEALLOCATE of null does nothing. LRM 93 3.3.2
    CSRTAccess *cell = FromWord(word);
    if (!cell)
        BadAccess();
    delete cell;
    word = 0;
}

void CSRTAccess::BadAccess()
{
    CSRTRunTimeError(MsgBadAccess, CSSimException::BadAccess);
}

int CSRTAccess::GetNumLive()
{
    return AccessRegistry::Get().GetNumLive();
}

// ---- the leak report

namespace {

// A cell designating a string (or a bit vector) with no element: WRITELINE leaves one in each
// LINE it writes (LRM 93 14.3), so the last line a design writes would be reported otherwise.
bool HoldsNullByteArray(const CSRTAccess *cell)
{
    if (cell->GetType() != CSRTData_Array)
        return false;
    const auto *array = static_cast<const CSRTArray *>(cell->GetCompositeUnsafe());
    return array && array->GetElementType() == CSRTData_Byte && array->GetSize() == 0;
}

} // namespace

void CSRTAccess::CheckLeaks()
{
    AccessRegistry &registry = AccessRegistry::Get();
    if (registry.GetNumLive() == 0)
        return;
    // Counts by allocating statement, in the order the statements first appear. Every cell
    // goes, also those that are not reported.
    int leaked = 0;
    std::vector<std::pair<const short *, int>> counts;
    std::unordered_map<const short *, size_t> position;
    for (const auto &[cell, marker] : registry.LiveCells()) {
        if (!HoldsNullByteArray(cell)) {
            ++leaked;
            if (marker) {
                auto [at, added] = position.emplace(marker, counts.size());
                if (added)
                    counts.emplace_back(marker, 0);
                ++counts[at->second].second;
            }
        }
        delete cell;
    }
    if (leaked == 0)
        return;
    MsgLeaks.PrintSource(nullptr, leaked);
    for (const auto &[marker, count] : counts) {
        CSRTDbgLineInfo *line = nullptr;
        if (const CSRTDebugFile *file = CSRTDebugFile::FindMarker(marker, line))
            MsgLeaksAtLine.PrintSourceL(file->GetName(), line->GetLineNum(), count);
        else
            MsgLeaksAtLine.PrintSource(nullptr, count);
    }
}
