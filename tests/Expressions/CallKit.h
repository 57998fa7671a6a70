// Subprograms, homograph sets and calls for the tests of calls and folding: declared in a
// region, with interface lists of constant, signal, variable and file parameters.
#pragma once

#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>

#include "Expressions/CSActualParams.h"
#include "Expressions/CSFunctionCall.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSProcedureName.h"

namespace callkit {

// Declares subprograms in a region and their parameters in a child region of it.
class Declarations {
public:
    explicit Declarations(CSSymTable *region) : m_region(region) {}

    // Parameters; each call makes a new one, owned by the region.
    CSName *In(const char *name, CSType *type, CSExpr *defaultValue = nullptr);
    CSName *Signal(const char *name, CSType *type, CSPortMode mode = CSModeIn);
    CSName *Variable(const char *name, CSType *type, CSPortMode mode);
    CSName *File(const char *name, CSType *type);

    // A function (result set) or procedure (result null) with these formals; implicit marks
    // a predefined operation, whose formals have empty names.
    CSFunctionName *Function(const char *name, CSType *result,
                             std::initializer_list<CSName *> formals, bool implicit = false,
                             bool pure = true);
    CSProcedureName *Procedure(const char *name, std::initializer_list<CSName *> formals);
    // A predefined operator (T, T) or (T) returning result.
    CSFunctionName *Operator(const char *name, CSType *operand, CSType *result, int arity = 2);

private:
    CSSymTable *Parameters();

    CSSymTable *m_region;
    CSSymTable *m_parameters = nullptr; // a child of the region, made on first use
};

// A set of these homographs, in this order.
CSOverloadedSymbol *Set(std::initializer_list<CSSymbol *> members);

// Associations: positional (formal null) or named by a formal's text (an unknown name that
// carries it, as the analyser makes before the callee is known).
CSActualParams *Actuals(std::initializer_list<CSActualParamBase *> associations);
CSActualParamBase *Positional(CSExpr *actual);
CSActualParamBase *Named(CSSymTable *region, const char *formal, CSExpr *actual);

// Standard output for the life of the object (the listings of ambiguous calls).
class CapturedOutput {
public:
    CapturedOutput() : m_saved(std::cout.rdbuf(m_out.rdbuf())) {}
    ~CapturedOutput() { std::cout.rdbuf(m_saved); }
    std::string Text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
    std::streambuf *m_saved;
};

// The VHDL text of a node.
std::string Printed(const CSExpr *expr);

} // namespace callkit
