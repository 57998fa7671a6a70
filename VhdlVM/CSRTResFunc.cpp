// Resolution: the bindings of resolution functions with their input arrays, the call of a
// user resolution function through the interpreter, and the std_logic table.
#include "VhdlVM/CSRTResFunc.h"

#include <cstring>

#include "Common/CSError.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"

// Every binding that Setup kept, in the order they were set up. Find scans it linearly and
// DeleteAll empties it.
CSLWArray<CSRTResFunc *, 1> CSRTResFunc::AllResFuncs;

// Rows and columns U X 0 1 Z W L H -. IEEE Std 1164, package body, resolution_table
const int8_t CSStdLogicResolutionTable[9][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0}, // U
    {0, 1, 1, 1, 1, 1, 1, 1, 1}, // X
    {0, 1, 2, 1, 2, 2, 2, 2, 1}, // 0
    {0, 1, 1, 3, 3, 3, 3, 3, 1}, // 1
    {0, 1, 2, 3, 4, 5, 6, 7, 1}, // Z
    {0, 1, 2, 3, 5, 5, 5, 5, 1}, // W
    {0, 1, 2, 3, 6, 5, 6, 5, 1}, // L
    {0, 1, 2, 3, 7, 5, 5, 7, 1}, // H
    {0, 1, 1, 1, 1, 1, 1, 1, 1}, // -
};

namespace {

// The arguments are the function's name, the expected count, the found count and the signal's
// name, in the order ReportCount passes them.
const CSError MsgSourceCount(CSErr_Error, "CSSIM0029",
                             "Number of sources for resolution function '%s' must be %d. Found "
                             "%d. Error resolving signal '%s'");

// Gives an empty string when the symbol or its name is null, so that the message's %s always gets
// a string.
const char *NameOf(const CSSymbol *symbol)
{
    return symbol && symbol->GetNameStr() ? symbol->GetNameStr() : "";
}

} // namespace

// Drops the one reference the binding holds on its input array.
CSRTResFunc::~CSRTResFunc()
{
    if (m_inputArray)
        m_inputArray->Deref();
}

// Returns the first binding that matches both the function pointer and the source count, so each
// pair has at most one binding.
CSRTResFunc *CSRTResFunc::Find(int sources, const CSSymbol *function)
{
    for (int i = 0; i < AllResFuncs.GetSize(); ++i) {
        CSRTResFunc *binding = AllResFuncs[i];
        if (binding->m_function == function && binding->m_numSources == sources)
            return binding;
    }
    return nullptr;
}

// Deletes the bindings last first, then empties the list so that a later Find finds none.
void CSRTResFunc::DeleteAll()
{
    for (int i = AllResFuncs.GetSize() - 1; i >= 0; --i)
        delete AllResFuncs[i];
    AllResFuncs.Free();
}

CSRTResFunc *CSRTResFunc::Setup(int sources, const CSName *signalName)
{
    // After this branch `this` no longer exists, so callers must use only the returned pointer.
    if (CSRTResFunc *existing = Find(sources, m_function)) {
        delete this;
        return existing;
    }
    m_numSources = sources;
    CSRTResFuncLayout layout;
    CSRTDeclInfo::Get().GetResolutionLayout(m_function, layout);
    m_unit = layout.unit;
    m_code = layout.code;
    m_resultUnit = static_cast<int16_t>(layout.resultUnit);
    m_dataType = static_cast<uint8_t>(layout.dataType);
    m_resultType = layout.resultType;
    // A physical or real result is 64 bits wide and is read from slot -2. Every other result is
    // read from slot -1.
    m_resultSlot = layout.dataType == CSRTData_Physical || layout.dataType == CSRTData_Float
                       ? int16_t{-2}
                       : int16_t{-1};
    m_parameter = layout.parameter;
    m_constrained = layout.constrained ? 1 : 0;
    m_left = layout.left;
    // A constrained parameter fixes the array's length. For example, a range of 1 to 4 with 3
    // sources reports 4 expected and 3 found, yet the binding is still kept and listed.
    if (m_constrained) {
        // The parameter's own index range: its length is the number of sources the
        // function takes.
        const CSRTRange range(layout.left, layout.step, layout.right);
        m_direction = layout.step;
        MakeInputArray(range.GetSize());
        if (range.GetSize() != sources)
            ReportCount(range.GetSize(), sources, signalName);
    } else {
        // From the left bound of the index subtype, in its direction. LRM 93 2.4
        const int step = layout.step ? layout.step : (layout.left < layout.right ? 1 : -1);
        // The direction is reduced to ±1. With a step of 0 and bounds 0 and 7, the step is 1; with
        // equal bounds it is -1.
        m_direction = step > 0 ? 1 : -1;
        MakeInputArray(sources);
    }
    // Only a binding that is new is listed, so that later signals with the same pair find it.
    AllResFuncs.Add(this);
    return this;
}

// The right bound is computed in 64 bits before narrowing. For example, a left bound of 0,
// direction -1 and 4 elements give -3.
void CSRTResFunc::MakeInputArray(int count)
{
    if (m_inputArray)
        m_inputArray->Deref();
    auto *range = new CSRTRange[1];
    range->SetRange(m_left, m_direction,
                    static_cast<int32_t>(int64_t{m_left} + int64_t{m_direction} * (count - 1)));
    m_inputArray = CSRTArray::MakeNewComposite(1, range, 0, GetDataType());
    // SetArrayLength reuses the block while a count fits within this capacity.
    m_capacity = count;
}

void CSRTResFunc::SetArrayLength(int count)
{
    // A larger count gets a new array. A smaller one only shortens the existing array and moves
    // its right bound.
    if (count > m_capacity) {
        MakeInputArray(count);
        return;
    }
    m_inputArray->SetLength(count);
    // From the binding's left bound in its direction; no values make the null range that
    // ends just before the left bound.
    const int64_t right = int64_t{m_left} + int64_t{m_direction} * (count - 1);
    m_inputArray->GetRange()[0].SetRange(m_left, m_direction, static_cast<int32_t>(right));
}

void CSRTResFunc::ReportCount(int expected, int found, const CSName *signalName) const
{
    MsgSourceCount.PrintSymbol(signalName, NameOf(m_function), expected, found, NameOf(signalName));
}

// m_numSources always takes the count, even for a constrained parameter, so that Resolve can set
// it back to the bound it saved.
void CSRTResFunc::SetNumber(int count, const CSRTSignal *reportAt)
{
    if (m_constrained) {
        if (reportAt && count != m_inputArray->GetSize())
            ReportCount(m_inputArray->GetSize(), count, reportAt->GetParseName());
    } else if (count != m_numSources) {
        SetArrayLength(count);
    }
    m_numSources = count;
}

// The element width follows the data type: one byte, a 64-bit physical value, a double, or
// otherwise 32 bits.
void CSRTResFunc::SetValue(int position, const CSRTSource *source)
{
    if (position >= m_inputArray->GetSize())
        return;
    void *element = m_inputArray->GetElementAt(position);
    switch (GetDataType()) {
    case CSRTData_Byte:
        *static_cast<unsigned char *>(element) = static_cast<unsigned char>(source->GetIntValue());
        break;
    case CSRTData_Physical:
        *static_cast<int64_t *>(element) = source->GetPhysicalValue();
        break;
    case CSRTData_Float:
        *static_cast<double *>(element) = source->GetFloatValue();
        break;
    default:
        *static_cast<int32_t *>(element) = source->GetIntValue();
        break;
    }
}

void CSRTResFunc::Call()
{
    // The extra reference goes to the parameter slot, so the binding keeps its own.
    m_inputArray->Ref();
    CSFrameSlot::SetObject(CSElabInfoBase::GetData(m_parameter), m_inputArray);
    CSRTProcess::CodeRunner(m_code->GetData(), m_unit->GetParent(), nullptr, nullptr, nullptr);
}

int32_t CSRTResFunc::GetIntResult() const
{
    // Reads the function's result from the result unit's frame at m_resultSlot.
    return CSFrameSlot::GetInt(CSElabInfoBase::GetData(m_resultUnit, m_resultSlot));
}

int64_t CSRTResFunc::GetBigResult() const
{
    return CSFrameSlot::GetBigInt(CSElabInfoBase::GetData(m_resultUnit, m_resultSlot));
}

// ---- the signal's side

void CSRTSignal::Resolve()
{
    CSRTResFunc *binding = GetResFunc();
    // The binding's count is saved so that it can be restored on every way out.
    const int bound = binding->GetNumSources();
    const int sources = GetNumSources();
    // The full source count is set first, so that every connected value fits while it is stored.
    binding->SetNumber(sources, nullptr);
    // The function sees the values of the connected sources only. LRM 93 12.6.1
    int connected = 0;
    // Connected values are packed from position 0. For example, three sources with the middle one
    // null fill positions 0 and 1.
    for (int i = 0; i < sources; ++i) {
        const CSRTSource *source = GetSource(i);
        if (!source->IsNull())
            binding->SetValue(connected++, source);
    }
    if (IsRegister() && connected == 0) {
        // A register signal whose drivers are all disconnected keeps its value.
        binding->SetNumber(bound, nullptr);
        return;
    }
    // The array is shortened to the connected values. A constrained parameter of another length is
    // reported at this signal.
    binding->SetNumber(connected, this);
    binding->Call();
    binding->SetNumber(bound, nullptr);

    switch (GetType()) {
    case CSRTData_Byte:
    case CSRTData_Int:
        StoreDrivingValue(static_cast<int>(binding->GetIntResult()));
        break;
    case CSRTData_Physical:
        StoreDrivingValue(binding->GetBigResult());
        break;
    // A real result comes back as 64 bits and is reinterpreted as a double.
    default: {
        const int64_t bits = binding->GetBigResult();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        StoreDrivingValue(value);
        break;
    }
    }
    // For a quick signal the effective value is taken straight from the driving value.
    if (m_flags & CSSig_Quick)
        SetEffectiveFromDriving();
}

int CSRTSignal::GetAccelValue(int &value) const
{
    // The fold starts from 'Z', whose row gives back the other operand. For example, '0' and then
    // '1' give 'Z'→'0', then '0' with '1' gives 'X'.
    value = CSStdU_Z;
    int connected = 0;
    int last = CSStdU_Z;
    for (int i = 0, n = GetNumSources(); i < n; ++i) {
        const CSRTSource *source = GetSource(i);
        if (source->IsNull())
            continue;
        last = source->GetIntValue();
        if (last < CSStdU_U || last > CSStdU_DontCare)
            CSINTERR("value out of range in FUNCTION resolved");
        value = CSStdLogicResolutionTable[value][last];
        ++connected;
    }
    // One source gives its own value, '-' included; none gives 'Z', but leaves a register
    // signal as it is. LRM 93 4.3.1.2
    if (connected == 1)
        value = last;
    // A result of 0 only means a register signal with no connected source, whose value the caller
    // keeps.
    if (connected != 0)
        return 1;
    return IsRegister() ? 0 : 1;
}
