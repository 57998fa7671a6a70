// The types of a waveform database and the value texts of their records.
#include "Gui/CSWvWaveType.h"

#include <climits>
#include <cstring>

#include "Common/CSNumUtil.h"
#include "Common/CSStringHash.h"
#include "Gui/CSWvNumbers.h"
#include "Gui/CSWvValueChange.h"
#include "VhdlBase/CSStdLibs.h"

// The one definition of this shared counter of CSWvValueChange; it starts at zero and is atomic,
// so concurrent updates are not lost.
std::atomic<long> CSWvValueChange::m_nNumValues{0};

namespace {

// The literals whose types draw and print as logic values: '0', '1', 'Z' and the rest.
bool IsLogicLiteral(const char *literal)
{
    // The check for a second character is needed because strchr also matches the terminating NUL;
    // without it a lone quote would count as a logic literal.
    return literal[0] == '\'' && literal[1] != '\0' && std::strchr("xzUX01ZWLH-", literal[1]);
}

// Any overflow, of either sign, gives INT_MAX, so sizes and widths stop growing instead of
// wrapping to small or negative values.
int MultiplySaturating(int a, int b)
{
    int product = 0;
    return __builtin_mul_overflow(a, b, &product) ? INT_MAX : product;
}

int AddSaturating(int a, int b)
{
    int sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? INT_MAX : sum;
}

} // namespace

// ---- CSWvWaveType

CSWvWaveType::CSWvWaveType(const char *name, CSWvValueType kind, char letter)
    : m_name(name), m_kind(kind), m_letter(letter)
{
    CalcMaxPrintWidth();
}

// Only the int, real and handle kinds get a fixed width here; the other kinds start at zero and
// grow as their literals, units, ranges or fields are added.
void CSWvWaveType::CalcMaxPrintWidth()
{
    switch (m_kind) {
    case CSWvIntValueType:
        m_printWidth = 11;
        break;
    case CSWvRealValueType:
        m_printWidth = 15;
        break;
    case CSWvHandleValueType:
        m_printWidth = 13;
        break;
    default:
        m_printWidth = 0;
        break;
    }
}

CSWvValueChange *CSWvWaveType::ParseValue(const char *text, CSWvWaveObject *object,
                                          CString &errorText) const
{
    // The cast holds because in this code only the CSWvWaveTypeEnum constructor passes
    // CSWvEnumValueType. Text not beginning with a digit becomes position -1, which MakeEnumValue
    // rejects. Array and record kinds fall through to the error.
    switch (m_kind) {
    case CSWvEnumValueType:
        return static_cast<const CSWvWaveTypeEnum *>(this)->MakeEnumValue(
            CSWvBeginsWithDigit(text) ? CSWvAtoi64(text) : -1, text, object, errorText);
    case CSWvIntValueType:
        return new CSWvIntValue(object, CSWvAtoi(text));
    case CSWvPhysicalValueType:
        return new CSWvPhysicalValue(object, CSWvAtoi64(text));
    case CSWvRealValueType:
        return new CSWvRealValue(object, CSAtof(text));
    case CSWvHandleValueType:
        return new CSWvHandleValue(object, CString(text));
    default:
        errorText = "Internal Error: Bad call to CSWvWaveType::ParseValue";
        return nullptr;
    }
}

// ---- CSWvWaveTypeEnum

CSWvWaveTypeEnum::CSWvWaveTypeEnum(const char *name, bool isCharacterEnumeration)
    : CSWvWaveType(name, CSWvEnumValueType, isCharacterEnumeration ? 'c' : 'e')
{
}

CSWvWaveTypeEnum *CSWvWaveTypeEnum::CreateCharEnum(const char *name)
{
    auto *type = new CSWvWaveTypeEnum(name, true);
    // Each literal is added at the index of its own character code, so a value's position equals
    // its character code.
    for (int code = 0; code < 256; ++code)
        type->m_literals.Add(CSGetCharName(static_cast<unsigned char>(code)));
    type->m_charLiterals = 1;
    type->m_printWidth = 3;
    return type;
}

void CSWvWaveTypeEnum::AddEnum(const char *literal)
{
    // This is taken before the Add, while the list may still be empty. The first literal sets
    // m_logic, and any later non-logic literal clears it for good. For example, '0','1' gives 1;
    // adding "FOO" gives 0, and adding 'Z' after that keeps 0.
    const bool first = m_literals.GetSize() == 0;
    m_literals.Add(literal);
    const int width = static_cast<int>(std::strlen(literal));
    if (width > m_printWidth)
        m_printWidth = width;
    if (literal[0] == '\'')
        m_charLiterals = 1;
    if (first)
        m_logic = IsLogicLiteral(literal) ? 1 : 0;
    else if (!IsLogicLiteral(literal))
        m_logic = 0;
}

CSWvValueChange *CSWvWaveTypeEnum::MakeEnumValue(int64_t position, const char *positionText,
                                                 CSWvWaveObject *object, CString &errorText) const
{
    if (position < 0 || position >= GetNumEnums()) {
        errorText.Format("Bad enum, ordinal %s. Must be >= 0 and <= %d", positionText,
                         GetNumEnums());
        return nullptr;
    }
    return new CSWvEnumValue(object, static_cast<int>(position));
}

const char *CSWvWaveTypeEnum::GetEnumStr(int position) const
{
    // Out-of-range positions give a fixed placeholder rather than indexing past the literals.
    if (position < 0 || position >= m_literals.GetSize())
        return "?huh?";
    return m_literals[position];
}

// ---- CSWvRange and CSWvWaveTypeArray

void CSWvRange::SetSize(int left, int direction, int right)
{
    m_left = left;
    m_right = right;
    // The arithmetic is 64-bit so that extreme bounds cannot overflow. For example, 7 downto 0
    // gives 8. The range 0 to -1 gives a size of 0 or less, so it becomes size 0 with direction 0.
    // A range of 0 to INT_MAX is clamped to INT_MAX.
    int64_t size = 0;
    if (direction < 0) {
        m_dir = -1;
        size = int64_t{left} - right + 1;
    } else if (direction > 0) {
        m_dir = 1;
        size = int64_t{right} - left + 1;
    } else {
        m_dir = 0;
    }
    if (size <= 0) {
        m_dir = 0;
        size = 0;
    }
    m_size = size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

CSWvWaveTypeArray::CSWvWaveTypeArray(const char *name, CSWvWaveType *elementType)
    : CSWvWaveType(name, CSWvArrayValueType, 'a'), m_elementType(elementType)
{
}

void CSWvWaveTypeArray::AddRange(const CSWvRange &range)
{
    m_ranges.push_back(range);
    // m_size starts at 1, so it becomes the product of all range sizes. Once any range is empty,
    // it stays 0.
    m_size = MultiplySaturating(m_size, range.GetSize());
    if (m_size == 0) {
        m_printWidth = 2;
        return;
    }
    // The width is recomputed in full on each call, using the newest range as the innermost one.
    // For a non-character element of width 3 and a range of 4, the width is 4*(3+1)+1=17. Adding
    // an outer range of 2 first makes this 17, and the loop then gives (17+1)*2+1=37. A
    // character-enum element gives just its bound, e.g. 5 for a string of five.
    const int bound = range.GetSize();
    const int width = m_elementType->GetMaxPrintWidth();
    int total = m_elementType->IsEnum() && m_elementType->IsCharEnumType()
                    ? bound
                    : AddSaturating(MultiplySaturating(bound, AddSaturating(width, 1)), 1);
    for (int dim = GetNumDimensions() - 2; dim >= 0; --dim)
        total = AddSaturating(
            MultiplySaturating(AddSaturating(total, 1), m_ranges[static_cast<size_t>(dim)].GetSize()), 1);
    m_printWidth = total;
}

const char *CSWvWaveTypeArray::NativeIndexToString(int index) const
{
    if (index < 0 || index >= m_size)
        return CSStringHash::Get("(]");
    // An empty range makes m_size 0, so the check above has already returned, and no stride
    // division below is by zero.
    CString text("(");
    int stride = m_size;
    for (int dim = 0; dim < GetNumDimensions(); ++dim) {
        const CSWvRange &range = m_ranges[static_cast<size_t>(dim)];
        // Indexing is row-major, with the last dimension varying fastest. For ranges (1 to 2, 3
        // downto 0), index 6 works out as follows: stride 4 gives offset 1, so value 2; stride 1
        // gives offset 2, so value 3-2=1. The result is "(2,1)".
        stride /= range.GetSize();
        const int offset = (index / stride) % range.GetSize();
        const int64_t value = range.GetLeft() + int64_t{range.GetDir()} * offset;
        if (dim > 0)
            text += ',';
        const CSWvWaveType *indexType = range.GetType();
        if (indexType && indexType->IsEnum()) {
            const auto *enumType = static_cast<const CSWvWaveTypeEnum *>(indexType);
            if (value >= 0 && value < enumType->GetNumEnums())
                text += enumType->GetEnumStr(static_cast<int>(value));
            else
                text.AppendFormat("?%lld?", static_cast<long long>(value));
        } else {
            text.AppendFormat("%lld", static_cast<long long>(value));
        }
    }
    text += ')';
    return CSStringHash::Get(text);
}

// ---- CSWvWaveTypePhysical

CSWvWaveTypePhysical::CSWvWaveTypePhysical(const char *name)
    : CSWvWaveType(name, CSWvPhysicalValueType, 'p')
{
}

void CSWvWaveTypePhysical::AddUnit(const char *name, int64_t multiplier)
{
    CString stored(" ");
    stored += name;
    m_unitNames.Add(stored);
    m_multipliers.push_back(multiplier);
    // The width keeps the longest unit plus 21 for the count. Unit "ns" is stored as " ns", giving
    // 3+21=24.
    if (stored.GetLength() + 21 > m_printWidth)
        m_printWidth = stored.GetLength() + 21;
}

// ---- CSWvWaveTypeRecord

CSWvWaveTypeRecord::CSWvWaveTypeRecord(const char *name)
    : CSWvWaveType(name, CSWvRecordValueType, 'r')
{
    m_printWidth = 2;
}

void CSWvWaveTypeRecord::AddElement(const char *name, CSWvWaveType *type)
{
    if (!m_fieldTypes.empty())
        m_printWidth = AddSaturating(m_printWidth, 1);
    // A field's width is read once here, so its type must be complete before it is added. Starting
    // from 2, fields of width 3 and 11 give 5, then 5+1+11=17.
    m_printWidth = AddSaturating(m_printWidth, type->GetMaxPrintWidth());
    m_fieldTypes.push_back(type);
    m_fieldNames.Add(name);
    CString suffix(".");
    suffix += name;
    m_suffixNames.push_back(CSStringHash::Get(suffix));
}

CSWvWaveType *CSWvWaveTypeRecord::GetElementType(const char *name) const
{
    // The search runs backward, so for duplicate names the last field added wins.
    for (int i = GetNumFields() - 1; i >= 0; --i) {
        if (std::strcmp(m_fieldNames[i], name) == 0)
            return m_fieldTypes[static_cast<size_t>(i)];
    }
    return nullptr;
}

// ---- CSWvWaveTypes

void CSWvWaveTypes::Add(CSWvWaveType *type)
{
    // The id is the index the type gets in m_types, so GetAt(id) returns this same type.
    type->SetId(GetSize());
    m_types.push_back(type);
}

void CSWvWaveTypes::Clear()
{
    while (!m_types.empty()) {
        // Only the types held here are deleted; element, field and range types are referenced
        // without being owned, so they are not deleted twice.
        delete m_types.back();
        m_types.pop_back();
    }
}

CSWvWaveType *CSWvWaveTypes::FindType(const char *name) const
{
    // This is a linear, exact, case-sensitive match, and the first type with the name is returned.
    for (CSWvWaveType *type : m_types) {
        if (std::strcmp(type->GetName(), name) == 0)
            return type;
    }
    return nullptr;
}
