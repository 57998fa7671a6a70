// CSRTRecDesc and CSRTRecord: record layouts and their registry, record values with
// their copies, equality, ordering, hashing, walks and binary dump.
#include "VhdlVM/CSRTRecord.h"

#include <cstdlib>
#include <cstring>

#include "Common/CSError.h"
#include "Common/CSMemoryHeap.h"
#include "Common/CSRTRef.h"
#include "Common/CSStringHash.h"
#include "Platform/CException.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/VhdlVMInternal.h"

namespace {

// Physical and real fields take two words (8 bytes) in the value block; every other kind takes
// one.
bool IsWideKind(int kind)
{
    return kind == CSRTData_Physical || kind == CSRTData_Float;
}

// Allocates at least one element, so a zero-field layout still gets a non-null table; a failed
// allocation throws CMemoryException rather than returning null.
template <class T> T *NewTable(int count)
{
    auto *table = static_cast<T *>(std::malloc(sizeof(T) * static_cast<size_t>(count ? count : 1)));
    if (!table)
        throw CMemoryException();
    return table;
}

// The frame words of a scalar subtype's element id: its left bound, the default value of
// an object of the subtype (LRM 93 4.3.1.2); null for a subtype not elaborated.
const DWORD *DefaultValueOf(const CSType *type)
{
    return type->GetEId().IsNull() ? nullptr : CSElabInfoBase::GetData(type->GetEId());
}

// Yields -1, 0 or 1 without subtracting, so wide integers cannot overflow; for doubles a NaN on
// either side gives 0. Example: Order(3, 5) is 0 - 1 = -1.
template <class T> int Order(T a, T b)
{
    return (a > b) - (a < b);
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSRTRecDesc

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTRecDesc, CSObject, NON_SERIAL_SCHEMA, nullptr)

constinit CSLWArrayPtr<CSRTRecDesc *, 1> CSRTRecDesc::AllRecDescs;

// Two passes over the kinds: the first only sums the size so an oversized layout is caught before
// any table is built, and the second fills kinds and offsets. A negative count is taken as zero.
// Example: kinds Int, Float, Int give offsets 0, 1, 3 and a size of 4 words.
CSRTRecDesc::CSRTRecDesc(short count, const char *kinds, CSRecordType *type, int registered)
    : m_type(type), m_count(count < 0 ? short{0} : count), m_flags(registered ? kRegistered : 0)
{
    int size = 0;
    for (int i = 0; i < m_count; ++i)
        size += IsWideKind(static_cast<uint8_t>(kinds[i])) ? 2 : 1;
    // On overflow the layout is reported and cut to zero fields, so the tables below are
    // one-element placeholders and the size recorded is 0.
    if (size > kMaxSize) {
        // The offsets and the size field would wrap and fields would overlap.
        CSINTERR("record type too big for its run-time layout");
        m_count = 0;
    }
    m_offsets = NewTable<int16_t>(m_count);
    m_kinds = NewTable<uint8_t>(m_count);
    size = 0;
    for (int i = 0; i < m_count; ++i) {
        auto kind = static_cast<uint8_t>(kinds[i]);
        m_kinds[i] = kind;
        // One composite field is enough to send the copy, compare, hash and destroy paths off
        // their flat whole-block shortcuts.
        if (CSRTIsCompositeKind(kind))
            m_flags |= kHasComposites;
        if (kind == CSRTData_Float)
            m_hasReals = 1;
        m_offsets[i] = static_cast<int16_t>(size);
        size += IsWideKind(kind) ? 2 : 1;
    }
    // The word size is kept in the low bits of m_flags, beside the flag bits; the kMaxSize check
    // above keeps it inside them.
    m_flags |= static_cast<uint32_t>(size);
    if (registered)
        AllRecDescs.Add(this);
    // For a registered layout this is its own index in AllRecDescs; for an unregistered one it is
    // just the index of the last entry, which Dup overwrites with the copied id.
    m_id = AllRecDescs.GetSize() - 1;
}

CSRTRecDesc::~CSRTRecDesc()
{
    std::free(m_offsets);
    std::free(m_kinds);
}

// Rebuilds offsets and flags from the kinds. A registered original makes the copy add a further
// entry to AllRecDescs, yet the copy keeps the original's id.
CSRTRecDesc *CSRTRecDesc::Dup() const
{
    auto *copy = new CSRTRecDesc(m_count, reinterpret_cast<const char *>(m_kinds), m_type,
                                 (m_flags & kRegistered) ? 1 : 0);
    copy->m_id = m_id;
    return copy;
}

// ---------------------------------------------------------------------------------------
// CSRTRecord

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTRecord, CSRTComposite, NON_SERIAL_SCHEMA, nullptr)

CSRTRecord::CSRTRecord(CSRTRecDesc *descriptor, int isSignal)
    : CSRTComposite(1, isSignal), m_desc(descriptor)
{
    // The whole block starts at zero: scalars are 0 and composite fields hold a zero raw word
    // until a value is stored.
    size_t bytes = sizeof(DWORD) * static_cast<size_t>(descriptor->GetSize());
    m_block = static_cast<DWORD *>(CSRTMemoryManager::AllocOne(static_cast<unsigned int>(bytes)));
    std::memset(m_block, 0, bytes);
    // Only signal records get a per-field table of element signals; it stays zeroed until
    // CreateSignals fills it.
    if (isSignal) {
        size_t tableBytes = sizeof(CSRTSignal *) * static_cast<size_t>(GetNumFields());
        m_signals = static_cast<CSRTSignal **>(
            CSRTMemoryManager::AllocOne(static_cast<unsigned int>(tableBytes)));
        std::memset(m_signals, 0, tableBytes);
    }
}

CSRTRecord::~CSRTRecord()
{
    // The HasComposites test stops the loop at once for flat records; each nested value present is
    // released with Deref.
    for (int i = 0; HasComposites() && i < GetNumFields(); ++i) {
        if (CSRTComposite *field = GetCompositeField(i))
            field->Deref();
    }
    CSRTMemoryManager::FreeOne(m_block);
    CSRTMemoryManager::FreeOne(m_signals);
}

// Null for a scalar field; callers also test the result for null on composite fields whose slot
// has not been set.
CSRTComposite *CSRTRecord::GetCompositeField(int i) const
{
    if (!CSRTIsCompositeKind(GetFieldType(i)))
        return nullptr;
    return CSRTRef<CSRTComposite>::FromRaw(*GetField(i)).Get();
}

// Stores the reference as its raw word in the field's slot, the same word GetCompositeField
// decodes.
void CSRTRecord::SetCompositeField(int i, CSRTComposite *value)
{
    *GetField(i) = CSRTRef<CSRTComposite>(value).GetRaw();
}

// A record always orders below an array. Otherwise the first field that differs decides, walked in
// declaration order.
int CSRTRecord::Compare(const CSRTComposite *other) const
{
    if (other == this)
        return 0;
    if (other->IsArray())
        return -1;
    auto *peer = static_cast<const CSRTRecord *>(other);
    // The flat path orders the whole block as bytes, physical and real fields included, rather
    // than by their numeric values.
    if (!HasComposites())
        return rtinternal::CompareBytes(m_block, peer->m_block, sizeof(DWORD) * GetSize());
    for (int i = 0; i < GetNumFields(); ++i) {
        const DWORD *mine = GetField(i);
        const DWORD *theirs = peer->GetField(i);
        int order = 0;
        switch (GetFieldType(i)) {
        case CSRTData_Physical:
            order = Order(rtinternal::LoadUnaligned<int64_t>(mine),
                          rtinternal::LoadUnaligned<int64_t>(theirs));
            break;
        case CSRTData_Float:
            order = Order(rtinternal::LoadUnaligned<double>(mine),
                          rtinternal::LoadUnaligned<double>(theirs));
            break;
        case CSRTData_Array:
        case CSRTData_Record:
            // Nested values are compared by the field's own Compare, recursing into arrays and
            // records.
            order = GetCompositeField(i)->Compare(peer->GetCompositeField(i));
            break;
        default:
            order = Order(*mine, *theirs);
            break;
        }
        if (order)
            return order;
    }
    return 0;
}

// Returns 1 for the same object and 0 against any array, before looking at fields.
int CSRTRecord::EqualTo(const CSRTComposite *other) const
{
    if (other == this)
        return 1;
    if (other->IsArray())
        return 0;
    auto *peer = static_cast<const CSRTRecord *>(other);
    // Bytewise equality is used only without reals, since REAL equality differs from bit equality;
    // physical fields compare as two words, which matches bit equality.
    if (!HasComposites() && !m_desc->HasReals())
        return std::memcmp(m_block, peer->m_block, sizeof(DWORD) * GetSize()) == 0;
    for (int i = 0; i < GetNumFields(); ++i) {
        const DWORD *mine = GetField(i);
        const DWORD *theirs = peer->GetField(i);
        int equal = 0;
        switch (GetFieldType(i)) {
        case CSRTData_Physical:
            equal = mine[0] == theirs[0] && mine[1] == theirs[1];
            break;
        case CSRTData_Float:
            // REAL "=": 0.0 equals -0.0 and NaN equals nothing, as for scalars.
            equal = rtinternal::LoadUnaligned<double>(mine) ==
                    rtinternal::LoadUnaligned<double>(theirs);
            break;
        case CSRTData_Array:
        case CSRTData_Record:
            equal = GetCompositeField(i)->EqualTo(peer->GetCompositeField(i));
            break;
        default:
            equal = *mine == *theirs;
            break;
        }
        if (!equal)
            return 0;
    }
    return 1;
}

// Besides equal field values, both records must have the same parse type, so two distinct record
// types with the same layout are unequal.
int CSRTRecord::IsEqualInternal(const CSRTComposite *other) const
{
    if (other->IsArray())
        return 0;
    auto *peer = static_cast<const CSRTRecord *>(other);
    return m_desc->GetParseType() == peer->m_desc->GetParseType() && EqualTo(other);
}

// True only when this record and, recursively, every nested composite value are each referenced
// exactly once.
int CSRTRecord::HasSingleRefs() const
{
    if (GetRefCnt() != 1)
        return 0;
    for (int i = 0; HasComposites() && i < GetNumFields(); ++i) {
        CSRTComposite *field = GetCompositeField(i);
        if (field && !field->HasSingleRefs())
            return 0;
    }
    return 1;
}

// Visits only this record's own field signals, not those of nested values; a variable record has
// no table and reports success.
int CSRTRecord::IterateElementsSignal(CSRTCompositeIterator *visitor)
{
    for (int i = 0; m_signals && i < GetNumFields(); ++i) {
        if (!visitor->ActOnSignal(m_signals[i]))
            return 0;
    }
    return 1;
}

// Scalar fields go to scalar(i) and present composite fields to nested(field); a composite slot
// without a value is skipped. The first visitor that returns 0 ends the walk with 0.
template <class Scalar, class Nested> int CSRTRecord::WalkFields(Scalar scalar, Nested nested)
{
    for (int i = 0; i < GetNumFields(); ++i) {
        int goOn = 1;
        if (!CSRTIsCompositeKind(GetFieldType(i)))
            goOn = scalar(i);
        else if (CSRTComposite *field = GetCompositeField(i))
            goOn = nested(field);
        if (!goOn)
            return 0;
    }
    return 1;
}

int CSRTRecord::IterateBasicElements(CSRTCompositeIterator *visitor)
{
    return WalkFields(
        [&](int i) {
            // A variable record hands the visitor a null signal.
            return visitor->ActOn(this, GetField(i), m_signals ? m_signals[i] : nullptr);
        },
        [&](CSRTComposite *field) { return field->IterateBasicElements(visitor); });
}

int CSRTRecord::IterateBasicElementsSignal(CSRTCompositeIterator *visitor)
{
    // A variable record has no signals to visit, which counts as success.
    if (!m_signals)
        return 1;
    return WalkFields(
        [&](int i) { return visitor->ActOnSignal(m_signals[i]); },
        [&](CSRTComposite *field) { return field->IterateBasicElementsSignal(visitor); });
}

int CSRTRecord::IterateBasicElementsValue(CSRTCompositeIterator *visitor)
{
    return WalkFields(
        [&](int i) { return visitor->ActOnValue(GetField(i)); },
        [&](CSRTComposite *field) { return field->IterateBasicElementsValue(visitor); });
}

// The table is set only when there are signals; otherwise it is left as it was and the count is 0.
int CSRTRecord::GetNumSignals(CSRTSignal **&table) const
{
    if (!m_signals)
        return 0;
    table = m_signals;
    return GetNumFields();
}

// Counts scalar leaves. A composite field without a value counts 0. Example: an Int, an 8-element
// scalar array and an empty record field give 1 + 8 + 0 = 9.
int CSRTRecord::GetNumBasicElements() const
{
    if (!HasComposites())
        return GetNumFields();
    int count = 0;
    for (int i = 0; i < GetNumFields(); ++i) {
        CSRTComposite *field = GetCompositeField(i);
        count += field ? field->GetNumBasicElements() : !CSRTIsCompositeKind(GetFieldType(i));
    }
    return count;
}

// h1 starts from the size's four bytes, taken low byte first whatever the host order, and h2 from
// the field count. Flat records hash the whole block. Otherwise scalar fields are hashed in order
// and each nested value's pair is XORed in, and finally h2 takes h1 in.
void CSRTRecord::GetHashValues(unsigned int &h1, unsigned int &h2) const
{
    const auto size = static_cast<uint32_t>(GetSize());
    const char sizeBytes[4] = {static_cast<char>(size), static_cast<char>(size >> 8),
                               static_cast<char>(size >> 16), static_cast<char>(size >> 24)};
    h1 = CSStringHash::AddToHash(0, sizeBytes, 4);
    h2 = static_cast<unsigned int>(GetNumFields());
    if (!HasComposites()) {
        h1 = CSStringHash::AddToHash(h1, reinterpret_cast<const char *>(m_block), 4 * size);
    } else {
        for (int i = 0; i < GetNumFields(); ++i) {
            int kind = GetFieldType(i);
            if (CSRTComposite *field = GetCompositeField(i)) {
                unsigned int field1 = 0;
                unsigned int field2 = 1;
                field->GetHashValues(field1, field2);
                h1 ^= field1;
                h2 ^= field2;
            } else if (!CSRTIsCompositeKind(kind)) {
                h1 = CSStringHash::AddToHash(h1, reinterpret_cast<const char *>(GetField(i)),
                                             IsWideKind(kind) ? 8 : 4);
            }
        }
    }
    h2 ^= h1;
}

// The field count must not exceed limit, and each nested value must also pass DumpFitsLimitOf.
int CSRTRecord::DumpFitsLimit(int limit) const
{
    if (GetNumFields() > limit)
        return 0;
    for (int i = 0; HasComposites() && i < GetNumFields(); ++i) {
        CSRTComposite *field = GetCompositeField(i);
        if (field && !DumpFitsLimitOf(field, limit))
            return 0;
    }
    return 1;
}

// A negative limit skips the check. A value over the limit writes nothing and still returns 1.
// Integer-like fields go out as 4 bytes big-endian and physical fields as 8 bytes big-endian,
// while reals are raw host bytes. An unknown kind stops the dump with 0.
int CSRTRecord::WriteToStream(std::ostream &out, int limit) const
{
    if (limit >= 0 && !DumpFitsLimit(limit))
        return 1;
    for (int i = 0; i < GetNumFields(); ++i) {
        const DWORD *word = GetField(i);
        switch (GetFieldType(i)) {
        case CSRTData_Byte:
        case CSRTData_Int:
        case CSRTData_File:
        case CSRTData_Access:
            rtinternal::WriteBigEndian(out, *word, 4);
            break;
        case CSRTData_Physical:
            rtinternal::WriteBigEndian(
                out, static_cast<uint64_t>(rtinternal::LoadUnaligned<int64_t>(word)), 8);
            break;
        case CSRTData_Float:
            out.write(reinterpret_cast<const char *>(word), 8); // the double as in memory
            break;
        case CSRTData_Array:
        case CSRTData_Record:
            // The whole value was checked against the limit above.
            GetCompositeField(i)->WriteToStream(out, -1);
            break;
        default:
            CSINTERR("unsupported dump type");
            return 0;
        }
    }
    return out.fail() ? 0 : 1;
}

// A deep variable copy: the memcpy brings the scalars along with the raw composite words, and each
// present nested value is then replaced by its own variable copy.
CSRTRecord *CSRTRecord::MakeVarComposite() const
{
    auto *copy = new CSRTRecord(m_desc, 0);
    std::memcpy(copy->m_block, m_block, sizeof(DWORD) * GetSize());
    for (int i = 0; HasComposites() && i < GetNumFields(); ++i) {
        if (CSRTComposite *field = GetCompositeField(i))
            copy->SetCompositeField(i, field->MakeVarComposite());
    }
    return copy;
}

// Assumes the source has the same layout. Nested values are copied into the existing nested
// objects, not replaced, so the element signals attached to them stay in place.
void CSRTRecord::CopyValues(const CSRTComposite *source)
{
    if (source == this)
        return;
    auto *peer = static_cast<const CSRTRecord *>(source);
    if (!HasComposites()) {
        std::memcpy(m_block, peer->m_block, sizeof(DWORD) * GetSize());
        return;
    }
    for (int i = 0; i < GetNumFields(); ++i) {
        int kind = GetFieldType(i);
        if (CSRTIsCompositeKind(kind))
            GetCompositeField(i)->CopyValues(peer->GetCompositeField(i));
        else
            std::memcpy(GetField(i), peer->GetField(i), IsWideKind(kind) ? 8 : 4);
    }
}

// ---- values of signals

CSRTRecord *CSRTRecord::MakeNewComposite(const CSType *recordType, const CSRTRecord *source,
                                         const CSName *signal, DWORD *valueSlot,
                                         CSRTSignal **signalSlot)
{
    // Builds a value with the layout the declaration info gives for the type, storing it in
    // valueSlot first when one is given.
    const CSRTDeclInfo &decl = CSRTDeclInfo::Get();
    auto *record = new CSRTRecord(decl.GetRecordDesc(recordType), signal ? 1 : 0);
    if (valueSlot)
        CSFrameSlot::SetObject(valueSlot, record);
    for (int i = 0; i < record->GetNumFields(); ++i) {
        const CSType *fieldType = decl.GetFieldType(recordType, i);
        DWORD *word = record->GetField(i);
        const int kind = record->GetFieldType(i);
        switch (kind) {
        case CSRTData_Byte:
        case CSRTData_Int:
        case CSRTData_Physical:
        case CSRTData_Float: {
            // Scalars come from the source, else from the field subtype's default; with neither,
            // the word keeps its zero.
            const DWORD *from = source ? source->GetField(i) : DefaultValueOf(fieldType);
            if (from)
                std::memcpy(word, from, IsWideKind(kind) ? 8 : 4);
            break;
        }
        case CSRTData_Array: {
            auto *given = source ? static_cast<CSRTArray *>(source->GetCompositeField(i)) : nullptr;
            // Nested values are built with null slots, so they create no signals of their own;
            // CreateSignals at the top recurses into them instead.
            record->SetCompositeField(i, CSRTArray::MakeNewComposite(fieldType, given, signal,
                                                                     nullptr, nullptr, nullptr));
            break;
        }
        case CSRTData_Record: {
            auto *given =
                source ? static_cast<CSRTRecord *>(source->GetCompositeField(i)) : nullptr;
            record->SetCompositeField(i,
                                      MakeNewComposite(fieldType, given, signal, nullptr, nullptr));
            break;
        }
        default:
            *word = source ? *source->GetField(i) : 0;
            break;
        }
    }
    // Signals are made only when there is both a slot for the value and a signal name.
    if (valueSlot && signal)
        record->CreateSignals(signal, recordType, valueSlot, signalSlot, nullptr);
    return record;
}

// Layouts are matched by descriptor identity, not by content.
int CSRTRecord::CheckType(const CSType *type) const
{
    if (CSRTDeclInfo::Get().GetRecordDesc(type) == m_desc)
        return 1;
    CSINTERR("record type mismatch");
    return 0;
}

// Turns a value into a signal value: the scalars are copied, each nested value becomes a signal
// composite of its field type, and only this outermost call creates the signals.
CSRTRecord *CSRTRecord::MakeSigComposite(const CSName *signal, const CSType *type, DWORD *valueSlot,
                                         CSRTSignal **signalSlot) const
{
    if (!CheckType(type))
        return nullptr;
    auto *copy = new CSRTRecord(m_desc, 1);
    std::memcpy(copy->m_block, m_block, sizeof(DWORD) * GetSize());
    if (valueSlot)
        CSFrameSlot::SetObject(valueSlot, copy);
    for (int i = 0; HasComposites() && i < GetNumFields(); ++i) {
        if (!CSRTIsCompositeKind(GetFieldType(i)))
            continue;
        CSRTComposite *field = GetCompositeField(i);
        const CSType *fieldType = CSRTDeclInfo::Get().GetFieldType(type, i);
        copy->SetCompositeField(
            i, field ? field->MakeSigComposite(signal, fieldType, nullptr, nullptr) : nullptr);
    }
    if (valueSlot)
        copy->CreateSignals(signal, type, valueSlot, signalSlot, nullptr);
    return copy;
}

// Each field gets an element signal that points at its value word and its slot in m_signals, named
// by the field's suffix (field a gives ".a"). Each nested value then hangs its own elements under
// that field's element.
void CSRTRecord::CreateSignals(const CSName *signal, const CSType *type, DWORD *valueSlot,
                               CSRTSignal **signalSlot, CSRTSignal *parent)
{
    if (!CheckType(type))
        return;
    if (!m_signals) {
        CSINTERR("signal value without element signals");
        return;
    }
    // Only the outermost call makes the record signal itself; nested calls receive their field's
    // element signal as parent.
    if (!parent)
        parent = new CSRTSignal(CSRTData_Record, valueSlot, signalSlot, signal, type, nullptr, -1);
    const CSRTDeclInfo &decl = CSRTDeclInfo::Get();
    for (int i = 0; i < GetNumFields(); ++i) {
        const CSType *fieldType = decl.GetFieldType(type, i);
        const CString suffix = CString(".") + decl.GetFieldName(type, i);
        auto *fieldSignal = new CSRTSignalElement(GetFieldType(i), GetField(i), &m_signals[i],
                                                  signal, fieldType, suffix.c_str(), parent, i);
        if (CSRTComposite *field = GetCompositeField(i))
            field->CreateSignals(signal, fieldType, GetField(i), &m_signals[i], fieldSignal);
    }
}

CSRTRecord *CSRTRecord::DupComposite(CSRTSignal *owner) const
{
    return new CSRTRecord(*this, owner);
}

// The delegated constructor gives a zeroed block and, for a signal, a zeroed signal table, before
// the copied record's words are laid over it.
CSRTRecord::CSRTRecord(const CSRTRecord &record, CSRTSignal *owner)
    : CSRTRecord(record.m_desc, record.IsSignal())
{
    std::memcpy(m_block, record.m_block, sizeof(DWORD) * GetSize());
    // Composite fields hold the copied record's values until their duplicates come.
    for (int i = 0; HasComposites() && i < GetNumFields(); ++i) {
        if (CSRTIsCompositeKind(GetFieldType(i)))
            *GetField(i) = 0;
    }
    // A signal copy must have an owner and a variable copy must not; a signal copy is written into
    // its owner's value.
    SetSigOwner(owner);
    if (IsSignal() && !owner)
        CSINTERR("Parent signal missing?");
    else if (!IsSignal() && owner)
        CSINTERR("Parent for non-signal?");
    else if (IsSignal())
        owner->WriteValueUnsafe(this);
    // Every field signal of the copied record is duplicated onto this copy's field word, and each
    // pair is recorded with CSRTKernel::AddDuplicate.
    for (int i = 0; IsSignal() && i < GetNumFields(); ++i) {
        m_signals[i] = record.m_signals[i]->DupElab(GetField(i), i);
        CSRTKernel::AddDuplicate(record.m_signals[i], m_signals[i]);
    }
    // Nested values are duplicated last, so each nested signal value can take its new field signal
    // as owner.
    for (int i = 0; HasComposites() && i < GetNumFields(); ++i) {
        if (CSRTComposite *field = record.GetCompositeField(i))
            SetCompositeField(i, field->DupElab(IsSignal() ? m_signals[i] : nullptr));
    }
}
