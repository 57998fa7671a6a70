// The fold of individual associations of one formal (p.a => x, p(1) => y, p(0 to 3) => z)
// into a single aggregate whose shape follows the formal's type.
#pragma once

class CSActualParams;
class CSAggregateExpr;
class CSExpr;

// The flag of the aggregates this fold builds (CSAggregateExpr::SetFlag), by which the port
// checks know them from aggregates written in the source.
constexpr unsigned char kIndividualAggregateFlag = 1;

// Adds the sub-element that formalPart (an indexed, slice or selected name over the formal)
// names to aggregate, with a copy of actual as its value; nested aggregates are made for
// deeper pieces. A slice stays one element whose choice is its range. False after a report
// (the sub-element is associated already, or a slice is used as a prefix).
bool AddIndividualAssociation(const CSExpr *formalPart, CSAggregateExpr *aggregate,
                              const CSExpr *actual);

// The aggregate of all the pieces of one formal (a non-empty list of associations whose
// formal parts are bound to the formal and typed, none OPEN); null after a report.
CSAggregateExpr *FoldIndividualAssociations(const CSActualParams *pieces);
