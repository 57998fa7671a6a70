// Literals: construction, typing with the subtype check, comparison, choice overlap,
// printing, copying, the archive records and the conversion of TIME literals to the
// simulation resolution.
#include "Expressions/CSLiteral.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSNumUtil.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/ExpressionsInternal.h"
#include "Platform/ClassCast.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSTTable.h"

// CSPhysicalLit is stored at schema 2, and its Serialize reads the unit and parsed bytes only from
// records whose stored version is at least kParseInfoVersion, which is also 2.
IMPLEMENT_SERIAL(CSLiteral, CSExpr, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSEnumLit, CSLiteral, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSIntegerLit, CSLiteral, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSRealLit, CSLiteral, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSPhysicalLit, CSLiteral, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSStringLit, CSLiteral, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSNullExpr, CSLiteral, VERSIONABLE_SCHEMA | 1)

int CSLiteral::m_nDoSubtypeCheck = 1;

namespace {

// The %d fields take int values, so integer literal bounds are passed as int.
const CSError MsgIntegerRange(CSErr_Error, "CSVHEX0051",
                              "Value does not belong to type/subtype '%s'. %d is not between "
                              "[%d, %d]");
const CSError MsgRealRange(CSErr_Error, "CSVHEX0052",
                           "Value does not belong to type/subtype '%s'. %.16g is not between "
                           "[%.16g, %.16g]");
// Physical values are 64-bit, so the value and both bounds reach this message as text made by
// Decimal, not as numbers.
const CSError MsgPhysicalRange(CSErr_Error, "CSVHEX0053",
                               "Value does not belong to type/subtype '%s'. %s is not between "
                               "[%s, %s]");
const CSError MsgEnumRange(CSErr_Error, "CSVHEX0054",
                           "Value does not belong to type/subtype '%s'. %s is not between "
                           "[%s, %s]");
// The two fields are filled with CSResolutionMult and the name of the resolution unit from
// CSTTable.
const CSError MsgBelowResolution(CSErr_Warning, "CSVHEX0074",
                                 "Found constant of type TIME with less than simulation "
                                 "resolution of '%d%s' in this design (will be rounded).");
const CSError MsgSuppressing(CSErr_Note, "CSVHEX0075",
                             "Suppressing further warnings of this kind.");

// The schema of CSPhysicalLit from which the parse information is stored.
constexpr unsigned kParseInfoVersion = 2;

// CSVHEX0074 is reported once per process.
bool g_reportBelowResolution = true;

// 24 characters hold the longest LONGLONG, "-9223372036854775808", which has 20, so to_chars
// always has room.
std::string Decimal(LONGLONG value)
{
    char digits[24];
    char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

// The value lies between the two bounds, whichever is the larger.
template <class T> bool Between(T value, T left, T right)
{
    // Taking the min and max first makes descending ranges work, e.g. Between(3, 5, 1) is true for
    // a "5 downto 1" choice.
    return value >= std::min(left, right) && value <= std::max(left, right);
}

// LRM 93 8.8: choices overlap when a literal lies in a range choice or equals a literal
// choice of its own class.
int LiteralChoiceOverlap(const CSLiteral *self, const CSExpr *other)
{
    // Both sides must give a discrete position, so a null choice gives 0. A range choice only
    // counts when both bounds are literals of exactly this literal's runtime class. An integer
    // literal 3 against the range 5 downto 1 gives Between(3, 5, 1), which is 1. Bounds that are
    // names or other expressions give 0, meaning no overlap is known.
    int position;
    if (!other || !self->GetDiscretePos(position))
        return 0;
    const CRuntimeClass *own = self->GetRuntimeClass();
    if (other->IsRangeExpr()) {
        // IsRangeExpr alone is not relied on: a failed cast leaves both bounds null, and the check
        // below then returns 0.
        const auto *range = dynamic_cast<const CSRangeExpr *>(other);
        const CSExpr *left = range ? range->GetLeft() : nullptr;
        const CSExpr *right = range ? range->GetRight() : nullptr;
        int low, high;
        if (!left || !right || left->GetRuntimeClass() != own || right->GetRuntimeClass() != own ||
            !static_cast<const CSLiteral *>(left)->GetDiscretePos(low) ||
            !static_cast<const CSLiteral *>(right)->GetDiscretePos(high))
            return 0;
        return Between(position, low, high) ? 1 : 0;
    }
    int otherPosition;
    // A single-literal choice must also be of this exact runtime class; equal positions overlap.
    if (other->GetRuntimeClass() != own ||
        !static_cast<const CSLiteral *>(other)->GetDiscretePos(otherPosition))
        return 0;
    return position == otherPosition ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSLiteral

CSExpr *CSLiteral::Dup() const
{
    // The base class yields no copy. Any literal class that does not override Dup hands its
    // callers nullptr.
    return nullptr;
}

// The literal matches its own type, or any type with the same base type. Otherwise, an untyped or
// universal literal matches any type for which hasFlag is true. For example, a universal integer
// literal against a user integer type passes through IsIntegerType. A null type never matches.
int CSLiteral::MatchesNumericType(const CSType *type, int (CSType::*hasFlag)() const) const
{
    if (!type)
        return 0;
    const CSType *own = GetType();
    if (own == type || (own && own->GetBaseType() == type->GetBaseType()))
        return 1;
    return (!own || IsUniversal()) && (type->*hasFlag)() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// CSEnumLit

CSEnumLit::CSEnumLit(CSSymbol *symbol) : CSLiteral(nullptr), m_symbol(symbol) {}

// Built from a type and a symbol, the literal takes the type at once; the one-argument form leaves
// it untyped for MatchType to resolve.
CSEnumLit::CSEnumLit(const CSType *type, CSSymbol *symbol) : CSLiteral(type), m_symbol(symbol) {}

// The position indexes the enumeration's literals. A negative position, a non-enumeration type or
// an unknown position raises an internal error and leaves m_symbol null.
CSEnumLit::CSEnumLit(const CSType *type, int pos) : CSLiteral(type)
{
    const auto *enumeration = CLASS_CAST(CSEnumType, type);
    m_symbol =
        enumeration && pos >= 0 ? enumeration->GetEnumLiteral(static_cast<unsigned>(pos)) : nullptr;
    if (!m_symbol)
        CSError::InternalError(this, __FILE__, __LINE__, "bad construction of enum. lit");
}

// The symbol goes through CSMapWhileDuplicating, so the copy refers to whatever that mapping
// yields for it during a duplication.
CSEnumLit::CSEnumLit(const CSEnumLit &other)
    : CSLiteral(other), m_symbol(CSMapWhileDuplicating(other.m_symbol))
{
}

// Gives -1 while the symbol is not a CSEnumLiteral, for example a plain name that MatchType has
// not yet resolved.
int CSEnumLit::GetPos() const
{
    const auto *literal = CLASS_CAST(CSEnumLiteral, m_symbol);
    return literal ? literal->GetPos() : -1;
}

// The -1 of an unresolved symbol turns into a failure here, so choice checks skip such literals.
int CSEnumLit::GetDiscretePos(int &pos) const
{
    pos = GetPos();
    return pos >= 0 ? 1 : 0;
}

// Position 0 counts as false and every other position as true, which fits an enumeration like
// BOOLEAN whose first literal is FALSE. An expression that is not a CSEnumLit is neither constant
// true nor constant false.
int CSEnumLit::IsConstantTrue(const CSExpr *expr)
{
    const auto *literal = CLASS_CAST(CSEnumLit, expr);
    return literal && literal->GetPos() != 0 ? 1 : 0;
}

int CSEnumLit::IsConstantFalse(const CSExpr *expr)
{
    const auto *literal = CLASS_CAST(CSEnumLit, expr);
    return literal && literal->GetPos() == 0 ? 1 : 0;
}

// An exact runtime class test, unlike the dynamic_cast used by the numeric literals. Two literals
// are the same only with equal base types and positions.
int CSEnumLit::IsValueSameAs(const CSExpr *other) const
{
    if (!other || other->GetRuntimeClass() != RUNTIME_CLASS(CSEnumLit))
        return 0;
    const auto *literal = static_cast<const CSEnumLit *>(other);
    return GetBaseType() == literal->GetBaseType() && GetPos() == literal->GetPos() ? 1 : 0;
}

int CSEnumLit::DoesChoiceOverlap(const CSExpr *other) const
{
    return LiteralChoiceOverlap(this, other);
}

// Only enumeration types with a base type can match. When the literal's own type differs from the
// wanted one, the literal is looked up by name among the base type's literals; FindEnumLiteral
// reports its position in found. On commit, the type is set even if the range check then fails. A
// literal out of range is reported and made bad, but the call still returns 1, because the type
// itself matched.
int CSEnumLit::MatchType(const CSType *type, int commit)
{
    if (!type || !m_symbol || !type->IsEnumType() || !type->GetBaseType())
        return 0;
    const CSType *base = type->GetBaseType();
    const CSType *own = GetType();
    // An alias of a literal (LRM 93 4.3.3.2: ALIAS one IS std.standard.'1' [RETURN bit]) has
    // a name of its own, which no other type's literals hold: it is of its literal's type.
    const auto *alias = CLASS_CAST(CSEnumLiteral, m_symbol);
    if (!own && alias && alias->IsAlias())
        own = alias->GetType();
    int found = -1;
    // A literal of another enumeration type is looked for by its name (LRM 93 10.5).
    if (type != own && (!own || own->GetBaseType() != base)) {
        const auto *enumeration = CLASS_CAST(CSEnumType, base);
        CSEnumLiteral *literal =
            enumeration ? enumeration->FindEnumLiteral(m_symbol, found) : nullptr;
        if (!literal)
            return 0;
        // On a trial, a symbol for which IsName is true stays, so later trials against other types
        // still search by that name. Any other symbol is replaced by the type's literal at once.
        if (commit || !m_symbol->IsName())
            m_symbol = literal;
    }
    if (!commit)
        return 1;
    SetType(type);
    int left, right, direction;
    // No range check is made when checks are switched off, when the literal is already bad, or
    // when the type gives no constant range.
    if (!m_nDoSubtypeCheck || IsBad() || !type->GetConstRange(left, right, direction, 1))
        return 1;
    // The position found by the name lookup wins over GetPos. For a subtype ranging over positions
    // 2 to 5, a literal at position 7 is reported, with the literals at positions 2 and 5 shown as
    // the bounds.
    const int position = found >= 0 ? found : GetPos();
    if (!Between(position, left, right)) {
        const auto *enumeration = CLASS_CAST(CSEnumType, base);
        const CSSymbol *low = enumeration ? enumeration->GetEnumLiteral(left) : nullptr;
        const CSSymbol *high = enumeration ? enumeration->GetEnumLiteral(right) : nullptr;
        MsgEnumRange.PrintExpr(this, CSSymbol::NameOf(type), CSSymbol::NameOf(m_symbol),
                               CSSymbol::NameOf(low), CSSymbol::NameOf(high));
        MakeBad();
    }
    return 1;
}

void CSEnumLit::PrintVhdl(std::ostream &out, int indent) const
{
    out << CSSymbol::NameOf(m_symbol);
}

void CSEnumLit::Serialize(CArchive &archive)
{
    CSLiteral::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_symbol);
        return;
    }
    // On load, a symbol reference is required; only the symbol is stored beyond the base record.
    CSReadSymbolRefOf(archive, m_symbol, RUNTIME_CLASS(CSSymbol), CSRefRule::required);
}

// ---------------------------------------------------------------------------------------
// CSIntegerLit

int CSIntegerLit::GetDiscretePos(int &pos) const
{
    // An integer literal's discrete position is its value itself, so choice overlap compares
    // values directly.
    pos = m_value;
    return 1;
}

int CSIntegerLit::IsValueSameAs(const CSExpr *other) const
{
    // Values alone are compared, with no type check, so equal values of two integer types count as
    // the same.
    const auto *literal = dynamic_cast<const CSIntegerLit *>(other);
    return literal && literal->m_value == m_value ? 1 : 0;
}

int CSIntegerLit::DoesChoiceOverlap(const CSExpr *other) const
{
    return LiteralChoiceOverlap(this, other);
}

int CSIntegerLit::MatchType(const CSType *type, int commit)
{
    if (!MatchesNumericType(type, &CSType::IsIntegerType))
        return 0;
    if (!commit)
        return 1;
    // The type is set before the range check, so even a literal reported as out of range keeps the
    // type it was matched to.
    SetType(type);
    int left, right, direction;
    if (m_nDoSubtypeCheck && !IsBad() && type->GetConstRange(left, right, direction, 1) &&
        !Between<int>(m_value, left, right)) {
        MsgIntegerRange.PrintExpr(this, CSSymbol::NameOf(type), static_cast<int>(m_value), left,
                                  right);
        MakeBad();
    }
    return 1;
}

void CSIntegerLit::Serialize(CArchive &archive)
{
    CSLiteral::Serialize(archive);
    if (archive.IsStoring())
        archive << m_value;
    else
        archive >> m_value;
}

// ---------------------------------------------------------------------------------------
// CSRealLit

void CSRealLit::ConvToStr(double value, char *buffer)
{
    // Room for "-1.797693134862316e+308" and the inserted ".0".
    constexpr int kBufferSize = 32;
    // The output stops three characters short of the 32-byte buffer, leaving room for the inserted
    // ".0" and the terminator. The caller's buffer must therefore hold kBufferSize bytes.
    char *end =
        std::to_chars(buffer, buffer + kBufferSize - 3, value, std::chars_format::general, 16).ptr;
    *end = '\0';
    std::string text(buffer);
    const size_t point = text.find('.');
    const size_t exponent = text.find('e');
    // LRM 93 13.4: a real literal has digits on both sides of its point.
    if (point != std::string::npos) {
        if (point + 1 == text.size() || text[point + 1] < '0' || text[point + 1] > '9')
            text.insert(point + 1, "0");
    } else if (exponent != std::string::npos) {
        text.insert(exponent, ".0");
    } else {
        text += ".0";
    }
    // The fixed text is copied back over the caller's buffer, which the room reserved above keeps
    // large enough.
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = '\0';
}

int CSRealLit::IsValueSameAs(const CSExpr *other) const
{
    const auto *literal = dynamic_cast<const CSRealLit *>(other);
    return literal && literal->m_value == m_value ? 1 : 0;
}

int CSRealLit::MatchType(const CSType *type, int commit)
{
    if (!MatchesNumericType(type, &CSType::IsRealType))
        return 0;
    if (!commit)
        return 1;
    SetType(type);
    double left, right;
    int direction;
    // The double form of GetConstRange is used here, so real subtypes are checked with their real
    // bounds.
    if (m_nDoSubtypeCheck && !IsBad() && type->GetConstRange(left, right, direction) &&
        !Between(m_value, left, right)) {
        MsgRealRange.PrintExpr(this, CSSymbol::NameOf(type), m_value, left, right);
        MakeBad();
    }
    return 1;
}

void CSRealLit::PrintVhdl(std::ostream &out, int indent) const
{
    // 32 bytes is the size ConvToStr writes into.
    char text[32];
    ConvToStr(m_value, text);
    out << text;
}

void CSRealLit::Serialize(CArchive &archive)
{
    CSLiteral::Serialize(archive);
    if (archive.IsStoring())
        archive << m_value;
    else
        archive >> m_value;
}

// ---------------------------------------------------------------------------------------
// CSPhysicalLit

void CSPhysicalLit::SetParseInfo(unsigned unit, unsigned parsed)
{
    // The unit goes in the low byte and the parsed flag in the high byte; bits of either argument
    // above 8 are dropped. Unit 3 with parsed 1 gives 0x0103.
    m_parseInfo = static_cast<WORD>((unit & 0xFF) | ((parsed & 0xFF) << 8));
}

int CSPhysicalLit::GetDiscretePos(int &pos) const
{
    // The position is the low 32 bits of the count read as an int, so a count of 2^32 + 5 gives 5.
    pos = static_cast<int>(static_cast<uint32_t>(static_cast<ULONGLONG>(m_value)));
    return 1;
}

int CSPhysicalLit::IsValueSameAs(const CSExpr *other) const
{
    const auto *literal = dynamic_cast<const CSPhysicalLit *>(other);
    // Literals of different physical types never match, even with equal counts.
    return literal && literal->GetBaseType() == GetBaseType() && literal->m_value == m_value ? 1
                                                                                             : 0;
}

// Unlike the integer and real literals there is no universal case: a physical literal only matches
// its own type or one with the same base type.
int CSPhysicalLit::MatchType(const CSType *type, int commit)
{
    const CSType *own = GetType();
    if (!type || !(own == type || (own && own->GetBaseType() == type->GetBaseType())))
        return 0;
    if (!commit)
        return 1;
    SetType(type);
    LONGLONG left, right;
    int direction;
    if (m_nDoSubtypeCheck && !IsBad() && type->GetConstRange(left, right, direction) &&
        !Between(m_value, left, right)) {
        MsgPhysicalRange.PrintExpr(this, CSSymbol::NameOf(type), Decimal(m_value).c_str(),
                                   Decimal(left).c_str(), Decimal(right).c_str());
        MakeBad();
    }
    return 1;
}

// The bounds come from the int form of GetConstRange, widened to 64 bits; without a type or a
// constant range, both are shown as 0. The value text is printed as the caller gives it.
void ExpressionsReportValueOutside(const CSExpr *where, const CSType *type, const char *value)
{
    LONGLONG left = 0, right = 0;
    int first, last, direction;
    if (type && type->GetConstRange(first, last, direction, 1)) {
        left = first;
        right = last;
    }
    MsgPhysicalRange.PrintExpr(where, CSSymbol::NameOf(type), value, Decimal(left).c_str(),
                               Decimal(right).c_str());
}

void CSPhysicalLit::PrintVhdl(std::ostream &out, int indent) const
{
    // The count is followed by the name of the physical type's primary unit. No unit is printed
    // when the base type is not physical or has no primary unit.
    out << m_value;
    const auto *physical = dynamic_cast<const CSPhysicalType *>(GetBaseType());
    if (const CSUnitName *unit = physical ? physical->GetPrimaryUnitName() : nullptr)
        out << " " << CSSymbol::NameOf(unit);
}

// Only parsed literals of TIME are converted. A nonzero magnitude below CSResolutionFull triggers
// the warning, once per process, before the value is rounded by CSAdjustToResolution. A zero value
// needs no conversion but still has its parse info cleared.
void CSPhysicalLit::AdjustToResolution()
{
    if (!IsParsedLiteral() || !GetBaseType() || GetBaseType() != CSSymTable::TimeType)
        return;
    if (m_value != 0) {
        // The magnitude is taken in unsigned arithmetic, so the lowest LONGLONG negates without
        // overflow.
        const ULONGLONG magnitude =
            m_value < 0 ? 0 - static_cast<ULONGLONG>(m_value) : static_cast<ULONGLONG>(m_value);
        if (magnitude < static_cast<ULONGLONG>(CSResolutionFull) && g_reportBelowResolution) {
            g_reportBelowResolution = false;
            MsgBelowResolution.PrintExpr(this, CSResolutionMult, CSTTable[CSResolutionUnitIx].name);
            // The note follows the single warning, telling the user that later cases are not
            // reported.
            MsgSuppressing.PrintSource(nullptr);
        }
        m_value = CSAdjustToResolution(m_value);
    }
    SetParseInfo(0, 0);
}

void CSPhysicalLit::Serialize(CArchive &archive)
{
    CSLiteral::Serialize(archive);
    // The 64-bit count is written as its low and then its high 32-bit half; loading rebuilds it in
    // the same order.
    const auto wide = static_cast<ULONGLONG>(m_value);
    if (archive.IsStoring()) {
        archive << static_cast<DWORD>(wide) << static_cast<DWORD>(wide >> 32)
                << static_cast<BYTE>(GetOriginalUnit()) << static_cast<BYTE>(IsParsedLiteral());
        return;
    }
    DWORD low;
    DWORD high;
    archive >> low >> high;
    m_value = static_cast<LONGLONG>((static_cast<ULONGLONG>(high) << 32) | low);
    // Records older than kParseInfoVersion end before the unit and parsed bytes, so their parse
    // info stays zero.
    m_parseInfo = 0;
    if (VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSPhysicalLit)) < kParseInfoVersion)
        return;
    BYTE unit;
    BYTE parsed;
    archive >> unit >> parsed;
    SetParseInfo(unit, parsed);
    // The analyser keeps TIME in femtoseconds; every other program counts resolution units.
    if (!CSCompiling)
        AdjustToResolution();
}

// ---------------------------------------------------------------------------------------
// CSStringLit

CSStringLit::CSStringLit() : m_bytes(nullptr) {}

// m_bytes is owned by the literal and freed in the destructor. The default constructor leaves it
// null until Serialize loads one.
CSStringLit::CSStringLit(const CSType *type, const char *text, int length)
    : CSLiteral(type), m_bytes(new CByteArray)
{
    SetValue(text, length);
}

// The bytes are copied into a new array, so the two literals never share a buffer; other must hold
// an array.
CSStringLit::CSStringLit(const CSStringLit &other) : CSLiteral(other), m_bytes(new CByteArray)
{
    m_bytes->Copy(*other.m_bytes);
}

CSStringLit::~CSStringLit()
{
    delete m_bytes;
}

// Exactly length bytes are copied, so the text need not be terminated and may contain zero bytes.
void CSStringLit::SetValue(const char *text, int length)
{
    m_bytes->SetSize(length);
    std::copy_n(reinterpret_cast<const BYTE *>(text), std::max(length, 0), m_bytes->GetData());
}

// String literals are typed through FinalizeType; reaching this method is reported as an internal
// error.
int CSStringLit::MatchType(const CSType *type, int commit)
{
    CSError::InternalError(this, __FILE__, __LINE__, "CSStringLit::MatchType called illegally");
    return 0;
}

// A type is only taken when its base is a one-dimensional unconstrained array of an enumeration
// and differs from the current base type. STRING is taken without checking characters. For any
// other such array, each distinct character must be a character literal of the element type. For
// example, "01X" against an array of '0' and '1' fails on 'X', and the type stays unchanged.
void CSStringLit::FinalizeType(const CSType *type)
{
    if (!type)
        return;
    const CSType *base = type->GetBaseType();
    const auto *array = dynamic_cast<const CSUCArrayType *>(base);
    const CSType *element = array ? array->GetElementBaseType() : nullptr;
    if (base == GetBaseType() || !array || array->GetNumDimensions() != 1 || !element ||
        !element->IsEnumType())
        return;
    if (base == CSSymTable::StringType) {
        SetType(type);
        return;
    }
    // LRM 93 7.3.1: every character must be a literal of the element type.
    const auto *enumeration = dynamic_cast<const CSEnumType *>(element);
    if (!enumeration)
        return;
    // Each byte value is looked up once, however often it repeats in the string.
    std::array<bool, 256> seen{};
    for (int i = 0; i < GetSize(); ++i) {
        const int c = GetAt(i);
        if (seen[c])
            continue;
        seen[c] = true;
        int pos;
        if (!enumeration->FindEnumLiteral(static_cast<char>(c), pos))
            return;
    }
    SetType(type);
}

void CSStringLit::PrintVhdl(std::ostream &out, int indent) const
{
    // LRM 93 13.6: a quote inside a string literal is written twice.
    out << '"';
    // A string holding a"b is printed as "a""b".
    for (int i = 0; i < GetSize(); ++i) {
        const char c = static_cast<char>(GetAt(i));
        if (c == '"')
            out << '"';
        out << c;
    }
    out << '"';
}

void CSStringLit::Serialize(CArchive &archive)
{
    CSLiteral::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_bytes);
        return;
    }
    // The old array is freed before the load creates a new one. A missing array throws, so m_bytes
    // is never null after a load.
    delete m_bytes;
    m_bytes = nullptr;
    archive >> m_bytes;
    if (!m_bytes)
        throw CArchiveException(CArchiveException::genericException);
}

// ---------------------------------------------------------------------------------------
// CSNullExpr

int CSNullExpr::MatchType(const CSType *type, int commit)
{
    // Null matches only access types, and on commit it takes that type.
    if (!type || !type->IsAccessType())
        return 0;
    if (commit)
        SetType(type);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Abstract literals from their text (LRM 93 13.4)

namespace {

const CSError MsgIntegerConstant(CSErr_Error, "CSVHLIT000",
                                 "Integer constant '%s' is not in range(%d, %d)");
const CSError MsgRealConstant(CSErr_Error, "CSVHLIT001",
                              "Real number '%s' is not in range(%f, %f)");
const CSError MsgBasedDigit(CSErr_Error, "CSVHLIT002",
                            "Based digit '%c' does not match the specified base of %d");
const CSError MsgBaseRange(CSErr_Error, "CSVHLIT003", "Base must be between 2 and 16");

// The integer limits are those of int, the type that CSIntegerLit values are converted to.
constexpr double kLargestReal = std::numeric_limits<double>::max();
constexpr int kLowestInteger = std::numeric_limits<int>::min();
constexpr int kHighestInteger = std::numeric_limits<int>::max();
// The physical range of TIME, which is symmetric.
constexpr LONGLONG kHighestPhysical = std::numeric_limits<LONGLONG>::max();
// A decimal integer text of at most this many characters is read as an integer.
constexpr size_t kIntegerDigits = 10;
// Added away from zero before the truncation, so that a value that lies a hair below a
// whole number (1e3 read as 999.9999...) is not cut short.
constexpr double kRounding = 0.001;
// Exponents beyond this only reach an infinity or zero.
constexpr long kLargestExponent = 100000;

// Underscores are removed in place, shortening the text.
void RemoveUnderscores(char *text)
{
    char *to = text;
    for (const char *from = text; *from; ++from) {
        if (*from != '_')
            *to++ = *from;
    }
    *to = '\0';
}

// ':' is accepted in place of '#', the replacement character that VHDL allows for based literals.
bool IsDelimiter(char c)
{
    return c == '#' || c == ':';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsExtendedDigit(char c)
{
    // Only lower-case letters count as extended digits, since the parse entry points lower the
    // text first.
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// A decimal integer text that stops at its first non-digit, held to the long range.
long LeadingInteger(const char *text, long low, long high)
{
    // strtol stops at the first non-digit, so "1e5" gives 1; values past the long range saturate
    // and are then clamped.
    return std::clamp(std::strtol(text, nullptr, 10), low, high);
}

double RoundedTowardWhole(double value)
{
    // The cut moves away from zero: 999.9999999 becomes 1000.0009999 and truncates to 1000, and
    // -2.9999999 becomes -3.0009999 and truncates to -3. Values below kRounding, zero included,
    // move down, so 0 becomes -0.001 and still truncates to 0.
    return value >= kRounding ? value + kRounding : value - kRounding;
}

// The value of a based literal (LRM 93 13.4.2): the base before the first delimiter, the
// digits, with a fraction for a real, and the exponent. Bad bases and digits are reported.
class BasedText {
public:
    // The search starts after the first character, and the delimiter found is overwritten with a
    // terminator, so the text is changed. Callers keep a copy for their messages. Traces: "16#ff#"
    // gives 15 * 16 + 15 = 255, and the real "2#1.1#" gives 1 + 1/2 = 1.5.
    BasedText(const CSExpr *where, char *text, bool real) : m_where(where)
    {
        char *delimiter = std::find_if(text + (*text ? 1 : 0), text + std::strlen(text),
                                       [](char c) { return IsDelimiter(c); });
        const bool hasDigits = *delimiter != '\0';
        *delimiter = '\0';
        m_base = LeadingInteger(text, 0, kHighestInteger);
        // Without a delimiter there are no digits, and the value stays 0.
        if (!hasDigits)
            return;
        char *c = delimiter + 1;
        for (; *c && !IsDelimiter(*c) && !(real && *c == '.'); ++c)
            m_value = m_value * m_base + Digit(*c);
        if (real && *c == '.') {
            double weight = 1;
            for (++c; *c && !IsDelimiter(*c); ++c) {
                weight /= m_base;
                m_value += Digit(*c) * weight;
            }
        }
        // "16#f#e1" stops at the closing '#', reads exponent 1 and gives 15 * 16 = 240. The base
        // is checked here too, for a literal with no digits.
        if (IsDelimiter(*c) && c[1] == 'e' && c[2]) {
            CheckBase();
            const long exponent = LeadingInteger(c + 2, -kLargestExponent, kLargestExponent);
            if (exponent)
                m_value *= std::pow(static_cast<double>(m_base), static_cast<double>(exponent));
        }
    }

    double Value() const { return m_value; }

private:
    // Checked before each digit, so that a bad base is reported once.
    void CheckBase()
    {
        // A bad base is reported and replaced by the nearest allowed one, so later calls find it
        // valid and stay silent: 20 becomes 16 and 1 becomes 2.
        if (m_base >= 2 && m_base <= 16)
            return;
        MsgBaseRange.PrintExpr(m_where);
        m_base = m_base > 16 ? 16 : 2;
    }

    double Digit(char c)
    {
        CheckBase();
        // A digit not below the base is reported and counted as the base itself: '9' in base 8
        // counts as 8.
        long digit = IsDigit(c) ? c - '0' : c - 'a' + 10;
        if (digit >= m_base) {
            MsgBasedDigit.PrintExpr(m_where, c, static_cast<int>(m_base));
            digit = m_base;
        }
        return static_cast<double>(digit);
    }

    const CSExpr *m_where;
    long m_base = 0;
    double m_value = 0;
};

// A value more than kRounding outside the int range is reported and saturated. Otherwise it is
// rounded toward the nearest whole number, clamped and truncated, so 2147483647.0005 passes the
// test and is clamped to the highest int.
int IntegerOfDouble(const CSExpr *where, const char *text, double value)
{
    if (!(value >= kLowestInteger - kRounding && value <= kHighestInteger + kRounding)) {
        MsgIntegerConstant.PrintExpr(where, text, kLowestInteger, kHighestInteger);
        return value < kLowestInteger ? kLowestInteger : kHighestInteger;
    }
    return static_cast<int>(
        std::clamp<double>(RoundedTowardWhole(value), kLowestInteger, kHighestInteger));
}

double RealInRange(const CSExpr *where, const char *text, double value)
{
    // Infinities from an overflowing conversion fail this test, and are reported and held at the
    // largest finite double.
    if (value < -kLargestReal || value > kLargestReal) {
        MsgRealConstant.PrintExpr(where, text, -kLargestReal, kLargestReal);
        return value < 0 ? -kLargestReal : kLargestReal;
    }
    return value;
}

// Text accepted by ParseInteger and ParseReal.
class NumberSyntax {
public:
    // Each check advances one cursor through the text, so the methods are called in the order the
    // syntax requires.
    explicit NumberSyntax(const char *text) : m_c(text) {}

    // Decimal digits, an underscore only between two digits.
    bool Integer() { return IsDigit(*m_c) && DigitsOf(IsDigit); }
    // The integer part of a based literal: at least one extended digit (LRM 93 13.4.2).
    bool BasedInteger() { return IsExtendedDigit(*m_c) && DigitsOf(IsExtendedDigit); }
    bool Exponent()
    {
        if (*m_c != 'e')
            return false;
        ++m_c;
        if (*m_c == '+' || *m_c == '-')
            ++m_c;
        if (!IsDigit(*m_c))
            return false;
        while (IsDigit(*m_c))
            ++m_c;
        // An exponent must end the text, so any trailing character rejects it.
        return *m_c == '\0';
    }
    // The end of the text, or an exponent.
    bool End() { return *m_c == '\0' || Exponent(); }
    // A part that does not begin with an underscore, of digits with underscores that each
    // stand before a digit.
    template <class IsDigitOf> bool DigitsOf(IsDigitOf isDigit)
    {
        // "1_000" is accepted. "1__0" and "1_" are rejected, because each underscore must stand
        // before a digit.
        if (*m_c == '_')
            return false;
        while (isDigit(*m_c) || *m_c == '_') {
            if (*m_c == '_' && !isDigit(m_c[1]))
                return false;
            ++m_c;
        }
        return true;
    }
    bool Is(char c) const { return *m_c == c; }
    // At the end of the text, Take returns '\0' without moving, so a following check against a
    // delimiter fails.
    char Take() { return *m_c ? *m_c++ : '\0'; }

private:
    const char *m_c;
};

// ParseInteger's syntax; based tells the form.
bool IsIntegerText(const char *text, bool &based)
{
    // "12" ends after its digits; "16#ff#e2" is based and accepted; "12.5" fails, because a point
    // is neither a delimiter nor an end.
    NumberSyntax syntax(text);
    based = false;
    if (!syntax.Integer())
        return false;
    if (!syntax.Is('#') && !syntax.Is(':'))
        return syntax.End();
    based = true;
    const char delimiter = syntax.Take();
    // The closing delimiter must equal the opening one, so "16#ff:" is rejected.
    return syntax.BasedInteger() && syntax.Take() == delimiter && syntax.End();
}

// ParseReal's syntax: a point is required.
bool IsRealText(const char *text, bool &based)
{
    // Every accepted form has a point: "1.5e-3" in decimal, or "16#f.8#" in based form. Without a
    // point, the decimal form fails at the delimiter test and the based form at the point test.
    NumberSyntax syntax(text);
    based = false;
    if (!syntax.Integer())
        return false;
    if (syntax.Is('.')) {
        syntax.Take();
        return syntax.DigitsOf(IsDigit) && syntax.End();
    }
    if (!syntax.Is('#') && !syntax.Is(':'))
        return false;
    based = true;
    const char delimiter = syntax.Take();
    if (!syntax.BasedInteger() || syntax.Take() != '.')
        return false;
    return syntax.DigitsOf(IsExtendedDigit) && syntax.Take() == delimiter && syntax.End();
}

void Lower(char *text)
{
    // Only ASCII letters are lowered; the later checks expect 'e' exponents and lower-case
    // extended digits.
    for (char *c = text; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
    }
}

// A value of the unit's physical type that does not fit: reported, and held at the
// type's range.
LONGLONG PhysicalOverflow(const CSExpr *where, const CSUnitName *unit, const char *text,
                          bool negative)
{
    // Without a physical type, the bounds shown are plus and minus kHighestPhysical. The value is
    // shown as the literal's text followed by its unit name. The returned value is plus or minus
    // kHighestPhysical, whatever range the type reports.
    const CSPhysicalType *type = unit->GetPhysicalType();
    LONGLONG left = -kHighestPhysical, right = kHighestPhysical;
    int direction;
    if (type)
        type->GetConstRange(left, right, direction);
    const std::string value = std::string(text) + " " + CSSymbol::NameOf(unit);
    MsgPhysicalRange.PrintExpr(where, CSSymbol::NameOf(type), value.c_str(), Decimal(left).c_str(),
                               Decimal(right).c_str());
    return negative ? -kHighestPhysical : kHighestPhysical;
}

// A value that lies within 64 bits, truncated toward zero.
bool FitsWholeCount(double value, LONGLONG &count)
{
    // 2^63 is exact in a double. The strict tests reject -2^63 and 2^63 themselves, and a NaN
    // fails both. The cast truncates toward zero.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(value > -kTwoTo63 && value < kTwoTo63))
        return false;
    count = static_cast<LONGLONG>(value);
    return true;
}

// A count of base units, truncated toward zero; beyond 64 bits it is reported.
LONGLONG WholeCount(const CSExpr *where, const CSUnitName *unit, const char *text, double value)
{
    LONGLONG count;
    // 1.9e3 becomes 1900 and -2.5 becomes -2, while 1e19 is reported and saturated.
    return FitsWholeCount(value, count) ? count : PhysicalOverflow(where, unit, text, value < 0);
}

// The whole abstract value times the unit's multiplier; beyond 64 bits it is reported once.
LONGLONG ScaledCount(const CSExpr *where, const CSUnitName *unit, const char *text, double value)
{
    // The value is truncated before the multiplication, so it should already be whole. The
    // overflow's sign is negative when exactly one factor is negative. For example, 5 with a
    // multiplier of 1000 gives 5000.
    const LONGLONG multiplier = unit->GetUnitMultiplier();
    LONGLONG count;
    LONGLONG product;
    if (!FitsWholeCount(value, count) || __builtin_mul_overflow(count, multiplier, &product))
        return PhysicalOverflow(where, unit, text, (value < 0) != (multiplier < 0));
    return product;
}

// A new literal takes the line, source file and type of where.
CSLiteral *Placed(CSLiteral *literal, CSExpr *where)
{
    // When where is given, its type replaces the one the literal was built with, whatever that
    // type is; without where, the literal keeps its own type.
    if (where) {
        literal->SetSourceLine(where);
        literal->SetType(where->GetType());
    }
    return literal;
}

} // namespace

// Texts longer than kIntegerDigits characters, or with an exponent, go through a double: "2e3"
// gives 2000. Shorter texts are read into 64 bits, which any 10 digits fit. "3000000000" has 10
// digits and exceeds the int range, so it is reported and held at the highest int.
CSLiteral *CSLiteral::ConvertDecimalInteger(const CSExpr *where, char *text)
{
    RemoveUnderscores(text);
    const size_t length = std::strlen(text);
    int value;
    if (length > kIntegerDigits || std::strchr(text, 'e')) {
        value = IntegerOfDouble(where, text, CSAtof(text));
    } else {
        LONGLONG wide = 0;
        std::from_chars(text, text + length, wide);
        if (wide > kHighestInteger) {
            MsgIntegerConstant.PrintExpr(where, text, kLowestInteger, kHighestInteger);
            wide = kHighestInteger;
        }
        value = static_cast<int>(std::max<LONGLONG>(wide, kLowestInteger));
    }
    return new CSIntegerLit(CSSymTable::IntegerType, value);
}

// The copy is taken first, because BasedText cuts the text at its first delimiter.
CSLiteral *CSLiteral::ConvertBasedInteger(const CSExpr *where, char *text)
{
    RemoveUnderscores(text);
    const std::string kept(text);
    const double value = BasedText(where, text, false).Value();
    return new CSIntegerLit(CSSymTable::IntegerType, IntegerOfDouble(where, kept.c_str(), value));
}

CSLiteral *CSLiteral::ConvertDecimalFloat(const CSExpr *where, char *text)
{
    RemoveUnderscores(text);
    return new CSRealLit(CSSymTable::RealType, RealInRange(where, text, CSAtof(text)));
}

CSLiteral *CSLiteral::ConvertBasedFloat(const CSExpr *where, char *text)
{
    RemoveUnderscores(text);
    const std::string kept(text);
    const double value = BasedText(where, text, true).Value();
    return new CSRealLit(CSSymTable::RealType, RealInRange(where, kept.c_str(), value));
}

// Text outside the integer syntax gives nullptr. Without a unit, an integer literal results. With
// a unit, the abstract value is rounded toward whole and scaled by the unit's multiplier into a
// physical literal of the unit's type: "5" with a multiplier of 1000 becomes 5000.
CSLiteral *CSLiteral::ParseInteger(CSExpr *where, char *text, CSUnitName *unit)
{
    Lower(text);
    bool based;
    if (!IsIntegerText(text, based))
        return nullptr;
    if (!unit)
        return Placed(based ? ConvertBasedInteger(where, text) : ConvertDecimalInteger(where, text),
                      where);
    // Underscores are removed here because this path reads the text itself rather than through the
    // Convert functions; the copy is kept before BasedText cuts the text.
    RemoveUnderscores(text);
    const std::string kept(text);
    const double value = based ? BasedText(where, text, false).Value() : CSAtof(text);
    const LONGLONG count = ScaledCount(where, unit, kept.c_str(), RoundedTowardWhole(value));
    return Placed(new CSPhysicalLit(unit->GetPhysicalType(), count), where);
}

// Text outside the real syntax gives nullptr. With a unit, the real value is scaled before
// truncation, so a fraction of a unit survives: 1.5 with a multiplier of 1000 gives 1500. There is
// no rounding toward whole here, unlike ParseInteger.
CSLiteral *CSLiteral::ParseReal(CSExpr *where, char *text, CSUnitName *unit)
{
    Lower(text);
    bool based;
    if (!IsRealText(text, based))
        return nullptr;
    RemoveUnderscores(text);
    const std::string kept(text);
    CSLiteral *real = based ? ConvertBasedFloat(where, text) : ConvertDecimalFloat(where, text);
    if (!unit)
        return Placed(real, where);
    // The real literal only carries the checked value here and is freed once its value is read.
    const double value = static_cast<CSRealLit *>(real)->GetValue();
    delete real;
    const double product = value * static_cast<double>(unit->GetUnitMultiplier());
    const LONGLONG count = WholeCount(where, unit, kept.c_str(), product);
    return Placed(new CSPhysicalLit(unit->GetPhysicalType(), count), where);
}
