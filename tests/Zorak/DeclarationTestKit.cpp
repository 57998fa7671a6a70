// Literals, ranges and constraints for the declaration tests.
#include "DeclarationTestKit.h"

#include "Expressions/CSLiteral.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "ZorakTestKit.h"

namespace zorakkit {

CSExpr *UniversalInt(int value)
{
    auto *literal = new CSIntegerLit(CSSymTable::IntegerType, value);
    literal->SetUniversal(1);
    return literal;
}

CSExpr *UniversalReal(double value)
{
    auto *literal = new CSRealLit(CSSymTable::RealType, value);
    literal->SetUniversal(1);
    return literal;
}

CSExpr *AscendingRange(CSExpr *left, CSExpr *right)
{
    return new CSRangeExpr(nullptr, left, right, CSRangeTo);
}

CSExpr *IndexConstraintOf(CSExpr *left, CSExpr *right)
{
    // The array is sized for the single range added next, so the constraint has exactly one index
    // dimension.
    auto *ranges = new CSExprArray(1);
    ranges->Add(AscendingRange(left, right));
    return new CSIndexConstraint(ranges);
}

std::string WithStandard(const std::function<std::string()> &body)
{
    return InLibraryChild([&](TestScope &) {
        // STANDARD is initialised inside the child before body runs, so body's declarations can
        // refer to it.
        CSInitializeStdLibs(nullptr, nullptr);
        // The empty source exists only to capture reports: it stays alive across body so that
        // messages body raises appear in its Reports().
        Source source("");
        std::string text = body();
        return text + source.Reports();
    });
}

} // namespace zorakkit
