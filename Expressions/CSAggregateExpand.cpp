// The normal form of array aggregates: choices folded, ranges expanded, associations
// sorted and checked against the index range, OTHERS dropped or expanded on request, and
// compression into OTHERS fills and packed strings; the constrained subtype that an
// aggregate of an unconstrained type gives its target.
//
// Memory: a range choice or an OTHERS over more positions than kMaxExpandedPositions keeps
// its range (or OTHERS) form, so `(0 TO 2**30 => '0')` costs one element. Choices are then
// spans of positions, counted in 64 bits; every check below works on spans.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "Common/CSError.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSUCArrayType.h"

namespace {

const CSError MsgChoiceNotStatic(CSErr_Error, "CSVHEX0041",
                                 "A non-static expression for a choice is allowed for an "
                                 "aggregate with a single choice only");
const CSError MsgNullIndexRange(CSErr_Error, "CSVHEX0042",
                                "Cannot assign aggregate/string to a NULL index range'd (%d %s "
                                "%d) array");
const CSError MsgTooManyElements(CSErr_Error, "CSVHEX0043",
                                 "Too many elements given for the array aggregate. Max. should "
                                 "be %u, but %u given");
const CSError MsgIndexTwice(CSErr_Error, "CSVHEX0044", "Value for index %s given multiple times");
const CSError MsgChoiceRange(CSErr_Error, "CSVHEX0045", "Choice %s is out of range");
const CSError MsgMissingIndex(CSErr_Error, "CSVHEX0046", "No value specified for index %d");
const CSError MsgElementCount(CSErr_Error, "CSVHEX0047",
                              "Expecting %u elements in the aggregate/string, found %u");
const CSError MsgIndexCapacity(CSErr_Error, "CSVHEX0048",
                               "Index type '%s' allows a maximum of %u elements in "
                               "aggregate/string. Found %u elements");

// The positions that a choice covers: one for a literal, the bounds of a range with
// literal bounds (empty for a null range: low above high).
struct Span {
    // Default bounds make an empty span; Count gives 3 for {3, 5} and 0 for {5, 3}.
    int64_t low = 0;
    int64_t high = -1;
    int64_t Count() const { return high >= low ? high - low + 1 : 0; }
};

// Fails on a null, non-literal or non-discrete expression and then leaves pos unwritten; on
// success the int position is widened to 64 bits.
bool LiteralPos(const CSExpr *expr, int64_t &pos)
{
    int value;
    if (!expr || !expr->IsLiteral() || !static_cast<const CSLiteral *>(expr)->GetDiscretePos(value))
        return false;
    pos = value;
    return true;
}

// Bounds are stored low-first: `5 DOWNTO 3` gives {3, 5}, while `3 DOWNTO 5` and `5 TO 3` give
// empty spans. On failure the span keeps whatever it held, so a caller's default stays empty.
bool SpanOf(const CSExpr *choice, Span &span)
{
    if (LiteralPos(choice, span.low)) {
        span.high = span.low;
        return true;
    }
    const auto *range = dynamic_cast<const CSRangeExpr *>(choice);
    int64_t left, right;
    if (!range || !LiteralPos(range->GetLeft(), left) || !LiteralPos(range->GetRight(), right))
        return false;
    span = range->IsAscending() ? Span{left, right} : Span{right, left};
    return true;
}

// Whether the aggregate places an element at some position: a positional value, or a
// choice of a static position or range that is not null. A null index range has no place
// for one; a null range as the choice is a value of the null array (LRM 93 7.3.2.2).
bool PlacesAnElement(const CSAggregateExpr &aggregate, bool named, int besides)
{
    // Positional associations each take a position. Named ones count only when their choice folds
    // to a span of at least one position, so a non-static choice places nothing here.
    if (!named)
        return besides > 0;
    for (int i = 0; i < besides; ++i) {
        Span span;
        if (SpanOf(aggregate.GetChoiceAt(i), span) && span.Count() > 0)
            return true;
    }
    return false;
}

// The number of positions of a static index range (LRM 93 3.1), in 64 bits.
int64_t PositionCount(int left, int right, int direction)
{
    // Direction 0 marks a null range. For 0 TO 7: (7 - 0 + 1) * 1 = 8; for 7 DOWNTO 0: (0 - 7 - 1)
    // * -1 = 8. The 64-bit sum cannot overflow for any pair of int bounds.
    if (direction == 0)
        return 0;
    return (static_cast<int64_t>(right) - left + direction) * direction;
}

// A position outside the range.
bool OutOfRange(int64_t pos, int left, int right, int direction)
{
    // For a descending range the left bound is the high one, so in 7 DOWNTO 0 position 8 is out
    // because 8 > 7.
    return direction == 1 ? pos < left || pos > right : pos > left || pos < right;
}

std::string TextOf(const CSExpr *expr)
{
    // The text from AsAString is owned and released here; a null result gives an empty string.
    std::unique_ptr<char[]> text(expr->AsAString());
    return text ? text.get() : "";
}

// The positions of the elements in order, for callers; grown, never shrunk.
CDWordArray g_positions;
// The direction of the sort in progress.
int g_sortDirection = 1;

} // namespace

// ---------------------------------------------------------------------------------------
// Expansion

void CSAggregateExpr::ExplodeArrayAggregate(int expandOthers)
{
    if (IsBad())
        return;
    if (IsString())
        ExplodeString();
    // OTHERS, when present, is the last element, so last is the index of the final association
    // before it.
    int last = GetSize() - 1 - HasOthers();
    // Whether the aggregate is named is judged from its first element alone.
    const bool named = GetSize() && GetAt(0)->GetChoice();
    // A false result ends the expansion: either a single association has a non-static choice
    // (allowed, no error) or the aggregate was marked bad.
    if (named && !FoldAndExpandChoices(last))
        return;
    const CSUCArrayType *array = ArrayType();
    const int dimension = static_cast<int>(GetDimensionNumber());
    if (!array || dimension < 1 || dimension > array->GetNumDimensions())
        return;
    int left, right, direction;
    // With a static index range the full expansion and checks run; otherwise only order,
    // duplicates and gaps are checked, without bounds, in the constraint's direction.
    if (array->GetConstRange(left, right, direction, dimension)) {
        ExplodeWithRange(left, right, direction, expandOthers);
        return;
    }
    if (named)
        SortAndCheckChoices(0, 0, ConstraintDirection(), 0);
}

bool CSAggregateExpr::FoldAndExpandChoices(int &last)
{
    // last and index are passed by reference: ExpandRange inserts associations after the current
    // one and advances both, so the loop steps over what it inserted.
    for (int index = 0; index <= last; ++index) {
        auto *element = dynamic_cast<CSAggElementChoice *>(GetAt(index));
        if (!element || !element->GetChoice())
            continue;
        if (!CSExpr::EVALStatic(element->GetChoiceRef())) {
            if (GetSize() <= 1)
                return false;
            MsgChoiceNotStatic.PrintExpr(element->GetChoice());
            MakeBad();
            return false;
        }
        if (element->IsARange())
            ExpandRange(last, index, element);
    }
    return true;
}

// `1 TO 3 => x` becomes the element with choice 1 plus new associations for 2 and 3 inserted right
// after it, each with its own copy of x. index and last each grow by 2. The result is ignored by
// the caller; false just means the range stays unexpanded.
bool CSAggregateExpr::ExpandRange(int &last, int &index, CSAggElement *element)
{
    auto *range = dynamic_cast<CSRangeExpr *>(element->GetChoice());
    int64_t left, right;
    if (!range || !LiteralPos(range->GetLeft(), left) || !LiteralPos(range->GetRight(), right))
        return false;
    // A null range covers nothing and keeps its form; so does a range too wide to expand.
    Span span;
    SpanOf(range, span);
    if (span.Count() == 0 || span.Count() > kMaxExpandedPositions)
        return false;
    // New literals take the range's type, or its left bound's type when the range has none.
    const CSType *type = range->GetType() ? range->GetType() : range->GetLeft()->GetType();
    CSExpr *value = element->GetExpr();
    // The step follows the bounds as written, so `3 DOWNTO 1` yields 3, 2, 1 in that order.
    const int step = right < left ? -1 : 1;
    auto *choiceElement = static_cast<CSAggElementChoice *>(element);
    choiceElement->SetChoice(range->GetLeft()->Dup());
    // The span is not empty here, so stepping from left + step reaches right + step exactly and
    // the loop ends.
    for (int64_t pos = left + step; pos != right + step; pos += step) {
        CSExpr *choice = MakeDiscreteExpr(type, static_cast<int>(pos));
        if (value)
            choice->SetSourceLine(value);
        m_elements->InsertAt(++index,
                             new CSAggElementChoice(choice, value ? value->Dup() : nullptr));
        ++last;
    }
    return true;
}

int CSAggregateExpr::ConstraintDirection() const
{
    const CSUCArrayType *array = ArrayType();
    const auto *range = dynamic_cast<const CSRangeExpr *>(
        array ? array->GetRangeConstraint(GetDimensionNumber()) : nullptr);
    // The result is -1 only when the dimension's constraint is a descending range expression; a
    // missing array or constraint gives 1.
    return range && !range->IsAscending() ? -1 : 1;
}

void CSAggregateExpr::ExplodeWithRange(int left, int right, int direction, int expandOthers)
{
    const bool named = GetSize() && GetAt(0)->GetChoice();
    const int besides = GetSize() - HasOthers();
    // A null index range rejects only aggregates that would place an element. Since left is below
    // right only in a null DOWNTO range, that case prints "DOWNTO".
    if (direction == 0) {
        if (PlacesAnElement(*this, named, besides)) {
            MsgNullIndexRange.PrintExpr(this, left, left < right ? "DOWNTO" : "TO", right);
            MakeBad();
        }
        return;
    }
    // Each association counts once, and a span adds its extra positions. With three associations,
    // one of them an unexpanded `0 TO 99`, covered is 3 + 99 = 102. A null-range choice adds -1,
    // so it nets to zero.
    int64_t covered = besides;
    for (int i = 0; named && i < besides; ++i) {
        Span span;
        if (SpanOf(GetChoiceAt(i), span))
            covered += span.Count() - 1;
    }
    const int64_t n = PositionCount(left, right, direction);
    const bool unconstrained = ArrayType()->IsUnConstrained();
    if (HasOthers()) {
        // The message reports the association count, not the covered positions.
        if (covered > n) {
            MsgTooManyElements.PrintExpr(this, static_cast<unsigned>(n),
                                         static_cast<unsigned>(GetSize()));
            MakeBad();
            return;
        }
        // An OTHERS with nothing left to cover is removed.
        if (covered == n) {
            DeleteAt(GetSize() - 1);
            SetHasOthers(0);
        }
        if (!named) {
            if (expandOthers && HasOthers())
                ExpandPositionalOthers(left, right, direction);
            return;
        }
        // A false result means an error was reported or a choice did not fold; expansion of OTHERS
        // is then skipped.
        if (!SortAndCheckChoices(left, right, direction, 1))
            return;
        if (expandOthers && HasOthers())
            ExpandNamedOthers(left, right, direction);
        return;
    }
    // An unconstrained type takes its bounds from the aggregate, so neither the count nor the
    // range is checked here.
    if (unconstrained) {
        if (named)
            SortAndCheckChoices(left, right, direction, 0);
        return;
    }
    // A failed check of the choices still leaves the count to check (both are reported).
    if (named)
        SortAndCheckChoices(left, right, direction, 1);
    // A constrained aggregate without OTHERS must cover exactly n positions.
    if (covered != n) {
        MsgElementCount.PrintExpr(this, static_cast<unsigned>(n), static_cast<unsigned>(covered));
        MakeBad();
    }
}

void CSAggregateExpr::SortArrayAgg(int direction)
{
    // OTHERS stays last and is left out of the sort.
    const int count = GetSize() - HasOthers();
    if (count < 2)
        return;
    // The comparator is a capture-free lambda, so it reads the direction from the global. Equal
    // keys keep their original order through stable_sort.
    g_sortDirection = direction;
    CObject **first = reinterpret_cast<CObject **>(m_elements->GetData());
    std::stable_sort(first, first + count, [](CObject *a, CObject *b) {
        Span x, y;
        SpanOf(static_cast<CSAggElement *>(a)->GetChoice(), x);
        SpanOf(static_cast<CSAggElement *>(b)->GetChoice(), y);
        // Ascending order sorts by the low bound; descending order sorts by the high bound,
        // highest first. A choice that does not fold compares as {0, -1}.
        return g_sortDirection > 0 ? x.low < y.low : x.high > y.high;
    });
}

// On success the result is the shared g_positions array, holding each association's first position
// in sorted order. Entries for null spans are left unset. The result is null on an error or on an
// unfolded choice.
CDWordArray *CSAggregateExpr::SortAndCheckChoices(int left, int right, int direction,
                                                  int checkRange)
{
    const int count = GetSize() - HasOthers();
    if (g_positions.GetSize() < count)
        g_positions.SetSize(count);
    SortArrayAgg(direction);
    const int step = direction < 0 ? -1 : 1;
    bool first = true;
    int64_t previousEnd = 0;
    for (int i = 0; i < count; ++i) {
        const CSExpr *choice = GetChoiceAt(i);
        Span span;
        if (!SpanOf(choice, span))
            return nullptr; // a choice that did not fold: nothing can be checked
        if (span.Count() == 0)
            continue;
        // start and end are the span's first and last positions in the walking direction.
        const int64_t start = step > 0 ? span.low : span.high;
        const int64_t end = step > 0 ? span.high : span.low;
        // Overlap check: in ascending order, {1, 3} followed by {3, 4} fails because start 3 <=
        // previousEnd 3.
        if (!first && (step > 0 ? start <= previousEnd : start >= previousEnd)) {
            MsgIndexTwice.PrintExpr(choice, TextOf(choice).c_str());
            MakeBad();
            return nullptr;
        }
        // Both ends are tested, so a span that crosses either bound is rejected.
        if (checkRange && (OutOfRange(start, left, right, direction) ||
                           OutOfRange(end, left, right, direction))) {
            MsgChoiceRange.PrintExpr(choice, TextOf(choice).c_str());
            MakeBad();
            return nullptr;
        }
        // Without OTHERS the positions must be contiguous: {1, 3} followed by {5, 5} reports index
        // 4 as missing.
        if (!HasOthers() && !first && start != previousEnd + step) {
            MsgMissingIndex.PrintExpr(choice, static_cast<int>(previousEnd + step));
            MakeBad();
            return nullptr;
        }
        g_positions.SetAt(i, static_cast<DWORD>(start));
        previousEnd = end;
        first = false;
    }
    return &g_positions;
}

void CSAggregateExpr::ExpandPositionalOthers(int left, int right, int direction)
{
    const int64_t n = PositionCount(left, right, direction);
    // given is the number of positional values before OTHERS. With n = 8 and 3 given, 5 copies of
    // the OTHERS value are appended.
    const int64_t given = GetSize() - 1;
    if (given > n) {
        MsgTooManyElements.PrintExpr(this, static_cast<unsigned>(n),
                                     static_cast<unsigned>(GetSize()));
        MakeBad();
        return;
    }
    // A gap wider than kMaxExpandedPositions keeps the OTHERS form.
    if (n - given > kMaxExpandedPositions)
        return;
    // The OTHERS element is detached and owned here; it is deleted once its value has been copied.
    std::unique_ptr<CSAggElement> others(TakeAt(GetSize() - 1));
    SetHasOthers(0);
    for (int64_t k = given; k < n; ++k)
        m_elements->Add(new CSAggElement(others->GetExpr() ? others->GetExpr()->Dup() : nullptr));
}

void CSAggregateExpr::ExpandNamedOthers(int left, int right, int direction)
{
    const int64_t n = PositionCount(left, right, direction);
    const int count = GetSize() - 1;
    int64_t covered = 0;
    for (int i = 0; i < count; ++i) {
        Span span;
        if (SpanOf(GetChoiceAt(i), span))
            covered += span.Count();
    }
    // Covered here is the number of positions, not associations. Null-range choices add 0.
    if (covered > n) {
        MsgTooManyElements.PrintExpr(this, static_cast<unsigned>(n),
                                     static_cast<unsigned>(GetSize()));
        MakeBad();
        return;
    }
    // Choices are checked against the bounds before filling. Afterwards they are sorted, which the
    // gap walk below relies on.
    if (!SortAndCheckChoices(left, right, direction, 1) || n - covered > kMaxExpandedPositions)
        return;
    std::unique_ptr<CSAggElement> others(TakeAt(GetSize() - 1));
    SetHasOthers(0);
    const CSType *indexType = ArrayType()->GetRangeType(GetDimension());
    CSExpr *value = others->GetExpr();
    // The choices are sorted in the direction: the gaps before, between and after their
    // spans get one association per position.
    auto fill = [&](int64_t from, int64_t to) {
        // The walk stops before reaching to, in either direction, and does nothing when from
        // already equals to.
        for (int64_t pos = from; (to - pos) * direction > 0; pos += direction) {
            CSExpr *choice = MakeDiscreteExpr(indexType, static_cast<int>(pos));
            if (value)
                choice->SetSourceLine(value);
            m_elements->Add(new CSAggElementChoice(choice, value ? value->Dup() : nullptr));
        }
    };
    // For 0 TO 7 with choices 2 and `4 TO 5`: fill(0, 2) adds 0 and 1, fill(3, 4) adds 3, and the
    // final fill(6, 8) adds 6 and 7.
    int64_t next = left;
    for (int i = 0; i < count; ++i) {
        Span span;
        if (!SpanOf(GetChoiceAt(i), span) || span.Count() == 0)
            continue;
        fill(next, direction > 0 ? span.low : span.high);
        next = (direction > 0 ? span.high : span.low) + direction;
    }
    fill(next, static_cast<int64_t>(right) + direction);
    // The fills were appended at the end, so a second sort puts every association back in index
    // order.
    SortArrayAgg(direction);
}

CSExpr *CSAggregateExpr::MakeDiscreteExpr(const CSType *type, int position) const
{
    CSExpr *literal;
    // A type that is not an integer type, including a null one, gives an enumeration literal at
    // that position.
    if (type && type->IsIntegerType())
        literal = new CSIntegerLit(type, position);
    else
        literal = new CSEnumLit(type, position);
    literal->SetSourceLine(this);
    return literal;
}

void CSAggregateExpr::SortRecordAgg()
{
    CObject **first = reinterpret_cast<CObject **>(m_elements ? m_elements->GetData() : nullptr);
    // An element whose choice does not name a record field gets -1, so it sorts first; such
    // elements keep their relative order.
    auto fieldPos = [](CObject *element) {
        const CSExpr *choice = static_cast<CSAggElement *>(element)->GetChoice();
        const CSName *name = choice && choice->IsNameExpr()
                                 ? static_cast<const CSNameExpr *>(choice)->GetValue()
                                 : nullptr;
        const auto *field = dynamic_cast<const CSRecordField *>(name);
        return field ? field->GetPos() : -1;
    };
    // The whole element array is sorted, including any OTHERS.
    if (first)
        std::stable_sort(first, first + GetSize(),
                         [&](CObject *a, CObject *b) { return fieldPos(a) < fieldPos(b); });
}

// ---------------------------------------------------------------------------------------
// Compression

void CSAggregateExpr::Compress()
{
    const CSUCArrayType *array = ArrayType();
    if (IsBad() || !array || IsString() || GetSize() == 0)
        return;
    // Folding values into an OTHERS fill drops the count and the choices that the bounds
    // check: the analyser checked them only where the bounds are locally static; elsewhere
    // elaboration must still see every element.
    if (array->IsConstrained() && array->IsLocallyStatic()) {
        // When CompressConstrained reduces the aggregate to a lone OTHERS, done is set and no
        // string packing is tried.
        bool done = false;
        CompressConstrained(done);
        if (done)
            return;
    }
    Stringify();
}

void CSAggregateExpr::CompressConstrained(bool &done)
{
    const bool named = GetAt(0)->GetChoice() != nullptr;
    if (HasOthers()) {
        const CSExpr *fill = GetAt(GetSize() - 1)->GetExpr();
        // Only trailing values can be dropped: removing one earlier would shift the positions of
        // the values after it.
        if (!named) {
            // Trailing values equal to OTHERS say nothing that OTHERS does not.
            for (int i = GetSize() - 2; i >= 0 && IsValueSameSimple(GetExprAt(i), fill); --i)
                DeleteAt(i);
        } else {
            // Only literal choices are removed; a range choice whose value equals the fill is
            // kept.
            for (int i = GetSize() - 2; i >= 0; --i) {
                const CSExpr *choice = GetChoiceAt(i);
                if (choice && choice->IsLiteral() && IsValueSameSimple(GetExprAt(i), fill))
                    DeleteAt(i);
            }
        }
        // If associations remain beside OTHERS, Stringify is still called but returns 0 because
        // OTHERS is present.
        done = GetSize() == 1;
        return;
    }
    if (named)
        return;
    // All positional values equal to the first become one OTHERS: ('0', '0', '0') turns into
    // (OTHERS => '0'). Any differing value leaves the aggregate as it is.
    const CSExpr *first = GetExprAt(0);
    for (int i = GetSize() - 1; i > 0; --i) {
        if (!IsValueSameSimple(GetExprAt(i), first))
            return;
    }
    auto *fill = new CSAggElementOthers(first ? first->Dup() : nullptr);
    delete m_elements;
    m_elements = nullptr;
    Add(fill);
    done = true;
}

int CSAggregateExpr::Stringify()
{
    // Returns 1 when the aggregate is, or has just become, a packed string. It returns 0 and
    // leaves the aggregate unchanged otherwise.
    if (IsString())
        return 1;
    const CSUCArrayType *array = ArrayType();
    const CSType *element = array ? array->GetElementBaseType() : nullptr;
    // Packing needs no OTHERS and no range, a STRING or character array, the innermost dimension,
    // and an enumeration element type.
    if (HasOthers() || HasRange() || !array || GetSize() == 0 ||
        !(GetBaseType() == CSSymTable::StringType || array->IsCharType()) ||
        static_cast<int>(GetDimensionNumber()) != array->GetNumDimensions() || !element ||
        !element->IsEnumType())
        return 0;
    // Named associations of an unconstrained type give the aggregate its bounds (LRM 93
    // 7.3.2.2): they keep their choices.
    if (GetAt(0)->GetChoice() && array->IsUnConstrained())
        return 0;
    const auto *enumeration = dynamic_cast<const CSEnumType *>(element);
    // At most 256 literals, so every position fits in a byte.
    if (!enumeration || enumeration->GetSize() > 256)
        return 0;
    // The store is built on the side: a value that is not a literal of exactly the element type
    // aborts with the elements untouched. Named choices of a constrained type are dropped here,
    // and the values are taken in element order.
    auto store = std::make_unique<CSAggString<BYTE, CSEnumLit>>();
    store->SetSize(GetSize());
    for (int i = 0; i < GetSize(); ++i) {
        const auto *literal = dynamic_cast<const CSEnumLit *>(GetExprAt(i));
        if (!literal || literal->GetPos() < 0 || literal->GetBaseType() != element)
            return 0;
        store->SetAt(i, static_cast<BYTE>(literal->GetPos()));
    }
    delete m_elements;
    m_elements = nullptr;
    m_string = store.release();
    MakeCharString();
    return 1;
}

// ---------------------------------------------------------------------------------------
// The constrained subtype of an aggregate

const CSType *CSAggregateExpr::ConstrainArrayType(CSSymTable *scope)
{
    const CSUCArrayType *array = ArrayType();
    // Only a locally static array type gets a constrained subtype; any other case keeps the
    // current type.
    if (IsBad() || !array || !array->IsLocallyStatic())
        return GetType();
    // Expanding a string first lets its characters count as positional elements.
    ExplodeString();
    auto *ranges = new CSExprArray;
    // ranges is deleted on failure or reuse; otherwise the new subtype receives it.
    if (!CalculateIndices(array, ranges)) {
        delete ranges;
        return GetType();
    }
    std::unique_ptr<char[]> dimensions(ranges->AsAString());
    // The subtype name is the array's name followed by the text of its index ranges, in single
    // quotes. An equal name in this scope means the same constraint.
    const std::string name = std::string("'") + CSSymbol::NameOf(array) + dimensions.get() + "'";
    // Two array types visible here can share a simple name: only a subtype of this one's base
    // type fits.
    CSSymbol *found = scope->LookupHere(name.c_str());
    if (found && found->IsType() && static_cast<CSType *>(found)->IsConstrained() &&
        static_cast<CSType *>(found)->GetBaseType() == array->GetBaseType()) {
        delete ranges;
        MatchArrayType(static_cast<CSType *>(found), 1);
        return static_cast<CSType *>(found);
    }
    auto *indexTypes = new ::CSTypeArray;
    for (int i = 0; i < ranges->GetSize(); ++i)
        indexTypes->AddConst(ranges->GetAt(i)->GetType());
    auto *subtype = new CSCArrayType(name.c_str(), scope, const_cast<CSUCArrayType *>(array),
                                     array->GetElementType(), indexTypes, ranges);
    MatchArrayType(subtype, 1);
    subtype->MakeSliceType();
    return subtype;
}

int CSAggregateExpr::MatchOperand(const CSType *type, int report)
{
    const auto *array = dynamic_cast<const CSUCArrayType *>(type);
    int left, right, direction;
    // The slice subtype path needs a one-dimensional constrained array with a static, non-null
    // range. The aggregate must not yet have a type or a fixed type, and must match silently. Any
    // failing condition falls back to a plain Match.
    if (!report || GetType() || IsTypeFixed() || !array || !array->IsArrayType() ||
        array->IsUnConstrained() || array->GetNumDimensions() != 1 ||
        !array->GetConstRange(left, right, direction, 1) || direction == 0 ||
        !CSSliceExpr::SliceTypeCreator || !Match(type, 0))
        return Match(type, report);
    ExplodeString();
    // Only positional aggregates without OTHERS take the slice subtype.
    if (HasOthers() || (GetSize() && GetAt(0)->GetChoice()))
        return Match(type, report);
    const CSType *indexType = array->GetRangeType(0);
    // Left 0, ascending, with 4 elements gives end 3 and the range 0 TO 3. An end outside int
    // falls back.
    const int64_t end = left + static_cast<int64_t>(direction) * (GetSize() - 1);
    if (!indexType || end < INT32_MIN || end > INT32_MAX)
        return Match(type, report);
    auto *range = new CSRangeExpr(indexType, MakeDiscreteExpr(indexType, left),
                                  MakeDiscreteExpr(indexType, static_cast<int>(end)),
                                  direction < 0 ? CSRangeDownTo : CSRangeTo);
    range->SetSourceLine(this);
    const CSType *subtype = CSSliceExpr::SliceTypeCreator->MakeSliceType(array, range);
    return Match(subtype ? subtype : type, report);
}

// One range is appended per dimension, starting at this aggregate's dimension. The first element
// is then followed as the row aggregate for the next dimension.
CSExprArray *CSAggregateExpr::CalculateIndices(const CSUCArrayType *type, CSExprArray *ranges)
{
    const int dimension = static_cast<int>(GetDimensionNumber());
    const CSType *indexType = type->GetRangeType(dimension - 1);
    int left, right, direction;
    if (!indexType || !type->GetConstRange(left, right, direction, dimension))
        return nullptr;
    CSExpr *range;
    const bool named = !IsString() && GetSize() && GetAt(0)->GetChoice();
    if (!named) {
        int64_t count = GetSize();
        const int64_t n = PositionCount(left, right, direction);
        // Excess elements are reported but not marked bad; the range is clamped to the index
        // type's n positions.
        if (count > n) {
            MsgIndexCapacity.PrintExpr(this, CSSymbol::NameOf(indexType), static_cast<unsigned>(n),
                                       static_cast<unsigned>(count));
            count = n;
        }
        // For a null index range, the range keeps left and right with the direction they were
        // written in. Otherwise it runs from left over count positions: index range 1 TO 10 with 3
        // elements gives 1 TO 3.
        int end = right;
        CSRangeDir rangeDirection = left < right ? CSRangeDownTo : CSRangeTo;
        if (direction != 0) {
            end = static_cast<int>(left + direction * (count - 1));
            rangeDirection = direction < 0 ? CSRangeDownTo : CSRangeTo;
        }
        range = new CSRangeExpr(indexType, MakeDiscreteExpr(indexType, left),
                                MakeDiscreteExpr(indexType, end), rangeDirection);
    } else if (GetSize() - HasOthers() == 1 && CSAggElement::IsARange(GetChoiceAt(0))) {
        range = GetChoiceAt(0)->Dup();
    } else {
        // The bounds come from the first and the last association before OTHERS, so the choices
        // must already be in sorted order.
        range = new CSRangeExpr(indexType, BoundOf(GetChoiceAt(0), direction, true),
                                BoundOf(GetChoiceAt(GetSize() - 1 - HasOthers()), direction, false),
                                direction < 0 ? CSRangeDownTo : CSRangeTo);
    }
    range->SetSourceLine(this);
    ranges->Add(range);
    if (dimension == type->GetNumDimensions())
        return ranges;
    CSExpr *row = GetExprAt(0);
    if (!row || !row->IsAggregate() || row->GetType() != GetType() ||
        static_cast<CSAggregateExpr *>(row)->GetDimensionNumber() !=
            static_cast<unsigned>(dimension + 1)) {
        CSError::InternalError(this, __FILE__, __LINE__,
                               "Corrupted dimensionality or type information?");
        return nullptr;
    }
    return static_cast<CSAggregateExpr *>(row)->CalculateIndices(type, ranges);
}

// A non-range choice is copied as it is.
CSExpr *CSAggregateExpr::BoundOf(const CSExpr *choice, int direction, bool start) const
{
    // A range choice that kept its form gives the bound at that end of the sorted order.
    const auto *range = dynamic_cast<const CSRangeExpr *>(choice);
    if (!range)
        return choice->Dup();
    Span span;
    SpanOf(range, span);
    // The wanted end is the low one at the start of an ascending order and at the end of a
    // descending one; otherwise it is the high one.
    const bool low = (direction >= 0) == start;
    int64_t left;
    LiteralPos(range->GetLeft(), left);
    const bool leftIsLow = left == span.low;
    // `5 DOWNTO 2` at the start of an ascending aggregate wants the low bound. Left 5 is not
    // span.low 2, so the right bound, 2, is copied.
    return (low == leftIsLow ? range->GetLeft() : range->GetRight())->Dup();
}
