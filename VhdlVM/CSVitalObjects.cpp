// The VITAL object base: its storage on the run-time heap, the typed reads of its slot
// words, the factory of the VITAL function numbers and the list of an instance's objects.
#include "VhdlVM/CSVitalObjects.h"

#include <cstring>
#include <string>

#include "Common/CSError.h"
#include "Common/CSMemoryHeap.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSStdLogicCodes.h"
#include "VhdlVM/CSVitalDelays.h"
#include "VhdlVM/CSVitalPrimitives.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSVitalObject, CSObject, NON_SERIAL_SCHEMA, nullptr)

void *CSVitalObject::operator new(size_t bytes)
{
    // Objects come one at a time from the run-time heap, and the matching operator delete returns
    // them there.
    return CSRTMemoryManager::AllocOne(static_cast<unsigned int>(bytes));
}

void CSVitalObject::operator delete(void *object, size_t)
{
    CSRTMemoryManager::FreeOne(object);
}

int CSVitalObject::Code(int i) const
{
    // Only the codes 0 up to kCSStdULogicValues - 1 are accepted; anything else is reported as
    // inconsistent code.
    const int32_t code = CSFrameSlot::GetInt(Word(i));
    if (code < 0 || code >= kCSStdULogicValues)
        CSRTInconsistentCode("std_ulogic value out of range");
    return code;
}

bool CSVitalObject::Bool(int i) const
{
    // Any nonzero word reads as true.
    return CSFrameSlot::GetInt(Word(i)) != 0;
}

int64_t CSVitalObject::Time(int i) const
{
    // Frame slots are 4-byte aligned: the two halves are put together, low first.
    return CSFrameSlot::GetBigInt(Word(i));
}

CSRTComposite *CSVitalObject::Composite(int i) const
{
    // An empty slot is reported as a missing composite before any caller can use it.
    CSRTComposite *value = CSFrameSlot::GetObject<CSRTComposite>(Word(i));
    if (!value)
        CSRTMissingComposite();
    return value;
}

const CSRTArray *CSVitalObject::Array(int i) const
{
    // Composite has already ruled out null, so only the kind is left to check.
    const CSRTComposite *value = Composite(i);
    if (!value->IsArray())
        CSRTInconsistentCode("VITAL argument is not an array");
    return static_cast<const CSRTArray *>(value);
}

void CSVitalObject::SetCode(int i, int code) const
{
    // Writes the code into the frame word without checking its range.
    CSFrameSlot::SetInt(Word(i), code);
}

void CSVitalObject::SetComposite(int i, CSRTComposite *value) const
{
    // The slot takes whatever reference the caller hands over; CSVitalExtendToFillDelay01Z calls
    // Ref before it passes on the argument it shares.
    CSFrameSlot::SetObject(Word(i), value);
}

// ---------------------------------------------------------------------------------------
// The list of an instance

CSVitalObjects::~CSVitalObjects()
{
    // The list owns its objects and deletes each one through CSVitalObject's operator delete.
    for (CSVitalObject *object : m_objects)
        delete object;
}

int CSVitalObjects::Add(CSVitalObject *object)
{
    m_objects.push_back(object);
    // The index of the new object, counting from 0, in the order the objects were added.
    return static_cast<int>(m_objects.size()) - 1;
}

std::unique_ptr<CSVitalObjects> CSVitalObjects::Dup() const
{
    auto copy = std::make_unique<CSVitalObjects>();
    for (const CSVitalObject *object : m_objects)
        copy->Add(object->Clone());
    return copy;
}

// ---------------------------------------------------------------------------------------
// The factory

namespace {

struct FactoryEntry {
    int number;
    // Makes a new object of the entry's class on the run-time heap.
    CSVitalObject *(*make)();
    // The slot kinds string of the class, one character per slot.
    const char *slots;
};

template <class T> CSVitalObject *Make()
{
    return new T;
}

template <class T> constexpr FactoryEntry Entry(int number)
{
    // Each entry ties a VITAL function number to its class's maker and to that class's kSlots.
    return {number, &Make<T>, T::kSlots};
}

// Numbers 9 to 11, 13 to 17 and 128 to 133 (the path delays and timing checks) have no
// object yet: their calls run the VHDL bodies.
constexpr FactoryEntry kFactory[] = {
    Entry<CSVitalExtendToFillDelay>(CSVF_ExtendToFillDelay),
    Entry<CSVitalExtendToFillDelay01>(CSVF_ExtendToFillDelay01),
    Entry<CSVitalExtendToFillDelay01Z>(CSVF_ExtendToFillDelay01Z),
    Entry<CSVitalCalcDelay>(CSVF_CalcDelay),
    Entry<CSVitalCalcDelay01>(CSVF_CalcDelay01),
    Entry<CSVitalCalcDelay01Z>(CSVF_CalcDelay01Z),
    Entry<CSVitalWireDelay>(CSVF_WireDelay),
    Entry<CSVitalWireDelay01>(CSVF_WireDelay01),
    Entry<CSVitalWireDelay01Z>(CSVF_WireDelay01Z),
    Entry<CSVitalSignalDelay>(CSVF_SignalDelay),
    Entry<CSVitalBUF>(CSVF_BUF),
    Entry<CSVitalBUFIF0>(CSVF_BUFIF0),
    Entry<CSVitalBUFIF1>(CSVF_BUFIF1),
    Entry<CSVitalIDENT>(CSVF_IDENT),
    Entry<CSVitalINV>(CSVF_INV),
    Entry<CSVitalINVIF0>(CSVF_INVIF0),
    Entry<CSVitalINVIF1>(CSVF_INVIF1),
    Entry<CSVitalAND>(CSVF_AND),
    Entry<CSVitalOR>(CSVF_OR),
    Entry<CSVitalXOR>(CSVF_XOR),
    Entry<CSVitalNAND>(CSVF_NAND),
    Entry<CSVitalNOR>(CSVF_NOR),
    Entry<CSVitalXNOR>(CSVF_XNOR),
    Entry<CSVitalAND2>(CSVF_AND2),
    Entry<CSVitalOR2>(CSVF_OR2),
    Entry<CSVitalXOR2>(CSVF_XOR2),
    Entry<CSVitalNAND2>(CSVF_NAND2),
    Entry<CSVitalNOR2>(CSVF_NOR2),
    Entry<CSVitalXNOR2>(CSVF_XNOR2),
    Entry<CSVitalAND3>(CSVF_AND3),
    Entry<CSVitalOR3>(CSVF_OR3),
    Entry<CSVitalXOR3>(CSVF_XOR3),
    Entry<CSVitalNAND3>(CSVF_NAND3),
    Entry<CSVitalNOR3>(CSVF_NOR3),
    Entry<CSVitalXNOR3>(CSVF_XNOR3),
    Entry<CSVitalAND4>(CSVF_AND4),
    Entry<CSVitalOR4>(CSVF_OR4),
    Entry<CSVitalXOR4>(CSVF_XOR4),
    Entry<CSVitalNAND4>(CSVF_NAND4),
    Entry<CSVitalNOR4>(CSVF_NOR4),
    Entry<CSVitalXNOR4>(CSVF_XNOR4),
    Entry<CSVitalMUX>(CSVF_MUX),
    Entry<CSVitalMUX2>(CSVF_MUX2),
    Entry<CSVitalMUX4>(CSVF_MUX4),
    Entry<CSVitalMUX8>(CSVF_MUX8),
    Entry<CSVitalDECODER>(CSVF_DECODER),
    Entry<CSVitalDECODER2>(CSVF_DECODER2),
    Entry<CSVitalDECODER4>(CSVF_DECODER4),
    Entry<CSVitalDECODER8>(CSVF_DECODER8),
    Entry<CSVitalTruthTableV>(CSVF_TruthTableV),
    Entry<CSVitalTruthTable>(CSVF_TruthTable),
    Entry<CSVitalStateTableV>(CSVF_StateTableV),
    Entry<CSVitalStateTable>(CSVF_StateTable),
    Entry<CSVitalResolve>(CSVF_Resolve),
    Entry<CSVitalResolve2000>(CSVF_Resolve2000),
};

const FactoryEntry *FindEntry(int number)
{
    // A linear search; if a number appeared twice, the first entry would win.
    for (const FactoryEntry &entry : kFactory) {
        if (entry.number == number)
            return &entry;
    }
    return nullptr;
}

} // namespace

CSVitalObject *CSVitalNewObject(int number)
{
    const FactoryEntry *entry = FindEntry(number);
    if (!entry) {
        // An unknown number is an internal error, and no object is made.
        CSError::InternalError(__FILE__, __LINE__,
                               ("illegal vital function " + std::to_string(number)).c_str());
        return nullptr;
    }
    // Runs before each object is made, whichever kind it is.
    CSVitalInitPrimTables();
    return entry->make();
}

const char *CSVitalSlotKinds(int number)
{
    const FactoryEntry *entry = FindEntry(number);
    // An unknown number gives null, with no error reported.
    return entry ? entry->slots : nullptr;
}
