// What a procedure call reaches, judged by the bodies of the procedures it calls at any
// depth: the analyser asks it of the bodies it knows, elaboration of the bodies it loaded.
#pragma once

#include <functional>

class CSProcedureName;
class CSStatement;

enum class CSCallReach { No, Yes, Unknown };

// What a search looks for in the procedures a call reaches.
struct CSReachQuery {
    // A procedure, as its body completes it, marked as what is looked for.
    std::function<bool(const CSProcedureName *completed)> marked;
    // A statement of a body that is what is looked for.
    bool (*found)(const CSStatement *statement);
    // Whether the procedure could hold what is looked for; one that could not is known to
    // hold nothing, body or none.
    bool (*couldHold)(const CSProcedureName *procedure);
};

// The procedure as its body completes it, or null when no body is known; couldHold is the
// query's answer for it (the analyser reads a library's body only then).
using CSProcedureCompletion = const CSProcedureName *(*)(const CSProcedureName *procedure,
                                                         bool couldHold);

// Whether the procedure, or one it calls at any depth, is or holds what the query looks for:
// Unknown when nothing was found and the body of a procedure that could hold it is not
// known. Each procedure is entered once, so recursive procedures end.
CSCallReach CSSearchProcedures(const CSProcedureName *procedure, const CSReachQuery &query,
                               CSProcedureCompletion completed);

// Query parts shared by the analyser and elaboration.
bool CSNoStatement(const CSStatement *statement);
bool CSAnyProcedure(const CSProcedureName *procedure);
// Whether the procedure, or one it calls at any depth, holds a WAIT statement.
CSCallReach CSReachesWait(const CSProcedureName *procedure, CSProcedureCompletion completed);

// Elaboration's completion: the procedure itself when its body is loaded or it is a
// predefined operation, else null.
const CSProcedureName *CSElaboratedProcedure(const CSProcedureName *procedure, bool couldHold);
