// The values of the simulator's generic overrides (-g and -G): the last override of a
// generic's name, its text read by the generic's base type into a literal or a string.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSTTable.h"

namespace {

// All four are warnings: after any of them the generic keeps its own value and the reader returns
// null.
const CSError MsgCannotSetGeneric(CSErr_Warning, "CSVHE0044",
                                  "Can't set generic value for '%s' of type '%s'. Ignored");
const CSError MsgNoUnit(CSErr_Warning, "CSVHE0045",
                        "Bad value (not unit specified) for generic '%s'. Ignored");
const CSError MsgBadUnit(CSErr_Warning, "CSVHE0046",
                         "Bad value (bad unit specified) for generic '%s'. Ignored");
const CSError MsgBadValue(CSErr_Warning, "CSVHE0047", "Bad value '%s' for generic '%s'. Ignored");

// A 64-bit count that a double holds exactly enough to truncate: 2^63 and above do not fit.
constexpr double kPhysicalLimit = 9223372036854775807.0;

// The generic being given a value and the override's text, for the readers below.
struct OverrideText {
    const CSName *generic;
    const CSType *base;
    // The text is a reference to the caller's string, so an OverrideText must not outlive it.
    const std::string &text; // the whole value
    bool negative;           // a leading '-' was taken off
    // This starts as the whole text and is replaced only when a sign is taken off.
    std::string unsigned_;   // the text after a leading sign

    const char *Name() const { return generic->GetNameStr(); }
    void BadValue() const { MsgBadValue.PrintSymbol(generic, text.c_str(), Name()); }
};

bool IsDigit(char c)
{
    // The char is cast to unsigned char first, since a negative char passed to isdigit is
    // undefined.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Digits, e or E, '-', digits: an integer literal with a negative exponent.
bool IsNegativeExponentInteger(const std::string &text, double &value)
{
    // For "5e-3" the digits stop at 1, then 'e' and '-' follow and "3" is all digits, so the value
    // is 5 × 10^-3 = 0.005; "5e-" is refused because no digit follows the '-'.
    size_t at = 0;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    if (at == 0 || at + 2 >= text.size() || (text[at] != 'e' && text[at] != 'E') ||
        text[at + 1] != '-')
        return false;
    for (size_t digit = at + 2; digit < text.size(); ++digit) {
        if (!IsDigit(text[digit]))
            return false;
    }
    const double mantissa = std::strtod(text.substr(0, at).c_str(), nullptr);
    const double exponent = std::strtod(text.c_str() + at + 2, nullptr);
    value = mantissa * std::pow(10.0, -exponent);
    return true;
}

CSExpr *ReadInteger(const OverrideText &in)
{
    // ParseInteger gets a writable, NUL-terminated copy of the unsigned text.
    std::vector<char> text(in.unsigned_.begin(), in.unsigned_.end());
    text.push_back('\0');
    CSLiteral *parsed = CSLiteral::ParseInteger(nullptr, text.data(), nullptr);
    auto *integer = dynamic_cast<CSIntegerLit *>(parsed);
    if (!integer) {
        delete parsed;
        in.BadValue();
        return nullptr;
    }
    // The sign is applied after parsing: "-12" parses "12" and gives -12.
    const int value = integer->GetValue();
    delete parsed;
    return new CSIntegerLit(in.base, in.negative ? -value : value);
}

CSExpr *ReadReal(const OverrideText &in)
{
    std::vector<char> text(in.unsigned_.begin(), in.unsigned_.end());
    text.push_back('\0');
    CSLiteral *parsed = CSLiteral::ParseReal(nullptr, text.data(), nullptr);
    double value = 0;
    if (auto *real = dynamic_cast<CSRealLit *>(parsed)) {
        value = real->GetValue();
    } else if (!IsNegativeExponentInteger(in.unsigned_, value)) {
        delete parsed;
        in.BadValue();
        return nullptr;
    }
    delete parsed;
    return new CSRealLit(in.base, in.negative ? -value : value);
}

// The number part of a physical value: digits, an optional point and digits, an optional
// exponent; the position after it.
size_t PhysicalNumberEnd(const std::string &text)
{
    // For "2.5 ns" the digits stop at 1, the point and '5' take it to 3, and with no 'e' the
    // number ends at 3. The exponent is taken only if a digit follows the 'e' and its optional
    // sign, so in "1e" the number is just "1".
    size_t at = 0;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t digits = at + 1;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
            ++digits;
        if (digits < text.size() && IsDigit(text[digits])) {
            at = digits;
            while (at < text.size() && IsDigit(text[at]))
                ++at;
        }
    }
    return at;
}

bool IsTimeType(const CSType *base)
{
    // The time type, or a subtype of it, uses the simulator's time multipliers instead of a unit
    // list.
    const CSType *time = CSSymTable::TimeType;
    return time && (base == time || base == time->GetBaseType());
}

CSExpr *ReadPhysical(const OverrideText &in)
{
    const std::string &text = in.unsigned_;
    const size_t numberEnd = PhysicalNumberEnd(text);
    const std::string number = text.substr(0, numberEnd);
    // Blanks between the number and the unit are skipped, so "10ns" and "10 ns" read the same.
    size_t unitStart = numberEnd;
    while (unitStart < text.size() && std::isspace(static_cast<unsigned char>(text[unitStart])))
        ++unitStart;
    const std::string unit = text.substr(unitStart);
    // A number with no unit, such as "10", is refused with its own warning.
    if (unit.empty()) {
        MsgNoUnit.PrintSymbol(in.generic, in.Name());
        return nullptr;
    }
    LONGLONG multiplier = 0;
    const bool time = IsTimeType(in.base);
    if (time) {
        if (!CSType::GetTimeMultiplier(unit.c_str(), multiplier)) {
            MsgBadUnit.PrintSymbol(in.generic, in.Name());
            return nullptr;
        }
    } else {
        const auto *physical = dynamic_cast<const CSPhysicalType *>(in.base);
        const CSUnitName *named = physical ? physical->GetUnit(unit.c_str()) : nullptr;
        if (!named) {
            MsgBadUnit.PrintSymbol(in.generic, in.Name());
            return nullptr;
        }
        multiplier = named->GetUnitMultiplier();
    }
    // With no number the value is one unit, so "ns" alone gives the unit's multiplier.
    LONGLONG value = multiplier;
    if (!number.empty()) {
        // The number is scaled as a double: 2.5 with a multiplier of 1000 gives 2500.0.
        const double scaled =
            std::strtod(number.c_str(), nullptr) * static_cast<double>(multiplier);
        // A count beyond 64 bits has no truncation: the value is refused, not wrapped.
        if (!(std::fabs(scaled) < kPhysicalLimit)) {
            // The negated comparison also refuses a NaN, because fabs(NaN) < limit is false.
            in.BadValue();
            return nullptr;
        }
        // The conversion truncates toward zero, so 2.7 base units become 2.
        value = static_cast<LONGLONG>(scaled);
    }
    // A time value is adjusted to the resolution after scaling, and the sign is applied
    // afterwards.
    if (time)
        value = CSAdjustToResolution(value);
    return new CSPhysicalLit(in.base, in.negative ? -value : value);
}

CSExpr *ReadEnumeration(const OverrideText &in)
{
    const auto *enumeration = dynamic_cast<const CSEnumType *>(in.base);
    int position = -1;
    // The enumeration uses the whole text, sign included, so a leading '-' stays part of the
    // literal's name.
    if (!enumeration || !enumeration->FindEnumLiteral(in.text.c_str(), position) || position < 0) {
        in.BadValue();
        return nullptr;
    }
    return new CSEnumLit(in.base, position);
}

CSExpr *ReadString(const OverrideText &in)
{
    std::string text = in.text;
    // One quote is taken off each end when present: "\"abc\"" becomes abc, and unquoted text is
    // used as it is.
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    auto *value = new CSAggregateExpr(text.c_str(), nullptr, 0);
    // Both Match calls must succeed against the generic's type, or the aggregate is deleted and
    // refused.
    if (!value->Match(in.generic->GetType(), 0) || !value->Match(in.generic->GetType(), 1)) {
        delete value;
        in.BadValue();
        return nullptr;
    }
    return value;
}

// The override's value by the generic's type; null after the warning that says why.
CSExpr *ParseOverride(const CSName *generic, CSGenericOverride *override)
{
    // Only scalar types and one-dimensional character arrays can take an override.
    const CSType *base = generic->GetBaseType();
    const bool scalar = base && (base->IsIntegerType() || base->IsEnumType() ||
                                 base->IsRealType() || base->IsPhysicalType());
    const bool characters = base && base->IsArrayType() &&
                            static_cast<const CSUCArrayType *>(base)->GetNumDimensions() == 1 &&
                            base->IsCharType();
    if (!scalar && !characters) {
        const CSType *type = generic->GetType();
        MsgCannotSetGeneric.PrintSymbol(generic, generic->GetNameStr(),
                                        type ? type->GetNameStr() : "");
        return nullptr;
    }
    // A cached value is reused only when its base type is the generic's own, and a copy is
    // returned, so the cache stays with the override. A generic of the same name but another type
    // parses again and replaces the cache.
    if (const CSExpr *cached = override->GetExpr(); cached && cached->GetBaseType() == base)
        return cached->Dup();

    const std::string text = override->GetValue().c_str();
    OverrideText in{generic, base, text, false, text};
    // A leading '+' is taken off too, leaving negative false, so "+5" reads as 5.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        in.negative = text[0] == '-';
        in.unsigned_ = text.substr(1);
    }
    CSExpr *value = nullptr;
    // Physical types are tried first, so a physical generic is read with its unit.
    if (base->IsPhysicalType())
        value = ReadPhysical(in);
    else if (base->IsIntegerType())
        value = ReadInteger(in);
    else if (base->IsRealType())
        value = ReadReal(in);
    else if (base->IsEnumType())
        value = ReadEnumeration(in);
    else
        value = ReadString(in);
    if (value) {
        // The old cached value is deleted before a copy of the new one is stored; the caller owns
        // the value returned and the override owns its copy.
        delete override->GetExpr();
        override->SetExpr(value->Dup());
    }
    return value;
}

} // namespace

CSExpr *CSArchitecture::FindGenericOverride(const CSName *generic,
                                            const CSGenericOverrides *overrides)
{
    // A null argument returns null without a warning.
    if (!overrides || !generic)
        return nullptr;
    // The last override of a name wins.
    for (int i = overrides->GetUpperBound(); i >= 0; --i) {
        // The search runs from last to first, so the last override given for a name is the one
        // used. If that one fails to parse, null is returned and earlier overrides of the name are
        // never tried.
        CSGenericOverride *override = overrides->GetAt(i);
        if (override->Match(generic->GetNameStr()))
            return ParseOverride(generic, override);
    }
    return nullptr;
}
