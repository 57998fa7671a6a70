// Wave probes: the repository of probed items, their monitor processes, the definitions
// written on the command pipe, the changed values written on the wave pipe, and the wave,
// separator and wavedel commands.
#include "Maxel/CSWaveProbes.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "Common/CSFdOStream.h"
#include "Common/CSPipeRecords.h"
#include "Maxel/CSBrowseRecords.h"
#include "Maxel/CSCommandInterpreter.h"
#include "Maxel/CSCommandProtocol.h"
#include "Maxel/CSCommandReader.h"
#include "Maxel/CSRegionRegistry.h"
#include "Maxel/CSTypeHash.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSWaveStrmFile.h"

// Messages of the wave and wavedel commands; the %s of each takes the detail text, the offending
// word, the ignored suffix or the loop variable's name.
const CSError MsgMalformedWave(CSErr_Error, "CSCMD0013", "Malformed wave command, %s", 0);
const CSError MsgBadWaveId(CSErr_Error, "CSCMD0014", "Bad wave object id, %s", 0);
const CSError MsgPartialVariable(CSErr_Note, "CSCMD0018",
                                 "Monitor partial variables not allowed. Ignoring suffix '%s'", 0);
const CSError MsgLoopVariable(CSErr_Note, "CSCMD0019",
                              "Monitoring of loop variables not allowed. Ignoring variable '%s'",
                              0);

// The one repository of wave items. WaveRepository.FindId finds items for wavedel, and
// AttachWaveRepository hands it to the kernel's wave monitor.
CSWaveRepository WaveRepository;

namespace {

// Composites of more elements or fields are announced without their parts.
constexpr int kElementLimit = 16384;
// The fixed field of every wave object record.
constexpr int kWaveObjectFixed = 100;

// ---- values

// The text wave value record ("w") of a scalar on a stream.
void WriteTextValue(std::ostream &out, CSPipeRecordId id, int waveId, int kind, const void *value)
{
    // The text is made from the value according to its kind, so the same routine serves value
    // replies on the command pipe and the fallback on the wave pipe.
    CSWritePipeRecord(out, id, waveId, CSWaveValueText(kind, value));
}

// A changed scalar on the wave pipe: binary where its kind allows, else as text.
void WriteChange(int waveId, int kind, const void *value)
{
    // CSMakeBinaryWaveValue fills the buffer and returns its length; a length of 0 means the kind
    // has no binary form, so the text record goes to the wave stream instead.
    uint8_t bytes[14];
    const size_t length = CSMakeBinaryWaveValue(waveId, kind, value, bytes);
    if (length != 0)
        CSWaveStrm.write(reinterpret_cast<const char *>(bytes), static_cast<std::streamsize>(length));
    else
        WriteTextValue(CSWaveStrm, CSPipeRecordId::kWaveValue, waveId, kind, value);
}

// Bytes a scalar of a kind takes where it is stored: an array element of its own size, a
// frame slot or record field of at least a word.
size_t ScalarBytes(int kind, bool packed)
{
    // packed is true only for array elements. A byte element then takes 1 byte, while a byte in a
    // frame slot or record field takes a whole 4-byte word.
    switch (kind) {
    case CSRTData_Byte:
        return packed ? 1 : 4;
    case CSRTData_Physical:
    case CSRTData_Float:
        return 8;
    default:
        return 4;
    }
}

// Compares a scalar with the previous one and stores it when it changed: reals as reals
// (a NaN never counts as a change), other kinds by their bytes.
bool ScalarChanged(int kind, const void *value, void *previous, bool packed)
{
    // Reals are compared with < and >, not by their bytes. So 0.0 and -0.0 count as equal, and a
    // NaN on either side gives no change.
    if (kind == CSRTData_Float) {
        double now = 0;
        double before = 0;
        std::memcpy(&now, value, sizeof now);
        std::memcpy(&before, previous, sizeof before);
        if (!(now < before || now > before))
            return false;
    } else if (std::memcmp(value, previous, kind == CSRTData_Byte ? 1 : ScalarBytes(kind, packed)) ==
               0) {
        return false;
    }
    // The copy is updated only on a change. After a NaN, the last value that was not a NaN stays
    // the reference.
    std::memcpy(previous, value, kind == CSRTData_Byte ? 1 : ScalarBytes(kind, packed));
    return true;
}

// Composite array elements are stored as CSRTRef handles; Get on the handle yields the element's
// composite.
CSRTComposite *ElementComposite(const CSRTArray *array, int i)
{
    return static_cast<const CSRTRef<CSRTComposite> *>(array->GetElementAt(i))->Get();
}

// Walks a composite variable's parts in the pre-order of their wave ids, writing the parts
// whose value differs from the previous copy and updating the copy. id is the id of the
// composite on entry and the last id of its parts on return.
void WriteCompositeChanges(const CSRTComposite *value, CSRTComposite *previous, int &id)
{
    // An array over kElementLimit was announced without parts, so it has no part ids, and id is
    // left unchanged. A copy that is not an array also ends the walk.
    if (const auto *array = dynamic_cast<const CSRTArray *>(value)) {
        auto *before = dynamic_cast<CSRTArray *>(previous);
        if (!before || array->GetSize() > kElementLimit)
            return;
        const int kind = array->GetElementType();
        // Only the elements that both the value and the copy have are compared.
        const int count = std::min(array->GetSize(), before->GetSize());
        for (int i = 0; i < count; ++i) {
            // Each element takes the next id before its own parts are walked, which matches the
            // pre-order of WriteArrayElements. For example, a composite with id 10 and two scalar
            // elements gives them ids 11 and 12.
            ++id;
            if (CSRTIsCompositeKind(kind)) {
                WriteCompositeChanges(ElementComposite(array, i), ElementComposite(before, i), id);
                continue;
            }
            if (ScalarChanged(kind, array->GetElementAt(i), before->GetElementAt(i), true))
                WriteChange(id, kind, array->GetElementAt(i));
        }
        return;
    }
    const auto *record = dynamic_cast<const CSRTRecord *>(value);
    auto *before = dynamic_cast<CSRTRecord *>(previous);
    // Records follow the same rules as arrays. A mismatched copy or more than kElementLimit fields
    // ends the walk without advancing id.
    if (!record || !before || record->GetNumFields() > kElementLimit)
        return;
    for (int i = 0; i < record->GetNumFields() && i < before->GetNumFields(); ++i) {
        ++id;
        const int kind = record->GetFieldType(i);
        if (CSRTIsCompositeKind(kind)) {
            WriteCompositeChanges(CSFrameSlot::GetObject<CSRTComposite>(record->GetField(i)),
                                  CSFrameSlot::GetObject<CSRTComposite>(before->GetField(i)), id);
            continue;
        }
        // Record fields take at least a word, so packed is false here.
        if (ScalarChanged(kind, record->GetField(i), before->GetField(i), false))
            WriteChange(id, kind, record->GetField(i));
    }
}

// ---- definitions on the command pipe

// The type id of a type, its new type records written to the command pipe.
int InsertType(const CSType *type, const CSRTComposite *value)
{
    // created receives only types that are new to the hash. Each type record is therefore written
    // once per process, before the first wave record that names it.
    std::vector<CSTypeHashItem *> created;
    const int typeId = TypeHash.InsertForValue(type, dynamic_cast<const CSRTArray *>(value), created);
    TypeHash.WriteTypeDescriptions(CSCmdStrm, created);
    return typeId;
}

bool IsBigType(int typeId)
{
    // An id outside the hash, such as -1, gives no item and counts as not big.
    const CSTypeHashItem *item = TypeHash.GetItem(typeId);
    return item && item->IsBig();
}

void WriteParts(const CSType *type, const CSRTComposite *value, int parent, int &counter);

// The elements of an array variable: composite elements each with their own parts; scalar
// elements all "i" records first, then their values.
void WriteArrayElements(const CSType *type, const CSRTArray *array, int parent, int &counter)
{
    // The element type is registered with element 0 as its sample value when the elements are
    // composite. An element array type whose ranges are not fixed before the run then gets element
    // 0's ranges.
    const CSType *element = static_cast<const CSUCArrayType *>(type->GetBaseType())->GetElementType();
    const int kind = array->GetElementType();
    const int elementTypeId =
        InsertType(element, CSRTIsCompositeKind(kind) && array->GetSize() > 0 ? ElementComposite(array, 0)
                                                                                : nullptr);
    // The element type's record is written even when the elements themselves are not announced.
    if (array->GetSize() > kElementLimit)
        return;
    // Offsets are computed only for more than two dimensions; FormatSuffix gets null for one or
    // two. The unique_ptr frees them when the function returns.
    std::unique_ptr<int[]> strides(array->GetDimensions() > 2 ? array->CalculateOffsets() : nullptr);
    const auto suffix = [&](int i) {
        CString text;
        array->FormatSuffix(text, i, strides.get(), type);
        return std::string(text.c_str());
    };
    // Composite elements: each element's record is followed at once by its parts. The ids are
    // therefore pre-order: an element, then all of its parts, then the next element.
    if (CSRTIsCompositeKind(kind)) {
        for (int i = 0; i < array->GetSize(); ++i) {
            const int id = ++counter;
            CSWritePipeRecord(CSCmdStrm, CSPipeRecordId::kWaveElement, id, suffix(i), elementTypeId,
                              kWaveObjectFixed, parent, i);
            WriteParts(element, ElementComposite(array, i), id, counter);
        }
        return;
    }
    // Scalar elements: all records come first, so their ids are consecutive, and then the value
    // replies refer to first + i. For example, with counter 5 and three elements, the ids are 6, 7
    // and 8.
    const int first = counter + 1;
    for (int i = 0; i < array->GetSize(); ++i)
        CSWritePipeRecord(CSCmdStrm, CSPipeRecordId::kWaveElement, ++counter, suffix(i),
                          elementTypeId, kWaveObjectFixed, parent, i);
    for (int i = 0; i < array->GetSize(); ++i)
        WriteTextValue(CSCmdStrm, CSPipeRecordId::kWaveValueReply, first + i, kind,
                       array->GetElementAt(i));
}

void WriteRecordFields(const CSType *type, const CSRTRecord *record, int parent, int &counter)
{
    const auto *recordType = static_cast<const CSRecordType *>(type->GetBaseType());
    // A value whose field count differs from the declared record type is announced without fields.
    if (record->GetNumFields() > kElementLimit || recordType->GetSize() != record->GetNumFields())
        return;
    for (int i = 0; i < record->GetNumFields(); ++i) {
        const CSType *fieldType = recordType->GetFieldType(i);
        const int kind = record->GetFieldType(i);
        const CSRTComposite *fieldValue =
            CSRTIsCompositeKind(kind) ? CSFrameSlot::GetObject<CSRTComposite>(record->GetField(i))
                                      : nullptr;
        // Each field type is registered with the field's value, so a field of an array type
        // without fixed ranges takes its ranges from that value.
        const int typeId = InsertType(fieldType, fieldValue);
        const int id = ++counter;
        CSWritePipeRecord(CSCmdStrm, CSPipeRecordId::kWaveField, id,
                          std::string(".") + recordType->GetField(i)->GetNameStr(), typeId,
                          kWaveObjectFixed, parent, i);
        // A composite field gets its parts under its own id; a scalar field gets its current value
        // as a reply.
        if (fieldValue)
            WriteParts(fieldType, fieldValue, id, counter);
        else
            WriteTextValue(CSCmdStrm, CSPipeRecordId::kWaveValueReply, id, kind, record->GetField(i));
    }
}

// Only arrays and records have parts; any other value writes nothing.
void WriteParts(const CSType *type, const CSRTComposite *value, int parent, int &counter)
{
    if (const auto *array = dynamic_cast<const CSRTArray *>(value))
        WriteArrayElements(type, array, parent, counter);
    else if (const auto *record = dynamic_cast<const CSRTRecord *>(value))
        WriteRecordFields(type, record, parent, counter);
}

// The wrapper signal of a variable outside a subprogram: kept in the slot in front of the
// variable's, whose index the variable's assignments schedule; made at the first probe.
CSRTSignalLW *VariableWrapper(const CSName *variable, DWORD *value)
{
    // Decrementing the variable's id by one names the slot in front of the variable's slot.
    CSEId before = variable->GetEId();
    CSElabInfo::IncrementId(before, -1);
    // When that id's unit has no elaboration info there is no wrapper. AddVar then keys the probe
    // by the symbol instead.
    if (!CSElabInfoBase::GetElabInfo(before.GetUnit()))
        return nullptr;
    DWORD *slot = CSElabInfoBase::GetData(before);
    // An existing wrapper is reused, so repeated probes of a variable share one wrapper and one
    // repository item.
    if (CSRTSignalLW *wrapper = CSRTSignalLWInSlot(slot))
        return wrapper;
    const CSRTDataType kind = CSTypeToRTDataType(variable->GetType(), 1);
    // The value is set after construction: a composite variable's value must not become a
    // signal's.
    auto *wrapper = new CSRTSignalLW(kind, nullptr, nullptr, nullptr);
    // The wrapper's current-value pointer is aimed at the variable's own slot, so the monitor
    // reads the live variable.
    wrapper->ResetCurValuePtr(value);
    CSRTSetSignalInSlot(slot, wrapper);
    return wrapper;
}

// Sets the probed bit and gives a scalar item its monitor process.
void Probe(CSWaveHashItem *item)
{
    // The flag is set even when no monitor is made, so probing again after wavedel resumes writing
    // through the existing monitor. Composite CSRTSignal objects get no monitor, because their
    // parts are registered with monitors of their own. A null object gets none either.
    item->SetProbed(true);
    CSRTSignalLW *object = item->GetObject();
    if (item->HasMonitor() || !object)
        return;
    if (object->IsComposite() && dynamic_cast<CSRTSignal *>(object))
        return;
    item->SetMonitor(new CSWaveMonitor(item));
}

// The path name of a signal as the search names it: its declared object's path in the
// record's instance, then the element suffixes from the declared object down.
CString SignalPath(const CSRTSignal *signal, CSElabInfo *record)
{
    // Suffixes are put in front while climbing, so the outermost one comes first. For example, a
    // signal with suffix ".f" under a parent with suffix "(3)" yields "(3).f" after the root's
    // path.
    std::string suffixes;
    const CSRTSignal *root = signal;
    for (; root->GetParent(); root = root->GetParent())
        suffixes.insert(0, root->GetSuffix());
    return record->GetInstPathName(root->GetParseName()) + suffixes.c_str();
}

// The position of an element signal among its parent's element signals; -1 for none.
int PositionInParent(const CSRTSignal *element, const CSRTSignal *parent)
{
    // The position is found by a linear search for the element's pointer among the parent's
    // element signals.
    CSRTSignal **elements = nullptr;
    const CSRTComposite *value = parent->GetCompositeValue();
    const int count = value ? value->GetNumSignals(elements) : 0;
    for (int i = 0; i < count; ++i) {
        if (elements[i] == element)
            return i;
    }
    return -1;
}

// What registering a signal made: new type items and new wave items, in order.
struct Registration {
    // Item pointers are kept in registration order, so parents come before their elements.
    std::vector<CSTypeHashItem *> types;
    std::vector<CSWaveHashItem *> items;
};

// The number of parts a composite signal is announced with, or -1 (after the note) when
// it has too many.
int PartsToAnnounce(CSRTSignal *signal, CSElabInfo *record)
{
    // Arrays are checked on their total scalar count as well as on their element count. For
    // example, 100 elements of 200 bits each is 100 elements but 20000 scalars, so the result is
    // -1.
    const CSRTComposite *value = signal->GetCompositeValue();
    CSRTSignal **elements = nullptr;
    const int count = value ? value->GetNumSignals(elements) : 0;
    const bool array = signal->GetType() == CSRTData_Array;
    const uint64_t scalars = array ? CSTypeHash::CountScalars(signal->GetParseType()) : 0;
    if (count <= kElementLimit && scalars <= static_cast<uint64_t>(kElementLimit))
        return count;
    const CString path = SignalPath(signal, record);
    // The note reports the scalar count when that was the bound exceeded, and the element count
    // otherwise.
    std::cerr << "Note: Too many elements (" << (array && scalars > kElementLimit ? scalars : count)
              << ") in object'" << path.c_str() << "'" << std::endl;
    return -1;
}

// Registers a signal (and, for an element, its parent first; for a composite, its
// elements): its wave id.
CSWaveHashItem *Register(CSRTSignal *signal, CSElabInfo *record, Registration &made, int depth)
{
    // The type is registered before the item, so the type record precedes the wave records that
    // name it.
    const CSRTArray *value = signal->GetType() == CSRTData_Array ? signal->GetArrayValue() : nullptr;
    const int typeId = TypeHash.InsertForValue(signal->GetParseType(), value, made.types);
    CSWaveHashItem *enclosing = nullptr;
    // Depth 0 is the signal the command found. If it is an element, its direct parent is
    // registered first with depth -1. That stops the climb at the parent and skips the parent's
    // elements, and it gives the parent the lower wave id.
    if (depth == 0 && signal->GetParent())
        enclosing = Register(signal->GetParent(), record, made, -1);
    bool fresh = false;
    CSWaveHashItem *item = WaveRepository.Store(
        new CSWaveHashItem(record, signal, typeId < 0 ? 0 : typeId), fresh);
    // Store returns the item already held for an equal signal, so only fresh items get object
    // records.
    if (fresh)
        made.items.push_back(item);
    Probe(item);
    // The place is set only on a fresh item, so an item that already existed keeps the place it
    // was given first.
    if (enclosing && fresh) {
        item->SetPlace(enclosing, PositionInParent(signal, signal->GetParent()),
                       signal->GetParent()->GetType() == CSRTData_Record ? 'f' : 'i');
    }
    // An item registered as a parent (depth -1), or a scalar signal, is returned without parts.
    if (depth < 0 || !signal->IsComposite())
        return item;
    const int count = PartsToAnnounce(signal, record);
    CSRTSignal **elements = nullptr;
    // A count of -1 (too many parts) or 0 announces the composite without parts.
    if (count <= 0 || !signal->GetCompositeValue()->GetNumSignals(elements))
        return item;
    const char kind = signal->GetType() == CSRTData_Record ? 'f' : 'i';
    // Parts are registered at depth 1. They descend into their own elements but never climb to the
    // parent, which is this item.
    for (int i = 0; i < count; ++i) {
        CSWaveHashItem *part = Register(elements[i], record, made, 1);
        part->SetPlace(item, i, kind);
    }
    return item;
}

} // namespace

// ---- the variable probe

CSWaveVarProbe::CSWaveVarProbe(CSRTSignalLW *wrapper, CSElabInfo *record, const CSName *symbol)
    : m_wrapper(wrapper), m_record(record), m_symbol(symbol)
{
}

// The probe holds one reference on the previous copy and releases it here.
CSWaveVarProbe::~CSWaveVarProbe()
{
    if (m_previous)
        m_previous->Deref();
}

// Takes over the caller's reference on copy and releases the reference on the copy it replaces.
void CSWaveVarProbe::SetPreviousComposite(CSRTComposite *copy)
{
    if (m_previous)
        m_previous->Deref();
    m_previous = copy;
}

// The three pointers are mixed with different shifts for start and step. The result is XORed onto
// the values CSWaveHashItem has already folded from the object.
void CSWaveVarProbe::GetHashValues(unsigned int &start, unsigned int &step) const
{
    const auto object = reinterpret_cast<uintptr_t>(m_wrapper);
    const auto record = reinterpret_cast<uintptr_t>(m_record);
    const auto symbol = reinterpret_cast<uintptr_t>(m_symbol);
    start ^= static_cast<unsigned int>((object >> 2) ^ (record >> 4) ^ (symbol >> 3));
    step ^= static_cast<unsigned int>((record >> 2) ^ (symbol >> 4) ^ (object >> 3));
}

// The symbol is null whenever a wrapper exists. Wrapped variables therefore match on wrapper and
// record, and the others on symbol and record.
int CSWaveVarProbe::IsEqual(const CSWaveVarProbe *other) const
{
    return m_wrapper == other->m_wrapper && m_symbol == other->m_symbol &&
           m_record == other->m_record;
}

// ---- the item

CSWaveHashItem::CSWaveHashItem(CSElabInfo *record, CSRTSignalLW *object, int typeId,
                               std::unique_ptr<CSWaveVarProbe> probe)
    : m_record(record), m_object(object), m_probe(std::move(probe)),
      m_flags(static_cast<uint32_t>('o') << 24 | (static_cast<uint32_t>(typeId) & kTypeMask))
{
}

CSWaveHashItem::~CSWaveHashItem() = default;

// The object pointer is hashed, then combined with the probe's hash when the item has a probe.
void CSWaveHashItem::GetHashValues(unsigned int &start, unsigned int &step) const
{
    const auto object = reinterpret_cast<uintptr_t>(m_object);
    start ^= static_cast<unsigned int>(object >> 2);
    step ^= static_cast<unsigned int>(object >> 3);
    if (m_probe)
        m_probe->GetHashValues(start, step);
}

// An item with a probe matches only another item with an equal probe. Items without a probe match
// on record and object.
int CSWaveHashItem::IsEqual(const CSWaveHashItem *other) const
{
    if (m_probe && other->m_probe)
        return m_probe->IsEqual(other->m_probe.get());
    return !m_probe && !other->m_probe && m_record == other->m_record &&
           m_object == other->m_object;
}

// Only the top byte changes: 'f' for a field and 'i' for an element, replacing the 'o' set by the
// constructor. The type id bits are kept.
void CSWaveHashItem::SetPlace(CSWaveHashItem *parent, int index, char kind)
{
    m_parent = parent;
    m_index = index;
    m_flags = (m_flags & 0x00FFFFFFu) | static_cast<uint32_t>(static_cast<unsigned char>(kind)) << 24;
}

// ---- the monitor

CSWaveMonitor::CSWaveMonitor(CSWaveHashItem *item) : m_item(item)
{
    // The monitor is sensitive to the item's object. For a variable that object is the wrapper
    // signal that its assignments schedule.
    Sensitize(item->GetObject());
}

void CSWaveMonitor::Run()
{
    // After wavedel clears the flag the monitor stays but writes nothing.
    if (!m_item->IsProbed())
        return;
    CSRTSignalLW *object = m_item->GetObject();
    CSWaveVarProbe *probe = m_item->GetVarProbe();
    const int kind = object->GetType();
    // Signal items write their current value on every run. Variable items are compared with their
    // stored copy first, so only the scalars that changed are written.
    if (!probe) {
        WriteChange(m_item->GetWaveId(), kind, object->GetCurValuePtr());
        return;
    }
    // For a variable, the wrapper's value pointer is the variable's slot, set by VariableWrapper.
    // The slot holds either the scalar or the composite object.
    const auto *slot = static_cast<const DWORD *>(object->GetCurValuePtr());
    if (CSRTIsCompositeKind(kind)) {
        // The walk starts at the variable's own id; its parts follow in the pre-order in which
        // AddVar counted them.
        int id = m_item->GetWaveId();
        WriteCompositeChanges(CSFrameSlot::GetObject<CSRTComposite>(slot),
                              probe->GetPreviousComposite(), id);
    } else if (ScalarChanged(kind, slot, probe->GetPreviousScalar(), false)) {
        WriteChange(m_item->GetWaveId(), kind, slot);
    }
}

// ---- the repository

CSWaveRepository::CSWaveRepository() : m_hash(5, 0.75f) {}

// The repository owns every item stored in it.
CSWaveRepository::~CSWaveRepository()
{
    for (CSWaveHashItem *item : m_items)
        delete item;
}

// FindOrAdd returns either the equal item already held or the added one. A duplicate is deleted,
// so the caller must use the returned pointer, not its own.
CSWaveHashItem *CSWaveRepository::Store(CSWaveHashItem *item, bool &fresh)
{
    CSWaveHashItem *stored = m_hash.FindOrAdd(item);
    fresh = stored == item;
    if (!fresh) {
        delete item;
        return stored;
    }
    // A fresh item takes the next id and is placed at that index of m_items.
    item->SetWaveId(m_nextId++);
    m_items.resize(static_cast<size_t>(m_nextId), nullptr);
    m_items.back() = item;
    return item;
}

// Moves the next id past ids handed out by counting alone, leaving null slots for them. For
// example, variable id 7 with four parts gives last 11; next becomes 12, and FindId returns null
// for 8 to 11.
void CSWaveRepository::ReserveThrough(int last)
{
    if (last < m_nextId)
        return;
    m_nextId = last + 1;
    m_items.resize(static_cast<size_t>(m_nextId), nullptr);
}

CSWaveHashItem *CSWaveRepository::FindId(int waveId) const
{
    // Ids outside the table, negative ones included, give null.
    return waveId >= 0 && waveId < static_cast<int>(m_items.size()) ? m_items[waveId] : nullptr;
}

// ---- the adder

std::string CSWaveAdder::Relative(const CString &path) const
{
    // The top's path is stripped only when the path starts with it; an empty top path leaves the
    // path unchanged.
    const int length = m_topPath.GetLength();
    return (length > 0 && path.Left(length) == m_topPath ? path.Mid(length) : path).c_str();
}

void CSWaveAdder::WriteAddWave(int waveId)
{
    // The field order is the pass-through options, then "-pos n" when a position was given, then
    // the wave id.
    std::vector<std::string> fields = m_options;
    if (m_position >= 0) {
        fields.emplace_back("-pos");
        fields.push_back(std::to_string(m_position));
        // Each add moves the position on by one, so several objects found for one word are placed
        // one after another; the position stops at INT_MAX.
        if (m_position < INT_MAX)
            ++m_position;
    }
    fields.push_back(std::to_string(waveId));
    CSWritePipeRecord(CSCmdStrm, CSPipeRecordId::kAddWave, fields);
}

void CSWaveAdder::AddSignal(CSRTSignal *signal, CString &, CSElabInfo *record)
{
    // The wave stream stays held until the definitions and the add-wave record are written.
    CSWaveStrmLocker hold(CSWaveStrm);
    Registration made;
    CSWaveHashItem *item = Register(signal, record, made, 0);
    // Type records go first. The items follow in registration order, so each parent's record
    // precedes its fields and elements.
    TypeHash.WriteTypeDescriptions(CSCmdStrm, made.types);
    for (CSWaveHashItem *fresh : made.items) {
        auto *object = static_cast<CSRTSignal *>(fresh->GetObject());
        const int typeId = fresh->GetTypeId();
        // Items with a parent get a field or element record carrying their suffix, the parent's id
        // and their index; top-level items get an object record with their path relative to the
        // top.
        if (fresh->GetParent()) {
            CSWritePipeRecord(CSCmdStrm,
                              fresh->GetKind() == 'f' ? CSPipeRecordId::kWaveField
                                                      : CSPipeRecordId::kWaveElement,
                              fresh->GetWaveId(), object->GetSuffix(), typeId, kWaveObjectFixed,
                              fresh->GetParent()->GetWaveId(), fresh->GetIndex());
        } else {
            CSWritePipeRecord(CSCmdStrm, CSPipeRecordId::kWaveObject, fresh->GetWaveId(),
                              Relative(SignalPath(object, fresh->GetRecord())), typeId,
                              kWaveObjectFixed);
        }
        // Only scalars get an initial value; a composite's values come through its parts.
        if (object->IsScalar())
            WriteTextValue(CSCmdStrm, CSPipeRecordId::kWaveValueReply, fresh->GetWaveId(),
                           object->GetType(), object->GetCurValuePtr());
    }
    // The add-wave record names the item the command found, whether or not it already existed.
    WriteAddWave(item->GetWaveId());
    CSCmdStrm.flush();
}

void CSWaveAdder::AddVar(CSName *name, CSElabInfo *record, const char *suffix)
{
    if (name->IsLoopParam()) {
        MsgLoopVariable.PrintSource(nullptr, name->GetNameStr());
        return;
    }
    // A suffix is ignored with a note, and the whole variable is probed.
    if (suffix && *suffix)
        MsgPartialVariable.PrintSource(nullptr, suffix);
    DWORD *slot = CSObjectValueSlot(name);
    if (!slot)
        return;
    CSWaveStrmLocker hold(CSWaveStrm);
    const CSType *type = name->GetType();
    const int kind = CSTypeToRTDataType(type, 1);
    const bool composite = CSRTIsCompositeKind(kind);
    CSRTComposite *value = composite ? CSFrameSlot::GetObject<CSRTComposite>(slot) : nullptr;
    // Only variables that are not constants get a wrapper. Other objects are keyed by their
    // symbol, have a null object and so get no monitor; they show only the value written here.
    const bool variable = name->IsVariable() && !name->IsConstant();
    CSRTSignalLW *wrapper = variable ? VariableWrapper(name, slot) : nullptr;
    const int typeId = InsertType(type, value);
    if (typeId < 0)
        return;
    // The symbol is kept only when there is no wrapper, which matches what CSWaveVarProbe::IsEqual
    // compares.
    auto probe = std::make_unique<CSWaveVarProbe>(wrapper, record, wrapper ? nullptr : name);
    CSWaveVarProbe *kept = probe.get();
    bool fresh = false;
    // kept is used only when the item is fresh, because Store deletes a duplicate together with
    // its probe.
    CSWaveHashItem *item =
        WaveRepository.Store(new CSWaveHashItem(record, wrapper, typeId, std::move(probe)), fresh);
    if (fresh) {
        const int id = item->GetWaveId();
        CSWritePipeRecord(CSCmdStrm, CSPipeRecordId::kWaveObject, id,
                          Relative(record->GetInstPathName(name)), typeId, kWaveObjectFixed);
        int last = id;
        // A big type is announced without parts or value and is not probed.
        if (!IsBigType(typeId)) {
            if (value) {
                WriteParts(type, value, id, last);
                // The copy is taken after the parts are written, so Run compares against the
                // values just sent.
                kept->SetPreviousComposite(value->MakeVarComposite());
            } else {
                WriteTextValue(CSCmdStrm, CSPipeRecordId::kWaveValueReply, id, kind, slot);
                // A scalar copy takes the word width of a slot.
                std::memcpy(kept->GetPreviousScalar(), slot, ScalarBytes(kind, false));
            }
        }
        // last equals id when no parts were written; otherwise it is the last part id counted by
        // WriteParts.
        WaveRepository.ReserveThrough(last);
    }
    // Probing an existing item again re-enables it after wavedel.
    if (!IsBigType(typeId))
        Probe(item);
    WriteAddWave(item->GetWaveId());
    CSCmdStrm.flush();
}

// ---- path splitting

CSWavePath CSSplitWavePath(const std::string &name)
{
    // Splits a path into its leading part and its last name: a simple or backslash-extended name,
    // with an optional "(name)" index. For example, ":top:u1:sig(3)" gives ":top:u1:" and
    // "sig(3)".
    const auto separator = [](char c) { return c == ':' || c == '/'; };
    const auto simple = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const size_t n = name.size();
    size_t i = 0;
    while (i < n && separator(name[i]))
        ++i;
    bool separated = i > 0;
    size_t lastStart = std::string::npos;
    // A simple name at at: its end, or npos when none starts there.
    const auto readSimple = [&](size_t at) -> size_t {
        // Inside a backslash name a doubled backslash is skipped over. A name that is never closed
        // yields no name.
        if (at < n && name[at] == '\\') {
            for (size_t j = at + 1; j < n; ++j) {
                if (name[j] != '\\')
                    continue;
                if (j + 1 < n && name[j + 1] == '\\') {
                    ++j;
                    continue;
                }
                return j + 1;
            }
            return std::string::npos;
        }
        size_t j = at;
        while (j < n && simple(name[j]))
            ++j;
        return j > at ? j : std::string::npos;
    };
    while (i < n) {
        size_t end = readSimple(i);
        // A character that neither starts a name nor separates ends the scan. For example, "a.b"
        // stops at "." and gives "" and "a.b", since the last name runs to the end of the text.
        if (end == std::string::npos)
            break;
        // An index: "(", a simple name and ")".
        if (end < n && name[end] == '(') {
            const size_t inner = readSimple(end + 1);
            if (inner != std::string::npos && inner < n && name[inner] == ')')
                end = inner + 1;
        }
        lastStart = i;
        i = end;
        const size_t before = i;
        while (i < n && separator(name[i]))
            ++i;
        separated = separated || i > before;
    }
    // When no name was found at all, the whole text becomes the last name.
    if (lastStart == std::string::npos)
        return {std::string(), name};
    // Without any separator the leading part is empty; for example, "sig" gives "" and "sig".
    return {separated ? name.substr(0, lastStart) : std::string(), name.substr(lastStart)};
}

// ---- the commands

void AttachWaveRepository()
{
    // Only a wave monitor process gets the repository as its helper.
    if (auto *monitor = dynamic_cast<CSRTWaveMonitor *>(CSRTKernel::CreateMonitorProcess()))
        monitor->SetHelper(&WaveRepository);
}

namespace {

// Where the names of a wave command are searched from.
struct WaveScope {
    CSElabInfo *record = nullptr; // null: from the top, not relative
    std::string prefix;           // a package region: its path in front of each name
};

// A region text of the wave command; false for one that names no region (0 included).
bool ParseWaveRegion(const char *text, WaveScope &scope)
{
    // The handle must be a whole decimal number other than 0. Instances are looked up before
    // packages.
    int handle = 0;
    if (!ParseWholeDecimal(text, handle) || handle == 0)
        return false;
    if (CSElabInfo *record = RegionRegistry.FindInstance(static_cast<uint32_t>(handle))) {
        scope.record = record;
        return true;
    }
    CSDesignUnit *package = RegionRegistry.FindPackage(static_cast<uint32_t>(handle));
    if (!package)
        return false;
    const CSLibrary *library = package->GetLibrary();
    // A package region puts ":lib:pkg:" in front of each name; a package without a library gets an
    // empty library name, as in "::pkg:".
    scope.prefix = ":" + std::string(library ? library->GetName().c_str() : "") + ":" +
                   package->GetName().c_str() + ":";
    return true;
}

bool IsAbsolute(const std::string &word)
{
    const CSWavePath path = CSSplitWavePath(word);
    const auto separator = [](char c) { return c == ':' || c == '/'; };
    // An empty word yields an empty last name and counts as absolute before word[0] is read. A
    // word starting with a separator is absolute too.
    return path.last.empty() || separator(path.last[0]) || separator(word[0]);
}

} // namespace

void CmdWave(CommandLineReader *reader)
{
    if (reader->count < 2) {
        MsgMalformedWave.PrintSourceL(kPipeLocation, reader->line, "Too few arguments");
        return;
    }
    const char *region = nullptr;
    int position = -1;
    std::vector<std::string> options;
    int at = 1;
    // Options are "-name value" pairs up to the first word without a dash or up to "--". -region
    // and -pos are taken here, and any other option is passed on to each add-wave record.
    while (at < reader->count && reader->fields[at][0] == '-') {
        const char *option = reader->fields[at++];
        if (std::strcmp(option, "--") == 0)
            break;
        if (at >= reader->count) {
            const std::string what = std::string("Missing argument for option ") + option;
            MsgMalformedWave.PrintSourceL(kPipeLocation, reader->line, what.c_str());
            return;
        }
        const char *value = reader->fields[at++];
        if (std::strcmp(option, "-region") == 0) {
            region = value;
        } else if (std::strcmp(option, "-pos") == 0) {
            // strtol gives 0 for a value that is not a number, and the result is clamped into int
            // range.
            const long number = std::strtol(value, nullptr, 10);
            position = static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, number)));
        } else {
            options.emplace_back(option);
            options.emplace_back(value);
        }
    }
    if (at >= reader->count) {
        MsgMalformedWave.PrintSourceL(kPipeLocation, reader->line, "Too few arguments");
        return;
    }
    // Without an interactive top the command does nothing and reports nothing.
    CSElabInfo *top = InteractiveTop.load(std::memory_order_acquire);
    if (!top)
        return;
    CString topPath;
    top->GetPathName(topPath);
    // The output lock and the command stream are held across all words, so the records of one
    // command stay together.
    CSMutexLocker hold(OutputLock);
    CSFdOStreamLocker stream(CSCmdStrm);
    for (; at < reader->count; ++at) {
        const std::string word = reader->fields[at];
        WaveScope scope;
        // The region is applied only to relative words. A bad region ends the command, and the
        // remaining words are skipped.
        if (region && !IsAbsolute(word) && !ParseWaveRegion(region, scope)) {
            const std::string what = "Bad region handle '" + std::string(region) + "'";
            MsgMalformedWave.PrintSourceL(kPipeLocation, reader->line, what.c_str());
            return;
        }
        // Each word gets its own adder starting at the same -pos value.
        CSWaveAdder adder(topPath, options, position);
        // Words in an instance region are searched from that instance. All other words are
        // searched from the top, with any package prefix put in front.
        if (scope.record)
            scope.record->FindSignals(adder, word.c_str(), nullptr, -1, 1);
        else
            top->FindSignals(adder, (scope.prefix + word).c_str(), nullptr, -1, 0);
    }
}

void CmdSeparator(CommandLineReader *reader)
{
    // The command's arguments are forwarded as an add-wave record, with "-1" in place of a wave
    // id.
    std::vector<std::string> fields(reader->fields.begin() + 1, reader->fields.begin() + reader->count);
    fields.emplace_back("-1");
    CSMutexLocker hold(OutputLock);
    CSFdOStreamLocker stream(CSCmdStrm);
    CSWritePipeRecord(CSCmdStrm, CSPipeRecordId::kAddWave, fields);
}

// wavedel only clears the probed flag. The item, its id and its monitor remain, so a later wave
// command re-enables it through Probe.
void CmdWaveDel(CommandLineReader *reader)
{
    CSMutexLocker hold(OutputLock);
    for (int i = 1; i < reader->count; ++i) {
        const char *word = reader->fields[i];
        int id = 0;
        // A word that is not a whole number, or an id with no item, is reported, and the following
        // words are still processed.
        CSWaveHashItem *item = ParseWholeDecimal(word, id) ? WaveRepository.FindId(id) : nullptr;
        if (item)
            item->SetProbed(false);
        else
            MsgBadWaveId.PrintSourceL(kPipeLocation, reader->line, word);
    }
}
