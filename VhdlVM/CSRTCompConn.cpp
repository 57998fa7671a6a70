// Port connections: reference counts, the values they pass, the scheduling of the upper
// signals and their 32-byte aligned blocks on the run-time heap.
#include "VhdlVM/CSRTCompConn.h"

#include <cstring>

#include "Common/CSMemoryHeap.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTCompConn, CSRTSource, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTCompConnTypeConv, CSRTCompConn, NON_SERIAL_SCHEMA, nullptr)

namespace {

constexpr uintptr_t kAlignment = 32;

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

void CSRTCompConn::ScheduleUpperSignals()
{
    if (IsTypeConv())
        static_cast<CSRTCompConnTypeConv *>(this)->Eval();
    if (m_upper->IsScalar()) {
        UpdateUpperSignal(m_upper, GetValueRef());
        return;
    }
    // Every scalar sub-signal of a composite upper signal reads its own source.
    CSRTGetElementsSignal elements(m_upper->GetCompositeValue());
    for (int i = 0; i < elements.m_signals.GetSize(); ++i)
        UpdateUpperSignal(elements.m_signals[i], nullptr);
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
