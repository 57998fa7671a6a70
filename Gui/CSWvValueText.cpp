// Value and time texts of the wave window: times in their largest exact unit, values in
// every radix (long logic vectors as exact decimals), analog values of logic vectors and the
// search for a value.
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Gui/CSWvWaveFile.h"
#include "Gui/CSWvWaveObject.h"

namespace {

// GetRadixName indexes this by the radix value, so the order must follow the enum from
// CSWvRadixAuto to CSWvRadixUnsigned.
const char *const RadixNames[] = {"Auto", "Symbolic", "Binary", "Hex", "Octal", "Decimal",
                                  "Unsigned"};

struct TimeUnit {
    const char *name;
    int64_t femtoseconds;
};
// Femtoseconds per unit, smallest first; GetFormattedTime relies on that order, and the hour's
// 3.6e18 still fits in int64_t.
const TimeUnit TimeUnits[] = {
    {"fs", 1},
    {"ps", 1000},
    {"ns", 1000000},
    {"us", 1000000000},
    {"ms", 1000000000000},
    {"sec", 1000000000000000},
    {"min", 60000000000000000},
    {"hr", 3600000000000000000},
};
constexpr int kTimeUnitCount = sizeof TimeUnits / sizeof TimeUnits[0];

// The digit of one logic element: '0', '1', 'Z' or 'X'; 0 when the literal is no quoted
// character (the dimension is then written as a list).
char LogicBit(const char *literal)
{
    // Only a character literal such as '1' is a bit, and a name like TRUE gives 0. 'L' and 'H'
    // read as 0 and 1, and any other quoted character reads as X.
    if (literal[0] != '\'' || literal[1] == '\0')
        return 0;
    switch (literal[1]) {
    case '0':
    case 'L':
        return '0';
    case '1':
    case 'H':
        return '1';
    case 'Z':
    case 'z':
        return 'Z';
    default:
        return 'X';
    }
}

bool IsBinary(const std::string &bits)
{
    return bits.find_first_not_of("01") == std::string::npos;
}

// Hexadecimal (4 bits a digit) or octal (3) from the right; a group with other than 0 and
// 1 gives 'z' when all Z, else 'x'.
std::string GroupedDigits(const std::string &bits, int width)
{
    std::string digits;
    // Groups are cut from the right, so only the leftmost one can be short: "101101" in hex is
    // "10" then "1101", giving "2d" after the reversal.
    for (int end = static_cast<int>(bits.size()); end > 0; end -= width) {
        const int start = end > width ? end - width : 0;
        const std::string group = bits.substr(static_cast<size_t>(start),
                                              static_cast<size_t>(end - start));
        // All-X is tested before all-Z, and a group mixing Z with 0, 1 or X falls to 'x'.
        if (group.find_first_not_of('X') == std::string::npos)
            digits += 'x';
        else if (group.find_first_not_of('Z') == std::string::npos)
            digits += 'z';
        else if (!IsBinary(group))
            digits += 'x';
        else
            digits += "0123456789abcdef"[std::stoul(group, nullptr, 2)];
    }
    return std::string(digits.rbegin(), digits.rend());
}

// The exact decimal of an unsigned binary number of any length.
std::string BigDecimal(const std::string &bits)
{
    std::vector<uint32_t> limbs{0}; // base 10^9, least significant first
    // Each bit doubles the number and adds the bit, limb by limb with carry: "1010" goes 1, 2, 5,
    // 10. An empty string gives "0".
    for (const char bit : bits) {
        uint64_t carry = bit == '1' ? 1 : 0;
        for (uint32_t &limb : limbs) {
            const uint64_t value = uint64_t{limb} * 2 + carry;
            limb = static_cast<uint32_t>(value % 1000000000);
            carry = value / 1000000000;
        }
        if (carry)
            limbs.push_back(static_cast<uint32_t>(carry));
    }
    // The top limb is written without padding and every lower one as nine digits, so a lower limb
    // of 5 becomes 000000005.
    std::string text = std::to_string(limbs.back());
    char part[16];
    for (size_t i = limbs.size() - 1; i-- > 0;) {
        std::snprintf(part, sizeof part, "%09u", limbs[i]);
        text += part;
    }
    return text;
}

// Two's complement negation of a bit string.
std::string Negated(const std::string &bits)
{
    // Inverts every bit, then adds one from the right: "1010" becomes "0101", then "0110", which
    // is 6, so a signed "1010" reads as -6.
    std::string result = bits;
    for (char &bit : result)
        bit = bit == '1' ? '0' : '1';
    for (size_t i = result.size(); i-- > 0;) {
        if (result[i] == '0') {
            result[i] = '1';
            break;
        }
        result[i] = '0';
    }
    return result;
}

std::string DecimalOfBits(const std::string &bits, bool isSigned)
{
    const size_t count = bits.size();
    const bool binary = IsBinary(bits);
    const bool negative = isSigned && count > 0 && bits[0] == '1';
    // The machine path takes up to 64 bits, except an unsigned 64-bit string whose top bit is not
    // 0. On it a string with Z or X is returned as it is; off it such a string gives "?bad
    // integer?".
    if (count <= 64 && (count < 64 || isSigned || bits[0] == '0')) {
        if (!binary)
            return bits;
        uint64_t value = 0;
        for (const char bit : bits)
            value = (value << 1) | (bit == '1' ? 1 : 0);
        const size_t width = count <= 32 ? 32 : 64;
        // Sign extension above the string's bits: signed "1010" becomes ...11111010, which as
        // int32_t is -6.
        if (negative && count < 64)
            value |= ~uint64_t{0} << count;
        if (width == 32) {
            return isSigned ? std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value)))
                            : std::to_string(static_cast<uint32_t>(value));
        }
        return isSigned ? std::to_string(static_cast<int64_t>(value)) : std::to_string(value);
    }
    if (!binary)
        return "?bad integer?";
    return negative ? "-" + BigDecimal(Negated(bits)) : BigDecimal(bits);
}

std::string BitsInRadix(const std::string &bits, CSWvWaveRadix radix)
{
    switch (radix) {
    case CSWvRadixOctal:
        return GroupedDigits(bits, 3);
    case CSWvRadixDecimal:
        return DecimalOfBits(bits, true);
    case CSWvRadixUnsigned:
        return DecimalOfBits(bits, false);
    default:
        return GroupedDigits(bits, 4);
    }
}

bool TextFull(const std::string &out, int maxLength)
{
    // A negative maxLength means no limit; otherwise the text is full once it is longer than
    // maxLength, not when it reaches it.
    return maxLength >= 0 && out.size() > static_cast<size_t>(maxLength);
}

std::string Lowered(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// ---- radices

const char *GetRadixName(CSWvWaveRadix radix)
{
    return radix >= CSWvRadixAuto && radix <= CSWvRadixUnsigned ? RadixNames[radix] : "Auto";
}

CSWvWaveRadix ParseRadix(const char *text)
{
    static const struct {
        const char *name;
        CSWvWaveRadix radix;
    } names[] = {{"binary", CSWvRadixBinary},   {"symbolic", CSWvRadixSymbolic},
                 {"hexadecimal", CSWvRadixHex}, {"hex", CSWvRadixHex},
                 {"octal", CSWvRadixOctal},     {"decimal", CSWvRadixDecimal},
                 {"unsigned", CSWvRadixUnsigned}};
    // A null or empty text gives CSWvRadixAuto, as does a text that fits no name.
    const std::string lowered = Lowered(text ? text : "");
    if (lowered.empty())
        return CSWvRadixAuto;
    // The text may be any case-insensitive prefix of a name, and the first entry that fits wins:
    // "b" is binary, "h" hexadecimal, "d" decimal.
    for (const auto &entry : names) {
        if (std::strncmp(entry.name, lowered.c_str(), lowered.size()) == 0 &&
            lowered.size() <= std::strlen(entry.name))
            return entry.radix;
    }
    return CSWvRadixAuto;
}

// ---- times

std::string CSWvWaveFile::GetFormattedTime(int64_t time, int delta, bool showDelta)
{
    int unit = kTimeUnitCount - 1;
    if (time == 0) {
        unit = 2; // ns
    } else {
        // The unit chosen is the first one that does not divide the time; if all divide, it stays
        // the hour.
        for (int i = 0; i < kTimeUnitCount; ++i) {
            if (time % TimeUnits[i].femtoseconds != 0) {
                unit = i;
                break;
            }
        }
    }
    double value = static_cast<double>(time) / static_cast<double>(TimeUnits[unit].femtoseconds);
    // One unit down when the value is below one: 2000000 fs gives 0.002 us, so it prints as 2 ns,
    // while 1500000 fs stops at 1.5 ns.
    if (value < 1 && unit > 0) {
        --unit;
        value = static_cast<double>(time) / static_cast<double>(TimeUnits[unit].femtoseconds);
    }
    char number[64];
    std::snprintf(number, sizeof number, "%4.3f", value);
    std::string text = number;
    // "%4.3f" always prints a point, so trailing zeros go and then a bare point: 1.500 becomes 1.5
    // and 2.000 becomes 2.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    text = text.substr(text.find_first_not_of(' '));
    text += ' ';
    text += TimeUnits[unit].name;
    if (showDelta)
        text += '+' + std::to_string(delta);
    return text;
}

// ---- scalar values

void CSWvEnumValue::Print(std::ostream &out, CSWvWaveRadix) const
{
    // The object's enum type gives the literal of the value; the radix is ignored.
    out << static_cast<const CSWvWaveTypeEnum *>(GetObject()->GetTypePtr())->GetEnumStr(m_value);
}

void CSWvIntValue::Print(std::ostream &out, CSWvWaveRadix radix) const
{
    // Binary, hex, octal and unsigned show the 32-bit pattern, so -1 in hex is ffffffff; every
    // other radix prints it signed.
    const auto bits = static_cast<uint32_t>(m_value);
    char text[40];
    switch (radix) {
    case CSWvRadixBinary: {
        std::string binary;
        // Bits are put in front from the lowest up, which leaves no leading zeros; zero alone
        // gives an empty string, printed as "0".
        for (uint32_t rest = bits; rest != 0; rest >>= 1)
            binary.insert(binary.begin(), rest & 1 ? '1' : '0');
        out << (binary.empty() ? "0" : binary);
        return;
    }
    case CSWvRadixHex:
        std::snprintf(text, sizeof text, "%x", bits);
        break;
    case CSWvRadixOctal:
        std::snprintf(text, sizeof text, "%o", bits);
        break;
    case CSWvRadixUnsigned:
        std::snprintf(text, sizeof text, "%u", bits);
        break;
    default:
        std::snprintf(text, sizeof text, "%d", m_value);
        break;
    }
    out << text;
}

void CSWvPhysicalValue::Print(std::ostream &out, CSWvWaveRadix) const
{
    out << static_cast<const CSWvWaveTypePhysical *>(GetObject()->GetTypePtr())
               ->PrintPhysicalValue(m_value)
               .c_str();
}

void CSWvRealValue::Print(std::ostream &out, CSWvWaveRadix) const
{
    char text[40];
    std::snprintf(text, sizeof text, "%.16g", m_value);
    out << text;
}

CString CSWvWaveTypePhysical::PrintPhysicalValue(int64_t value) const
{
    const int units = GetNumUnits();
    int unit = 0;
    // Zero takes unit 2 when there are at least three units, else the last one.
    if (value == 0) {
        unit = units >= 3 ? 2 : units - 1;
    } else if (units > 1 && value >= GetUnitMult(1)) {
        // Each match overwrites the last, so the last unit whose multiplier divides wins: with
        // multipliers 1, 1000 and 1000000, 3000000 prints as 3 in unit 2. Values below unit 1's
        // multiplier, negative ones included, stay in unit 0.
        for (int i = 1; i < units; ++i) {
            if (value % GetUnitMult(i) == 0)
                unit = i;
        }
    }
    CString text;
    text.Format("%" PRId64 "%s", value / GetUnitMult(unit), GetUnitName(unit).c_str());
    return text;
}

// ---- values of objects

std::string CSWvWaveObject::GetStringValue(int index, CSWvWaveRadix radix, int maxLength)
{
    // The file lock is taken before the object lock; AppendValueAt takes m_lock again while it is
    // held here.
    CSMutexLocker fileLock(m_file->GetLock());
    CSMutexLocker lock(m_lock);
    std::string text;
    if (index < 0 || index >= m_waves.GetSize())
        return text;
    // A composite object has no value change of its own, so its text is built from its children at
    // the time and delta of its point.
    if (IsComposite()) {
        const CSWvWaveElement *point = m_waves.GetAt(index);
        AppendValueAt(text, point->GetTime(), point->GetDelta(), radix, maxLength);
    } else if (const CSWvValueChange *change = GetValueAtNoLock(index)) {
        std::ostringstream out;
        change->Print(out, radix);
        text = out.str();
    }
    // The cut text is exactly maxLength long when maxLength is 2 or more: with 5, "abcdefg"
    // becomes "abc..".
    if (maxLength >= 0 && text.size() > static_cast<size_t>(maxLength)) {
        if (maxLength == 0)
            text.clear();
        else if (maxLength == 1)
            text = ".";
        else
            text = text.substr(0, static_cast<size_t>(maxLength - 2)) + "..";
    }
    return text;
}

std::string CSWvWaveObject::GetStringValueAtTime(int64_t time, CSWvWaveRadix radix, int delta)
{
    if (IsLargeComposite())
        return "<too many elements>";
    CSMutexLocker fileLock(m_file->GetLock());
    CSMutexLocker lock(m_lock);
    int index = FindWaveIndex(time, delta);
    if (index < 0)
        return "-- No value -- ";
    // Among points of the same time as the one found, the last is shown.
    while (index + 1 < m_waves.GetSize() &&
           m_waves.GetAt(index + 1)->GetTime() == m_waves.GetAt(index)->GetTime())
        ++index;
    return GetStringValue(index, radix, 1024);
}

bool CSWvWaveObject::AppendValueAt(std::string &out, int64_t time, int delta,
                                   CSWvWaveRadix radix, int maxLength)
{
    CSMutexLocker lock(m_lock);
    const int index = FindWaveIndex(time, delta);
    // False when no point is found for the time; composite objects return true even when their
    // children write nothing.
    if (index < 0)
        return false;
    if (IsScalar()) {
        const CSWvValueChange *change = GetValueAtNoLock(index);
        if (!change)
            return false;
        std::ostringstream text;
        change->Print(text, radix);
        out += text.str();
        return true;
    }
    if (IsLargeComposite())
        out += "<huge>";
    else if (IsArray())
        AppendArrayText(out, time, delta, radix, maxLength);
    else
        AppendRecordText(out, time, delta, radix, maxLength);
    return true;
}

void CSWvWaveObject::AppendRecordText(std::string &out, int64_t time, int delta,
                                      CSWvWaveRadix radix, int maxLength)
{
    out += '(';
    const int fields = static_cast<CSWvWaveTypeRecord *>(m_type)->GetNumFields();
    // The check comes before each field, so the text can pass maxLength within a field, but the
    // record is always closed with ')'.
    for (int i = 0; i < fields && !TextFull(out, maxLength); ++i) {
        if (i > 0)
            out += ',';
        if (i < GetNumChildren() && GetChild(i))
            GetChild(i)->AppendValueAt(out, time, delta, radix, maxLength);
    }
    out += ')';
}

void CSWvWaveObject::AppendArrayText(std::string &out, int64_t time, int delta,
                                     CSWvWaveRadix radix, int maxLength)
{
    const auto *array = static_cast<CSWvWaveTypeArray *>(m_type);
    // AppendDimension indexes the children directly from 0, so they must number the array's full
    // size.
    if (GetNumChildren() != array->GetSize()) {
        out += "ERROR: Incomplete array size. Need=" + std::to_string(array->GetSize()) +
               ", Got" + std::to_string(GetNumChildren());
        return;
    }
    AppendDimension(out, 0, 0, time, delta, radix, maxLength);
}

void CSWvWaveObject::AppendDimension(std::string &out, int dim, int first, int64_t time,
                                     int delta, CSWvWaveRadix radix, int maxLength)
{
    const auto *array = static_cast<CSWvWaveTypeArray *>(m_type);
    const int size = array->GetRange(dim).GetSize();
    if (dim + 1 < array->GetNumDimensions()) {
        // Children are in row-major order, and stride is the product of the sizes of the later
        // dimensions: in a 2 by 3 array, row i starts at child 3i.
        int stride = 1;
        for (int d = dim + 1; d < array->GetNumDimensions(); ++d)
            stride *= array->GetRange(d).GetSize();
        out += '(';
        for (int i = 0; i < size && !TextFull(out, maxLength); ++i) {
            if (i > 0)
                out += ',';
            AppendDimension(out, dim + 1, first + i * stride, time, delta, radix, maxLength);
        }
        out += ')';
        return;
    }
    const CSWvWaveType *elementType = array->GetElementType();
    const auto *enumType =
        elementType->IsEnum() ? static_cast<const CSWvWaveTypeEnum *>(elementType) : nullptr;
    // The literal of element i at the time; null without a value.
    auto literalAt = [&](int i) -> const char * {
        CSWvWaveObject *element = GetChild(first + i);
        if (!element)
            return nullptr;
        CSMutexLocker elementLock(element->m_lock);
        const int index = element->FindWaveIndex(time, delta);
        // literalAt is only called in the two branches where enumType is set, so the element
        // values are read as enum values.
        const auto *change = static_cast<const CSWvEnumValue *>(element->GetValueAtNoLock(index));
        return change ? enumType->GetEnumStr(change->GetValue()) : nullptr;
    };
    // Logic vectors become one digit string unless the radix is Symbolic or Binary, which fall to
    // the forms below.
    if (enumType && enumType->IsLogicValue() && radix != CSWvRadixSymbolic &&
        radix != CSWvRadixBinary) {
        std::string bits;
        for (int i = 0; i < size; ++i) {
            const char *literal = literalAt(i);
            // An element without a value counts as X; a single literal that is no quoted character
            // drops the digit form for the whole dimension.
            const char bit = literal ? LogicBit(literal) : 'X';
            if (bit == 0) {
                bits.clear();
                break;
            }
            bits += bit;
        }
        if (static_cast<int>(bits.size()) == size) {
            out += BitsInRadix(bits, radix);
            return;
        }
    }
    // Character arrays print as a string: 'a' as a, a named literal as &name&, and an element
    // without a value as ?.
    if (enumType && enumType->IsCharEnumType()) {
        for (int i = 0; i < size && !TextFull(out, maxLength); ++i) {
            const char *literal = literalAt(i);
            if (!literal)
                out += '?';
            else if (literal[0] == '\'' && literal[1] != '\0' && literal[2] == '\'')
                out += literal[1];
            else
                out += std::string("&") + literal + "&";
        }
        return;
    }
    out += '(';
    for (int i = 0; i < size && !TextFull(out, maxLength); ++i) {
        CSWvWaveObject *element = GetChild(first + i);
        std::string text;
        if (element && element->AppendValueAt(text, time, delta, radix, maxLength)) {
            if (i > 0)
                out += ',';
            out += text;
        } else {
            out += '?';
        }
    }
    out += ')';
}

// ---- analog values

double CSWvWaveObject::GetDoubleValue(int index, int isSigned)
{
    CSMutexLocker fileLock(m_file->GetLock());
    CSMutexLocker lock(m_lock);
    if (index < 0 || index >= m_waves.GetSize())
        return 0;
    if (IsScalar()) {
        const CSWvValueChange *change = GetValueAtNoLock(index);
        return change ? change->ConvertToDouble() : 0;
    }
    const bool wantSigned = isSigned != 0;
    // Bit 2i marks the value at i as cached and bit 2i+1 records whether it was signed; a request
    // with the other signedness recomputes and overwrites the entry.
    if (m_analogCached.Get(2 * index) && (m_analogCached.Get(2 * index + 1) != 0) == wantSigned)
        return m_analogCache[index];
    const double value = ComputeDoubleValue(index, wantSigned);
    while (m_analogCache.GetSize() <= index)
        m_analogCache.Add(0);
    m_analogCache[index] = value;
    m_analogCached.Set(2 * index);
    if (wantSigned)
        m_analogCached.Set(2 * index + 1);
    else
        m_analogCached.Clear(2 * index + 1);
    return value;
}

double CSWvWaveObject::ComputeDoubleValue(int index, bool isSigned)
{
    if (!IsArray())
        return 0;
    const auto *array = static_cast<CSWvWaveTypeArray *>(m_type);
    const CSWvWaveType *elementType = array->GetElementType();
    // Only one-dimensional vectors of logic character elements have an analog value; anything
    // else, and any element without a value or with a bit other than 0 or 1, gives 0.
    if (array->GetNumDimensions() != 1 || IsLargeComposite() || !elementType->IsEnum() ||
        !elementType->IsCharEnumType() || !elementType->IsLogicValue())
        return 0;
    const auto *enumType = static_cast<const CSWvWaveTypeEnum *>(elementType);
    const CSWvWaveElement *point = m_waves.GetAt(index);
    const int count = GetNumChildren();
    std::string bits;
    for (int i = 0; i < count; ++i) {
        CSWvWaveObject *element = GetChild(i);
        if (!element)
            return 0;
        CSMutexLocker elementLock(element->m_lock);
        const int at = element->FindWaveIndex(point->GetTime(), point->GetDelta());
        const auto *change = static_cast<const CSWvEnumValue *>(element->GetValueAtNoLock(at));
        if (!change)
            return 0;
        const char bit = LogicBit(enumType->GetEnumStr(change->GetValue()));
        if (bit != '0' && bit != '1')
            return 0;
        bits += bit;
    }
    const bool negative = isSigned && count > 0 && bits[0] == '1';
    // From 64 bits on, the number is summed in a double, exact only up to 53 bits; a negative one
    // then subtracts 2 to the power of the count.
    if (count >= 64) {
        double value = 0;
        for (const char bit : bits)
            value = value * 2 + (bit == '1' ? 1 : 0);
        return negative ? value - std::ldexp(1.0, count) : value;
    }
    uint64_t value = 0;
    for (const char bit : bits)
        value = (value << 1) | (bit == '1' ? 1 : 0);
    // Up to 31 bits the sign extension is done on 32 bits: signed "1010" becomes 0xFFFFFFFA, which
    // is -6; from 32 to 63 bits it is done on 64.
    if (count <= 31) {
        const auto word = static_cast<uint32_t>(value);
        return negative ? static_cast<double>(static_cast<int32_t>(word | (~0u << count)))
                        : static_cast<double>(word);
    }
    return negative ? static_cast<double>(static_cast<int64_t>(value | (~uint64_t{0} << count)))
                    : static_cast<double>(value);
}

// ---- the value search

int CSWvWaveObject::SearchValue(Tcl_Interp *interp, const CSWvValueSearch &search,
                                CSWvSearchResult &result)
{
    // The result is reset first, so an object without points, or a search with no match, returns
    // TCL_OK with found false.
    result = CSWvSearchResult();
    const int count = GetNumWaves();
    if (count == 0)
        return TCL_OK;
    const bool forwards = search.direction == "-forwards";
    const bool caseSensitive = search.caseWord == "-case";
    const std::string &mode = search.mode;
    Tcl_RegExp regexp = nullptr;
    if (mode == "-regexp") {
        // Without -case both the pattern and the text are lowered, so the regular expression
        // matches without regard to case.
        const std::string pattern = caseSensitive ? search.pattern : Lowered(search.pattern);
        regexp = Tcl_RegExpCompile(interp, pattern.c_str());
        if (!regexp)
            return TCL_ERROR;
    }
    int index = 0;
    // A search that goes on from lastIndex starts one step further in its direction, clamped into
    // the range of points.
    if (search.lastIndex >= 0) {
        index = search.lastIndex + (forwards ? 1 : -1);
        index = index < 0 ? 0 : index >= count ? count - 1 : index;
    } else {
        // Forwards, a found point earlier than the time is skipped, so the search begins with the
        // next one.
        index = FindWaveIndex(search.time, search.delta);
        if (index < 0)
            index = forwards ? 0 : count - 1; // forwards from before the first point: all
        else if (forwards && GetWaveAt(index)->GetTime() < search.time)
            ++index;
    }
    const int wanted = search.count < 1 ? 1 : search.count;
    int matches = 0;
    while (index >= 0 && index < count) {
        int groupStart = index;
        // With sameTime, only the last point of each time is tested, and groupStart marks the
        // first point of that time for the way back.
        if (search.sameTime) {
            const int64_t time = GetWaveAt(index)->GetTime();
            while (groupStart > 0 && GetWaveAt(groupStart - 1)->GetTime() == time)
                --groupStart;
            while (index + 1 < count && GetWaveAt(index + 1)->GetTime() == time)
                ++index;
        }
        const std::string text = GetStringValue(index, search.radix, -1);
        if (ValueMatches(interp, regexp, search, caseSensitive, text) && ++matches == wanted) {
            const CSWvWaveElement *point = GetWaveAt(index);
            result.found = true;
            result.text = text;
            result.index = index;
            result.time = point->GetTime();
            result.delta = point->GetDelta();
            return TCL_OK;
        }
        // Backwards, a group of one time is left before its first point.
        index = forwards ? index + 1 : groupStart - 1;
    }
    return TCL_OK;
}

bool CSWvWaveObject::ValueMatches(Tcl_Interp *interp, Tcl_RegExp regexp,
                                  const CSWvValueSearch &search, bool caseSensitive,
                                  const std::string &text)
{
    const std::string &mode = search.mode;
    // -transition takes every point tested as a match, so the count selects the count-th change.
    if (mode == "-transition")
        return true;
    if (regexp) {
        const std::string subject = caseSensitive ? text : Lowered(text);
        // Tcl_RegExpExec returns 1 on a match, 0 without one and -1 on error, which counts as no
        // match.
        return Tcl_RegExpExec(interp, regexp, subject.c_str(), subject.c_str()) > 0;
    }
    if (mode == "-match")
        return Tcl_StringCaseMatch(text.c_str(), search.pattern.c_str(),
                                   caseSensitive ? 0 : TCL_MATCH_NOCASE) != 0;
    if (mode == "-exact")
        return caseSensitive ? text == search.pattern
                             : Lowered(text) == Lowered(search.pattern);
    std::string value = Lowered(text);
    // A quoted character literal loses its quotes, so '1' and 1 compare alike.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        value = value.substr(1, value.size() - 2);
    if (mode == "-posedge")
        return value == "1" || value == "h" || value == "true";
    // Every mode not handled above is taken as a falling edge.
    return value == "0" || value == "l" || value == "false";
}
