// Aggregates: construction, the packed stores and their shared literals, element access,
// comparison, copies without choices, walks, printing and the archive record.
#include "Expressions/CSAggregateExpr.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Common/CSError.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/ExpressionsInternal.h"
#include "Platform/ClassCast.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSUCArrayType.h"

// Registers the class for archive creation at schema 2. The versionable mark lets Serialize ask
// which schema a loaded record carries, so it can fall back to the first layout.
IMPLEMENT_SERIAL(CSAggregateExpr, CSExpr, VERSIONABLE_SCHEMA | 2)

namespace {

// The schema that stores the element store after one flags word.
constexpr unsigned kPackedSchema = 2;
// Element types with more literals than a byte holds keep element lists.
constexpr int kMaxPackedLiterals = 256;
// Values printed on one line of a non-string packed aggregate.
constexpr int kValuesPerLine = 32;

// A literal of the element type with a packed value. A position that the enumeration does
// not have (a damaged archive) gives a literal without symbol, which prints as nothing,
// rather than ending the run.
template <class Literal, class Value> CSExpr *NewValueLiteral(const CSType *type, Value value)
{
    // General case: the literal class is built directly from the element type and the stored
    // value.
    return new Literal(type, value);
}
// Enumeration values arrive as positions and are checked against the enumeration's size. A stored
// position 5 for a four-literal type, a null type, or a type whose base is not an enumeration each
// gives the symbol-less literal instead.
template <> CSExpr *NewValueLiteral<CSEnumLit, int>(const CSType *type, int value)
{
    const auto *enumeration =
        CLASS_CAST(CSEnumType, type ? type->GetBaseType() : nullptr);
    if (!enumeration || value >= enumeration->GetSize())
        return new CSEnumLit(type, static_cast<CSSymbol *>(nullptr));
    return new CSEnumLit(type, value);
}

// The literals shared by packed aggregates, one table per element type: an element type
// that is freed takes its literals with it, so that a type allocated later at the same
// address never meets them (ForgetSharedLiterals, called by every type's destructor).
template <class Value, class Literal> class SharedLiterals {
public:
    // Returns one literal per pair of element type and value, creating it on the first request.
    // Later requests for the same pair get the same pointer, which the table keeps owning, so
    // callers must not delete it. SharedLiteral holds g_tablesLock around each call.
    CSExpr *Get(const CSType *elementType, Value value)
    {
        // operator[] inserts an empty inner table for a new type and an empty slot for a new
        // value, so lookup and insertion take one path.
        auto &perType = m_tables[elementType];
        std::unique_ptr<CSExpr> &slot = perType[value];
        // An empty slot means this pair was never asked for. Make allocates the literal and the
        // unique_ptr owns it from here on.
        if (!slot)
            slot.reset(Make(elementType, value));
        return slot.get();
    }
    // Erasing the outer entry destroys the inner map and every unique_ptr in it. This frees each
    // literal handed out for this type, so pointers returned by Get for it must not be used
    // afterwards.
    void Forget(const CSType *elementType) { m_tables.erase(elementType); }

private:
    // Goes through NewValueLiteral so that enumeration positions get its range check.
    static CSExpr *Make(const CSType *elementType, Value value)
    {
        return NewValueLiteral<Literal>(elementType, value);
    }

    // The outer key is the type's address and the inner key is the raw stored value.
    std::unordered_map<const CSType *, std::unordered_map<Value, std::unique_ptr<CSExpr>>> m_tables{
        127};
};

// The four tables; they outlive every type that a static destructor frees after them
// (alive turns false first).
struct SharedTables {
    // Keyed by int although character stores hold BYTE; KindOf widens the byte before lookup.
    SharedLiterals<int, CSEnumLit> enums;
    SharedLiterals<int, CSIntegerLit> integers;
    SharedLiterals<LONGLONG, CSPhysicalLit> physicals;
    SharedLiterals<double, CSRealLit> reals;
};

// Guards the tables and their life: the analyser frees a saved unit's types on its writer's
// thread while it reads literals here.
std::mutex g_tablesLock;
// Becomes true when the holder is built and false, under the lock, when it is destroyed.
// ForgetSharedLiterals called from a type destructor that runs later at exit then skips the
// destroyed maps.
bool g_tablesAlive = false;

struct SharedTablesHolder {
    SharedTablesHolder() { g_tablesAlive = true; }
    ~SharedTablesHolder()
    {
        // Taking the lock waits for any lookup or Forget that is under way on another thread
        // before the tables are marked gone.
        const std::lock_guard<std::mutex> hold(g_tablesLock);
        g_tablesAlive = false;
    }
    SharedTables tables;
};

SharedTables &Tables()
{
    // A function-local static is built on the first call, with initialisation that C++11 makes
    // thread-safe. It is destroyed at exit in reverse order of construction.
    static SharedTablesHolder holder;
    return holder.tables;
}

// The per-kind glue between a value type and the tables.
template <class Value, class Literal> struct KindOf;
// Each store's value type is mapped to its own table. Only the four stored pairs are specialised,
// so SharedLiteral for any other pair does not compile.
template <> struct KindOf<BYTE, CSEnumLit> {
    static CSExpr *Shared(const CSType *type, BYTE value)
    {
        // The BYTE is widened to int, the key type of the enumeration table.
        return Tables().enums.Get(type, value);
    }
};
template <> struct KindOf<int, CSIntegerLit> {
    static CSExpr *Shared(const CSType *type, int value)
    {
        return Tables().integers.Get(type, value);
    }
};
template <> struct KindOf<LONGLONG, CSPhysicalLit> {
    static CSExpr *Shared(const CSType *type, LONGLONG value)
    {
        return Tables().physicals.Get(type, value);
    }
};
template <> struct KindOf<double, CSRealLit> {
    static CSExpr *Shared(const CSType *type, double value)
    {
        return Tables().reals.Get(type, value);
    }
};

using CharStore = CSAggString<BYTE, CSEnumLit>;
using IntStore = CSAggString<int, CSIntegerLit>;
using PhysicalStore = CSAggString<LONGLONG, CSPhysicalLit>;
using DoubleStore = CSAggString<double, CSRealLit>;

// Any kind outside the four packed kinds, kList included, gives null. Serialize refuses kinds
// above kDoubles, and ReadStore handles kList before this is called.
CSAggStringBase *NewStore(unsigned kind)
{
    switch (kind) {
    case CSAggregateExpr::kChars:
        return new CharStore;
    case CSAggregateExpr::kInts:
        return new IntStore;
    case CSAggregateExpr::kPhysicals:
        return new PhysicalStore;
    case CSAggregateExpr::kDoubles:
        return new DoubleStore;
    default:
        return nullptr;
    }
}

// GetBaseType takes a subtype to its base, so a subtype of an enumeration still reaches its
// literals. A null type passes null to CLASS_CAST.
const CSEnumType *EnumBaseOf(const CSType *type)
{
    return CLASS_CAST(CSEnumType, type ? type->GetBaseType() : nullptr);
}

// The number of literals of an enumeration element type; 0 for other types.
int LiteralCount(const CSType *elementType)
{
    const CSEnumType *enumeration = EnumBaseOf(elementType);
    return enumeration ? enumeration->GetSize() : 0;
}

} // namespace

// Accepts only a name of exactly three characters: quote, one character, quote. For example, the
// name 'A' sets c to A and returns true, while an identifier such as NUL returns false and leaves
// c untouched. The short-circuit order means name[2] is read only once name[1] is known to be
// non-zero.
bool ExpressionsCharacterOf(const CSSymbol *literal, char &c)
{
    const char *name = literal ? literal->GetNameStr() : nullptr;
    if (!name || name[0] != '\'' || name[1] == '\0' || name[2] != '\'' || name[3] != '\0')
        return false;
    c = name[1];
    return true;
}

// ---------------------------------------------------------------------------------------
// CSAggString

template <class Value, class Literal> CSAggStringBase *CSAggString<Value, Literal>::Clone() const
{
    // The clone is a separate store of the same value type, filled with this store's values.
    auto *copy = new CSAggString;
    copy->Copy(*this);
    return copy;
}

template <class Value, class Literal>
void CSAggString<Value, Literal>::AppendValues(const CSAggStringBase &other)
{
    // The static_cast relies on both stores having the same value type. AppendNoChoices reaches
    // here only when both sides are still packed, which after its explode step means their storage
    // kinds are equal.
    this->Append(static_cast<const CSAggString &>(other));
}

template <class Value, class Literal>
CSExpr *CSAggString<Value, Literal>::SharedLiteral(const CSType *elementType, int i) const
{
    // The lock covers both the lookup and a possible creation, so a type destructor on another
    // thread cannot erase the table in the middle of an insertion.
    const std::lock_guard<std::mutex> hold(g_tablesLock);
    return KindOf<Value, Literal>::Shared(elementType, this->GetAt(i));
}

template <class Value, class Literal>
CSExpr *CSAggString<Value, Literal>::NewLiteral(const CSType *elementType, int i) const
{
    // Unlike SharedLiteral, this returns a fresh literal that the caller owns. The byte is widened
    // to int to select the NewValueLiteral specialisation that checks the range.
    if constexpr (std::is_same_v<Literal, CSEnumLit>)
        return NewValueLiteral<CSEnumLit>(elementType, static_cast<int>(this->GetAt(i)));
    else
        return NewValueLiteral<Literal>(elementType, this->GetAt(i));
}

template <class Value, class Literal>
void CSAggString<Value, Literal>::PrintValue(std::ostream &out, const CSType *elementType,
                                             int i) const
{
    if constexpr (std::is_same_v<Literal, CSEnumLit>) {
        const CSEnumType *enumeration = EnumBaseOf(elementType);
        const CSSymbol *literal =
            enumeration ? enumeration->GetEnumLiteral(this->GetAt(i)) : nullptr;
        out << (literal ? CSSymbol::NameOf(literal) : "??");
    } else if constexpr (std::is_same_v<Literal, CSRealLit>) {
        char text[40];
        CSRealLit::ConvToStr(this->GetAt(i), text);
        out << text;
    } else {
        out << this->GetAt(i);
    }
}

template <class Value, class Literal>
void CSAggString<Value, Literal>::Write(CArchive &archive) const
{
    // Writes only the values; Serialize writes the count before calling this. A LONGLONG is split
    // into its low and then its high 32 bits. For example, -2 is written as 0xFFFFFFFE followed by
    // 0xFFFFFFFF, and Read reassembles it in the same order.
    for (int i = 0; i < GetSize(); ++i) {
        const Value value = this->GetAt(i);
        if constexpr (std::is_same_v<Value, LONGLONG>) {
            const auto bits = static_cast<ULONGLONG>(value);
            archive << static_cast<DWORD>(bits) << static_cast<DWORD>(bits >> 32);
        } else {
            archive << value;
        }
    }
}

template <class Value, class Literal>
void CSAggString<Value, Literal>::Read(CArchive &archive, DWORD count)
{
    // A count beyond the bytes left is damage, found before anything is allocated for it.
    archive.CheckAvailable(static_cast<ULONGLONG>(count) * sizeof(Value));
    // The store is sized once before the loop, so each SetAt writes into an existing slot.
    this->SetSize(static_cast<int>(count));
    for (DWORD i = 0; i < count; ++i) {
        Value value;
        if constexpr (std::is_same_v<Value, LONGLONG>) {
            DWORD low, high;
            archive >> low >> high;
            // Reverses Write by shifting the high word back and OR-ing in the low word. Going
            // through ULONGLONG keeps the sign, so a high word of 0xFFFFFFFF and a low word of
            // 0xFFFFFFFE give -2 again.
            value = static_cast<LONGLONG>((static_cast<ULONGLONG>(high) << 32) | low);
        } else {
            archive >> value;
        }
        this->SetAt(static_cast<int>(i), value);
    }
}

// The member templates are defined only in this file, so these four instantiations are the only
// store types that other files can link against.
template class CSAggString<BYTE, CSEnumLit>;
template class CSAggString<int, CSIntegerLit>;
template class CSAggString<LONGLONG, CSPhysicalLit>;
template class CSAggString<double, CSRealLit>;

// ---------------------------------------------------------------------------------------
// Construction

CSAggregateExpr::CSAggregateExpr() = default;

// Starts with no type. A null first element gives an empty list aggregate, which DupNoChoices uses
// as a blank to fill.
CSAggregateExpr::CSAggregateExpr(CSAggElement *first) : CSExpr(nullptr)
{
    if (first)
        Add(first);
}

// The CSExpr copy takes the literal's type and expression state. The dimension is set to 1 because
// a string literal is always one-dimensional.
CSAggregateExpr::CSAggregateExpr(const CSStringLit *literal, int fix) : CSExpr(*literal)
{
    SetDimension(1);
    MakeTypeFixed(fix);
    // The values are literals of the element type of the literal's array type; an untyped
    // literal (and a STRING) holds characters.
    const CSType *type = literal->GetType();
    const auto *array = CLASS_CAST(CSUCArrayType, type ? type->GetBaseType() : nullptr);
    // Characters are the default. The array's element type replaces them only for a typed array
    // other than STRING that names an element type.
    const CSType *element = CSSymTable::CharType;
    if (array && array != CSSymTable::StringType && array->GetElementType())
        element = array->GetElementType();
    const int size = literal->GetSize();
    if (size == 0)
        return;
    const CSEnumType *enumeration = EnumBaseOf(element);
    // A value must fit in a byte to be packed. An enumeration with more than 256 literals
    // therefore keeps one CSEnumLit element per character. A non-enumeration element counts 0
    // literals and takes the packed path.
    if (LiteralCount(element) > kMaxPackedLiterals) {
        for (int i = 0; i < size; ++i) {
            // The position starts as the character's byte code. For an enumeration other than
            // CHARACTER, FindEnumLiteral looks up the literal by its character to supply the
            // position.
            int pos = static_cast<BYTE>(literal->GetAt(i));
            if (element != CSSymTable::CharType && enumeration)
                enumeration->FindEnumLiteral(static_cast<char>(literal->GetAt(i)), pos);
            auto *value = new CSEnumLit(element, pos);
            value->SetSourceLine(literal);
            Add(new CSAggElement(value));
        }
        Compress();
        return;
    }
    // Packed path: the store holds one byte per character.
    auto *store = new CharStore;
    store->SetSize(size);
    for (int i = 0; i < size; ++i) {
        int pos = literal->GetAt(i);
        // When the lookup fails, the character's own code is stored. A failed lookup therefore
        // never leaves its output in pos.
        if (element != CSSymTable::CharType && enumeration &&
            !enumeration->FindEnumLiteral(static_cast<char>(literal->GetAt(i)), pos))
            pos = literal->GetAt(i);
        store->SetAt(i, static_cast<BYTE>(pos));
    }
    m_string = store;
    // The storage kind must change together with m_string, because IsValueSameAs compares kinds
    // and Serialize writes the kind into the flags word.
    MakeCharString();
}

// Builds a STRING aggregate directly from C text, storing each byte as a position without any
// literal lookup. Null or empty text leaves an empty aggregate with no store and no packed kind.
CSAggregateExpr::CSAggregateExpr(const char *text, const CSExpr *where, int fix)
    : CSExpr(CSSymTable::StringType)
{
    SetDimension(1);
    MakeTypeFixed(fix);
    if (where)
        SetSourceLine(where);
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0)
        return;
    auto *store = new CharStore;
    store->SetSize(static_cast<int>(length));
    for (size_t i = 0; i < length; ++i)
        store->SetAt(static_cast<int>(i), static_cast<BYTE>(text[i]));
    m_string = store;
    MakeCharString();
}

// Deep copy: the list by Dup and the store by Clone, so the copy and the original own separate
// storage. The flags, storage kind included, come along.
CSAggregateExpr::CSAggregateExpr(const CSAggregateExpr &other)
    : CSExpr(other), m_elements(other.m_elements ? other.m_elements->Dup() : nullptr),
      m_string(other.m_string ? other.m_string->Clone() : nullptr), m_aggFlags(other.m_aggFlags)
{
}

CSAggregateExpr::~CSAggregateExpr()
{
    delete m_elements;
    delete m_string;
}

// Runs from every type's destructor. A type freed after the tables at exit finds alive false and
// returns at once. All four tables are tried because nothing records which kind of value a type
// was used with.
void CSAggregateExpr::ForgetSharedLiterals(const CSType *elementType)
{
    const std::lock_guard<std::mutex> hold(g_tablesLock);
    if (!g_tablesAlive)
        return;
    SharedTables &tables = Tables();
    tables.enums.Forget(elementType);
    tables.integers.Forget(elementType);
    tables.physicals.Forget(elementType);
    tables.reals.Forget(elementType);
}

// ---------------------------------------------------------------------------------------
// Flags

void CSAggregateExpr::SetStorageKind(unsigned kind)
{
    // Only the kind bits are replaced; the OTHERS, fixed, dimension and caller bits are kept.
    m_aggFlags = (m_aggFlags & ~kKindMask) | (kind & kKindMask);
}

void CSAggregateExpr::MakeCharString()
{
    SetStorageKind(kChars);
}

void CSAggregateExpr::SetHasOthers(int others)
{
    m_aggFlags = others ? (m_aggFlags | kOthersFlag) : (m_aggFlags & ~kOthersFlag);
}

void CSAggregateExpr::MakeTypeFixed(int fixed)
{
    m_aggFlags = fixed ? (m_aggFlags | kFixedFlag) : (m_aggFlags & ~kFixedFlag);
}

void CSAggregateExpr::SetDimension(unsigned number)
{
    // The dimension gets eight bits at kDimShift, so a larger number keeps only its low byte; for
    // example, 257 is stored as 1.
    m_aggFlags = (m_aggFlags & ~(0xFFu << kDimShift)) | ((number & 0xFFu) << kDimShift);
}

void CSAggregateExpr::SetFlag(unsigned char flag)
{
    // Replaces the whole caller byte rather than OR-ing the new flag into it.
    m_aggFlags =
        (m_aggFlags & ~(0xFFu << kCallerShift)) | (static_cast<DWORD>(flag) << kCallerShift);
}

// ---------------------------------------------------------------------------------------
// Elements

const CSUCArrayType *CSAggregateExpr::ArrayType() const
{
    const CSType *type = GetType();
    // The CLASS_CAST happens only after IsArrayType has accepted the type.
    return type && type->IsArrayType() ? CLASS_CAST(CSUCArrayType, type) : nullptr;
}

const CSType *CSAggregateExpr::ElementType() const
{
    const CSUCArrayType *array = ArrayType();
    if (array)
        return array->GetElementType();
    // An untyped packed aggregate holds the characters of a string literal.
    return IsCharTypeString() ? CSSymTable::CharType : nullptr;
}

// The list is created on demand, so an aggregate that is packed or empty keeps m_elements null.
// GetSize and the walks treat null as no elements.
CSAggElementArray *CSAggregateExpr::List()
{
    if (!m_elements)
        m_elements = new CSAggElementArray;
    return m_elements;
}

// Add takes ownership of the element. A packed aggregate is exploded first, so the new element
// follows the earlier values in order. A string-literal value is swapped for an equivalent
// character aggregate and deleted, so a list never holds a raw string literal.
void CSAggregateExpr::Add(CSAggElement *element)
{
    if (IsString())
        ExplodeString();
    if (element->IsOthers())
        SetHasOthers(1);
    if (CSExpr *value = element->GetExpr(); value && value->IsStringLiteral()) {
        element->SetExpr(new CSAggregateExpr(static_cast<const CSStringLit *>(value), 0));
        delete value;
    }
    List()->Add(element);
}

int CSAggregateExpr::GetSize() const
{
    if (m_string)
        return m_string->GetSize();
    return m_elements ? m_elements->GetSize() : 0;
}

// Reads only the list. A packed aggregate has no element objects, so this returns null for it, as
// does GetChoiceAt.
CSAggElement *CSAggregateExpr::GetAt(int i) const
{
    return m_elements ? m_elements->GetAt(i) : nullptr;
}

CSExpr *CSAggregateExpr::GetChoiceAt(int i) const
{
    return m_elements ? m_elements->GetAt(i)->GetChoice() : nullptr;
}

// For a packed aggregate the result is a shared literal that the caller must not delete.
// SetSourceLine writes into that shared object, so its line is whatever the latest caller set.
CSExpr *CSAggregateExpr::GetExprAt(int i) const
{
    if (!m_string)
        return m_elements ? m_elements->GetAt(i)->GetExpr() : nullptr;
    CSExpr *literal = m_string->SharedLiteral(ElementType(), i);
    literal->SetSourceLine(this);
    return literal;
}

// Moves ownership of the element out of the list. This needs a list, since a packed aggregate has
// no m_elements.
CSAggElement *CSAggregateExpr::TakeAt(int i)
{
    CSAggElement *element = m_elements->GetAt(i);
    m_elements->RemoveAt(i);
    return element;
}

void CSAggregateExpr::DeleteAt(int i)
{
    delete TakeAt(i);
}

int CSAggregateExpr::HasRange() const
{
    for (int i = 0; m_elements && i < m_elements->GetSize(); ++i) {
        if (m_elements->GetAt(i)->IsARange())
            return 1;
    }
    return 0;
}

// Gives the OTHERS value only for a single OTHERS element of a constrained one-dimensional array
// whose value has a scalar type; for example, (others => '0') gives '0'. Otherwise it returns
// null. The pointer still belongs to the element.
CSExpr *CSAggregateExpr::AllElementsScalarAndSame() const
{
    const CSUCArrayType *array = ArrayType();
    if (!m_elements || m_elements->GetSize() != 1 || !m_elements->GetAt(0)->IsOthers() || !array ||
        !array->IsConstrained() || array->GetNumDimensions() != 1)
        return nullptr;
    CSExpr *value = m_elements->GetAt(0)->GetExpr();
    const CSType *type = value ? value->GetType() : nullptr;
    return type && type->IsScalarType() ? value : nullptr;
}

// Replaces the packed store with a list of freshly allocated literals. An aggregate at a dimension
// below its array's last one, such as dimension 1 of a two-dimensional array, holds row aggregates
// instead, and those rows are exploded in its place.
void CSAggregateExpr::ExplodeString()
{
    // An untyped packed aggregate holds a string literal's characters (ElementType).
    const CSUCArrayType *array = ArrayType();
    if (array && array->GetNumDimensions() > static_cast<int>(GetDimensionNumber())) {
        for (int i = 0; m_elements && i < m_elements->GetSize(); ++i) {
            CSExpr *value = m_elements->GetAt(i)->GetExpr();
            if (value && value->IsAggregate())
                static_cast<CSAggregateExpr *>(value)->ExplodeString();
        }
        return;
    }
    if (!m_string)
        return;
    // The unique_ptr frees the old store after the loop. The element type is read before the kind
    // is reset to kList.
    std::unique_ptr<CSAggStringBase> store(m_string);
    m_string = nullptr;
    const CSType *element = ElementType();
    SetStorageKind(kList);
    for (int i = 0; i < store->GetSize(); ++i) {
        CSExpr *value = store->NewLiteral(element, i);
        value->SetSourceLine(this);
        List()->Add(new CSAggElement(value));
    }
}

// Folds a literal index into the matching value, or returns null. With named choices, elements are
// searched from last to first, so the later of two equal choices wins. With positional elements
// the offset is direction*(index-left). For example, left 7, direction -1 and index 5 give
// -1*(5-7) = 2, the third value.
CSExpr *CSAggregateExpr::GetIndexedExpr(const CSExpr *index) const
{
    const CSUCArrayType *array = ArrayType();
    const int dimension = static_cast<int>(GetDimensionNumber());
    if (GetSize() == 0 || !index || !index->IsLiteral() || !array || array->IsUnConstrained() ||
        dimension > array->GetNumDimensions() || dimension < 1)
        return nullptr;
    const CSType *indexType = array->GetRangeType(dimension - 1);
    int value;
    if (indexType && indexType->IsIntegerType() && index->IsIntegerLiteral())
        value = static_cast<const CSIntegerLit *>(index)->GetValue();
    else if (indexType && indexType->IsEnumType() && index->IsEnumLiteral())
        value = static_cast<const CSEnumLit *>(index)->GetPos();
    else
        return nullptr;
    if (m_elements && m_elements->GetSize() && m_elements->GetAt(0)->GetChoice()) {
        for (int i = m_elements->GetUpperBound(); i >= 0; --i) {
            const CSExpr *choice = m_elements->GetAt(i)->GetChoice();
            int pos;
            if (choice && choice->IsLiteral() &&
                static_cast<const CSLiteral *>(choice)->GetDiscretePos(pos) && pos == value)
                return GetExprAt(i);
        }
        return nullptr;
    }
    int left, right, direction;
    if (!array->GetConstRange(left, right, direction, dimension) || direction == 0)
        return nullptr;
    // 64-bit arithmetic keeps value-left from overflowing when the index and the left bound lie
    // far apart.
    const int64_t offset = static_cast<int64_t>(direction) * (static_cast<int64_t>(value) - left);
    if (offset < 0 || offset >= GetSize())
        return nullptr;
    return GetExprAt(static_cast<int>(offset));
}

// ---------------------------------------------------------------------------------------
// Comparison

int CSAggregateExpr::IsValueSameAs(const CSExpr *other) const
{
    // Structural equality needs the exact same class, base type and size. Two packed stores
    // compare their raw bytes, and only when their kinds match. A packed side compared with a list
    // goes element by element through GetExprAt, where the packed side yields shared literals and
    // null choices.
    if (other == this)
        return 1;
    if (!other || other->GetRuntimeClass() != RUNTIME_CLASS(CSAggregateExpr))
        return 0;
    const auto *aggregate = static_cast<const CSAggregateExpr *>(other);
    if (GetBaseType() != aggregate->GetBaseType() || GetSize() != aggregate->GetSize())
        return 0;
    if (GetSize() == 0)
        return 1;
    if (m_string && aggregate->m_string) {
        // The bits of the values, so doubles compare by their representation.
        return GetStorageKind() == aggregate->GetStorageKind() &&
               std::memcmp(m_string->Bytes(), aggregate->m_string->Bytes(),
                           static_cast<size_t>(GetSize()) * m_string->ValueWidth()) == 0;
    }
    // Each pair of values must match, and their choices must both be null, identical, or equal in
    // value.
    for (int i = GetSize() - 1; i >= 0; --i) {
        const CSExpr *mine = GetExprAt(i);
        const CSExpr *theirs = aggregate->GetExprAt(i);
        if (!mine || !theirs || !mine->IsValueSameAs(theirs))
            return 0;
        const CSExpr *choice = GetChoiceAt(i);
        const CSExpr *otherChoice = aggregate->GetChoiceAt(i);
        if (choice != otherChoice &&
            (!choice || !otherChoice || !choice->IsValueSameAs(otherChoice)))
            return 0;
    }
    return 1;
}

int CSAggregateExpr::DoesChoiceOverlap(const CSExpr *other) const
{
    // A null or non-aggregate expression gives -1, which is distinct from the 0 and 1 that
    // IsValueSameAs returns.
    return other && other->IsAggregate() ? IsValueSameAs(other) : -1;
}

// A stricter, shape-based comparison. Names match only when they refer to the same GetValue, and
// aggregates must agree in size, OTHERS and packed state. Two null choices compare equal through
// the first check, so positional elements pass. A class not listed here matches only when both are
// null expressions.
int CSAggregateExpr::IsValueSameSimple(const CSExpr *a, const CSExpr *b)
{
    if (a == b)
        return 1;
    if (!a || !b || a->IsBad() || b->IsBad() || a->GetRuntimeClass() != b->GetRuntimeClass())
        return 0;
    if (a->IsNameExpr())
        return static_cast<const CSNameExpr *>(a)->GetValue() ==
                       static_cast<const CSNameExpr *>(b)->GetValue()
                   ? 1
                   : 0;
    if (a->IsAggregate()) {
        const auto *x = static_cast<const CSAggregateExpr *>(a);
        const auto *y = static_cast<const CSAggregateExpr *>(b);
        if (x->GetSize() != y->GetSize() || x->HasOthers() != y->HasOthers() ||
            x->IsString() != y->IsString())
            return 0;
        if (x->GetSize() == 0)
            return 1;
        // Both sides report IsString here, so the value comparison decides, comparing bytes when
        // both hold stores of the same kind.
        if (x->IsString())
            return x->IsValueSameAs(y);
        for (int i = x->GetSize() - 1; i >= 0; --i) {
            const CSAggElement *ex = x->GetAt(i);
            const CSAggElement *ey = y->GetAt(i);
            if (ex->IsOthers() != ey->IsOthers() ||
                !IsValueSameSimple(ex->GetChoice(), ey->GetChoice()) ||
                !IsValueSameSimple(ex->GetExpr(), ey->GetExpr()))
                return 0;
        }
        return 1;
    }
    // Integer and enumeration literals of the same class match when their discrete positions are
    // equal.
    if (a->IsIntegerLiteral() || a->IsEnumLiteral()) {
        int x, y;
        return static_cast<const CSLiteral *>(a)->GetDiscretePos(x) &&
                       static_cast<const CSLiteral *>(b)->GetDiscretePos(y) && x == y
                   ? 1
                   : 0;
    }
    if (a->IsPhysicalLiteral())
        return static_cast<const CSPhysicalLit *>(a)->GetValue() ==
                       static_cast<const CSPhysicalLit *>(b)->GetValue()
                   ? 1
                   : 0;
    if (a->IsRealLiteral())
        return static_cast<const CSRealLit *>(a)->GetValue() ==
                       static_cast<const CSRealLit *>(b)->GetValue()
                   ? 1
                   : 0;
    return a->IsNullExpr() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Copies without choices

CSAggregateExpr *CSAggregateExpr::DupNoChoices(const CSExpr *where) const
{
    // A packed aggregate has no choices, so it is copied whole. The where argument only overrides
    // the source line when it differs from this.
    if (m_string) {
        auto *copy = new CSAggregateExpr(*this);
        if (where && where != this)
            copy->SetSourceLine(where);
        return copy;
    }
    // The list copy starts untyped and carries only the dimension. The type and the OTHERS and
    // fixed flags are not set on it. Each element is copied by DupNoChoice at the given place.
    auto *copy = new CSAggregateExpr(static_cast<CSAggElement *>(nullptr));
    copy->SetSourceLine(this);
    copy->SetDimension(GetDimensionNumber());
    const CSExpr *place = where ? where : this;
    for (int i = 0; m_elements && i < m_elements->GetSize(); ++i)
        copy->List()->Add(m_elements->GetAt(i)->DupNoChoice(place));
    return copy;
}

// Appends other's values to this aggregate in place and returns this; other itself is never
// changed. When the kinds differ, both sides become lists: this one is exploded, and a packed
// other is exploded on a temporary copy that is freed on return. Packed stores of the same kind
// are simply concatenated.
CSAggregateExpr *CSAggregateExpr::AppendNoChoices(const CSAggregateExpr *other, const CSExpr *where)
{
    std::unique_ptr<CSAggregateExpr> exploded;
    if (GetStorageKind() != other->GetStorageKind()) {
        ExplodeString();
        if (other->IsString()) {
            exploded.reset(new CSAggregateExpr(*other));
            exploded->ExplodeString();
            other = exploded.get();
        }
    }
    if (m_string && other->m_string) {
        m_string->AppendValues(*other->m_string);
        return this;
    }
    const CSExpr *place = where ? where : this;
    CSAggElementArray *list = List();
    for (int i = 0; other->m_elements && i < other->m_elements->GetSize(); ++i)
        list->Add(other->m_elements->GetAt(i)->DupNoChoice(place));
    return this;
}

// ---------------------------------------------------------------------------------------
// Static properties and walks

int CSAggregateExpr::IsGloballyStatic() const
{
    // A packed store holds only literal values, so it is static, as is an aggregate with no
    // elements.
    if (m_string || !m_elements)
        return 1;
    return m_elements->IsGloballyStatic();
}

// Packed contents count as locally static whatever the type. Otherwise the type must also be
// locally static, and a null type gives 0.
int CSAggregateExpr::IsLocallyStatic() const
{
    if (m_string)
        return 1;
    const CSType *type = GetType();
    if (!type || !type->IsLocallyStatic())
        return 0;
    return m_elements ? m_elements->IsLocallyStatic() : 1;
}

// Folds each element in place. The aggregate itself is returned, never replaced.
CSExpr *CSAggregateExpr::EvalStatic()
{
    for (int i = 0; m_elements && i < m_elements->GetSize(); ++i)
        m_elements->GetAt(i)->EvalStatic();
    return this;
}

// A packed aggregate returns before the base-class Iterate. Otherwise the elements are walked
// first and the base walk follows.
void CSAggregateExpr::Iterate(CSExprIterHelper *helper)
{
    if (m_string)
        return;
    if (m_elements)
        m_elements->Iterate(helper);
    CSExpr::Iterate(helper);
}

// Only values contribute, never choices. A packed or empty aggregate adds nothing.
void CSAggregateExpr::ExtractSensitivity(CSExprArray *out) const
{
    for (int i = m_elements ? m_elements->GetUpperBound() : -1; i >= 0; --i) {
        if (const CSExpr *value = m_elements->GetAt(i)->GetExpr())
            value->ExtractSensitivity(out);
    }
}

void CSAggregateExpr::FinalizeType(const CSType *type)
{
    // An aggregate that already has the target's base type keeps its type; any other goes through
    // Match.
    if (type && GetBaseType() == type->GetBaseType())
        return;
    Match(type, 1);
}

// ---------------------------------------------------------------------------------------
// Printing

void CSAggregateExpr::PrintVhdl(std::ostream &out, int indent) const
{
    if (m_string) {
        PrintStringVhdl(out);
        return;
    }
    if (!m_elements || m_elements->GetSize() == 0) {
        out << "()";
        return;
    }
    m_elements->PrintVhdl(out, indent);
}

void CSAggregateExpr::PrintStringVhdl(std::ostream &out) const
{
    const CSType *element = ElementType();
    const CSType *base = GetBaseType();
    const CSUCArrayType *array = ArrayType();
    // The quoted form is used only for characters in an untyped, STRING or character-array
    // aggregate. Anything else prints as a parenthesised list. Its separator before value i breaks
    // the line when i%32 is 31, so the first line holds values 0 to 30 and each later line holds
    // 32 values.
    const bool characters = IsCharTypeString() && (!base || base == CSSymTable::StringType ||
                                                   (array && array->IsCharType()));
    if (!characters) {
        out << "(";
        for (int i = 0; i < GetSize(); ++i) {
            if (i)
                out << (i % kValuesPerLine == kValuesPerLine - 1 ? ",\n\t" : ", ");
            m_string->PrintValue(out, element, i);
        }
        out << ")";
        return;
    }
    const CSEnumType *enumeration = EnumBaseOf(element);
    out << '"';
    for (int i = 0; i < GetSize(); ++i) {
        const int pos = static_cast<const CharStore *>(m_string)->GetAt(i);
        const CSSymbol *literal = enumeration ? enumeration->GetEnumLiteral(pos) : nullptr;
        char c;
        // A value whose literal is not a single quoted character leaves the string and is joined
        // with &. For example, a, NUL, b prints "a" & NUL & "b", and a leading NUL gives "" & NUL
        // & "...".
        if (ExpressionsCharacterOf(literal, c)) {
            // LRM 93 13.6: a quote inside a string literal is written twice.
            out << c;
            if (c == '"')
                out << c;
        } else {
            out << "\" & " << (literal ? CSSymbol::NameOf(literal) : "??") << " & \"";
        }
    }
    out << '"';
}

// ---------------------------------------------------------------------------------------
// Archive

void CSAggregateExpr::Serialize(CArchive &archive)
{
    // The layout is the base record and then one WORD: bits 0-7 hold the dimension, bit 8 OTHERS,
    // bit 9 fixed, and bits 10-12 the storage kind. A list follows as one object; a store follows
    // as a DWORD count and its values.
    CSExpr::Serialize(archive);
    if (archive.IsStoring()) {
        const WORD word = static_cast<WORD>(GetDimensionNumber() | (HasOthers() << 8) |
                                            (IsTypeFixed() << 9) | (GetStorageKind() << 10));
        archive << word;
        if (!m_string) {
            archive.WriteObject(m_elements);
            return;
        }
        archive << static_cast<DWORD>(m_string->GetSize());
        m_string->Write(archive);
        return;
    }
    // Loading clears any earlier contents, flags and id first, so a reused object never mixes old
    // elements with the new record.
    delete m_elements;
    delete m_string;
    m_elements = nullptr;
    m_string = nullptr;
    m_aggFlags = 0;
    m_eid = CSEId();
    // A record from schema 1 stores an item array and three bytes instead of the flags word.
    if (VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSAggregateExpr)) < kPackedSchema) {
        ReadFirstSchema(archive);
        return;
    }
    WORD word;
    archive >> word;
    const unsigned kind = (word >> 10) & 0x7;
    // Three bits hold the kind, so a value above kDoubles, or any of bits 13-15 being set, is
    // refused as damage.
    if (kind > kDoubles || (word >> 13) != 0)
        ExpressionsRefuse();
    SetDimension(word & 0xFF);
    MakeTypeFixed((word >> 9) & 1);
    // The store is read before the OTHERS check, which needs the loaded list. A packed store has
    // no elements, so a set OTHERS bit with a packed kind is refused.
    ReadStore(archive, kind);
    // The OTHERS flag says that the last element is OTHERS: anything else is damage.
    const int others = (word >> 8) & 1;
    if (others != (m_elements && m_elements->GetSize() &&
                   m_elements->GetAt(m_elements->GetUpperBound())->IsOthers()))
        ExpressionsRefuse();
    SetHasOthers(others);
}

void CSAggregateExpr::ReadStore(CArchive &archive, unsigned kind)
{
    // A list is read as one object. A store reads its count and values. An empty store is dropped
    // and the kind goes back to kList, which matches an aggregate built from empty text.
    if (kind == kList) {
        archive >> m_elements;
        return;
    }
    DWORD count;
    archive >> count;
    m_string = NewStore(kind);
    SetStorageKind(kind);
    m_string->Read(archive, count);
    if (count == 0) {
        delete m_string;
        m_string = nullptr;
        SetStorageKind(kList);
    }
}

// Converts schema 1 items into elements according to whether each is OTHERS, has a choice, or is
// positional. The unique_ptr frees the item array itself on every exit. Only bit 0 of the fixed
// and others bytes is used.
void CSAggregateExpr::ReadFirstSchema(CArchive &archive)
{
    CSExprArray *items = nullptr;
    archive >> items;
    std::unique_ptr<CSExprArray> owned(items);
    BYTE others, fixed, dimension;
    archive >> others >> fixed >> dimension;
    SetDimension(dimension);
    MakeTypeFixed(fixed & 1);
    for (int i = 0; items && i < items->GetSize(); ++i) {
        auto *item = dynamic_cast<CSAggregateItem *>(items->GetAt(i));
        if (!item)
            ExpressionsRefuse();
        CSAggElement *element;
        if (item->IsOthers())
            element = new CSAggElementOthers(item->GetExpr());
        else if (item->GetChoice())
            element = new CSAggElementChoice(item->GetChoice(), item->GetExpr());
        else
            element = new CSAggElement(item->GetExpr());
        item->Release();
        List()->Add(element);
    }
    // OTHERS comes last; the stored flag agrees with the items.
    for (int i = 0; m_elements && i + 1 < m_elements->GetSize(); ++i) {
        if (m_elements->GetAt(i)->IsOthers())
            ExpressionsRefuse();
    }
    const int last = m_elements && m_elements->GetSize() &&
                     m_elements->GetAt(m_elements->GetUpperBound())->IsOthers();
    // The stored OTHERS bit must agree with whether the last element is OTHERS; for example, a set
    // bit over a list ending in a positional element is refused.
    if ((others & 1) != last)
        ExpressionsRefuse();
    SetHasOthers(last);
}
