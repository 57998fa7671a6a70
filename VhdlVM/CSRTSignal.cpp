// Run-time signals: the stores and the type records, construction and destruction,
// names, effective values with their events and activity, range checks, source lists,
// finalisation, initial values and the generic updates.
#include "VhdlVM/CSRTSignal.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSMemoryHeap.h"
#include "Common/CSOpenHash.h"
#include "Common/CSRTRef.h"
#include "Common/CSStringHash.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTImplicitSignalHandler.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTResFunc.h"
#include "VhdlVM/CSRTScalarRange.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/VhdlVMInternal.h"

// Keeps the run-time state of every signal: its current, driving and last values, its sources, its
// readers, and its marks of activity and events in the current cycle. Each signal joins AllSignals
// when it is constructed. DestroyAllSignals deletes them from there and empties the shared stores
// that signals point into: scalar values, drive records, complex fields and type records. After
// elaboration, Finalize settles each signal's mapping, flags and driver type. The kernel then
// calls UpdateDrivingValue2 and the effective-value updates, whose setters store a new value in
// the signal and in its collapsed dependents before they mark events and schedule readers. Range
// checks run on stored driving values and end the run when they fail.
std::vector<CSRTSignalLW *> CSRTSignalLW::AllSignals;
// Stamp of the current cycle, kept in each signal's state word above its state bits. SetSigEvents
// writes ActivityStamp | State_Event, so a mark counts only while the word carries the present
// stamp. Moving the stamp on clears every mark at once without touching any signal.
uint32_t CSRTSignalLW::ActivityStamp = 1u << 2;
// Eight-byte sink for dependents that keep no last value. It is as wide as the widest scalar
// (ScalarBytes gives at most 8), so a store of any scalar type into it stays inside it.
int64_t CSRTSignal::UnkeptLastValue = 0;
// Per-type stores for the driving and last values of top-level scalar signals. InitOtherValues
// takes one slot for each, and DestroyAllSignals empties them.
CSBigArray<unsigned char, unsigned char, 8> CSRTSignal::CharValues;
CSBigArray<int32_t, int32_t, 8> CSRTSignal::IntValues;
CSBigArray<int64_t, int64_t, 8> CSRTSignal::PhysicalValues;
CSBigArray<double, double, 8> CSRTSignal::FloatValues;
// Drive records and complex fields, created on demand by GetDrvInfo and GetComplexFields. A signal
// keeps a pointer to its element and stores nothing when it needs neither.
CSBigArray<CSRTSignalDrvInfo, const CSRTSignalDrvInfo &, 8> CSRTSignal::AllDrvInfos;
CSBigArray<CSRTSignalComplexFields, const CSRTSignalComplexFields &, 8>
    CSRTSignal::AllComplexFields;
// Type records shared by every signal with the same parse type and resolution binding. They are
// reached through TypeInfoHash, which points into this store.
CSBigArray<CSRTSignalTypeInfo, const CSRTSignalTypeInfo &, 8> CSRTSignalTypeInfo::AllTypeInfos;

// A signal keeps three cache lines with its times inside: an event writes them in the line
// that its new value has just read.
static_assert(sizeof(CSRTSignal) == 192 && sizeof(CSRTSignalElement) == 192,
              "a signal and an element fill three cache lines");

using rtinternal::LoadUnaligned;
using rtinternal::StoreUnaligned;

namespace {

const CSError MsgOutOfRange(CSErr_Error, "CSSIM0044",
                            "Value %s is out of range (%s %s %s) for identifier '%s'");
const CSError MsgUnresolvedSources(CSErr_Error, "CSVHE0001",
                                   "Unresolved signal '%s' has more than one source");
const CSError MsgBufferSources(CSErr_Error, "CSVHE0002",
                               "Signal '%s' of mode BUFFER has more than one source");
const CSError
    MsgBufferConnection(CSErr_Error, "CSVHE0032",
                        "Signal '%s' connected to a component port of mode BUFFER must have "
                        "exactly one source.");

// Whether a new value is an event. Reals compare as numbers (0.0 = -0.0), and NaN
// replaced by NaN is no event; any other change from or to NaN is one, so that a signal
// never stays stuck at NaN.
bool Differs(double old, double value)
{
    // Example: 0.0 against -0.0 compares equal, so there is no event. NaN against NaN fails the
    // first test, but both values are unequal to themselves, so the result is false. 1.0 against
    // NaN gives true.
    if (old == value)
        return false;
    return !(old != old && value != value);
}

// Bytes, integers and physical values compare exactly, with no special case.
template <class T> bool Differs(T old, T value)
{
    return old != value;
}

template <class T, class Store> T *NewStoreSlot(Store &store, T value)
{
    // Appends the value to the store and returns the address of the new element. That address is
    // what the signal keeps as its driving or last value.
    return &store.ElementAt(store.Add(value));
}

// Bytes of a scalar value of the data type.
size_t ScalarBytes(int type)
{
    // Byte-enum values take 1 byte and integers 4. Every other type, physical and real included,
    // takes 8.
    switch (type) {
    case CSRTData_Byte:
        return 1;
    case CSRTData_Int:
        return 4;
    default:
        return 8;
    }
}

// Copies exactly the width of the scalar type, so a byte signal never writes past its one-byte
// slot.
void CopyScalar(void *to, const void *from, int type)
{
    std::memcpy(to, from, ScalarBytes(type));
}

// Current simulation time, read from the kernel by every marking of activity or events.
int64_t NowTime()
{
    return CSRTKernel::CurrentTime;
}

const CSRTDeclInfo &Decl()
{
    return CSRTDeclInfo::Get();
}

// ---- source-list records

constexpr int kClassShift = 30;
// classAndUpper packs two fields. Bits 30 and 31 hold the count class. Bits 0 to 29 hold the upper
// connection's raw reference shifted right by two (see SetUpper and GetUpperConn).
constexpr DWORD kUpperMask = 0x3FFFFFFF;
// With no source, `sources` is zero. With one, it is that source's raw reference. With more, it
// refers to a heap SourceList, so a signal with a single source needs no list.
enum { kNoSource = 0, kOneSource = 1, kSourceArray = 2 };

using SourceList = CSLWArray<CSRTSource *, 0>;

// The count class is the top two bits. It equals the number of sources for zero or one, and
// kSourceArray means the list holds the count.
int CountClass(const CSRTSignalDrvInfo &info)
{
    return static_cast<int>(info.classAndUpper >> kClassShift);
}

// Rewrites only the class bits and keeps the upper connection's 30 bits.
void SetCountClass(CSRTSignalDrvInfo &info, int countClass)
{
    info.classAndUpper =
        (info.classAndUpper & kUpperMask) | (static_cast<DWORD>(countClass) << kClassShift);
}

// SingleSource and SourceArray decode the same field. The caller must have checked the count class
// first, because the raw value means a different object in each case.
CSRTSource *SingleSource(const CSRTSignalDrvInfo &info)
{
    return CSRTRef<CSRTSource>::FromRaw(info.sources).Get();
}

SourceList *SourceArray(const CSRTSignalDrvInfo &info)
{
    return CSRTRef<SourceList>::FromRaw(info.sources).Get();
}

// The one-pointer holder of a source array, on the run-time heap.
SourceList *NewSourceArray()
{
    // The list holder is built in place on memory from the run-time manager. FreeSourceArray
    // undoes this in reverse order: first the list's storage, then its destructor, then the
    // memory.
    return new (CSRTMemoryManager::AllocOne(sizeof(SourceList))) SourceList;
}

void FreeSourceArray(SourceList *list)
{
    list->Free();
    list->~SourceList();
    CSRTMemoryManager::FreeOne(list);
}

// Moves a signal up through the three shapes. Example: a signal with one source D1 that gets
// driver D2 at the front becomes the list [D2, D1] in class kSourceArray. A list never goes back
// to a single source here. AddDriver inserts at the front, so the driver searches look at source 0
// first.
void InsertSource(CSRTSignalDrvInfo &info, CSRTSource *source, bool atFront)
{
    switch (CountClass(info)) {
    case kNoSource:
        info.sources = CSRTRef<CSRTSource>(source).GetRaw();
        SetCountClass(info, kOneSource);
        break;
    case kOneSource: {
        CSRTSource *old = SingleSource(info);
        SourceList *list = NewSourceArray();
        list->Add(atFront ? source : old);
        list->Add(atFront ? old : source);
        info.sources = CSRTRef<SourceList>(list).GetRaw();
        SetCountClass(info, kSourceArray);
        break;
    }
    default: {
        SourceList *list = SourceArray(info);
        if (atFront)
            list->InsertAt(0, source);
        else
            list->Add(source);
        break;
    }
    }
}

// A source goes with its signal; a shared connection with its last reference.
void ReleaseSource(CSRTSource *source)
{
    // A component connection can be a source of several signals, so it is dereferenced. Any other
    // source belongs to this signal alone and is deleted.
    if (auto *connection = dynamic_cast<CSRTCompConn *>(source))
        connection->Deref();
    else
        delete source;
}

// A list without elements is freed; one with room to spare moves to a block of its size.
template <class T> void Shrink(CSLWArray<T, 0> &list)
{
    // Called once lists stop growing, at the end of Finalize. An empty list gives up its block
    // entirely.
    if (list.GetSize() == 0)
        list.Free();
    else if (list.GetCapacity() > list.GetSize())
        list.SetCapacity(list.GetSize());
}

// ---- range checks

struct RangeTexts {
    CString value, left, right;
};

// Enumeration values print as their literal when the declaration info has one for this value;
// otherwise they print as decimals.
CString IntText(int value, const CSRTSignal *signal)
{
    if (const char *literal = Decl().GetEnumLiteral(signal->GetParseType(), value))
        return CString(literal);
    CString text;
    text.Format("%d", value);
    return text;
}

CString BigIntText(int64_t value)
{
    CString text;
    text.Format("%lld", static_cast<long long>(value));
    return text;
}

// Sixteen significant digits keep nearby reals apart in the message.
CString RealText(double value)
{
    CString text;
    text.Format("%.16g", value);
    return text;
}

// Reports CSSIM0044 and ends the program. The list file and the wave stream are flushed
// first, so that everything simulated up to the error stays in them; the installable exit
// function ends the run. If it returns, the run ends with the range-check exception.
[[noreturn]] void ReportOutOfRange(CSRTSignal *signal, const RangeTexts &texts, int step)
{
    // The name comes from the first driver's instance path when there is one, so the message names
    // the instance that drove the value.
    const CString name = signal->GetFullNameFromDriver();
    MsgOutOfRange.PrintSymbol(signal->GetParseName(), texts.value.c_str(), texts.left.c_str(),
                              step > 0 ? "TO" : "DOWNTO", texts.right.c_str(), name.c_str());
    CSRTKernel::FlushOutputs();
    CSSafeExit(1);
    throw CSSimException(CSSimException::RangeCheck);
}

// The value and the bounds in words, out of line: a passing check stays a few compares
// without the texts' frame.
template <class T, class Text>
[[noreturn]] [[gnu::noinline]] void ReportValueOutOfRange(CSRTSignal *signal, T value,
                                                          const CSRTScalarRange<T> &range,
                                                          Text text)
{
    // A positive direction prints TO and any other prints DOWNTO. The value and both bounds go
    // through the same text function.
    ReportOutOfRange(signal, {text(value), text(range.left), text(range.right)},
                     range.direction);
}

} // namespace

// ---- the type records

namespace {

// Created on the first lookup and destroyed by RemoveAll. Being a unique_ptr, it starts again
// empty for the next design.
std::unique_ptr<CSOpenHash<CSRTSignalTypeInfo>> &TypeInfoHash()
{
    static std::unique_ptr<CSOpenHash<CSRTSignalTypeInfo>> table;
    return table;
}

} // namespace

// Both the start and the step mix the binding pointer with the type pointer, shifted by different
// amounts. Records of one type with different bindings therefore probe different slots.
void CSRTSignalTypeInfo::GetHashValues(unsigned int &start, unsigned int &step) const
{
    const auto type = reinterpret_cast<uintptr_t>(m_parseType);
    const auto binding = reinterpret_cast<uintptr_t>(m_resFunc);
    start = static_cast<unsigned int>(binding ^ (type >> 2));
    step = static_cast<unsigned int>(binding ^ (type >> 4));
}

// A probe on the stack is hashed and compared. On a miss, the lambda copies it into AllTypeInfos,
// and the table keeps that stored copy's address, never the probe's.
CSRTSignalTypeInfo *CSRTSignalTypeInfo::GetTypeInfo(const CSType *parseType, CSRTResFunc *resFunc)
{
    auto &table = TypeInfoHash();
    if (!table)
        table = std::make_unique<CSOpenHash<CSRTSignalTypeInfo>>(5, 0.75f);
    CSRTSignalTypeInfo probe(parseType, resFunc);
    return table->FindOrAdd(&probe, [](CSRTSignalTypeInfo *fresh) {
        return &AllTypeInfos.ElementAt(AllTypeInfos.Add(*fresh));
    });
}

void CSRTSignalTypeInfo::RemoveAll()
{
    // The table points into the store: both go together, so that a later design never
    // finds a record of an earlier one.
    TypeInfoHash().reset();
    // Clearing the store after the table means no lookup can reach a stored record once the store
    // is gone.
    AllTypeInfos.RemoveAll();
}

// ---- CSRTSignalLW

CSRTSignalLW::CSRTSignalLW(CSRTDataType type, const CSName *name, void *value, CSRTSignal *parent)
    : m_name(name), m_value(value), m_id(static_cast<int>(AllSignals.size())), m_dataType(static_cast<uint8_t>(type))
{
    // m_id was taken as the vector's size before this push, so AllSignals[m_id] is this signal.
    AllSignals.push_back(this);
    if (parent) {
        m_parent = parent;
        SetFlag(CSSig_HasParent);
    }
    // Only a declared name whose usage flags include the last-value attribute asks for a previous
    // value.
    if (name && (Decl().GetUsageFlags(name) & CSSignal::CSSigLastValueAttr))
        SetFlag(CSSig_NeedsPrevValue);
    // The composite learns which signal owns it. DupElab later sets this back for the model,
    // because this constructor takes it over.
    if (IsComposite()) {
        if (CSRTComposite *composite = GetCompositeValue())
            composite->SetSigOwner(this);
    }
}

CSRTSignalLW::~CSRTSignalLW()
{
    m_readers.Free();
}

// Follows parents to the top. The root is always a full CSRTSignal, which is what the cast relies
// on.
CSRTSignal *CSRTSignalLW::GetRootParent()
{
    CSRTSignalLW *root = this;
    while (root->GetParent())
        root = root->GetParent();
    return static_cast<CSRTSignal *>(root);
}

// Elements carry the root's name, so messages and declaration lookups use the declared signal.
const CSName *CSRTSignalLW::GetParseName() const
{
    const CSRTSignalLW *root = this;
    while (root->GetParent())
        root = root->GetParent();
    return root->m_name;
}

// The root writes its name first, then each level appends its suffix on the way back down. An
// element two levels down reads as the root name, the parent's suffix, then its own suffix. A root
// with no name starts from an empty string.
void CSRTSignalLW::GetSignalName(CString &out) const
{
    if (const CSRTSignal *parent = GetParent()) {
        parent->GetSignalName(out);
    } else {
        out = m_name && m_name->GetNameStr() ? m_name->GetNameStr() : "";
    }
    out += GetSuffix();
}

// Values are read and written through the unaligned helpers throughout, so m_value may point at
// any byte.
int64_t CSRTSignalLW::GetPhysicalValue() const
{
    return LoadUnaligned<int64_t>(m_value);
}

double CSRTSignalLW::GetFloatValue() const
{
    return LoadUnaligned<double>(m_value);
}

CSRTComposite *CSRTSignalLW::GetCompositeValue() const
{
    // m_value points at a frame slot holding the composite. A signal with no slot yields null,
    // which callers test.
    return m_value ? CSFrameSlot::GetObject<CSRTComposite>(static_cast<const DWORD *>(m_value))
                   : nullptr;
}

CSRTArray *CSRTSignalLW::GetArrayValue() const
{
    return static_cast<CSRTArray *>(GetCompositeValue());
}

CSRTRecord *CSRTSignalLW::GetRecordValue() const
{
    return static_cast<CSRTRecord *>(GetCompositeValue());
}

// Rewrites only the slot: no event is marked and no reader is scheduled.
void CSRTSignalLW::WriteValueUnsafe(CSRTComposite *value)
{
    CSFrameSlot::SetObject(static_cast<DWORD *>(m_value), value);
}

void CSRTSignalLW::AddProcessRaw(int processId)
{
    // Processes join in the order of their ids as elaboration creates them: while the list
    // ascends, an id above its last one is new and joins without a search.
    ClearFlag(CSSig_ReaderMarks);
    // Example: with readers [2, 5], adding 7 appends without a search. Adding 5 returns at once.
    // Adding 3 searches, appends to give [2, 5, 3], and sets ReadersUnordered, so every later
    // addition searches. An emptied list starts ordered again.
    const int count = m_readers.GetSize();
    if (count == 0)
        ClearFlag(CSSig_ReadersUnordered);
    else if (m_readers[count - 1] == processId)
        return;
    else if ((m_flags & CSSig_ReadersUnordered) || processId < m_readers[count - 1]) {
        for (int i = count - 2; i >= 0; --i) {
            if (m_readers[i] == processId)
                return;
        }
        SetFlag(CSSig_ReadersUnordered);
    }
    m_readers.Add(processId);
}

void CSRTSignalLW::RemoveProcessRaw(int processId)
{
    // Any change to the reader set voids the marks that MarkReadersIdleAlike set.
    ClearFlag(CSSig_ReaderMarks);
    m_readers.Remove(processId);
}

// Sets ReadersPlain when every reader has no idle wake, and ReadersIdleAlike when all share the
// same test and value. It sets neither when the first reader goes through the kernel or any reader
// differs, and ScheduleProcesses then reads each reader's wake.
void CSRTSignalLW::MarkReadersIdleAlike()
{
    ClearFlag(CSSig_ReaderMarks);
    const int count = m_readers.GetSize();
    if (count == 0)
        return;
    const CSRTProcessBase::IdleWake wake = CSRTProcessBase::WakeOf(m_readers[0]);
    if (wake.test == CSRTProcessBase::kWakeThroughKernel)
        return;
    for (int i = 1; i < count; ++i) {
        const CSRTProcessBase::IdleWake other = CSRTProcessBase::WakeOf(m_readers[i]);
        if (other.test != wake.test || other.value != wake.value)
            return;
    }
    SetFlag(wake.test == CSRTProcessBase::kNoIdleWake ? CSSig_ReadersPlain
                                                      : CSSig_ReadersIdleAlike);
}

// Used by DirectUpdate, which schedules each reader through the kernel, one by one.
void CSRTSignalLW::ScheduleReader(int processId)
{
    CSRTKernel::ScheduleProcess(processId);
}

namespace {

// Every reader the kernel's way: before the table of wakes is made.
[[gnu::noinline]] void ScheduleThroughKernel(const int *readers, int count)
{
    // Walks from the last reader to the first, like the other scheduling loops.
    for (int i = count - 1; i >= 0; --i)
        CSRTKernel::ScheduleProcess(readers[i]);
}

// The readers from index down once one of them goes the kernel's way, which may append to
// the next delta's list itself: each through the list's and the set's own operations.
[[gnu::noinline]] void ScheduleReadersFrom(const int *readers, int index,
                                           CSRTProcessBase::WakeTable wakes, int32_t value)
{
    // Here the list may already have been grown by the kernel, so each append goes through Add and
    // Set, not the raw pointers of ScheduleByWakes.
    for (int i = index; i >= 0; --i) {
        const int id = readers[i];
        const CSRTProcessBase::IdleWake wake = wakes.Of(id);
        if (wake.test == CSRTProcessBase::kWakeThroughKernel) {
            CSRTKernel::ScheduleProcess(id);
        } else if (!CSRTKernel::SchProcs.Get(id) && !CSRTProcessBase::IsIdleFor(wake, value)) {
            CSRTKernel::SchNormalProcs.Add(id);
            CSRTKernel::SchProcs.Set(id);
        }
    }
}

// Room in the next delta's list for count more, then the scheduling again.
[[gnu::noinline]] void GrowNextThenSchedule(const CSRTSignalLW *signal, int count)
{
    // Rounds the capacity up before calling ScheduleProcesses again, which on this second call
    // finds room and takes a fast path.
    CSLWArray<int, 1> &next = CSRTKernel::SchNormalProcs;
    next.SetCapacity(CSLWArray<int, 1>::RoundCapacity(next.GetSize() + count));
    signal->ScheduleProcesses();
}

// The readers by their wakes, the next delta's list having room for all: each common one
// joins it unless it is scheduled already or idle for the signal's new value; from the
// first that is not common on, the rest go through ScheduleReadersFrom.
[[gnu::noinline]] void ScheduleByWakes(const int *readers, int count, int32_t value)
{
    // Writes straight into the next delta's storage and into the byte set of scheduled processes.
    // SchProcs prevents a process from being listed twice within one delta.
    const CSRTProcessBase::WakeTable wakes = CSRTProcessBase::Wakes();
    CSLWArray<int, 1> &next = CSRTKernel::SchNormalProcs;
    int *list = next.GetData();
    int size = next.GetSize();
    BYTE *scheduled = CSRTKernel::SchProcs.GetBytes();
    for (int i = count - 1; i >= 0; --i) {
        const int id = readers[i];
        const CSRTProcessBase::IdleWake wake = wakes.Of(id);
        if (wake.test == CSRTProcessBase::kWakeThroughKernel) [[unlikely]] {
            // The size written so far must be committed before the kernel may append to the same
            // list.
            next.SetSize(size);
            ScheduleReadersFrom(readers, i, wakes, value);
            return;
        }
        if (!scheduled[id] && !CSRTProcessBase::IsIdleFor(wake, value)) {
            list[size++] = id;
            scheduled[id] = 1;
        }
    }
    next.SetSize(size);
}

} // namespace

void CSRTSignalLW::ScheduleProcesses() const
{
    // A clock's event schedules every process sensitive to it: the common reader, neither
    // the monitor, a probe nor postponed, joins the next delta's list here; the others go
    // the kernel's way. Until the table of wakes is made (after the initialisation cycle)
    // every reader goes the kernel's way. Every call made here ends the function, so that
    // what it holds stays in registers that need no saving.
    const int *readers = m_readers.GetData();
    const int count = m_readers.GetSize();
    if (count == 0)
        return;
    // A reader mark is set only once the table is made (MarkReadersIdleAlike).
    const uint32_t marks = m_flags & CSSig_ReaderMarks;
    if (marks == 0 && CSRTProcessBase::IdleWakes.empty()) {
        ScheduleThroughKernel(readers, count);
        return;
    }
    // The next delta's list has room for every reader first, so that the loops append
    // through a pointer of their own.
    CSLWArray<int, 1> &next = CSRTKernel::SchNormalProcs;
    // ScheduleByWakes and the plain loop below never grow the list, so room for all count readers
    // is ensured first.
    if (next.GetCapacity() - next.GetSize() < count) {
        GrowNextThenSchedule(this, count);
        return;
    }
    // A process that would only test this signal and end stays asleep (IsIdleFor): the wakes
    // are read unless no reader has one.
    if (marks != CSSig_ReadersPlain) {
        // Only byte and integer signals give IsIdleFor a value; every other type tests against 0.
        int32_t value = 0;
        if (m_dataType == CSRTData_Byte)
            value = *static_cast<const uint8_t *>(m_value);
        else if (m_dataType == CSRTData_Int)
            std::memcpy(&value, m_value, sizeof value);
        if (marks == 0) {
            ScheduleByWakes(readers, count, value);
            return;
        }
        // All readers share one wake, so the first one's test decides for all. If it is idle, no
        // reader is scheduled.
        if (CSRTProcessBase::IsIdleFor(CSRTProcessBase::WakeOf(readers[0]), value))
            return;
    }
    // Readers without idle wake, or all alike and not idle, as tested: each is scheduled
    // unless it is already.
    int *list = next.GetData();
    int size = next.GetSize();
    BYTE *scheduled = CSRTKernel::SchProcs.GetBytes();
    for (int i = count - 1; i >= 0; --i) {
        const int id = readers[i];
        if (!scheduled[id]) {
            list[size++] = id;
            scheduled[id] = 1;
        }
    }
    next.SetSize(size);
}

void CSRTSignalLW::ClearAllSigActivity()
{
    // Each cycle moves the stamp past the state bits, so every old mark goes stale at once. When
    // the sum reaches zero, a stale stamp could match again, so every state word is cleared and
    // the stamp restarts just above the state bits.
    ActivityStamp += kStateBits + 1;
    if (ActivityStamp != 0) [[likely]]
        return;
    for (CSRTSignalLW *signal : AllSignals) {
        if (signal)
            signal->m_stateWord = 0;
    }
    ActivityStamp = kStateBits + 1;
}

// ---- construction and destruction

CSRTSignal::CSRTSignal(CSRTDataType type, void *value, CSRTSignal **out, const CSName *declared,
                       const CSType *parseType, CSRTSignal *parent, int index)
    : CSRTSignalLW(type, declared, value, parent), m_mapping(this),
      m_typeInfo(CSRTSignalTypeInfo::GetTypeInfo(parseType, nullptr))
{
    // The caller's pointer receives the signal before the rest of construction runs.
    if (out)
        *out = this;
    // An element is a register when its parent is; a declared signal is one when its guard kind
    // says so.
    if (parent ? parent->IsRegister() : Decl().GetGuardKind(declared) == CSGuard_Register)
        SetFlag(CSSig_Register);
    AdjustCurValueType(parent);
    // A type without a resolution function makes the signal unresolved. An accelerated function,
    // allowed by bit 0 of CSGlobalAccelOk, selects the table path that Finalize may narrow to
    // StdLogicSingle.
    const CSSymbol *resolution = parseType ? parseType->GetResolutionFunc() : nullptr;
    if (!resolution)
        SetFlag(CSSig_Unresolved);
    else if ((CSGlobalAccelOk & 1) && resolution->IsAccelerated())
        SetFlag(CSSig_StdLogicTable);
    // Signals of mode IN get no drive record here; GetDrvInfo creates one later if any source is
    // added.
    if (Decl().GetMode(declared) != CSMode_In)
        m_drvInfo = &AllDrvInfos.ElementAt(AllDrvInfos.Add(CSRTSignalDrvInfo{0, 0}));
    // A negative index means no element position, so the signal gets its own stores here.
    // CSRTSignalElement calls InitOtherValues from its own constructor with its index.
    if (index < 0)
        InitOtherValues(index);
}

void CSRTSignal::AdjustCurValueType(CSRTSignal *parent)
{
    // Byte-enum types are kept in one byte for top-level signals and record fields; array elements
    // keep their type. The flag records that the adjustment was made.
    if ((!parent || parent->GetType() == CSRTData_Record) && Decl().IsByteEnumType(GetParseType()))
        m_dataType = CSRTData_Byte;
    SetFlag(CSSig_TypeAdjusted);
}

void CSRTSignal::InitOtherValues(int index)
{
    if (CSRTSignal *parent = GetParent()) {
        // An element's driving and last values are its elements of the parent's.
        auto element = [&](void *composite) -> void * {
            if (!composite)
                return nullptr;
            void *at = nullptr;
            if (parent->GetType() == CSRTData_Array) {
                at = static_cast<CSRTArray *>(composite)->GetElementAt(index);
                if (IsComposite())
                    return static_cast<CSRTRef<CSRTComposite> *>(at)->Get();
            } else if (parent->GetType() == CSRTData_Record) {
                auto *record = static_cast<CSRTRecord *>(composite);
                if (IsComposite())
                    return record->GetCompositeField(index);
                at = record->GetField(index);
            } else {
                CSINTERR("Bad parent");
            }
            return at;
        };
        m_drivingValue = element(parent->m_drivingValue);
        m_lastValue = element(parent->m_lastValue);
        return;
    }
    // Each top-level scalar takes two new store slots seeded with its current value. An integer
    // signal at 7 starts with driving value 7 and last value 7.
    switch (GetType()) {
    case CSRTData_Byte:
        m_drivingValue = NewStoreSlot(CharValues, static_cast<unsigned char>(GetCharValue()));
        m_lastValue = NewStoreSlot(CharValues, static_cast<unsigned char>(GetCharValue()));
        break;
    case CSRTData_Int:
        m_drivingValue = NewStoreSlot(IntValues, static_cast<int32_t>(GetIntValue()));
        m_lastValue = NewStoreSlot(IntValues, static_cast<int32_t>(GetIntValue()));
        break;
    case CSRTData_Physical:
        m_drivingValue = NewStoreSlot(PhysicalValues, GetPhysicalValue());
        m_lastValue = NewStoreSlot(PhysicalValues, GetPhysicalValue());
        break;
    case CSRTData_Float:
        m_drivingValue = NewStoreSlot(FloatValues, GetFloatValue());
        m_lastValue = NewStoreSlot(FloatValues, GetFloatValue());
        break;
    case CSRTData_Array:
    case CSRTData_Record:
        // A composite signal with no current value gets no driving or last composite; the
        // destructor and Finalize test for null.
        if (CSRTComposite *current = GetCompositeValue()) {
            m_drivingValue = current->MakeVarComposite();
            m_lastValue = current->MakeVarComposite();
        }
        break;
    default:
        CSINTERR("bad signal type");
    }
}

CSRTSignal::~CSRTSignal()
{
    // Only a top-level composite owns its driving and last composites. An element's pointers lead
    // into its parent's, so they are not released here.
    if (!HaveParent() && IsComposite()) {
        for (void *value : {m_drivingValue, m_lastValue}) {
            if (value)
                static_cast<CSRTComposite *>(value)->Deref();
        }
    }
    ReleaseSources();
    if (m_complex) {
        for (int i = m_complex->tconvs.GetSize() - 1; i >= 0; --i)
            m_complex->tconvs[i]->Deref();
        for (int i = m_complex->implicits.GetSize() - 1; i >= 0; --i)
            delete m_complex->implicits[i];
        m_complex->tconvs.Free();
        m_complex->implicits.Free();
    }
    // Only a force helper is deleted here; other helpers are not released by the signal.
    if (m_helper && m_helper->IsForceHelper())
        delete m_helper;
    m_effDeps.Free();
    m_dependentValues.Free();
}

CSRTSignal *CSRTSignal::DupElab(void *value, int index)
{
    // The copy's parent is the duplicate of this signal's parent, so elements hang under the
    // duplicated composite signal.
    auto *parent = static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(GetParent()));
    auto *copy =
        new CSRTSignal(GetType(), value, nullptr, GetParseName(), GetParseType(), parent, index);
    // The copy's slot holds the model's composite until its duplicate comes, and the new
    // signal took it as its own: the model keeps it.
    if (IsComposite()) {
        if (CSRTComposite *composite = GetCompositeValue())
            composite->SetSigOwner(this);
    }
    copy->CopyBasicInternalValues(this);
    return copy;
}

CSRTSignalElement::CSRTSignalElement(CSRTDataType type, void *value, CSRTSignal **out,
                                     const CSName *declared, const CSType *parseType,
                                     const char *suffix, CSRTSignal *parent, int index)
    : CSRTSignal(type, value, out, declared, parseType, parent, index),
      m_suffix(CSStringHash::Get(suffix))
{
    // An element's driving and last values point into its parent's, so it needs its index at
    // construction.
    InitOtherValues(index);
}

CSRTSignal *CSRTSignalElement::DupElab(void *value, int index)
{
    auto *parent = static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(GetParent()));
    auto *copy = new CSRTSignalElement(GetType(), value, nullptr, GetParseName(), GetParseType(),
                                       m_suffix, parent, index);
    copy->CopyBasicInternalValues(this);
    return copy;
}

namespace {

// The own places of a signal whose values lie in a dependent's (ShareDependentPlaces).
struct OwnPlaces {
    CSRTSignal *signal;
    void *value;
    void *lastValue;
};

std::vector<OwnPlaces> &SharingSignals()
{
    static std::vector<OwnPlaces> signals;
    return signals;
}

} // namespace

void CSRTSignal::DestroyAllSignals()
{
    // Reverse creation order deletes each element before the parent whose composites it points
    // into. The stores are emptied only after every signal that held pointers into them has gone.
    for (auto signal = AllSignals.rbegin(); signal != AllSignals.rend(); ++signal)
        delete *signal;
    AllSignals.clear();
    CharValues.RemoveAll();
    IntValues.RemoveAll();
    PhysicalValues.RemoveAll();
    FloatValues.RemoveAll();
    AllDrvInfos.RemoveAll();
    AllComplexFields.RemoveAll();
    CSRTSignalTypeInfo::RemoveAll();
    SkipUnread = false;
    SharingSignals().clear();
    // The bindings name the resolution functions and frames of this design.
    CSRTResFunc::DeleteAll();
}

CSRTSignalComplexFields &CSRTSignal::GetComplexFields()
{
    // Made on first use, so signals with no conversions or implicit signals never take an element
    // of the store.
    if (!m_complex)
        m_complex = &AllComplexFields.ElementAt(AllComplexFields.Emplace());
    return *m_complex;
}

CSRTSignalDrvInfo &CSRTSignal::GetDrvInfo()
{
    // GetDrvInfo also serves signals of mode IN, which the constructor left without a record.
    if (!m_drvInfo)
        m_drvInfo = &AllDrvInfos.ElementAt(AllDrvInfos.Add(CSRTSignalDrvInfo{0, 0}));
    return *m_drvInfo;
}

// ---- identity and names

CSRTSignal *CSRTSignal::GetAccelParent()
{
    // Returns the nearest signal, itself or an ancestor, that has an accelerated driver, or null.
    for (CSRTSignal *signal = this; signal; signal = signal->GetParent()) {
        if (signal->IsSigHasAccelDrv())
            return signal;
    }
    return nullptr;
}

// Setting the flag twice does nothing. The range record is fetched once per type record and shared
// by every signal that uses that record.
void CSRTSignal::SetNeedsSubtypeCheck()
{
    if (NeedsSubtypeCheck())
        return;
    SetFlag(CSSig_SubtypeCheck);
    const CSType *type = GetParseType();
    if (!m_typeInfo->m_subTypeData && type && !type->GetEId().IsNull())
        m_typeInfo->m_subTypeData = CSElabInfoBase::GetData(type->GetEId());
}

void CSRTSignal::GetInstPathName(CString &out, CSElabInfo *instance) const
{
    // Like GetSignalName, but the root gives the path of the given instance.
    if (const CSRTSignal *parent = GetParent())
        parent->GetInstPathName(out, instance);
    else
        out = Decl().GetPathName(GetParseName(), instance);
    out += GetSuffix();
}

CString CSRTSignal::GetFullNameFromDriver() const
{
    CString name;
    CSRTDriver *driver = GetAnyDriver();
    // Only a first source that is a driver with a process id of 0 or more gives an instance path;
    // otherwise the plain name is used.
    if (driver && driver->GetProcessId() >= 0) {
        GetInstPathName(name, CSRTProcessBase::GetProcess(driver->GetProcessId())->GetElabInfo());
    } else {
        GetSignalName(name);
    }
    return name;
}

// ---- readers, activity and events

int CSRTSignal::SigCanTriggerProcess() const
{
    // Returns 1 when the signal or any ancestor has readers, or when any ancestor of a dependent
    // does. The dependents themselves are not tested, since MoveToMapping moves their readers to
    // the mapping.
    for (const CSRTSignalLW *s = this; s; s = s->GetParent()) {
        if (s->GetNumFanout() != 0)
            return 1;
    }
    for (int i = 0; i < m_effDeps.GetSize(); ++i) {
        for (const CSRTSignalLW *s = m_effDeps[i]->GetParent(); s; s = s->GetParent()) {
            if (s->GetNumFanout() != 0)
                return 1;
        }
    }
    return 0;
}

// Only an owner records its times: a mapped signal's are its mapping's.
void CSRTSignal::SetSigActivity(int64_t now)
{
    // A second activity in the same cycle changes nothing. Times are written only by the owner of
    // the time fields, which Finalize gives to unmapped signals.
    if (GetState() & State_Active)
        return;
    MarkState(State_Active);
    if (IsTimeFieldsOwner())
        m_times.lastActive = now;
}

void CSRTSignal::SetSigEvents(int64_t now)
{
    // A word equal to the stamp with the event bit means readers were already scheduled this
    // cycle, so a second event is not scheduled again.
    const uint32_t event = ActivityStamp | State_Event;
    if (m_stateWord == event)
        return;
    m_stateWord = event;
    if (IsTimeFieldsOwner())
        m_times.lastActive = m_times.lastEvent = now;
    ScheduleProcesses();
}

void CSRTSignal::SetSigActivityParents(int64_t now, bool self)
{
    // Stops at the first ancestor already active: activity is marked upward, so everything above
    // it was marked by the same earlier call. Each level marks its mapping.
    for (CSRTSignal *up = self ? this : GetParent(); up && !(up->GetState() & State_Active);
         up = up->GetParent())
        up->m_mapping->SetSigActivity(now);
}

// The common call finds the parent marked already (by another element's event of the
// cycle): the marking is out of line, so that the test needs no saved registers.
void CSRTSignal::SetSigEventParents(int64_t now, bool self)
{
    CSRTSignal *up = self ? this : GetParent();
    if (up && !up->IsEventNow())
        MarkEventsUpFrom(up, now);
}

[[gnu::noinline]] void CSRTSignal::MarkEventsUpFrom(CSRTSignal *up, int64_t now)
{
    // Each level marks its mapping, which records the times and schedules the mapping's readers.
    for (; up && !up->IsEventNow(); up = up->GetParent())
        up->m_mapping->SetSigEvents(now);
}

void CSRTSignal::SetDependentsActivityParents(int64_t now)
{
    // Only the parents of dependents are marked here. The dependents themselves share the mapping
    // that the caller marks.
    for (int i = 0; i < m_effDeps.GetSize(); ++i)
        m_effDeps[i]->SetSigActivityParents(now, false);
}

void CSRTSignal::SetDependentsEventParents(int64_t now)
{
    for (int i = 0; i < m_effDeps.GetSize(); ++i)
        m_effDeps[i]->SetSigEventParents(now, false);
}

void CSRTSignal::SetSigActivityNonInline()
{
    SetSigActivityParents(NowTime(), true);
}

void CSRTSignal::SetSigEventsNonInline()
{
    SetSigEventParents(NowTime(), true);
}

template <class T> void CSRTSignal::StoreNewValue(T value, T old)
{
    // Dependents without a last value (m_lastValue null) still get the new value.
    if (m_lastValue)
        StoreUnaligned(m_lastValue, old);
    StoreUnaligned(m_value, value);
}

void CSRTSignal::ShareDependentPlaces(bool share)
{
    // Turning sharing off copies each shared current and last value back into the signal's own
    // places, then points the signal at them again.
    std::vector<OwnPlaces> &sharing = SharingSignals();
    if (!share) {
        for (const OwnPlaces &own : sharing) {
            CSRTSignal *signal = own.signal;
            CopyScalar(own.value, signal->m_value, signal->GetType());
            CopyScalar(own.lastValue, signal->m_lastValue, signal->GetType());
            signal->m_value = own.value;
            signal->m_lastValue = own.lastValue;
        }
        sharing.clear();
        return;
    }
    // Turning sharing on points a signal at its dependent's places only when both hold equal bytes
    // now. For example, two integer signals both at 3 with last value 1 share; one at 3 and the
    // other at 4 are left apart.
    for (int id = 0; id < GetNumSignals(); ++id) {
        CSRTSignal *signal = FullSignal(id);
        const CSRTSignal *dependent = signal ? signal->DependentToShare() : nullptr;
        if (!dependent)
            continue;
        // Collapsed signals hold their net's values; a pair that does not is left as it is.
        const size_t bytes = ScalarBytes(signal->GetType());
        if (std::memcmp(dependent->m_value, signal->m_value, bytes) != 0 ||
            std::memcmp(dependent->m_lastValue, signal->m_lastValue, bytes) != 0)
            continue;
        sharing.push_back({signal, signal->m_value, signal->m_lastValue});
        signal->m_value = dependent->m_value;
        signal->m_lastValue = dependent->m_lastValue;
    }
}

void CSRTSignal::CacheDependentValues()
{
    DependentsChanged(); // the marks of an earlier cache go with it
    SetFlag(CSSig_DependentsCached);
    // A dependent whose places this signal shares takes its values with the signal's own.
    auto written = [this](const CSRTSignal *dependent) {
        // A dependent sharing this signal's place already gets the value by the signal's own
        // store. With SkipUnread, unread dependents are skipped as well.
        return (!SkipUnread || !dependent->IsValueUnread()) && dependent->m_value != m_value;
    };
    auto marksParents = [](const CSRTSignal *dependent) {
        return dependent->HaveParent() && (!SkipUnread || dependent->ParentsObserved());
    };
    int count = 0;
    for (int i = 0; i < m_effDeps.GetSize(); ++i)
        count += written(m_effDeps[i]) ? 1 : 0;
    if (count == 0)
        return;
    m_dependentValues.SetCapacity(count);
    // Those with parents to mark come last, in their order: a new value tests the last one
    // to know whether any has.
    for (bool withParents : {false, true}) {
        for (int i = 0; i < m_effDeps.GetSize(); ++i) {
            CSRTSignal *dependent = m_effDeps[i];
            if (!written(dependent) || marksParents(dependent) != withParents)
                continue;
            // Every entry has a last-value address, so the loop in SetValue writes without a test.
            void *lastValue = dependent->m_lastValue ? dependent->m_lastValue : &UnkeptLastValue;
            m_dependentValues.Add(
                {dependent->m_value, lastValue, withParents ? dependent : nullptr});
            if (withParents)
                SetFlag(CSSig_DependentsMarkParents);
        }
    }
}

// Inline in each of the four setters: every new value of a scalar signal runs it. Every
// value is stored before any event is marked (marking schedules readers, it runs none), so
// that the common signal, with no parents to mark on it or its dependents, ends in the
// call that marks its event and needs no saved registers.
template <class T> [[gnu::always_inline]] inline void CSRTSignal::SetValue(T value, bool changed)
{
    if (!changed) {
        if (m_flags & CSSig_NeedsActivity)
            MarkActivityOfValue();
        return;
    }
    // Signals collapsed into this one take its values with it. LRM 93 12.6.2
    if (!(m_flags & CSSig_DependentsCached)) {
        SetValueGatheringDependents(value);
        return;
    }
    // The old value is read before anything is stored. Each dependent receives the same old and
    // new values as the signal: a change from 0 to 1 leaves every cached dependent with last value
    // 0 and current value 1.
    const T old = LoadUnaligned<T>(m_value);
    StoreNewValue(value, old);
    const DependentValues *dependents = m_dependentValues.GetData();
    const int count = m_dependentValues.GetSize();
    for (int i = 0; i < count; ++i) {
        const DependentValues &dependent = dependents[i];
        StoreUnaligned(dependent.lastValue, old);
        StoreUnaligned(dependent.value, value);
    }
    // A signal with no parent and no dependent that marks parents ends in the single SetSigEvents
    // call on its mapping.
    const int64_t now = NowTime();
    // Only the elements of composite signals have parents to mark: one test of the flags.
    if (!(m_flags & (CSSig_HasParent | CSSig_DependentsMarkParents)))
        m_mapping->SetSigEvents(now);
    else
        MarkEventWithParents(now);
}

template <class T> [[gnu::noinline]] void CSRTSignal::SetValueGatheringDependents(T value)
{
    // CacheDependentValues sets DependentsCached even when there is nothing to cache, so the
    // second SetValue takes the cached path and does not come back here.
    CacheDependentValues();
    SetValue(value, true);
}

// An unchanged value is still an activity: the mapping, the parents and the dependents' parents
// are marked active without an event.
void CSRTSignal::MarkActivityOfValue()
{
    const int64_t now = NowTime();
    m_mapping->SetSigActivity(now);
    SetSigActivityParents(now, false);
    SetDependentsActivityParents(now);
}

// Only the entries with withParents set mark their parents; CacheDependentValues put them last.
void CSRTSignal::MarkEventWithParents(int64_t now)
{
    m_mapping->SetSigEvents(now);
    SetSigEventParents(now, false);
    const DependentValues *dependents = m_dependentValues.GetData();
    for (int i = 0, count = m_dependentValues.GetSize(); i < count; ++i) {
        if (CSRTSignal *withParents = dependents[i].withParents)
            withParents->SetSigEventParents(now, false);
    }
}

void CSRTSignal::SetCharValue(int value)
{
    // Only the low byte is kept: 0x1FF is stored and compared as 0xFF.
    const auto byte = static_cast<unsigned char>(value);
    SetValue(byte, Differs(*static_cast<unsigned char *>(m_value), byte));
}

void CSRTSignal::SetIntValue(int value)
{
    const auto word = static_cast<int32_t>(value);
    SetValue(word, Differs(LoadUnaligned<int32_t>(m_value), word));
}

void CSRTSignal::SetFloatValue(double value)
{
    SetValue(value, Differs(LoadUnaligned<double>(m_value), value));
}

void CSRTSignal::SetPhysicalValue(int64_t value)
{
    SetValue(value, Differs(LoadUnaligned<int64_t>(m_value), value));
}

// The quick setters store only the value: no last value, no event, no reader scheduled.
void CSRTSignal::_SetCharValueQuick(int value)
{
    *static_cast<unsigned char *>(m_value) = static_cast<unsigned char>(value);
}

void CSRTSignal::_SetIntValueQuick(int value)
{
    StoreUnaligned(m_value, static_cast<int32_t>(value));
}

void CSRTSignal::_SetFloatValueQuick(double value)
{
    StoreUnaligned(m_value, value);
}

void CSRTSignal::_SetPhysicalValueQuick(int64_t value)
{
    StoreUnaligned(m_value, value);
}

// For byte signals where IsDirectUpdateCompatible holds. The event is marked with MarkState, not
// by comparing stamps, and every reader goes through the kernel.
void CSRTSignal::DirectUpdate(int value)
{
    auto *current = static_cast<unsigned char *>(m_value);
    if (m_lastValue)
        *static_cast<unsigned char *>(m_lastValue) = *current;
    *current = static_cast<unsigned char>(value);
    MarkState(State_Event);
    if (IsTimeFieldsOwner())
        m_times.lastEvent = NowTime();
    for (int i = 0; i < m_readers.GetSize(); ++i)
        ScheduleReader(m_readers[i]);
}

// Saves the current value as the last value before a forced change. Only unmapped top-level
// signals take this path.
void CSRTSignal::ForcePrevValueUpdateBefore()
{
    if (HaveParent() || IsMapped())
        CSINTERR("bad actual func. call");
    if (GetType() > CSRTData_Record)
        CSINTERR("bad sig. type");
    if (IsScalar())
        CopyScalar(m_lastValue, m_value, GetType());
    else if (auto *last = static_cast<CSRTComposite *>(m_lastValue))
        last->CopyValues(GetCompositeValue());
}

// Compares the present value with the last value kept before the change. An integer that went from
// 4 to 4 is only active; from 4 to 5 it has an event, and so do its parents and its dependents'
// parents. Types other than byte, integer and physical compare as reals.
void CSRTSignal::MarkConvertedValue(int64_t now)
{
    bool changed;
    switch (GetType()) {
    case CSRTData_Byte:
        changed = GetCharValue() != *static_cast<const unsigned char *>(m_lastValue);
        break;
    case CSRTData_Int:
        changed = GetIntValue() != LoadUnaligned<int32_t>(m_lastValue);
        break;
    case CSRTData_Physical:
        changed = GetPhysicalValue() != LoadUnaligned<int64_t>(m_lastValue);
        break;
    default:
        changed = Differs(LoadUnaligned<double>(m_lastValue), GetFloatValue());
        break;
    }
    if (changed) {
        m_mapping->SetSigEvents(now);
        SetSigEventParents(now, false);
        SetDependentsEventParents(now);
    } else {
        m_mapping->SetSigActivity(now);
        SetSigActivityParents(now, false);
        SetDependentsActivityParents(now);
    }
}

// A composite signal passes the work on to each of its element signals. A scalar marks itself and
// then each of its dependents.
void CSRTSignal::ForcePrevValueUpdateAfter(CSRTSignal *signal)
{
    if (signal->GetType() > CSRTData_Record)
        CSINTERR("bad sig. type");
    if (signal->IsComposite()) {
        CSRTGetElementsSignal elements(signal->GetCompositeValue());
        for (int i = 0; i < elements.m_signals.GetSize(); ++i)
            ForcePrevValueUpdateAfter(elements.m_signals[i]);
        return;
    }
    const int64_t now = NowTime();
    signal->MarkConvertedValue(now);
    for (int i = signal->m_effDeps.GetSize() - 1; i >= 0; --i)
        signal->m_effDeps[i]->MarkConvertedValue(now);
}

// ---- driving values

int CSRTSignal::GetIntDValue() const
{
    // Driving values live where InitOtherValues put them: a store slot for a top-level signal, the
    // parent's composite for an element.
    return LoadUnaligned<int32_t>(m_drivingValue);
}

int64_t CSRTSignal::GetPhysicalDValue() const
{
    return LoadUnaligned<int64_t>(m_drivingValue);
}

double CSRTSignal::GetFloatDValue() const
{
    return LoadUnaligned<double>(m_drivingValue);
}

void CSRTSignal::SetPhysicalDValue(int64_t value)
{
    StoreUnaligned(m_drivingValue, value);
}

void CSRTSignal::SetFloatDValue(double value)
{
    StoreUnaligned(m_drivingValue, value);
}

// ---- range checks

// The subtype range record of the signal, in the layout every range instruction reads.
void CSRTSignal::CheckRange(int value, CSRTSignal *signal)
{
    // The inline test passes most values. The range record is read only to word the message, which
    // ends the run.
    if (signal->PassesRangeCheck(value))
        return;
    const CSRTIntRange r = CSRTIntRange::Read(signal->GetSubTypeDataPtr());
    ReportValueOutOfRange(signal, static_cast<int32_t>(value), r,
                          [signal](int32_t bound) { return IntText(bound, signal); });
}

void CSRTSignal::CheckRangeFloat(double value, CSRTSignal *signal)
{
    // A signal without a range record, or with a direction of zero, is not checked.
    const DWORD *data = signal->GetSubTypeDataPtr();
    if (!data)
        return;
    const CSRTRealRange r = CSRTRealRange::Read(data);
    // A NaN is in no range: every comparison with it is false.
    if (r.direction == 0 || r.Holds(value))
        return;
    ReportValueOutOfRange(signal, value, r, RealText);
}

void CSRTSignal::CheckRangePhysical(int64_t value, CSRTSignal *signal)
{
    const DWORD *data = signal->GetSubTypeDataPtr();
    if (!data)
        return;
    const CSRTPhysRange r = CSRTPhysRange::Read(data);
    if (r.direction == 0 || r.Holds(value))
        return;
    ReportValueOutOfRange(signal, value, r, BigIntText);
}

// ---- sources

int CSRTSignal::GetNumSources() const
{
    // Example: class kOneSource gives 1 without reading any list; class kSourceArray gives the
    // list's size, which RemoveForceDriver may have lowered to 1 or 0.
    if (!m_drvInfo)
        return 0;
    const int countClass = CountClass(*m_drvInfo);
    return countClass == kSourceArray ? SourceArray(*m_drvInfo)->GetSize() : countClass;
}

CSRTSource *CSRTSignal::GetSource(int index) const
{
    // In class kOneSource the index is not used; any index returns the single source. The drive
    // record must exist.
    if (CountClass(*m_drvInfo) == kSourceArray)
        return (*SourceArray(*m_drvInfo))[index];
    return SingleSource(*m_drvInfo);
}

CSRTCompConn *CSRTSignal::GetUpperConn() const
{
    if (!m_drvInfo)
        return nullptr;
    // The 30 stored bits are shifted back left by two: a stored 0x40 decodes the raw reference
    // 0x100.
    return static_cast<CSRTCompConn *>(
        CSRTRefCodec::Decode((m_drvInfo->classAndUpper & kUpperMask) << 2));
}

void CSRTSignal::SetUpper(CSRTCompConn *connection)
{
    // The raw reference must be a multiple of four, because its two low bits are dropped to make
    // room for the count class.
    const DWORD reference = CSRTRef<CSRTCompConn>(connection).GetRaw();
    if (reference & 3)
        CSINTERR("Bad connection");
    CSRTSignalDrvInfo &info = GetDrvInfo();
    info.classAndUpper = (info.classAndUpper & ~kUpperMask) | (reference >> 2);
}

// m_onlyDriver tracks a sole driver. The first driver of a signal whose record is new becomes it.
// A second driver clears it. A driver arriving when only connections are present becomes it again.
// GetSoleDriver checks it against the source list.
void CSRTSignal::AddDriver(CSRTDriver *driver)
{
    if (!m_drvInfo) {
        GetDrvInfo();
        if (!m_onlyDriver)
            m_onlyDriver = driver;
    } else if (m_onlyDriver) {
        m_onlyDriver = nullptr;
    } else {
        bool anyDriver = false;
        for (int i = 0; i < GetNumSources() && !anyDriver; ++i)
            anyDriver = GetSource(i)->IsDriver() != 0;
        if (!anyDriver)
            m_onlyDriver = driver;
    }
    InsertSource(*m_drvInfo, driver, true);
    CheckNumSources();
}

// A connection is appended after the drivers. A lower signal can have only one upper connection.
void CSRTSignal::AddSource(CSRTSignal *lower, CSRTCompConn *connection)
{
    InsertSource(GetDrvInfo(), connection, false);
    CheckNumSources();
    if (lower->GetUpperConn())
        CSINTERR("Bad connection");
    lower->SetUpper(connection);
}

// Appends without the mode and count checks of AddDriver and AddSource.
void CSRTSignal::AppendSource(CSRTSource *source)
{
    InsertSource(GetDrvInfo(), source, false);
}

// A force driver goes last, so RemoveForceDriver can drop the last source.
void CSRTSignal::AddForceDriver(CSRTDriver *driver)
{
    InsertSource(GetDrvInfo(), driver, false);
}

void CSRTSignal::RemoveForceDriver()
{
    // The last source is dropped. A list keeps its shape and block even when it falls to one or no
    // entries.
    switch (GetNumSources() == 0 ? kNoSource : CountClass(*m_drvInfo)) {
    case kNoSource:
        break;
    case kOneSource:
        m_drvInfo->sources = 0;
        SetCountClass(*m_drvInfo, kNoSource);
        break;
    default: {
        SourceList *list = SourceArray(*m_drvInfo);
        list->SetSize(list->GetSize() - 1);
        break;
    }
    }
}

// Only a list's holder is freed; the sources themselves are not released here (see
// ReleaseSources).
void CSRTSignal::ClearSources()
{
    if (GetNumSources() == 0)
        return;
    if (CountClass(*m_drvInfo) == kSourceArray)
        FreeSourceArray(SourceArray(*m_drvInfo));
    m_drvInfo->sources = 0;
    SetCountClass(*m_drvInfo, kNoSource);
}

// Sources are released from the back, and the emptied list is then cleared, so no count class
// refers to a freed object.
void CSRTSignal::ReleaseSources()
{
    for (int i = GetNumSources() - 1; i >= 0; --i)
        ReleaseSource(GetSource(i));
    ClearSources();
    m_onlyDriver = nullptr;
}

CSRTDriver *CSRTSignal::GetSoleDriver() const
{
    // Returns a driver only when it is the one source and the same driver AddDriver recorded.
    return GetNumSources() == 1 && m_onlyDriver && GetSource(0) == m_onlyDriver ? m_onlyDriver
                                                                                : nullptr;
}

// A linear search over all sources, testing only the drivers.
CSRTDriver *CSRTSignal::GetDriver(int processId) const
{
    for (int i = 0, n = GetNumSources(); i < n; ++i) {
        CSRTSource *source = GetSource(i);
        if (source->IsDriver() && static_cast<CSRTDriver *>(source)->GetProcessId() == processId)
            return static_cast<CSRTDriver *>(source);
    }
    return nullptr;
}

// Drivers are inserted at the front, so the driver of the process that added it last is found
// without the search.
CSRTDriver *CSRTSignal::SearchDriverFast(int processId) const
{
    if (GetNumSources() == 0)
        return nullptr;
    CSRTSource *first = GetSource(0);
    if (first->IsDriver() && static_cast<CSRTDriver *>(first)->GetProcessId() == processId)
        return static_cast<CSRTDriver *>(first);
    return GetDriver(processId);
}

// Only source 0 is looked at: a signal whose first source is a connection gives null.
CSRTDriver *CSRTSignal::GetAnyDriver() const
{
    if (GetNumSources() == 0)
        return nullptr;
    CSRTSource *first = GetSource(0);
    return first->IsDriver() ? static_cast<CSRTDriver *>(first) : nullptr;
}

// A second source is legal only for resolved signals that are not BUFFER. The messages are printed
// and the source stays.
void CSRTSignal::CheckNumSources()
{
    const int mode = Decl().GetMode(GetParseName());
    if (mode == CSMode_In || mode == CSMode_Linkage)
        CSINTERR("Bad port mode for source");
    if (GetNumSources() < 2)
        return;
    CString name;
    GetSignalName(name);
    // LRM 93 1.1.1.2, 4.3.1.2
    if (mode == CSMode_Buffer)
        MsgBufferSources.PrintSymbol(GetParseName(), name.c_str());
    else if (m_flags & CSSig_Unresolved)
        MsgUnresolvedSources.PrintSymbol(GetParseName(), name.c_str());
}

// Direct update needs one source and no mapping, parent, upper connection, implicit signal or
// dependent, so that writing the byte and scheduling the readers is the whole update.
int CSRTSignal::IsDirectUpdateCompatible() const
{
    return !GetUpperConn() && !IsMapped() && !(m_flags & CSSig_Mapped) && !HasImplicits() &&
           GetNumSources() == 1 && !HaveParent() && m_effDeps.GetSize() == 0;
}

// ---- inputs of the effective value

void CSRTSignal::AddInputConnection(CSRTSignal *dependent)
{
    // The dependent now takes its effective value from this signal. DependentsChanged voids the
    // cached dependent list, so the next changed value rebuilds it.
    dependent->m_mapping = this;
    m_effDeps.Add(dependent);
    DependentsChanged();
}

// The conversion is recorded on the final mapping, and the lower signal keeps it as the source of
// its effective value.
void CSRTSignal::AddInputConnectionComplex(CSRTCompConnTypeConv *conversion)
{
    m_mapping->GetComplexFields().tconvs.Add(conversion);
    conversion->GetLower()->GetComplexFields().effConv = conversion;
}

// Each conversion's lower signal gets its effective value scheduled, so converted values follow
// this one in the same cycle.
void CSRTSignal::UpdateEffValueForTConv()
{
    if (!m_complex)
        return;
    for (int i = 0; i < m_complex->tconvs.GetSize(); ++i)
        CSRTKernel::ScheduleEffectiveValue(m_complex->tconvs[i]->GetLower()->GetId());
}

// Only signals that AddInputConnectionComplex gave an effConv may come here.
void CSRTSignal::SetEffValueFromTypeConv()
{
    m_complex->effConv->UpdateEffValue();
}

void CSRTSignal::ConvertInitialValues()
{
    // Each lower signal's initial value is converted, then copied into its last value, so that the
    // first comparison sees no change.
    for (int i = 0; m_complex && i < m_complex->tconvs.GetSize(); ++i) {
        CSRTCompConnTypeConv *conversion = m_complex->tconvs[i];
        conversion->EvalInitialValue();
        // Its last value is its initial value: no event at the start.
        CSRTSignal *lower = conversion->GetLower();
        if (lower->IsScalar()) {
            if (lower->m_lastValue)
                CopyScalar(lower->m_lastValue, lower->m_value, lower->GetType());
        } else if (auto *last = static_cast<CSRTComposite *>(lower->m_lastValue))
            last->CopyValues(lower->GetCompositeValue());
    }
}

// ---- finalisation

CSRTSignal *CSRTSignal::FinalizeMapping()
{
    // Compresses the chain: if A maps to B, B to C and C to itself, A and B both end up mapping to
    // C, which is returned.
    if (m_mapping != this && m_mapping->m_mapping != m_mapping)
        m_mapping = m_mapping->FinalizeMapping();
    return m_mapping;
}

// Signals that are themselves BUFFER are skipped, because CheckNumSources already reported them.
// For the others, each connection coming from a BUFFER port gives one message.
void CSRTSignal::ReportBufferSources()
{
    const int count = GetNumSources();
    if (count < 2 || Decl().GetMode(GetParseName()) == CSMode_Buffer)
        return;
    for (int i = count - 1; i >= 0; --i) {
        CSRTSource *source = GetSource(i);
        if (source->IsDriver())
            continue;
        auto *connection = dynamic_cast<CSRTCompConn *>(source);
        if (!connection || Decl().GetMode(connection->GetLower()->GetParseName()) != CSMode_Buffer)
            continue;
        CString name;
        GetSignalName(name);
        // LRM 93 1.1.1.2: a BUFFER port's actual has that port as its only source.
        MsgBufferConnection.PrintSymbol(GetParseName(), name.c_str());
    }
}

// Hands everything that reads or follows this mapped scalar to its mapping: process sensitivities,
// conversions, implicit signals and dependents. If the mapping had no conversion before, it loses
// CSSig_Quick. Both signals drop their dependent caches.
void CSRTSignal::MoveToMapping()
{
    CSRTSignal *mapping = m_mapping;
    for (int i = m_readers.GetSize() - 1; i >= 0; --i) {
        CSRTProcessBase *reader = CSRTProcessBase::GetProcess(m_readers[i]);
        reader->RemoveSensitivityRaw(this);
        reader->AddSensitivity(mapping);
    }
    m_readers.Free();
    ClearFlag(CSSig_ReaderMarks);
    if (m_complex) {
        CSLWArray<CSRTCompConnTypeConv *, 0> &tconvs = m_complex->tconvs;
        if (tconvs.GetSize() != 0 && !mapping->HaveTconv())
            mapping->ClearFlag(CSSig_Quick);
        for (int i = tconvs.GetSize() - 1; i >= 0; --i)
            mapping->AddInputConnectionComplex(tconvs[i]);
        tconvs.Free();
        CSLWArray<CSRTImplicitSignalHandler *, 0> &implicits = m_complex->implicits;
        for (int i = implicits.GetSize() - 1; i >= 0; --i) {
            mapping->GetComplexFields().implicits.Add(implicits[i]);
            implicits[i]->SetPrefix(mapping);
        }
        implicits.Free();
    }
    for (int i = m_effDeps.GetSize() - 1; i >= 0; --i) {
        mapping->m_effDeps.Add(m_effDeps[i]);
        m_effDeps[i]->m_mapping = mapping;
    }
    m_effDeps.Free();
    mapping->DependentsChanged();
    DependentsChanged();
}

// Bindings are shared per pair of source count and function. The signal then moves to the type
// record of its type and binding.
void CSRTSignal::BindResolution()
{
    const CSType *type = GetParseType();
    const CSSymbol *function = type ? type->GetResolutionFunc() : nullptr;
    if (!function)
        return;
    const int sources = GetNumSources();
    CSRTResFunc *binding = CSRTResFunc::Find(sources, function);
    if (!binding)
        binding = (new CSRTResFunc(function))->Setup(sources, GetParseName());
    // The subtype's range record belongs to the type, whatever the binding.
    DWORD *subTypeData = m_typeInfo->m_subTypeData;
    m_typeInfo = CSRTSignalTypeInfo::GetTypeInfo(type, binding);
    if (!m_typeInfo->m_subTypeData)
        m_typeInfo->m_subTypeData = subTypeData;
    // Drivers' values in the subtype may resolve to one outside it (a sum of two): a result
    // of another type is checked against the signal's subtype. LRM 93 12.6.2
    const CSType *result = binding->GetResultType();
    if (result && result != type)
        SetNeedsSubtypeCheck();
}

// Empties or trims each list to its size once no more entries come.
void CSRTSignal::ShrinkLists()
{
    Shrink(m_effDeps);
    Shrink(m_readers);
    if (m_drvInfo && CountClass(*m_drvInfo) == kSourceArray)
        Shrink(*SourceArray(*m_drvInfo));
    if (m_complex)
        Shrink(m_complex->tconvs);
}

// The order matters. The mapping is settled first, because ownership of the time fields, the move
// of readers and the Mapped and Quick flags all test it. The source count is read after
// MoveToMapping and before binding. Driving and last values are seeded only on the first Finalize
// of a top-level signal.
void CSRTSignal::Finalize()
{
    FinalizeMapping();
    if (!IsMapped() && !IsTimeFieldsOwner()) {
        m_times = CSRTSignalTimeFields{};
        SetFlag(CSSig_TimeFieldsOwner);
    } else if (IsMapped() && IsTimeFieldsOwner()) {
        ClearFlag(CSSig_TimeFieldsOwner);
        m_times = CSRTSignalTimeFields{};
    }
    ReportBufferSources();
    if (IsMapped() && IsScalar())
        MoveToMapping();

    const int sources = GetNumSources();
    if ((m_flags & CSSig_StdLogicTable) && sources < 2) {
        ClearFlag(CSSig_StdLogicTable);
        SetFlag(CSSig_StdLogicSingle);
    }
    if (IsMapped())
        SetFlag(CSSig_Mapped);
    else if (!HaveTconv() && sources < 2)
        SetFlag(CSSig_Quick);
    if (IsUserResolved() && sources >= 1)
        BindResolution();

    const bool first = !(m_flags & CSSig_Finalized);
    SetFlag(CSSig_Finalized);
    if (first && !HaveParent()) {
        if (IsScalar()) {
            CopyScalar(m_drivingValue, m_value, GetType());
            CopyScalar(m_lastValue, m_value, GetType());
        } else if (CSRTComposite *current = GetCompositeValue()) {
            for (void *value : {m_drivingValue, m_lastValue}) {
                if (value)
                    static_cast<CSRTComposite *>(value)->CopyValues(current);
            }
        }
    }

    // The first flag that matches wins: StdLogicSingle, then StdLogicTable, then Unresolved. A
    // resolved signal with a drive record and a resolution binding uses its function. Every other
    // signal gets Drv_ResolvedNoSource.
    if (m_flags & CSSig_StdLogicSingle)
        m_driverType = Drv_StdLogicSingle;
    else if (m_flags & CSSig_StdLogicTable)
        m_driverType = Drv_StdLogicTable;
    else if (m_flags & CSSig_Unresolved)
        m_driverType = Drv_Normal;
    else if (m_drvInfo && GetResFunc())
        m_driverType = Drv_UserResolved;
    else
        m_driverType = Drv_ResolvedNoSource;
    ShrinkLists();
}

void CSRTSignal::UpdateInitialValues()
{
    // A source that is a port takes its value from above; a resolved signal whose sources
    // are all drivers resolves their initial values (LRM 93 12.6.4: a sum of two drivers
    // of 5 starts at 10). A single unresolved driver holds the signal's own value.
    CSRTSource *from = nullptr;
    // The last non-driver source from the back wins, so a port's value comes before any driver's.
    for (int i = GetNumSources() - 1; i >= 0 && !from; --i) {
        if (!GetSource(i)->IsDriver())
            from = GetSource(i);
    }
    if (!from && GetNumSources() != 0 && (IsUserResolved() || GetNumSources() > 1))
        from = GetSource(0);
    // A port's formal-side conversion (`to_bit(q) => s`) gives s the converted initial
    // value of q: its cell is computed now, before the value is read. LRM 93 12.6.4
    if (from && from->IsTypeConv() &&
        static_cast<CSRTCompConnTypeConv *>(from)->AffectsDrvValue())
        static_cast<CSRTCompConnTypeConv *>(from)->EvalInitialValue();
    // Without a helper, the driving value is not changed here.
    if (from && m_helper) {
        m_helper->UpdateDrivingValue(this, from->GetValueRef());
        if (CSRTKernel::IsEffectiveValueScheduled(GetId()))
            UpdateEffectiveValue();
    }
    // Each dependent starts with this signal's value as both current and last value, so there is
    // no event at time zero.
    for (int i = m_effDeps.GetSize() - 1; i >= 0; --i) {
        CSRTSignal *dependent = m_effDeps[i];
        if (IsScalar()) {
            if (dependent->m_lastValue)
                CopyScalar(dependent->m_lastValue, m_value, GetType());
            CopyScalar(dependent->m_value, m_value, GetType());
        } else if (CSRTComposite *current = GetCompositeValue()) {
            if (auto *last = static_cast<CSRTComposite *>(dependent->m_lastValue))
                last->CopyValues(current);
            if (CSRTComposite *value = dependent->GetCompositeValue())
                value->CopyValues(current);
        }
    }
    ConvertInitialValues();
}

// Only conversion-function sources are told to forget the evaluation made for initial values.
void CSRTSignal::ForgetInitialCalls()
{
    for (int i = 0; i < GetNumSources(); ++i) {
        if (CSRTSource *source = GetSource(i); source->IsTypeConvFunc())
            static_cast<CSRTCompConnFuncCall *>(source)->GetCode()->ForgetEvaluation();
    }
}

// Byte and integer values go to 4-byte drivers, physical and real values to 8-byte drivers.
// Composite types are not copied here.
void CSRTSignal::CopyValueToDriver(CSRTSignal *signal, CSRTDriver *driver)
{
    switch (signal->GetType()) {
    case CSRTData_Byte:
        static_cast<CSRTDriver4 *>(driver)->SetValue(signal->GetCharValue());
        break;
    case CSRTData_Int:
        static_cast<CSRTDriver4 *>(driver)->SetValue(signal->GetIntValue());
        break;
    case CSRTData_Physical:
        static_cast<CSRTDriver8 *>(driver)->SetValue(signal->GetPhysicalValue());
        break;
    case CSRTData_Float:
        static_cast<CSRTDriver8 *>(driver)->SetValue(signal->GetFloatValue());
        break;
    default:
        break;
    }
}

// ---- updates

void CSRTSignal::UpdateEffectiveValue()
{
    // A signal fed by a type conversion takes its value from it; every other signal goes through
    // its helper, which must exist.
    if (m_complex && m_complex->effConv)
        SetEffValueFromTypeConv();
    else
        m_helper->UpdateEffectiveValue(this);
}

// Runs after the effective value is stored, so conversions and implicit signals read the new
// value.
void CSRTSignal::CompleteEffUpdate()
{
    if (HaveTconv())
        UpdateEffValueForTConv();
    if (HasImplicits())
        NotifyImplicitsEffective(this);
}

// Goes through the setters, so an event is marked only when the value changes.
void CSRTSignal::SetEffectiveFromDriving()
{
    switch (GetType()) {
    case CSRTData_Byte:
        SetCharValue(GetCharDValue());
        break;
    case CSRTData_Int:
        SetIntValue(GetIntDValue());
        break;
    case CSRTData_Physical:
        SetPhysicalValue(GetPhysicalDValue());
        break;
    case CSRTData_Float:
        SetFloatValue(GetFloatDValue());
        break;
    default:
        break;
    }
}

// The value is stored first and then checked; a failing check ends the run.
void CSRTSignal::StoreDrivingValue(int value)
{
    if (GetType() == CSRTData_Byte)
        SetCharDValue(value);
    else
        SetIntDValue(value);
    if (NeedsSubtypeCheck())
        CheckRange(value, this);
}

void CSRTSignal::StoreDrivingValue(int64_t value)
{
    SetPhysicalDValue(value);
    if (NeedsSubtypeCheck())
        CheckRangePhysical(value, this);
}

void CSRTSignal::StoreDrivingValue(double value)
{
    SetFloatDValue(value);
    if (NeedsSubtypeCheck())
        CheckRangeFloat(value, this);
}

// With setEffective set, a single-source signal takes its effective value at once and skips the
// kernel's effective update. Composite signals return without storing anything.
void CSRTSignal::UpdateDrivingValueFromSource(CSRTSource *source, int setEffective)
{
    switch (GetType()) {
    case CSRTData_Byte:
    case CSRTData_Int:
        StoreDrivingValue(source->GetIntValue());
        break;
    case CSRTData_Physical:
        StoreDrivingValue(source->GetPhysicalValue());
        break;
    case CSRTData_Float:
        StoreDrivingValue(source->GetFloatValue());
        break;
    default:
        return;
    }
    if (setEffective)
        SetEffectiveFromDriving();
}

// Returns 0, meaning no new value, when there are no sources or when a register's source is
// disconnected. Any other disconnected source gives CSStdU_Z.
int CSRTSignal::GetSingleSourceValue(int &value) const
{
    if (GetNumSources() == 0)
        return 0;
    const CSRTSource *source = GetSource(0);
    if (source->IsNull()) {
        // A disconnected source leaves a register signal as it is. LRM 93 4.3.1.2
        if (IsRegister())
            return 0;
        value = CSStdU_Z;
        return 1;
    }
    value = source->GetIntValue();
    return 1;
}

void CSRTSignal::UpdateDrivingValue2()
{
    // The upper signals read this signal's driving value, so they are told after it is
    // stored.
    auto passUp = [this] {
        if (CSRTCompConn *connection = GetUpperConn())
            connection->ScheduleUpperSignals();
    };
    switch (m_driverType) {
    case Drv_UserResolved:
        Resolve();
        break;
    case Drv_StdLogicTable:
    case Drv_StdLogicSingle:
    case Drv_ResolvedNoSource: {
        // Without a value from GetAccelValue or GetSingleSourceValue, the signal keeps its value
        // and nothing is passed up.
        int value = CSStdU_Z;
        const int got =
            m_driverType == Drv_StdLogicTable ? GetAccelValue(value) : GetSingleSourceValue(value);
        if (!got)
            return;
        SetCharDValue(value);
        if (m_driverType == Drv_StdLogicTable && NeedsSubtypeCheck())
            CheckRange(value, this);
        // A quick signal stores its effective value here and tells its upper signals; it needs no
        // effective-value pass from the kernel.
        if (m_flags & CSSig_Quick) {
            SetCharValue(value);
            passUp();
            return;
        }
        break;
    }
    default:
        // Without any source, the driving value stays as it is.
        if (GetNumSources() == 0)
            return;
        UpdateDrivingValueFromSource(GetSource(0), (m_flags & CSSig_Quick) != 0);
        break;
    }
    passUp();
    // Quick signals set their value above, and mapped ones take it from their mapping, so only the
    // others wait for the kernel's effective-value pass.
    if (!(m_flags & (CSSig_Quick | CSSig_Mapped)))
        CSRTKernel::ScheduleEffectiveValue(GetId());
}

// Quick scalars already took their value in UpdateDrivingValue2. Conversions are scheduled in
// either case.
void CSRTSignal::UpdateEffectiveValue2()
{
    if (IsScalar() && !(m_flags & CSSig_Quick))
        SetEffectiveFromDriving();
    UpdateEffValueForTConv();
}
