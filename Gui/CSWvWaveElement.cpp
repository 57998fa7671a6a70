// Time points, their sets of changes and the search for the point in effect at a time.
#include "Gui/CSWvWaveElement.h"

#include <cstring>
#include <mutex>

#include "Common/CSTightAlloc.h"
#include "Gui/CSWvWaveObject.h"

// Raised by both constructors and lowered by the destructor, whether or not the point owns its
// set.
std::atomic<long> CSWvWaveElement::m_nNumElements{0};

namespace {

// The pool of points: blocks of 4-byte granularity (raised to 8 by the allocator), pages of
// 4088 bytes, no tree of live blocks. The reader thread adds points while the interpreter's
// thread deletes databases, so the pool has a lock of its own.
struct PointPool {
    std::mutex lock;
    CSTightAlloc alloc{2, 4088, 0};
};

PointPool &ThePointPool()
{
    static PointPool *pool = new PointPool; // never destroyed: points may outlive statics
    return *pool;
}

} // namespace

// ---- CSWvWaveElementData

CSWvWaveElementData *CSWvWaveElementData::Clone() const
{
    auto *copy = new CSWvWaveElementData;
    // An empty set gets no storage. Otherwise the copy holds the same change pointers, which stay
    // shared and are not copied.
    if (GetSize() > 0) {
        copy->m_values.SetCapacity(CSLWArray<CSWvValueChange *, 1>::RoundCapacity(GetSize()));
        for (int i = 0; i < GetSize(); ++i)
            copy->m_values.Add(GetAt(i));
    }
    return copy;
}

CSWvWaveElementData::Entered CSWvWaveElementData::Enter(CSWvValueChange *change, int objectId,
                                                        bool replace)
{
    const int count = GetSize();
    // Sets are usually built in id order, so a larger id is appended without a search.
    if (count == 0 || GetAt(count - 1)->GetObject()->GetId() < objectId) {
        m_values.Add(change);
        return Entered::kAdded;
    }
    int low = 0;
    int high = count;
    // This finds the first change whose id is not below objectId. Example: ids [2, 5, 9] and
    // objectId 7 give low 2.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (GetAt(mid)->GetObject()->GetId() < objectId)
            low = mid + 1;
        else
            high = mid;
    }
    // low is below count here, because the last id is at least objectId. Example: entering 5 into
    // [2, 5, 9] gives kKept when replace is not set, and kReplaced when it is.
    if (GetAt(low)->GetObject()->GetId() == objectId) {
        if (!replace)
            return Entered::kKept;
        m_values[low] = change;
        return Entered::kReplaced;
    }
    // Example: 7 goes in at index 2, giving [2, 5, 7, 9].
    m_values.InsertAt(low, change);
    return Entered::kAdded;
}

int CSWvWaveElementData::Find(const CSWvWaveObject *object) const
{
    const int id = object->GetId();
    int low = 0;
    int high = GetSize();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (GetAt(mid)->GetObject()->GetId() < id)
            low = mid + 1;
        else
            high = mid;
    }
    // Objects with equal ids are told apart by pointer, scanning the run of that id.
    for (int i = low; i < GetSize() && GetAt(i)->GetObject()->GetId() == id; ++i) {
        if (GetAt(i)->GetObject() == object)
            return i;
    }
    return -1;
}

CSWvValueChange *CSWvWaveElementData::Remove(const CSWvWaveObject *object)
{
    const int index = Find(object);
    if (index < 0)
        return nullptr;
    CSWvValueChange *change = GetAt(index);
    m_values.Remove(change);
    return change;
}

void CSWvWaveElementData::PrepareForHash()
{
    if (GetSize() == 0)
        m_values.Free();
    else
        m_values.SetCapacity(GetSize());
}

void CSWvWaveElementData::GetHashValues(unsigned &h1, unsigned &h2) const
{
    uint64_t start = 0;
    uint64_t step = static_cast<uint64_t>(GetSize());
    for (int i = GetSize() - 1; i >= 0; --i) {
        // The pointers are hashed from the last to the first, so the same pointers in the same
        // order always give the same pair, as IsEqual requires.
        const uint64_t x = reinterpret_cast<uintptr_t>(GetAt(i)) >> 2;
        start = start ^ (start << 2) ^ x;
        step = step ^ (step << 3) ^ x;
    }
    // Each 64-bit value is folded to 32 bits by xoring its high half into its low half.
    h1 = static_cast<unsigned>(start ^ (start >> 32));
    h2 = static_cast<unsigned>(step ^ (step >> 32));
}

int CSWvWaveElementData::IsEqual(const CSWvWaveElementData *other) const
{
    if (GetSize() != other->GetSize())
        return 0;
    // Two empty sets are equal. Otherwise the pointer arrays are compared byte for byte.
    return GetSize() == 0 ||
           std::memcmp(m_values.GetData(), other->m_values.GetData(),
                       sizeof(CSWvValueChange *) * static_cast<size_t>(GetSize())) == 0;
}

// ---- CSWvWaveElement

CSWvWaveElement::CSWvWaveElement(int64_t time, int delta)
    : m_time(time), m_bits((static_cast<uint32_t>(delta) & kMaxDelta) | kOwnerBit),
      m_data(new CSWvWaveElementData)
{
    // The delta is masked to kMaxDelta, leaving the two top bits for the owner and hashed flags.
    ++m_nNumElements;
}

CSWvWaveElement::CSWvWaveElement(int64_t time, int delta, CSWvWaveElementData *data)
    : m_time(time), m_bits((static_cast<uint32_t>(delta) & kMaxDelta) | kHashedBit), m_data(data)
{
    ++m_nNumElements;
}

CSWvWaveElement::~CSWvWaveElement()
{
    // Only a set the point owns is deleted; a shared set outlives the point.
    if (IsOwner())
        delete m_data;
    --m_nNumElements;
}

void *CSWvWaveElement::operator new(size_t size)
{
    PointPool &pool = ThePointPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    void *block = pool.alloc.Allocate(static_cast<int>(size));
    // A failed allocation throws, as any operator new must, so the new-expression never goes on
    // with null.
    if (!block)
        throw std::bad_alloc();
    return block;
}

void CSWvWaveElement::operator delete(void *block)
{
    PointPool &pool = ThePointPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.alloc.Deallocate(block);
}

void CSWvWaveElement::ReplaceValues(CSWvWaveElementData *data)
{
    // The point's own set is kept when it is the one passed in. The point then shares data in any
    // case, and the hashed bit stays as it was.
    if (IsOwner() && data != m_data)
        delete m_data;
    m_data = data;
    m_bits &= ~kOwnerBit;
}

void CSWvWaveElement::Unshare()
{
    if (IsOwner()) {
        // A point that owns its set only loses its hashed mark.
        m_bits &= ~kHashedBit;
        return;
    }
    // A shared set is copied, so the other points using it keep seeing it unchanged.
    m_data = m_data->Clone();
    m_bits = (m_bits | kOwnerBit) & ~kHashedBit;
}

void CSWvWaveElement::AddWave(CSWvWaveObject *object, CSWvValueChange *change)
{
    // A null from GetHashedValueChange leaves the point unchanged.
    change = object->GetHashedValueChange(change);
    if (!change)
        return;
    using Entered = CSWvWaveElementData::Entered;
    if (m_data->Enter(change, object->GetId(), true) != Entered::kAdded)
        return; // a second change here: the point is the object's and its ancestors' already
    // Only a new entry appends the point, so each object lists each point once.
    object->AddWave(this);
    for (CSWvWaveObject *ancestor = object->GetParent(); ancestor;
         ancestor = ancestor->GetParent()) {
        // Ancestors are entered without replace, so a composite value already at this point stays.
        if (m_data->Enter(ancestor->GetCompositeValue(), ancestor->GetId(), false) !=
            Entered::kAdded)
            break; // this ancestor and those above it are already entered
        ancestor->AddWave(this);
    }
}

CSWvValueChange *CSWvWaveElement::FindValue(const CSWvWaveObject *object) const
{
    const int index = m_data->Find(object);
    return index < 0 ? nullptr : m_data->GetAt(index);
}

CSWvValueChange *CSWvWaveElement::RemoveValue(const CSWvWaveObject *object)
{
    return m_data->Remove(object);
}

// ---- the point arrays

int CSWvWaveElements::FindIndex(int64_t time, int delta, int from) const
{
    const int count = GetSize();
    // An empty array, or a first point later than the time, gives -1.
    if (count == 0 || GetAt(0)->GetTime() > time)
        return -1;
    // The search starts at from, so from must not be past the answer.
    int low = from < 0 ? 0 : from;
    int high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (GetAt(mid)->GetTime() < time)
            low = mid + 1;
        else
            high = mid;
    }
    // low: the first point at or after the time (from on).
    if (low == count || GetAt(low)->GetTime() != time)
        return low - 1;
    int index = low;
    // When even the first point at that time has a larger delta, the answer is the point before
    // it.
    if (GetAt(index)->GetDelta() > delta)
        return index - 1;
    // Deltas at one time rise, so this moves to the last one not above delta. Example: (10,0),
    // (10,2), (20,0) with time 10 and delta 1 give 0; time 15 gives 1.
    while (index + 1 < count && GetAt(index + 1)->GetTime() == time &&
           GetAt(index + 1)->GetDelta() <= delta)
        ++index;
    return index;
}

void CSWvWaveElementsOwned::Clear()
{
    // The base array never deletes points, so the owning array deletes each one before forgetting
    // them.
    for (int i = GetSize() - 1; i >= 0; --i)
        delete GetAt(i);
    RemoveAll();
}
