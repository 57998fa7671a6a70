/*
 * Builds analyser nodes for aggregate tests over the STANDARD types held in CSSymTable: typed
 * literals, ranges, the positional, named and OTHERS element kinds, aggregates of elements or of a
 * string literal, and array and record types declared in the fixture's region m_region. Agg and
 * Str return the aggregate in a unique_ptr, while the other builders return freshly allocated raw
 * nodes. Text, Values and Choices read a built aggregate back, either as VHDL text or as integer
 * positions, with -1 wherever no discrete literal stands.
 */
#include "AggregateKit.h"

#include <sstream>

#include "Expressions/CSNameExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSRecordField.h"

namespace aggkit {

CSExpr *Int(int value)
{
    auto *literal = new CSIntegerLit(CSSymTable::IntegerType, value);
    literal->SetUniversal(1);
    return literal;
}

CSExpr *Char(char c)
{
    // The character goes through unsigned char, so characters above 127 give positions 128..255
    // rather than negative ones.
    return new CSEnumLit(CSSymTable::CharType, static_cast<unsigned char>(c));
}

CSExpr *Bit(char c)
{
    // Any character other than '1' gives position 0.
    return new CSEnumLit(CSSymTable::BitType, c == '1' ? 1 : 0);
}

CSExpr *To(int left, int right)
{
    return new CSRangeExpr(CSSymTable::IntegerType, Int(left), Int(right), CSRangeTo);
}

CSExpr *DownTo(int left, int right)
{
    return new CSRangeExpr(CSSymTable::IntegerType, Int(left), Int(right), CSRangeDownTo);
}

CSAggElement *Pos(CSExpr *value)
{
    return new CSAggElement(value);
}

CSAggElement *Named(CSExpr *choice, CSExpr *value)
{
    return new CSAggElementChoice(choice, value);
}

CSAggElement *Others(CSExpr *value)
{
    return new CSAggElementOthers(value);
}

Aggregate Agg(std::initializer_list<CSAggElement *> elements)
{
    // The cast selects the constructor that takes an element, passing a null one. The elements
    // then go in through Add, in list order.
    Aggregate aggregate(new CSAggregateExpr(static_cast<CSAggElement *>(nullptr)));
    for (CSAggElement *element : elements)
        aggregate->Add(element);
    return aggregate;
}

Aggregate Str(const char *text)
{
    // An untyped literal whose length is the text's length; it exists only during this call.
    CSStringLit literal(nullptr, text, static_cast<int>(std::string(text).size()));
    return Aggregate(new CSAggregateExpr(&literal, 0));
}

std::string Text(const CSExpr *expr)
{
    std::ostringstream out;
    expr->PrintVhdl(out, 0);
    return out.str();
}

namespace {

int PositionOf(const CSExpr *expr)
{
    int pos;
    // Returns -1 for a null expression, a non-literal, or a literal with no discrete position.
    if (!expr || !expr->IsLiteral() || !static_cast<const CSLiteral *>(expr)->GetDiscretePos(pos))
        return -1;
    return pos;
}

} // namespace

std::vector<int> Values(const CSAggregateExpr &aggregate)
{
    std::vector<int> values;
    for (int i = 0; i < aggregate.GetSize(); ++i)
        values.push_back(PositionOf(aggregate.GetExprAt(i)));
    return values;
}

std::vector<int> Choices(const CSAggregateExpr &aggregate)
{
    std::vector<int> choices;
    for (int i = 0; i < aggregate.GetSize(); ++i)
        choices.push_back(PositionOf(aggregate.GetChoiceAt(i)));
    return choices;
}

CSCArrayType *AggregateTest::Constrained(const char *name, CSType *element, int left, int right,
                                         CSRangeDir direction)
{
    // One INTEGER index, constrained to left..right in the given direction.
    return new CSCArrayType(
        name, &m_region, nullptr, element, treekit::IndexTypes({CSSymTable::IntegerType}),
        treekit::Ranges({treekit::IntegerRange(CSSymTable::IntegerType, left, right, direction)}));
}

CSUCArrayType *AggregateTest::Unconstrained(const char *name, CSType *element)
{
    return new CSUCArrayType(name, &m_region, nullptr, element,
                             treekit::IndexTypes({CSSymTable::IntegerType}));
}

CSRecordType *AggregateTest::Record(const char *name,
                                    std::initializer_list<std::pair<const char *, CSType *>> fields)
{
    auto *record = new CSRecordType(name, &m_region, nullptr);
    // The fields are declared in a new region added as a child of m_region, not in m_region
    // itself.
    auto *region = new CSSymTable(nullptr, nullptr);
    m_region.AddChild(region);
    for (const auto &[fieldName, type] : fields)
        record->AddField(treekit::Declare(region, new CSRecordField(fieldName, type)));
    return record;
}

CSExpr *AggregateTest::FieldChoice(const char *name)
{
    // The name is declared in the test region as an unknown name.
    return new CSNameExpr(Declare(new CSUnknownName(name)));
}

} // namespace aggkit
