// Literals, ranges and constraints for the declaration tests, and a child process in which
// the real STANDARD is built.
#pragma once

#include <functional>
#include <string>

class CSExpr;

namespace zorakkit {

// Universal literals of INTEGER and REAL.
CSExpr *UniversalInt(int value);
CSExpr *UniversalReal(double value);
// left TO right, without type.
CSExpr *AscendingRange(CSExpr *left, CSExpr *right);
// (left TO right) as an index constraint.
CSExpr *IndexConstraintOf(CSExpr *left, CSExpr *right);

// Runs body in a child over the real STANDARD with the reports captured: its text, then the
// reports.
std::string WithStandard(const std::function<std::string()> &body);

} // namespace zorakkit
