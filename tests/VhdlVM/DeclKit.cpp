// The declaration stand-ins and the resolution functions of the run-time tests.
#include "DeclKit.h"

#include <strings.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTScalarRange.h"

namespace kerneltest {

namespace {

// Size of the kit's range frame. NewSlots hands its slots out in order, so every integer, real or
// physical range and every array layout (one slot plus three per dimension) counts against this
// one total.
constexpr int kRangeSlots = 1024;

// Gives null for any type the kit did not make. GetElementType, GetIndexType, GetFieldName and
// GetFieldType use the result without a check, so they need a kit-made type.
const TestType *AsTest(const CSType *type)
{
    return dynamic_cast<const TestType *>(type);
}

// One list for every kit alive, because FunctionAt is static and has no kit to ask. Each kit
// removes its own entries in its destructor, so a pointer here never outlives the kit that owns
// it.
std::vector<ResolutionFunction *> &Functions()
{
    static std::vector<ResolutionFunction *> functions;
    return functions;
}

// Reads the element by the array's element data kind: a byte as an unsigned number, a physical as
// 64 bits, a float through a stream, and any other kind as 32 bits. For example, a std_logic
// element at position 3 prints as "3".
std::string ElementText(const CSRTArray &array, int position)
{
    const void *at = array.GetElementAt(position);
    switch (array.GetElementType()) {
    case CSRTData_Byte:
        return std::to_string(*static_cast<const unsigned char *>(at));
    case CSRTData_Physical:
        return std::to_string(*static_cast<const int64_t *>(at));
    case CSRTData_Float: {
        std::ostringstream text;
        text << *static_cast<const double *>(at);
        return text.str();
    }
    default:
        return std::to_string(*static_cast<const int32_t *>(at));
    }
}

} // namespace

// Every element is read as a 32-bit int, and the total is kept in 64 bits. An empty array gives 0.
int64_t SumOfInts(const CSRTArray &array)
{
    int64_t sum = 0;
    for (int i = 0; i < array.GetSize(); ++i)
        sum += *static_cast<const int32_t *>(array.GetElementAt(i));
    return sum;
}

// Counts the call, logs the first dimension's left, direction and right, then a colon and each
// element after a blank, and passes the array to the body. The body's result goes below slot 0 of
// the function's current unit.
void ResolutionFunction::Run()
{
    // layout.parameter was set by Function to offset 0 of this function's own frame.
    DWORD *parameter = CSElabInfoBase::GetData(layout.parameter);
    auto *input = CSFrameSlot::GetObject<CSRTArray>(parameter);
    ++calls;
    const CSRTRange &range = input->GetRange()[0];
    std::string text = std::to_string(range.GetLeft()) + ' ' + std::to_string(range.GetDir()) +
                       ' ' + std::to_string(range.GetRight()) + ':';
    for (int i = 0; i < input->GetSize(); ++i)
        text += ' ' + ElementText(*input, i);
    seen.push_back(text);
    const int64_t result = body(*input);
    const int unit = frame->GetCurrentUnit();
    // Physical and float results take two slots and are written as 64 bits at offset -2. Every
    // other kind is cut to 32 bits and written at offset -1.
    if (layout.dataType == CSRTData_Physical || layout.dataType == CSRTData_Float)
        CSFrameSlot::SetBigInt(CSElabInfoBase::GetData(unit, -2), result);
    else
        CSFrameSlot::SetInt(CSElabInfoBase::GetData(unit, -1), static_cast<int32_t>(result));
    // The function's frame held the reference its call gave it.
    input->Deref();
}

// Install puts this kit in place as the run-time's declaration info and returns the one it
// replaced. That one is kept so the destructor can restore it, so nested kits must be destroyed in
// the reverse order of their creation.
DeclKit::DeclKit()
    : m_previous(CSRTDeclInfo::Install(this)),
      m_ranges(std::make_unique<CSElabInfo>(nullptr, 0, "ranges", kRangeSlots))
{
}

// The previous declaration info is restored first, then this kit's functions leave the shared
// list. The symbols, functions and range frame are freed afterwards by the members' own
// destructors.
DeclKit::~DeclKit()
{
    CSRTDeclInfo::Install(m_previous);
    for (auto &function : m_functions)
        std::erase(Functions(), function.get());
}

// The kit owns the signal through m_symbols; the returned pointer stays valid as long as the kit.
DeclaredSignal *DeclKit::Signal(const char *name, int mode, int guardKind, unsigned usage)
{
    auto *declared = new DeclaredSignal(name, mode, guardKind, usage);
    m_symbols.emplace_back(declared);
    return declared;
}

CSImplicitSignal *DeclKit::Implicit(const char *name, int attribute)
{
    // The attribute number is cast to CSAttrEnum as given; the name is the only other part filled
    // in.
    auto *declared =
        new CSImplicitSignal(name, nullptr, static_cast<CSAttrEnum>(attribute), nullptr, nullptr);
    m_symbols.emplace_back(declared);
    return declared;
}

TestType *DeclKit::Type(const char *name)
{
    auto *type = new TestType(name);
    m_symbols.emplace_back(type);
    return type;
}

TestType *DeclKit::Integer(const char *name, int left, int right)
{
    TestType *type = Type(name);
    type->SetKind(CSType::CSTypeInteger);
    // The step follows the bounds: Integer("i", 7, 0) gets step -1 (a descending range), and equal
    // bounds count as ascending.
    SetRange(type, left, left <= right ? 1 : -1, right);
    return type;
}

TestType *DeclKit::Enum(const char *name, std::vector<std::string> literals)
{
    TestType *type = Type(name);
    // Both the enumeration bit and the character-enumeration bit are set, whatever the literals
    // are.
    type->SetKind(CSType::CSTypeEnum | CSType::CSTypeCharEnum);
    type->literals = std::move(literals);
    // The range runs over the literal positions in ascending order: std_logic's nine literals give
    // 0 to 8, and an empty list gives 0 to -1.
    SetRange(type, 0, 1, static_cast<int>(type->literals.size()) - 1);
    return type;
}

TestType *DeclKit::Array(const char *name, const CSType *element,
                         std::vector<const CSType *> indexes,
                         std::vector<CSRTRawDiscreteRange> ranges)
{
    TestType *type = Type(name);
    type->SetKind(CSType::CSTypeArray);
    type->element = element;
    type->indexes = std::move(indexes);
    // Layout: the dimension count, then left, direction and right for each dimension. Two
    // dimensions take 7 slots, and the type's id points at the count.
    DWORD *slots = NewSlots(type, 1 + 3 * static_cast<int>(ranges.size()));
    CSFrameSlot::SetInt(slots++, static_cast<int32_t>(ranges.size()));
    for (const CSRTRawDiscreteRange &range : ranges) {
        CSFrameSlot::SetInt(slots++, range.left);
        CSFrameSlot::SetInt(slots++, range.direction);
        CSFrameSlot::SetInt(slots++, range.right);
    }
    return type;
}

TestType *DeclKit::Record(const char *name,
                          std::vector<std::pair<std::string, const CSType *>> fields)
{
    TestType *type = Type(name);
    type->SetKind(CSType::CSTypeRecord);
    std::string kinds;
    // One character per field, holding that field's run-time data kind, in the order the fields
    // were given.
    for (const auto &field : fields)
        kinds += static_cast<char>(GetRTDataType(field.second, 0));
    type->record =
        std::make_unique<CSRTRecDesc>(static_cast<short>(kinds.size()), kinds.data(), nullptr, 0);
    type->fields = std::move(fields);
    return type;
}

TestType *DeclKit::StdLogic()
{
    TestType *type =
        Enum("std_logic", {"'U'", "'X'", "'0'", "'1'", "'Z'", "'W'", "'L'", "'H'", "'-'"});
    // The resolution is a special symbol marked accelerated, not a ResolutionFunction.
    // GetResolutionLayout therefore throws for it.
    CSSymbol *resolved = CSSymbol::MakeSpecialSymbol("resolved");
    resolved->MakeAccelerated();
    m_symbols.emplace_back(resolved);
    type->SetResolutionFunc(resolved);
    return type;
}

TestType *DeclKit::Resolved(const char *name, ResolutionFunction *function)
{
    TestType *type = Type(name);
    // Only the resolution function is set; such a type has no kind bits and no range record.
    type->SetResolutionFunc(function->symbol);
    return type;
}

DWORD *DeclKit::NewSlots(TestType *type, int count)
{
    // The check comes before anything changes, so a throw leaves m_usedSlots and the type's id as
    // they were.
    if (m_usedSlots + count > kRangeSlots)
        throw std::logic_error("the kit's range frame is full");
    // The type's id is the range frame's unit plus the first free offset. The first range gets
    // offset 0, and the next one starts right after its slots.
    type->SetEId(CSEId(m_ranges->GetCurrentUnit(), m_usedSlots));
    DWORD *slots = CSElabInfoBase::GetData(type->GetEId());
    m_usedSlots += count;
    return slots;
}

void DeclKit::SetRange(TestType *type, int left, int step, int right)
{
    // The overload is chosen by argument type, so a physical range needs int64_t bounds, such as
    // SetRange(t, int64_t{0}, 1, int64_t{9}). The call takes left, step, right, while each range
    // record is built from left, right, step.
    CSRTIntRange{left, right, step}.Write(NewSlots(type, CSRTIntRange::kSlots));
}

void DeclKit::SetRange(TestType *type, double left, int step, double right)
{
    CSRTRealRange{left, right, step}.Write(NewSlots(type, CSRTRealRange::kSlots));
}

void DeclKit::SetRange(TestType *type, int64_t left, int step, int64_t right)
{
    CSRTPhysRange{left, right, step}.Write(NewSlots(type, CSRTPhysRange::kSlots));
}

ResolutionFunction *DeclKit::Function(const char *name, CSRTDataType result,
                                      ResolutionFunction::Body body, int constrained, int left,
                                      int step, int right)
{
    auto function = std::make_unique<ResolutionFunction>();
    function->symbol = CSSymbol::MakeSpecialSymbol(name);
    m_symbols.emplace_back(function->symbol);
    function->frame = std::make_unique<CSElabInfo>(nullptr, 0, name, 1);
    function->frame->GrowFrameData(1, 2);
    // A single code word gives the function a code address of its own, which FunctionAt compares
    // against.
    function->code.Add(0);
    function->body = std::move(body);
    CSRTResFuncLayout &layout = function->layout;
    layout.unit = function->frame.get();
    layout.code = &function->code;
    layout.resultUnit = function->frame->GetCurrentUnit();
    // Run reads the input array here and writes the result at negative offsets of the same unit.
    layout.parameter = CSEId(function->frame->GetCurrentUnit(), 0);
    layout.constrained = constrained;
    layout.left = left;
    layout.step = step;
    layout.right = right;
    layout.dataType = result;
    // The function is listed both in the shared list, for FunctionAt, and in this kit, for
    // ownership and GetResolutionLayout.
    Functions().push_back(function.get());
    m_functions.push_back(std::move(function));
    return m_functions.back().get();
}

ResolutionFunction *DeclKit::FunctionAt(const short *code)
{
    // Linear search over the functions of every live kit; code from no live kit gives null.
    for (ResolutionFunction *function : Functions()) {
        if (function->code.GetData() == code)
            return function;
    }
    return nullptr;
}

const char *DeclKit::GetEnumLiteral(const CSType *type, int position) const
{
    auto *test = dynamic_cast<const TestType *>(type);
    // Null for a type the kit did not make and for any position outside the literal list.
    if (!test || position < 0 || position >= static_cast<int>(test->literals.size()))
        return nullptr;
    return test->literals[static_cast<size_t>(position)].c_str();
}

int DeclKit::GetNumEnumLiterals(const CSType *type) const
{
    const TestType *test = AsTest(type);
    // A type without the enumeration bit counts 0 literals, even if literals were stored on it.
    return test && test->IsEnumType() ? static_cast<int>(test->literals.size()) : 0;
}

const CSType *DeclKit::GetElementType(const CSType *arrayType) const
{
    return AsTest(arrayType)->element;
}

const CSType *DeclKit::GetIndexType(const CSType *arrayType, int dimension) const
{
    const TestType *test = AsTest(arrayType);
    // A dimension past the stored index types gives null.
    return dimension < static_cast<int>(test->indexes.size())
               ? test->indexes[static_cast<size_t>(dimension)]
               : nullptr;
}

CSRTRecDesc *DeclKit::GetRecordDesc(const CSType *recordType) const
{
    const TestType *test = AsTest(recordType);
    return test ? test->record.get() : nullptr;
}

const char *DeclKit::GetFieldName(const CSType *recordType, int field) const
{
    return AsTest(recordType)->fields[static_cast<size_t>(field)].first.c_str();
}

const CSType *DeclKit::GetFieldType(const CSType *recordType, int field) const
{
    return AsTest(recordType)->fields[static_cast<size_t>(field)].second;
}

int DeclKit::GetPrintWidth(const CSType *type, const CSRTComposite *value) const
{
    auto *test = dynamic_cast<const TestType *>(type);
    // A positive printWidth overrides the computed width; 0 or less falls back to the base class's
    // computation.
    if (test && test->printWidth > 0)
        return test->printWidth;
    return CSRTDeclInfo::GetPrintWidth(type, value);
}

const char *DeclKit::GetPrimaryUnitName(const CSType *type) const
{
    auto *test = dynamic_cast<const TestType *>(type);
    // An empty unit string counts as having no primary unit.
    return test && !test->unit.empty() ? test->unit.c_str() : nullptr;
}

int DeclKit::GetPhysicalUnit(const CSType *type, const char *name, int64_t &value) const
{
    auto *test = dynamic_cast<const TestType *>(type);
    if (!test)
        return 0;
    for (const auto &[unitName, unitValue] : test->units) {
        // Unit names match without regard to case, so "NS" finds "ns". The first match wins, and
        // when nothing matches, value is left untouched.
        if (strcasecmp(unitName.c_str(), name) == 0) {
            value = unitValue;
            return 1;
        }
    }
    return 0;
}

CString DeclKit::GetPathName(const CSName *declared, CSElabInfo *) const
{
    auto *signal = dynamic_cast<const DeclaredSignal *>(declared);
    // A set path takes precedence; otherwise the name follows a colon, as in ":clk". A null
    // declared object gives ":".
    if (signal && !signal->path.empty())
        return CString(signal->path.c_str());
    return CString(":") + (declared ? declared->GetNameStr() : "");
}

void DeclKit::GetResolutionLayout(const CSSymbol *function, CSRTResFuncLayout &layout) const
{
    // Only this kit's own functions are searched, not the shared list, so a symbol made by another
    // kit or by StdLogic throws.
    for (const auto &candidate : m_functions) {
        if (candidate->symbol == function) {
            layout = candidate->layout;
            return;
        }
    }
    throw std::logic_error("a resolution function the kit did not make");
}

} // namespace kerneltest
