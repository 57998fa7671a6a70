// Array types: construction, predefined operators, static bounds, resolution and content
// questions, print widths of values, printing, copying and the archive records.
#include "VhdlTypes/CSUCArrayType.h"

#include <algorithm>
#include <climits>

#include "Common/CSError.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/VhdlTypesInternal.h"
#include "VhdlVM/CSRTArray.h"

// Builds VHDL array types and subtypes, declaring their predefined operators in the given scope at
// construction, and answers static, resolution and content questions, several of them by
// delegating to the element or index types. CSCArrayType adds an owned list of range expressions,
// one a dimension, and is finalized when those ranges evaluate statically, which its GetConstRange
// requires before reading literal bounds. GetPrintWidth works from a runtime array's innermost
// dimension outward and clamps the result at INT_MAX. Serialize writes the base type part first
// and, when loading, refuses records whose index or range lists are missing or do not match.
IMPLEMENT_SERIAL(CSUCArrayType, CSType, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSCArrayType, CSUCArrayType, VERSIONABLE_SCHEMA | 1)

int CSUCArrayType::ForceNonSignal = 0;

namespace {

// The check of a print width whose element is neither scalar nor composite is known to
// users by this place.
constexpr const char *kPrintWidthCheckFile = "CSArrayTypes";
constexpr int kPrintWidthCheckLine = 236;

// Width of n items of width w: a separator after each, and the parentheses.
long long ListWidth(long long count, long long width)
{
    // For example three items of width 1 give 3*(1+1)+1 = 7, the length of "(a,b,c)".
    return count * (width + 1) + 1;
}

bool IsBitOrBoolean(const CSType *type)
{
    // Compares identity, so only the predefined BIT and BOOLEAN types qualify, not other
    // two-valued enumerations; null yields false.
    return type && (type == CSSymTable::BitType || type == CSSymTable::BooleanType);
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSUCArrayType

CSUCArrayType::CSUCArrayType(const char *name, CSSymTable *scope, CSType *parent, CSType *element,
                             ::CSTypeArray *indexTypes)
    : CSType(name, parent), m_element(element), m_indexTypes(indexTypes)
{
    SetTypeFlag(CSTypeArray);
    // Every array starts out unconstrained; CSCArrayType clears this flag once this constructor
    // returns.
    SetUnConstrained();
    if (!scope)
        return;
    // Without a scope the type is neither added to a table nor given operators.
    scope->Add(this);
    // A subtype uses its base type's operators, so only a type declares its own.
    if (!IsSubType())
        MakeImplicitFunctions(scope);
}

// The index list is duplicated, so each copy's destructor deletes only the list it owns.
CSUCArrayType::CSUCArrayType(const CSUCArrayType &other)
    : CSType(other), m_element(CSMapWhileDuplicating(other.m_element)),
      m_indexTypes(other.m_indexTypes ? other.m_indexTypes->Dup() : nullptr)
{
}

CSUCArrayType::~CSUCArrayType()
{
    delete m_indexTypes;
}

void CSUCArrayType::MakeImplicitFunctions(CSSymTable *scope)
{
    CSType *boolean = CSSymTable::BooleanType;
    CSType *element = m_element;
    const bool oneDimension = GetNumDimensions() == 1;
    // Equality and inequality are declared for every array; the other operators only for
    // one-dimensional arrays meeting the conditions below.
    VhdlTypesImplicitOps ops(scope);
    // LRM 93 7.2.1, 7.2.3: logical operators and shifts of one-dimensional arrays of BIT
    // and BOOLEAN.
    if (oneDimension && IsBitOrBoolean(GetElementBaseType())) {
        for (const char *op : {"and", "or", "nand", "nor", "xor", "xnor"})
            ops.Operator(op, {this, this}, this);
        ops.Operator("not", {this}, this);
        for (const char *op : {"sll", "srl", "sla", "sra", "rol", "ror"})
            ops.Operator(op, {this, CSSymTable::IntegerType}, this);
    }
    ops.Operator("=", {this, this}, boolean);
    ops.Operator("/=", {this, this}, boolean);
    // LRM 93 7.2.2: ordering of one-dimensional arrays of discrete elements.
    if (oneDimension && element && element->IsDiscreteType()) {
        for (const char *op : {"<", "<=", ">", ">="})
            ops.Operator(op, {this, this}, boolean);
    }
    // LRM 93 7.2.4: concatenation of one-dimensional arrays and their elements.
    if (oneDimension) {
        // The four forms cover array & array, array & element, element & array and element &
        // element, each yielding this array type.
        ops.Operator("&", {this, this}, this);
        ops.Operator("&", {this, element}, this);
        ops.Operator("&", {element, this}, this);
        ops.Operator("&", {element, element}, this);
    }
}

CSType *CSUCArrayType::GetElementBaseType() const
{
    return m_element ? m_element->GetBaseType() : nullptr;
}

int CSUCArrayType::GetNumDimensions() const
{
    // No index list counts as zero dimensions.
    return m_indexTypes ? m_indexTypes->GetSize() : 0;
}

CSType *CSUCArrayType::GetRangeType(int i) const
{
    // The index is 0-based; anything outside the dimensions gives null, which callers turn into
    // "no range".
    return i >= 0 && i < GetNumDimensions() ? m_indexTypes->GetAt(i) : nullptr;
}

CSType *CSUCArrayType::GetRangeBaseType(int i) const
{
    CSType *index = GetRangeType(i);
    return index ? index->GetBaseType() : nullptr;
}

int CSUCArrayType::IsLocallyStatic() const
{
    for (int i = 0; i < GetNumDimensions(); ++i) {
        // A missing index type makes the array not locally static; with no dimensions the loop
        // never runs and the result is 1.
        if (!m_indexTypes->GetAt(i) || !m_indexTypes->GetAt(i)->IsLocallyStatic())
            return 0;
    }
    return 1;
}

int CSUCArrayType::IsCharType() const
{
    return m_element ? m_element->IsCharType() : 0;
}

void CSUCArrayType::SetTypeHaveUserResFunc()
{
    // An element with a user resolution function marks the array without consulting the base
    // class's own test.
    if (m_element && m_element->DoesTypeHaveUserResFunc()) {
        SetTypeFlag(CSTypeUserResFunc);
        return;
    }
    CSType::SetTypeHaveUserResFunc();
}

const char *CSUCArrayType::HasAccessType() const
{
    return m_element ? m_element->HasAccessType() : nullptr;
}

const char *CSUCArrayType::FindNonResolvedScalar() const
{
    // A resolved array covers any unresolved scalar inside its elements; otherwise the element's
    // answer, or null without an element.
    if (IsResolved())
        return nullptr;
    return m_element ? m_element->FindNonResolvedScalar() : nullptr;
}

int CSUCArrayType::GetConstRange(int &left, int &right, int &direction, int dimension) const
{
    // Converts the 1-based dimension to GetRangeType's 0-based index and asks that index type for
    // its own first range; 0 when the dimension does not exist.
    const CSType *index = GetRangeType(dimension - 1);
    return index ? index->GetConstRange(left, right, direction, 1) : 0;
}

int CSUCArrayType::GetPrintWidth(CSRTComposite *value) const
{
    const auto *array = dynamic_cast<const CSRTArray *>(value);
    // Non-arrays, empty arrays and arrays without dimensions print with width 4.
    if (!array || array->GetSize() == 0 || array->GetDimensions() < 1)
        return 4;
    const CSRTRange *ranges = array->GetRange();
    const int last = array->GetDimensions() - 1;
    // The innermost dimension's length is already the full width of a character row.
    long long width = ranges[last].GetSize();
    const CSType *element = GetElementBaseType();
    // A string, or an array of single characters, prints as a string.
    const bool characters = GetBaseType() == CSSymTable::StringType ||
                            (element && element->IsEnumType() && element->IsCharType() &&
                             element->GetPrintWidth(nullptr) == 1);
    if (!characters) {
        int elementWidth;
        if (element && element->IsScalarType()) {
            elementWidth = element->GetPrintWidth(nullptr);
        } else if (element && element->IsCompositeType()) {
            const auto *composites = dynamic_cast<const CSRTCompositeArray *>(array);
            // The first element's value measures a composite element, when the runtime array holds
            // composites, and that width is used for every element.
            elementWidth =
                m_element->GetPrintWidth(composites ? composites->GetComposite(0) : nullptr);
        } else {
            CSError::InternalError(kPrintWidthCheckFile, kPrintWidthCheckLine,
                                   "unsupporeted print value");
            return -1;
        }
        // Example: 4 integer elements of width 11 give 4*12+1 = 49.
        width = ListWidth(width, elementWidth);
    }
    // Each outer dimension wraps the inner width as a list: a 2 by 3 array of width-1 elements has
    // inner width 7 and outer width 2*(7+1)+1 = 17, clamped each step to keep the running width
    // bounded.
    for (int d = last - 1; d >= 0; --d)
        width = std::min<long long>(ListWidth(ranges[d].GetSize(), width), INT_MAX);
    return static_cast<int>(std::min<long long>(width, INT_MAX));
}

template <class Dimension>
void CSUCArrayType::PrintDimensions(std::ostream &out, Dimension dimension) const
{
    // Calls dimension with each 0-based index, separated by a comma and space; zero dimensions
    // print "()".
    out << "(";
    for (int i = 0; i < GetNumDimensions(); ++i) {
        if (i)
            out << ", ";
        dimension(i);
    }
    out << ")";
}

void CSUCArrayType::PrintVhdl(std::ostream &out, int indent) const
{
    // The base part prints the declaration's head; a subtype ends right after it with the
    // semicolon.
    CSType::PrintVhdl(out, indent);
    // A subtype without constraint is its type mark alone (LRM 93 4.2).
    if (!IsSubType()) {
        out << "ARRAY ";
        PrintDimensions(
            out, [&](int i) { out << CSSymbol::NameOf(m_indexTypes->GetAt(i)) << " RANGE <>"; });
        out << " OF " << CSSymbol::NameOf(m_element);
    }
    out << ";" << std::endl;
}

void CSUCArrayType::Serialize(CArchive &archive)
{
    CSType::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_element);
        // The element is stored as a reference to its symbol, the index list as an object of its
        // own.
        archive.WriteObject(m_indexTypes);
        return;
    }
    CSReadSymbolRefOf(archive, m_element, RUNTIME_CLASS(CSType), CSRefRule::required);
    archive >> m_indexTypes;
    // LRM 93 3.2.1: an array has at least one index.
    if (!m_indexTypes || m_indexTypes->GetSize() == 0)
        VhdlTypesRefuse();
}

// ---------------------------------------------------------------------------------------
// CSCArrayType

CSCArrayType::CSCArrayType(const char *name, CSSymTable *scope, CSType *parent, CSType *element,
                           ::CSTypeArray *indexTypes, CSExprArray *ranges)
    : CSUCArrayType(name, scope, parent, element, indexTypes), m_ranges(ranges)
{
    // The base constructor has already added the type and its operators to the scope before the
    // flag is cleared.
    ClearTypeFlag(CSTypeUnConstrained);
    // Statically evaluable ranges finalize the type, which GetConstRange needs before it reads
    // bounds.
    if (CSExpr::EVALStatic(m_ranges))
        SetFinalized();
}

CSCArrayType::CSCArrayType(const CSCArrayType &other)
    : CSUCArrayType(other), m_ranges(other.m_ranges ? other.m_ranges->Dup() : nullptr)
{
}

CSCArrayType::~CSCArrayType()
{
    delete m_ranges;
}

int CSCArrayType::IsGloballyStatic() const
{
    // With no range list the type counts as static.
    return m_ranges ? m_ranges->IsGloballyStatic() : 1;
}

int CSCArrayType::IsLocallyStatic() const
{
    return m_ranges ? m_ranges->IsLocallyStatic() : 1;
}

CSExpr *CSCArrayType::GetRangeConstraint(int dimension) const
{
    // Checks both the dimension count and the range list's length, so a list of another size
    // yields null rather than an entry for a missing dimension.
    if (!m_ranges || dimension < 1 || dimension > GetNumDimensions() ||
        dimension > m_ranges->GetSize())
        return nullptr;
    return m_ranges->GetAt(dimension - 1);
}

int CSCArrayType::GetConstRange(int &left, int &right, int &direction, int dimension) const
{
    // Only a finalized type whose range has literal left and right bounds gives a result: (0 TO 7)
    // yields left 0, right 7 and the ascending direction.
    if (!IsFinalized() || !m_ranges || dimension < 1 || dimension > m_ranges->GetSize())
        return 0;
    const auto *range = dynamic_cast<const CSRangeExpr *>(m_ranges->GetAt(dimension - 1));
    if (!range || !range->GetLeft() || !range->GetRight() || !range->GetLeft()->IsLiteral() ||
        !range->GetRight()->IsLiteral())
        return 0;
    // Left is written before right is tried, so on a 0 result left may already be changed.
    if (!static_cast<const CSLiteral *>(range->GetLeft())->GetDiscretePos(left) ||
        !static_cast<const CSLiteral *>(range->GetRight())->GetDiscretePos(right))
        return 0;
    direction = VhdlTypesDirection(left, right, range->IsAscending());
    return 1;
}

void CSCArrayType::PrintVhdl(std::ostream &out, int indent) const
{
    CSType::PrintVhdl(out, indent);
    // True for a full type declaration, false for a subtype.
    const bool type = !IsSubType();
    if (type)
        out << "ARRAY ";
    PrintDimensions(out, [&](int i) {
        // A full type names each index type before its range; a subtype prints the constraints
        // alone.
        if (type)
            out << CSSymbol::NameOf(GetRangeType(i)) << " RANGE ";
        // The constraint is fetched 1-based; a dimension without one prints nothing between the
        // separators.
        if (const CSExpr *range = GetRangeConstraint(i + 1))
            range->PrintVhdl(out, indent);
    });
    // A subtype's index constraint follows its type mark (LRM 93 4.2).
    if (type)
        out << " OF " << CSSymbol::NameOf(GetElementType());
    out << ";" << std::endl;
}

void CSCArrayType::Serialize(CArchive &archive)
{
    CSUCArrayType::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_ranges);
        return;
    }
    archive >> m_ranges;
    // One range a dimension.
    if (!m_ranges || m_ranges->GetSize() != GetNumDimensions())
        VhdlTypesRefuse();
    for (int i = 0; i < m_ranges->GetSize(); ++i) {
        if (!m_ranges->GetAt(i))
            VhdlTypesRefuse();
    }
}
