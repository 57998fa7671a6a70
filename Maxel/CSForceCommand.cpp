// The sim command: the force command's words, times and values, and the force, release
// and noforce commands.
#include "Maxel/CSForceCommand.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "Expressions/CSLiteral.h"
#include "Maxel/CSBreakPoints.h"
#include "Maxel/CSCommandInterpreter.h"
#include "Maxel/CSCommandProtocol.h"
#include "Maxel/CSCommandReader.h"
#include "Maxel/CSDriverReport.h"
#include "Maxel/CSForceDrivers.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSCancelForceProcess.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSearchFilter.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSTTable.h"

const CSError MsgMalformedForce(CSErr_Error, "CSCMD0016", "Malformed 'force' command: Reason: %s",
                                0);
const CSError MsgForceNotResolved(CSErr_Warning, "CSCMD0017",
                                  "Cannot create driver for %s because it is not a resolved "
                                  "type. Will Deposit value instead",
                                  0);

namespace {

bool IsLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string TrimRight(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

std::string TrimLeft(const std::string &text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return text.substr(at);
}

bool IsTimeUnit(const std::string &word)
{
    LONGLONG multiplier;
    return !word.empty() && CSType::GetTimeMultiplier(word.c_str(), multiplier) != 0;
}

std::string WithoutTrailingCommas(std::string word)
{
    while (!word.empty() && word.back() == ',')
        word.pop_back();
    return word;
}

// ---- numbers

// The value of a digit or letter (10 for a or A on), or 99 for anything else.
int DigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// Reads the syntax of a typed number: an optional sign, digits, then either a based part
// (base 2-16 between "#" or ":", its digits below the base, optionally with a fraction
// for a real) with an optional exponent, or a fraction (a real) and an exponent. Valid also
// gives the magnitude the text denotes (infinite when it is too large for any type), so
// that a number out of range is refused before the literal readers, which report it as an
// error of the analysis, see it.
class NumberText {
public:
    NumberText(const std::string &text, bool real) : m_text(text), m_real(real) {}

    bool Valid()
    {
        if (Is('+') || Is('-'))
            ++m_at;
        const size_t digits = m_at;
        long double mantissa = Digits(10);
        if (m_at == digits)
            return false;
        long double base = 10;
        if (Is('#') || Is(':')) {
            const char delimiter = m_text[m_at++];
            base = mantissa;
            if (base < 2 || base > 16 || !Mantissa(static_cast<int>(base), mantissa) ||
                !Is(delimiter))
                return false;
            ++m_at;
        } else if (!Fraction(10, mantissa)) {
            return false;
        }
        long double exponent = 0;
        if (!Exponent(exponent) || m_at != m_text.size())
            return false;
        m_magnitude = mantissa == 0 ? 0 : mantissa * std::pow(base, exponent);
        return true;
    }
    long double Magnitude() const { return m_magnitude; }

private:
    bool Is(char c) const { return m_at < m_text.size() && m_text[m_at] == c; }
    // Digits below base (an underscore between two of them); their value.
    long double Digits(int base)
    {
        long double value = 0;
        const size_t first = m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '_' && m_at > first && m_at + 1 < m_text.size() &&
                DigitValue(m_text[m_at + 1]) < base) {
                ++m_at;
                continue;
            }
            if (DigitValue(c) >= base)
                break;
            value = value * base + DigitValue(c);
            ++m_at;
        }
        return value;
    }
    // Digits, then for a real an optional fraction.
    bool Mantissa(int base, long double &value)
    {
        const size_t start = m_at;
        value = Digits(base);
        return m_at > start && Fraction(base, value);
    }
    // For a real, an optional "." and the fraction's digits, added to value.
    bool Fraction(int base, long double &value)
    {
        if (!m_real || !Is('.'))
            return true;
        ++m_at;
        const size_t fraction = m_at;
        const long double digits = Digits(base);
        value += digits / std::pow(static_cast<long double>(base),
                                   static_cast<long double>(m_at - fraction));
        return m_at > fraction;
    }
    // An optional "E" or "e", a sign ("-" only for a real), digits.
    bool Exponent(long double &exponent)
    {
        if (!Is('e') && !Is('E'))
            return true;
        ++m_at;
        long double sign = 1;
        if (Is('+') || (m_real && Is('-')))
            sign = m_text[m_at++] == '-' ? -1 : 1;
        const size_t digits = m_at;
        exponent = sign * std::min<long double>(Digits(10), 100000);
        return m_at > digits;
    }

    const std::string &m_text;
    bool m_real;
    size_t m_at = 0;
    long double m_magnitude = 0;
};

// The text without its sign, and whether it was negative.
std::string Unsigned(const std::string &text, bool &negative)
{
    negative = !text.empty() && text[0] == '-';
    return !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
}

// A literal of the typed text; null when the text is not one or its value is out of the
// range of a 32-bit integer, of a real, or (with a unit) of a 64-bit physical count.
CSLiteral *ParseNumber(const std::string &text, bool real, CSUnitName *unit)
{
    NumberText number(text, real);
    if (!number.Valid())
        return nullptr;
    bool negative;
    const std::string body = Unsigned(text, negative);
    const long double magnitude = number.Magnitude();
    const long double limit = unit   ? 9223372036854775807.0L / unit->GetUnitMultiplier()
                              : real ? static_cast<long double>(DBL_MAX)
                                     : (negative ? 2147483648.0L : 2147483647.0L);
    if (!(magnitude <= limit))
        return nullptr;
    std::vector<char> digits(body.begin(), body.end());
    digits.push_back('\0');
    return real ? CSLiteral::ParseReal(nullptr, digits.data(), unit)
                : CSLiteral::ParseInteger(nullptr, digits.data(), unit);
}

// An integer literal's digits name a whole number that long double holds exactly in the
// 32-bit range, the lowest value included (whose magnitude the literal readers refuse).
bool ReadInteger(const std::string &text, int64_t &value)
{
    NumberText number(text, false);
    if (!number.Valid())
        return false;
    const bool negative = text[0] == '-';
    if (!(number.Magnitude() <= (negative ? 2147483648.0L : 2147483647.0L)))
        return false;
    const auto magnitude = static_cast<int64_t>(number.Magnitude());
    value = negative ? -magnitude : magnitude;
    return true;
}

// A real, or an integer literal (based, with an exponent) read as a real.
bool ReadReal(const std::string &text, double &value)
{
    if (text.find('.') != std::string::npos) {
        CSLiteral *literal = ParseNumber(text, true, nullptr);
        auto *real = dynamic_cast<CSRealLit *>(literal);
        if (real)
            value = real->GetValue() * (text[0] == '-' ? -1 : 1);
        delete literal;
        return real != nullptr;
    }
    NumberText number(text, false);
    if (!number.Valid() || !(number.Magnitude() <= DBL_MAX))
        return false;
    value = static_cast<double>(number.Magnitude()) * (text[0] == '-' ? -1 : 1);
    return true;
}

// A physical literal of the type: number and unit apart or glued, or a unit alone; no
// unit: the first unit. Its count in primary units (TIME's units count resolution units
// once the resolution is set).
bool ReadPhysical(const CSPhysicalType *type, const std::string &typed, int64_t &value)
{
    std::string text;
    for (char c : typed)
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    const size_t numberStart = at;
    while (at < text.size() && !IsBlank(text[at]) && !(IsLetter(text[at]) && text[at] != 'e'))
        ++at;
    // An exponent mark is a unit's first letter when no digit follows it.
    while (at > numberStart && text[at - 1] == 'e')
        --at;
    std::string number = text.substr(numberStart, at - numberStart);
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    std::string unitName = TrimRight(text.substr(at));
    if (unitName.find_first_of(" \t") != std::string::npos)
        return false;
    CSUnitName *unit = unitName.empty() ? type->GetUnit(0) : type->GetUnit(unitName.c_str());
    if (!unit)
        return false;
    if (number.empty()) {
        value = unit->GetUnitMultiplier();
    } else {
        CSLiteral *literal = ParseNumber(number, false, unit);
        if (!literal)
            literal = ParseNumber(number, true, unit);
        auto *physical = dynamic_cast<CSPhysicalLit *>(literal);
        if (physical)
            value = physical->GetValue() * (number[0] == '-' ? -1 : 1);
        delete literal;
        if (!physical)
            return false;
    }
    return true;
}

// The position of the enumeration literal the text names: its name, a character that is
// a literal's name or a character literal, or a quoted character literal.
bool ReadEnumeration(const CSEnumType *type, const std::string &text, int &position)
{
    if (text.size() == 3 && text[0] == '\'' && text[2] == '\'')
        return type->FindEnumLiteral(text[1], position) != nullptr;
    std::string name = text;
    if (name.empty() || name[0] != '\\') {
        for (char &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!name.empty() && type->FindEnumLiteral(name.c_str(), position))
        return true;
    return text.size() == 1 && type->FindEnumLiteral(text[0], position) != nullptr;
}

// A value the subtype's static range does not hold would end the run at its range check.
bool InRange(const CSType *type, int64_t value)
{
    LONGLONG left, right;
    int direction;
    if (type->IsPhysicalType()) {
        if (!type->GetConstRange(left, right, direction))
            return true;
    } else {
        int low, high;
        if (!type->GetConstRange(low, high, direction, 1))
            return value >= INT32_MIN && value <= INT32_MAX;
        left = low;
        right = high;
    }
    return value >= std::min(left, right) && value <= std::max(left, right) && direction != 0;
}

bool InRangeReal(const CSType *type, double value)
{
    double left, right;
    int direction;
    if (!type->GetConstRange(left, right, direction))
        return true;
    return value >= std::min(left, right) && value <= std::max(left, right) && direction != 0;
}

std::string BadValue(const std::string &value)
{
    return "Bad value '" + value + "' causing a type mismatch or a parse error";
}

// The element type of a one-dimensional array of a character type; null for any other.
const CSType *CharacterElement(const CSType *type)
{
    const auto *array = type ? dynamic_cast<const CSUCArrayType *>(type->GetBaseType()) : nullptr;
    if (!array || array->GetNumDimensions() != 1 || !array->GetElementType())
        return nullptr;
    const CSType *element = array->GetElementType();
    const CSType *elementBase = element->GetBaseType();
    return elementBase && elementBase->IsEnumType() && elementBase->IsCharType() ? element
                                                                                  : nullptr;
}

// ---- the search filters

// Releases each scalar part of every signal the search finds.
class CSReleaseAdder : public CSRTSearchFilter, private CSRTCompositeIterator {
public:
    CSReleaseAdder() : CSRTSearchFilter(0) {}
    void AddSignal(CSRTSignal *signal, CString &, CSElabInfo *) override { Release(signal); }

private:
    void Release(CSRTSignal *signal)
    {
        if (signal->IsScalar())
            CSReleaseNet(signal);
        else if (CSRTComposite *value = signal->GetCompositeValue())
            value->IterateBasicElementsSignal(this);
    }
    int ActOnSignal(CSRTSignal *signal) override
    {
        if (signal)
            Release(signal);
        return 1;
    }
};

// The kinds of signals a force takes.
bool IsForceable(const CSRTSignal *signal)
{
    if (signal->IsScalar())
        return signal->GetType() <= CSRTData_Float;
    return signal->GetType() == CSRTData_Array && CharacterElement(signal->GetParseType());
}

// The type of the signal (for an array, of its elements) has a resolution function.
bool IsResolvedType(const CSType *type)
{
    if (const CSType *element = CharacterElement(type))
        type = element;
    return type && type->IsResolved();
}

// The signal's element signals in element order.
std::vector<CSRTSignal *> ElementsOf(CSRTSignal *signal)
{
    std::vector<CSRTSignal *> elements;
    CSRTComposite *value = signal->GetCompositeValue();
    if (!value)
        return elements;
    CSRTGetElementsSignal walk(value);
    for (int i = 0; i < walk.m_signals.GetSize(); ++i)
        elements.push_back(walk.m_signals[i]);
    return elements;
}

// Every value text as the steps of the signal (one element's for an array); empty, or
// the reason.
std::string ConvertAll(const CSType *type, const std::vector<CSForceValue> &steps,
                       std::vector<std::vector<CSForceWave>> &waves, size_t elements)
{
    const CSType *element = CharacterElement(type);
    waves.assign(element ? elements : 1, {});
    for (const CSForceValue &step : steps) {
        if (element) {
            std::vector<int> positions;
            const std::string reason = CSConvertForceArray(
                element, static_cast<int>(elements), step.value, positions);
            if (!reason.empty())
                return reason;
            for (size_t j = 0; j < elements; ++j) {
                CSForceWave wave(step.delay);
                wave.SetDiscreteValue(positions[j]);
                waves[j].push_back(wave);
            }
        } else {
            CSForceWave wave(step.delay);
            if (!CSConvertForceScalar(type, step.value, wave))
                return BadValue(step.value);
            waves[0].push_back(wave);
        }
    }
    return std::string();
}

// Forces and releases of a stopped run change signals between cycles, as the signal update
// of a new delta does: the activity marks of the last cycle go first, so that a signal with
// an event then has its readers woken again. A run paused inside a process keeps the marks
// of its current cycle, which that process may still read.
void StartForceUpdate()
{
    if (!RunActive.load(std::memory_order_acquire))
        CSRTSignal::ClearAllSigActivity();
}

void Refuse(const CommandLineReader *reader, const std::string &reason)
{
    MsgMalformedForce.PrintSourceL(kPipeLocation, reader->line, reason.c_str());
}

} // namespace

// ---- the search filters

void CSForceAdder::AddSignal(CSRTSignal *signal, CString &path, CSElabInfo *record)
{
    if (m_signal)
        return;
    m_signal = signal;
    m_path = path;
    m_record = record;
}

// ---- words, times, values

bool CSIsWildcardName(const std::string &name)
{
    if (name.empty() || name.back() != '*')
        return false;
    if (name.size() == 1)
        return true;
    const char before = name[name.size() - 2];
    if (before != ':' && before != '/')
        return false;
    // The separator must not lie inside an extended identifier.
    bool extended = false;
    for (size_t i = 0; i + 2 < name.size(); ++i) {
        if (name[i] == '\\')
            extended = !extended;
    }
    return !extended;
}

std::string CSReadForceOptions(const std::vector<std::string> &words, CSForceWords &out)
{
    out = CSForceWords();
    out.firstValue = words.size();
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word == "-freeze" || word == "-deposit" || word == "-drive") {
            out.type = word == "-freeze" ? CSForce_Freeze
                       : word == "-deposit" ? CSForce_Deposit
                                            : CSForce_Drive;
            continue;
        }
        if (word == "-repeat" || word == "-cancel") {
            const bool repeat = word == "-repeat";
            if (i + 1 >= words.size())
                return repeat ? "missing time value for -repeat" : "missing time value for -cancel";
            std::string time = TrimLeft(words[++i]);
            if (repeat && !time.empty() && time[0] == '@')
                return "repeat cannot be an absolute time";
            time = TrimRight(time);
            if (!time.empty() && !IsLetter(time[0]) && i + 1 < words.size() &&
                IsTimeUnit(words[i + 1]))
                time += words[++i];
            (repeat ? out.repeat : out.cancel) = true;
            (repeat ? out.repeatText : out.cancelText) = time;
            continue;
        }
        if (out.name.empty()) {
            out.name = word;
            continue;
        }
        out.firstValue = i;
        break;
    }
    if (out.name.empty())
        return "missing signal name";
    return std::string();
}

int64_t CSForceTimeOf(const std::string &text, int64_t now)
{
    const std::string time = TrimLeft(text);
    if (!time.empty() && time[0] == '@')
        return CSAdjustToResolution(CSType::ParseTime(time.c_str() + 1, nullptr));
    return CSAddTime(now, CSAdjustToResolution(CSType::ParseTime(time.c_str(), nullptr)));
}

std::string CSReadForceSteps(const std::vector<std::string> &words, size_t from, int64_t now,
                             std::vector<CSForceValue> &steps, int64_t &last)
{
    steps.clear();
    last = now - 1;
    bool commaEnded = false;
    for (size_t i = from; i < words.size();) {
        std::string value = words[i];
        if (!commaEnded && !steps.empty()) {
            if (value == ",") {
                if (++i >= words.size())
                    break;
                value = words[i];
            }
            if (!value.empty() && value[0] == ',')
                value.erase(0, 1);
        }
        ++i;
        if (i >= words.size() && !steps.empty())
            return "missing time value after last force value";
        std::string time = i < words.size() ? words[i++] : std::string();
        if (!time.empty() && time.back() != ',' && !IsLetter(time.back()) && i < words.size() &&
            IsTimeUnit(WithoutTrailingCommas(words[i])))
            time += " " + words[i++];
        commaEnded = !time.empty() && time.back() == ',';
        if (commaEnded)
            time.pop_back();
        int64_t at = now;
        if (time.empty()) {
            if (!steps.empty())
                return "missing time value  after last force value";
        } else {
            at = CSForceTimeOf(time, now);
        }
        if (at <= last)
            return steps.empty() ? "delay for first force-value must be >= current simulation time"
                                 : "delays for multiple force-values must be in ascending order";
        last = at;
        steps.push_back({at - now, value});
    }
    if (steps.empty())
        return "No values specified for force command";
    return std::string();
}

std::string CSForceRepeatCancel(const CSForceWords &words, int64_t now, int64_t last,
                                int64_t &repeat, int64_t &cancel)
{
    repeat = -1;
    cancel = -1;
    if (words.repeat) {
        const int64_t at = CSForceTimeOf(words.repeatText, now);
        if (at < last)
            return "repeat time must be >= the duration of the force waveform";
        repeat = at - now;
    }
    if (words.cancel) {
        cancel = CSForceTimeOf(words.cancelText, now);
        if (cancel >= 0 && cancel < last)
            return "cancel time must be >= the duration of the force waveform";
    } else if (words.type == CSForce_Deposit && !words.repeat) {
        cancel = last;
    }
    return std::string();
}

bool CSConvertForceScalar(const CSType *type, const std::string &text, CSForceWave &wave)
{
    const CSType *base = type ? type->GetBaseType() : nullptr;
    if (!base)
        return false;
    if (base->IsPhysicalType()) {
        int64_t value;
        if (!ReadPhysical(static_cast<const CSPhysicalType *>(base), text, value) ||
            !InRange(type, value))
            return false;
        wave.SetPhysicalValue(value);
        return true;
    }
    if (base->IsRealType()) {
        double value;
        if (!ReadReal(text, value) || !InRangeReal(type, value))
            return false;
        wave.SetRealValue(value);
        return true;
    }
    if (base->IsEnumType()) {
        int position;
        if (!ReadEnumeration(static_cast<const CSEnumType *>(base), text, position) ||
            !InRange(type, position))
            return false;
        wave.SetDiscreteValue(position);
        return true;
    }
    if (base->IsIntegerType()) {
        int64_t value;
        if (!ReadInteger(text, value) || !InRange(type, value))
            return false;
        wave.SetDiscreteValue(static_cast<int>(value));
        return true;
    }
    return false;
}

std::string CSBasedToBits(const std::string &text, int count, std::string &bits)
{
    bits.clear();
    const size_t hash = text.find('#');
    const long base = std::strtol(text.c_str(), nullptr, 10);
    if (hash == std::string::npos || base < 2 || base > 16)
        return "Bad base for based integer '" + (hash == std::string::npos ? text : text.substr(hash)) +
               "'. Must be between 2 and 16.";
    const std::string digits = text.substr(hash + 1);
    for (char c : digits) {
        if (DigitValue(c) >= base)
            return std::string("Bad character '") + c + "' in based integer specification";
    }
    std::string all;
    const int width = base == 2 ? 1 : base == 4 ? 2 : base == 8 ? 3 : base == 16 ? 4 : 0;
    if (width) {
        for (char c : digits) {
            for (int bit = width - 1; bit >= 0; --bit)
                all += (DigitValue(c) >> bit) & 1 ? '1' : '0';
        }
    } else {
        // Other bases: the digits in 64 bits, wrapping as unsigned arithmetic does.
        uint64_t value = 0;
        for (char c : digits)
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(c));
        for (int bit = count - 1; bit >= 0; --bit)
            all += bit < 64 && ((value >> bit) & 1) ? '1' : '0';
    }
    if (count < 0)
        count = 0;
    const size_t wanted = static_cast<size_t>(count);
    bits = all.size() >= wanted ? all.substr(all.size() - wanted)
                                : std::string(wanted - all.size(), '0') + all;
    return std::string();
}

std::string CSConvertForceArray(const CSType *element, int count, const std::string &text,
                                std::vector<int> &positions)
{
    positions.clear();
    const auto *enumeration =
        element ? dynamic_cast<const CSEnumType *>(element->GetBaseType()) : nullptr;
    if (!enumeration)
        return BadValue(text);
    std::string characters = text;
    size_t digits = 0;
    while (digits < text.size() && IsDigit(text[digits]))
        ++digits;
    if (digits > 0 && digits < text.size() && text[digits] == '#') {
        const std::string reason = CSBasedToBits(text, count, characters);
        if (!reason.empty())
            return reason;
    } else if (static_cast<int>(text.size()) != count) {
        return "Array size mismatch. Expecting " + std::to_string(count) + " elements, got " +
               std::to_string(text.size()) + " elements";
    }
    for (char c : characters) {
        int position;
        if (!enumeration->FindEnumLiteral(c, position) || !InRange(element, position)) {
            positions.clear();
            return BadValue(text);
        }
        positions.push_back(position);
    }
    return std::string();
}

// ---- the commands

void CmdSim(CommandLineReader *reader)
{
    if (reader->count < 2)
        return;
    const char *word = reader->fields[1];
    if (CSRTKernel::Now() == CSTimeHigh || CSRTKernel::SimulationStarted < 0) {
        std::cerr << "Error: Maxel: Last simulation session already ended. Cannot perform '"
                  << word << "'" << std::endl;
        return;
    }
    if (std::strcmp(word, "force") == 0)
        CmdForce(reader);
    else if (std::strcmp(word, "release") == 0 || std::strcmp(word, "noforce") == 0)
        CmdRelease(reader);
    else if (std::strcmp(word, "drivers") == 0)
        CmdDrivers(reader);
    else if (std::strcmp(word, "bp") == 0)
        CmdBp(reader);
    else
        MsgUnknownSimCommand.PrintSourceL(kPipeLocation, reader->line, word);
}

void CmdForce(CommandLineReader *reader)
{
    const std::vector<std::string> words(reader->fields.begin() + 2,
                                         reader->fields.begin() + std::max(reader->count, 2));
    CSForceWords options;
    std::string reason = CSReadForceOptions(words, options);
    if (!reason.empty())
        return Refuse(reader, reason);
    if (CSIsWildcardName(options.name))
        return Refuse(reader, "Wildcard not allowed in a force command");
    CSElabInfo *top = InteractiveTop.load(std::memory_order_acquire);
    CSForceAdder adder;
    if (top)
        top->FindSignals(adder, options.name.c_str(), nullptr, -1, 0);
    CSRTSignal *signal = adder.m_signal;
    if (!signal)
        return Refuse(reader, "Could not find signal '" + options.name + "'");
    if (!IsForceable(signal))
        return Refuse(reader,
                      "force allowed only on scalars and one-dimensional arrays of character types");
    if (options.type == CSForce_Drive && !IsResolvedType(signal->GetParseType()))
        return Refuse(reader, "-drive not allowed for a non-resolved signal");
    const int64_t now = CSRTKernel::Now();
    std::vector<CSForceValue> steps;
    int64_t last;
    reason = CSReadForceSteps(words, options.firstValue, now, steps, last);
    const std::vector<CSRTSignal *> elements =
        signal->IsScalar() ? std::vector<CSRTSignal *>{signal} : ElementsOf(signal);
    std::vector<std::vector<CSForceWave>> waves;
    if (reason.empty())
        reason = ConvertAll(signal->GetParseType(), steps, waves, elements.size());
    int64_t repeat, cancel;
    if (reason.empty())
        reason = CSForceRepeatCancel(options, now, last, repeat, cancel);
    if (!reason.empty())
        return Refuse(reader, reason);
    StartForceUpdate();
    for (size_t j = 0; j < elements.size() && j < waves.size(); ++j) {
        auto *descr = new CSForceWaveDescr(repeat, cancel, options.type);
        for (const CSForceWave &wave : waves[j])
            descr->AddWave(wave);
        CSPlaceForce(elements[j], descr);
        descr->Deref();
    }
    CSRTKernel::UpdateSignals();
}

void CmdRelease(CommandLineReader *reader)
{
    CSElabInfo *top = InteractiveTop.load(std::memory_order_acquire);
    if (!top)
        return;
    // Without any force the names are only looked up (a paused run's marks stay).
    const bool forced = CSHaveForces();
    if (forced)
        StartForceUpdate();
    for (int i = 2; i < reader->count; ++i) {
        CSReleaseAdder adder;
        top->FindSignals(adder, reader->fields[i], nullptr, -1, 0);
    }
    if (forced)
        CSRTKernel::UpdateSignals();
}
