// Port connections: reference counts, the values they pass and convert, the once-per-update
// marks, the conversion-function calls, the scheduling of the upper signals, the
// components and the connections' 32-byte aligned blocks on the run-time heap.
#include "VhdlVM/CSRTCompConn.h"

#include <cstring>
#include <limits>

#include "Common/CSError.h"
#include "Common/CSMemoryHeap.h"
#include "Common/CSNumUtil.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/VhdlVMInternal.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTCompConn, CSRTSource, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTCompConnTypeConv, CSRTCompConn, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTCompConnFuncCall, CSRTCompConnTypeConv, NON_SERIAL_SCHEMA,
                               nullptr)

int CSRTCompConn::NextCompConnIn = 0;
int CSRTCompConn::NextCompConnOut = 0;
CSBitSet CSRTCompConn::AllCompConnsIns;
CSBitSet CSRTCompConn::AllCompConnsOuts;
int CSRTComponent::m_nCompCount = 0;

using rtinternal::LoadUnaligned;

namespace {

constexpr uintptr_t kAlignment = 32;
constexpr int kMaxConversions = 32768; // ids of one direction are 16-bit words

// An abort: a further connection would share an id with another.
const CSError MsgConversionLimit(CSErr_Abort, "CSVHE0124",
                                 "Port '%s' exceeds the limit of %d type conversions and "
                                 "conversion functions in one direction, which is not supported");

// A scalar value where a signal keeps it, read as each conversion needs it.
struct ScalarAt {
    int type;          // CSRTDataType 0-3
    const void *value; // 1, 4 or 8 bytes by type

    int64_t Integer() const
    {
        switch (type) {
        case CSRTData_Byte:
            return *static_cast<const unsigned char *>(value);
        case CSRTData_Int:
            return LoadUnaligned<int32_t>(value);
        default:
            return LoadUnaligned<int64_t>(value);
        }
    }
    double Real() const
    {
        return type == CSRTData_Float ? LoadUnaligned<double>(value)
                                      : static_cast<double>(Integer());
    }
    // A word: the low 32 bits of an integer, a real rounded half away from zero; a real
    // outside INTEGER is a range error, as in any type conversion.
    int32_t Word() const
    {
        if (type != CSRTData_Float)
            return static_cast<int32_t>(static_cast<uint64_t>(Integer()));
        return static_cast<int32_t>(
            RoundedReal(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    // 64 bits: an integer extended, a real rounded or (truncate) cut toward zero.
    int64_t Wide(bool truncate) const
    {
        if (type != CSRTData_Float)
            return Integer();
        constexpr int64_t kLow = std::numeric_limits<int64_t>::min();
        constexpr int64_t kHigh = std::numeric_limits<int64_t>::max();
        if (!truncate)
            return RoundedReal(kLow, kHigh);
        const double real = Real();
        // 2^63: the first real above the 64-bit range; a NaN fails both tests.
        if (!(real > -9223372036854775808.0 - 1024.0 && real < 9223372036854775808.0))
            CSRTConversionRangeError(real, static_cast<double>(kLow), static_cast<double>(kHigh));
        return static_cast<int64_t>(real);
    }
    int64_t RoundedReal(int64_t low, int64_t high) const
    {
        int64_t rounded = 0;
        if (!CSRoundRealToInteger(Real(), low, high, rounded))
            CSRTConversionRangeError(Real(), static_cast<double>(low), static_cast<double>(high));
        return rounded;
    }
};

// The effective value of a scalar signal takes a converted value. LRM 93 12.6.2
void SetConverted(CSRTSignal *signal, const ScalarAt &value)
{
    switch (signal->GetType()) {
    case CSRTData_Byte:
        signal->SetCharValue(value.Word());
        break;
    case CSRTData_Int:
        signal->SetIntValue(value.Word());
        break;
    case CSRTData_Physical:
        signal->SetPhysicalValue(value.Wide(false));
        break;
    case CSRTData_Float:
        signal->SetFloatValue(value.Real());
        break;
    default:
        CSINTERR("Bad type conv");
        return;
    }
    signal->CompleteEffUpdate();
}

// The cell of a connection to an upper signal of value type takes a converted value.
void StoreConverted(void *cell, int valueType, const ScalarAt &value, bool truncate)
{
    switch (valueType) {
    case CSRTData_Byte:
    case CSRTData_Int:
        rtinternal::StoreUnaligned(cell, value.Word());
        break;
    case CSRTData_Physical:
        rtinternal::StoreUnaligned(cell, value.Wide(truncate));
        break;
    case CSRTData_Float:
        rtinternal::StoreUnaligned(cell, value.Real());
        break;
    default:
        CSINTERR("Bad type conv");
        break;
    }
}

CSBitSet &MarksOf(int input)
{
    return input ? CSRTCompConn::AllCompConnsIns : CSRTCompConn::AllCompConnsOuts;
}

} // namespace

CSRTCompConn::CSRTCompConn(CSRTSignal *lower, CSRTSignal *upper, int input)
    : m_lower(lower), m_upper(upper), m_word((input ? kInputBit : 0) | 1)
{
}

void CSRTCompConn::Deref()
{
    const uint32_t count = (m_word & kCountMask) - 1;
    m_word = (m_word & kInputBit) | count;
    if (count == 0)
        delete this;
}

int CSRTCompConn::GetIntValue() const
{
    if (m_lower->GetType() == CSRTData_Byte)
        return m_lower->GetCharDValue();
    return m_lower->GetIntDValue();
}

double CSRTCompConn::GetFloatValue() const
{
    return m_lower->GetFloatDValue();
}

int64_t CSRTCompConn::GetPhysicalValue() const
{
    return m_lower->GetPhysicalDValue();
}

void *CSRTCompConn::GetValueRef()
{
    return m_lower->GetDValueRef();
}

CSRTSource *CSRTCompConn::DupElab() const
{
    return new CSRTCompConn(static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(m_lower)),
                            static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(m_upper)),
                            AffectsEffValue());
}

void CSRTCompConn::UpdateUpperSignal(CSRTSignal *upper, void *value)
{
    if (CSRTUpdateValueHelper *helper = upper->GetHelper())
        helper->UpdateDrivingValue(upper, value);
    else
        CSRTKernel::ScheduleDrivingValue(upper->GetId());
}

void CSRTCompConn::ResetCompConns()
{
    NextCompConnIn = NextCompConnOut = 0;
    AllCompConnsIns = CSBitSet();
    AllCompConnsOuts = CSBitSet();
}

void CSRTCompConn::ScheduleUpperSignals()
{
    // The call of a composite formal fills every sub-signal itself when it runs, which
    // the upper signal's read of this connection makes it do once per delta: its cell is
    // not up to date before. It reads the whole formal, so it runs only after every
    // element of the formal took its new value in this pass: the upper signals are
    // scheduled (the pass visits them after the formal's, which were made later),
    // not updated at the first element's change.
    const bool callFills =
        IsTypeConvFunc() && static_cast<CSRTCompConnFuncCall *>(this)->IsFormalComposite();
    if (IsTypeConv() && !callFills)
        static_cast<CSRTCompConnTypeConv *>(this)->Eval();
    auto update = [callFills](CSRTSignal *upper, void *value) {
        if (callFills)
            CSRTKernel::ScheduleDrivingValue(upper->GetId());
        else
            UpdateUpperSignal(upper, value);
    };
    if (m_upper->IsScalar()) {
        update(m_upper, callFills ? nullptr : GetValueRef());
        return;
    }
    // Every scalar sub-signal of a composite upper signal reads its own source.
    CSRTGetElementsSignal elements(m_upper->GetCompositeValue());
    for (int i = 0; i < elements.m_signals.GetSize(); ++i)
        update(elements.m_signals[i], nullptr);
}

// The block starts with room for the address the heap handed out, which sits just in
// front of the aligned object.
void *CSRTCompConn::operator new(size_t bytes)
{
    auto *block = static_cast<char *>(
        CSRTMemoryManager::AllocOne(static_cast<unsigned int>(bytes + kAlignment)));
    const auto at =
        (reinterpret_cast<uintptr_t>(block) + sizeof(void *) + kAlignment - 1) & ~(kAlignment - 1);
    auto *object = reinterpret_cast<char *>(at);
    std::memcpy(object - sizeof(void *), &block, sizeof block);
    return object;
}

void CSRTCompConn::operator delete(void *object)
{
    void *block;
    std::memcpy(&block, static_cast<char *>(object) - sizeof(void *), sizeof block);
    CSRTMemoryManager::FreeOne(block);
}

// ---- CSRTCompConnTypeConv

CSRTCompConnTypeConv::CSRTCompConnTypeConv(CSRTSignal *lower, CSRTSignal *upper, int input)
    : CSRTCompConn(lower, upper, input), m_valueType(upper->GetType()), m_cell(nullptr),
      m_smallCell(0)
{
    int &next = input ? NextCompConnIn : NextCompConnOut;
    if (next >= kMaxConversions) {
        const CSName *formal = lower->GetParseName();
        MsgConversionLimit.PrintSymbol(formal, formal ? formal->GetNameStr() : "", kMaxConversions);
        next = kMaxConversions - 1; // when the exit function returns: a shared id
    }
    m_id = static_cast<uint16_t>(next++);
    if (input)
        return; // the value goes straight into the lower signal
    switch (m_valueType) {
    case CSRTData_Byte:
    case CSRTData_Int:
        m_cell = &m_smallCell;
        break;
    case CSRTData_Physical:
    case CSRTData_Float:
        m_cell = CSRTMemoryManager::AllocOne(8);
        std::memset(m_cell, 0, 8);
        break;
    default:
        CSINTERR("Bad-type-conv");
        break;
    }
}

CSRTCompConnTypeConv::~CSRTCompConnTypeConv()
{
    if (m_cell != &m_smallCell)
        CSRTMemoryManager::FreeOne(m_cell);
}

int CSRTCompConnTypeConv::IsMarked() const
{
    return MarksOf(AffectsEffValue()).Get(m_id);
}

void CSRTCompConnTypeConv::Mark()
{
    MarksOf(AffectsEffValue()).Set(m_id);
}

void CSRTCompConnTypeConv::Eval()
{
    Mark();
    CSRTSignal *lower = GetLower();
    if (AffectsEffValue()) {
        const CSRTSignal *upper = GetUpper();
        SetConverted(lower, {upper->GetType(), upper->GetCurValuePtr()});
        return;
    }
    if (m_cell)
        StoreConverted(m_cell, m_valueType, {lower->GetType(), lower->GetDValueRef()}, true);
}

void CSRTCompConnTypeConv::UpdateEffValue()
{
    if (!IsMarked())
        Eval();
}

void CSRTCompConnTypeConv::EvalInitialValue()
{
    Eval();
    if (IsTypeConvFunc() && AffectsEffValue())
        static_cast<CSRTCompConnFuncCall *>(this)->GetCode()->ForgetEvaluation();
}

const void *CSRTCompConnTypeConv::EvaluatedCell(bool readable) const
{
    if (!IsMarked())
        const_cast<CSRTCompConnTypeConv *>(this)->Eval();
    if (!readable || !m_cell) {
        CSINTERR("Bad type-conv");
        return nullptr;
    }
    return m_cell;
}

int CSRTCompConnTypeConv::GetIntValue() const
{
    const void *cell = EvaluatedCell(m_valueType == CSRTData_Byte || m_valueType == CSRTData_Int);
    return cell ? LoadUnaligned<int32_t>(cell) : 0;
}

double CSRTCompConnTypeConv::GetFloatValue() const
{
    const void *cell = EvaluatedCell(m_valueType == CSRTData_Float);
    return cell ? LoadUnaligned<double>(cell) : 0.0;
}

int64_t CSRTCompConnTypeConv::GetPhysicalValue() const
{
    const void *cell = EvaluatedCell(m_valueType == CSRTData_Physical);
    return cell ? LoadUnaligned<int64_t>(cell) : 0;
}

CSRTSource *CSRTCompConnTypeConv::DupElab() const
{
    return new CSRTCompConnTypeConv(
        static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(GetLower())),
        static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(GetUpper())), AffectsEffValue());
}

// ---- CSRTCompConnFuncCall

CSRTSource *CSRTCompConnFuncCall::DupElab() const
{
    return new CSRTCompConnFuncCall(
        static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(GetLower())),
        static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(GetUpper())), AffectsEffValue(),
        static_cast<CSRTPortFuncCall *>(CSRTKernel::FindDuplicate(m_call)));
}

int CSRTCompConnFuncCall::IsFormalComposite() const
{
    return m_call->IsFormalComposite();
}

void CSRTCompConnFuncCall::Eval()
{
    // A call that several connections share runs once per delta.
    const bool fresh = !m_call->IsEvalDone();
    if (fresh)
        m_call->Eval();
    Mark();
    if (!fresh)
        return;
    const CSEId result = m_call->GetResultLoc();
    DWORD *slot = CSElabInfoBase::GetData(result);
    const int release = result.GetSlot() < 0; // a temporary of the call stack
    CSRTSignal *signal = m_call->GetSignal();
    const int type = signal->GetType();
    if (type == CSRTData_Array) {
        CopyArrayValues(CSFrameSlot::GetObject<CSRTArray>(slot), signal, m_call, release);
    } else if (type == CSRTData_Record) {
        CopyRecordValues(CSFrameSlot::GetObject<CSRTRecord>(slot), signal, m_call, release);
    } else if (AffectsEffValue()) {
        // The result of a byte-valued function is a word of the frame.
        SetConverted(signal, {type == CSRTData_Byte ? CSRTData_Int : type, slot});
    } else if (m_cell) {
        StoreConverted(m_cell, m_valueType, {type == CSRTData_Byte ? CSRTData_Int : type, slot},
                       true);
        UpdateUpperSignal(signal, nullptr);
    }
}

CSRTCompConnFuncCall *CSRTCompConnFuncCall::FindConnection(CSRTSignal *signal,
                                                           const CSRTPortFuncCall *call)
{
    for (int i = 0; i < signal->GetNumSources(); ++i) {
        auto *connection = dynamic_cast<CSRTCompConnFuncCall *>(signal->GetSource(i));
        if (connection && connection->m_call == call)
            return connection;
    }
    CSINTERR("Bad-type-conv");
    return nullptr;
}

namespace {

// One scalar element of a composite result into a sub-signal of the call's signal.
void CopyElement(const ScalarAt &value, CSRTSignal *signal, CSRTPortFuncCall *call)
{
    if (call->AffectsEffValue()) {
        SetConverted(signal, value);
        return;
    }
    CSRTCompConnFuncCall *connection = CSRTCompConnFuncCall::FindConnection(signal, call);
    if (!connection)
        return;
    StoreConverted(connection->GetValueRef(), connection->GetValueType(), value, true);
    CSRTCompConn::UpdateUpperSignal(signal, nullptr);
}

} // namespace

void CSRTCompConnFuncCall::CopyArrayValues(CSRTArray *array, CSRTSignal *signal,
                                           CSRTPortFuncCall *call, int release)
{
    CSRTSignal **signals = nullptr;
    const int count = signal->GetCompositeValue()->GetNumSignals(signals);
    const int kind = array->GetElementType();
    for (int i = 0; i < array->GetSize() && i < count; ++i) {
        void *element = array->GetElementAt(i);
        if (kind == CSRTData_Array)
            CopyArrayValues(
                static_cast<CSRTArray *>(static_cast<CSRTRef<CSRTComposite> *>(element)->Get()),
                signals[i], call, 0);
        else if (kind == CSRTData_Record)
            CopyRecordValues(
                static_cast<CSRTRecord *>(static_cast<CSRTRef<CSRTComposite> *>(element)->Get()),
                signals[i], call, 0);
        else if (kind <= CSRTData_Float)
            CopyElement({kind, element}, signals[i], call);
        else
            CSINTERR("Bad-type-conv");
    }
    if (release)
        array->Deref();
}

void CSRTCompConnFuncCall::CopyRecordValues(CSRTRecord *record, CSRTSignal *signal,
                                            CSRTPortFuncCall *call, int release)
{
    CSRTSignal **signals = nullptr;
    const int count = signal->GetCompositeValue()->GetNumSignals(signals);
    for (int i = 0; i < record->GetNumFields() && i < count; ++i) {
        const int kind = record->GetFieldType(i);
        if (kind == CSRTData_Array)
            CopyArrayValues(static_cast<CSRTArray *>(record->GetCompositeField(i)), signals[i],
                            call, 0);
        else if (kind == CSRTData_Record)
            CopyRecordValues(static_cast<CSRTRecord *>(record->GetCompositeField(i)), signals[i],
                             call, 0);
        else if (kind <= CSRTData_Float)
            CopyElement({kind == CSRTData_Byte ? CSRTData_Int : kind, record->GetField(i)},
                        signals[i], call);
        else
            CSINTERR("Bad-type-conv");
    }
    if (release)
        record->Deref();
}

// ---- CSRTPortFuncCall

CSRTPortFuncCall::CSRTPortFuncCall(int effective, CSCodeWords *code, int ownsCode,
                                   CSElabInfo *info, CSElabInfo *second, CSRTSignal *signal,
                                   CSEId result)
    : m_effective(effective ? 1 : 0), m_flags(ownsCode ? kOwnsCode : 0), m_code(code), m_info(info),
      m_second(second), m_signal(signal), m_result(result)
{
}

CSRTPortFuncCall::~CSRTPortFuncCall()
{
    if (m_flags & kOwnsCode)
        delete m_code;
}

int CSRTPortFuncCall::IsEvalDone() const
{
    return m_delta == CSRTKernel::CurrentDelta && m_time == CSRTKernel::CurrentTime;
}

void CSRTPortFuncCall::Eval()
{
    m_delta = CSRTKernel::CurrentDelta;
    m_time = CSRTKernel::CurrentTime;
    if (m_effective)
        m_signal->ForcePrevValueUpdateBefore();
    // The code's long operands reach both instances' frames.
    if (m_info)
        m_info->InstallFrame();
    if (m_second)
        m_second->InstallFrame();
    if (!CSRTProcess::CodeRunner) {
        CSINTERR("no interpreter to run the conversion function");
        return;
    }
    CSRTProcess::CodeRunner(m_code->GetData(), m_info, nullptr, nullptr, nullptr);
    if (m_effective)
        CSRTSignal::ForcePrevValueUpdateAfter(m_signal);
}

// ---- CSRTComponent

CSRTComponent::CSRTComponent(CSCompInst *instantiation, CSElabInfo *instance)
    : m_instantiation(instantiation), m_instance(instance)
{
    ++m_nCompCount;
}

CSElabInfo *CSRTComponent::GetUpperInfo() const
{
    return m_instance ? m_instance->GetHierParent() : nullptr;
}

CSArchitecture *CSRTComponent::GetArch() const
{
    return m_instance ? m_instance->GetArch() : nullptr;
}

CSRTComponent::~CSRTComponent()
{
    for (int i = 0; i < m_converters.GetSize(); ++i)
        delete m_converters[i];
    m_converters.Free();
}
