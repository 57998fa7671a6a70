// Aggregates as the analyser builds them, over the real STANDARD: literals, the three element
// kinds, aggregates of elements and of string literals, and array and record types declared
// in the test's region.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "TreeKit.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSUCArrayType.h"

namespace aggkit {

using Aggregate = std::unique_ptr<CSAggregateExpr>;

// An abstract integer literal (universal, as the scanner makes it).
CSExpr *Int(int value);
// CHARACTER's literal of the character; BIT's '0' or '1'.
CSExpr *Char(char c);
CSExpr *Bit(char c);
// "left TO right" (or DOWNTO) of abstract integer literals.
CSExpr *To(int left, int right);
CSExpr *DownTo(int left, int right);

CSAggElement *Pos(CSExpr *value);
CSAggElement *Named(CSExpr *choice, CSExpr *value);
CSAggElement *Others(CSExpr *value);
// An aggregate of these elements, in order.
Aggregate Agg(std::initializer_list<CSAggElement *> elements);
// The aggregate of an untyped string literal.
Aggregate Str(const char *text);

// The node as VHDL text.
std::string Text(const CSExpr *expr);
// The element values' positions (enumeration positions, integer values); -1 for anything else.
std::vector<int> Values(const CSAggregateExpr &aggregate);
// The choices' positions; -1 for a missing or non-literal choice.
std::vector<int> Choices(const CSAggregateExpr &aggregate);

// Types declared in a region of their own, over STANDARD.
class AggregateTest : public treekit::StdRegionTest {
protected:
    // An array of element over one INTEGER range (constrained) or over INTEGER RANGE <>.
    CSCArrayType *Constrained(const char *name, CSType *element, int left, int right,
                              CSRangeDir direction = CSRangeTo);
    CSUCArrayType *Unconstrained(const char *name, CSType *element);
    // A record with these fields in this order.
    CSRecordType *Record(const char *name,
                         std::initializer_list<std::pair<const char *, CSType *>> fields);
    // The field's name as a choice: an undeclared name, as the analyser reads it.
    CSExpr *FieldChoice(const char *name);
};

} // namespace aggkit
