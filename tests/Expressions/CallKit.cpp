// The call kit: subprograms with interface lists, homograph sets, associations.
#include "CallKit.h"

#include <sstream>

#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSVariable.h"

namespace callkit {

namespace {

// Registers the symbol in the region and hands it back with its own type, so callers can keep
// using, for example, a CSConstantParam.
template <class T> T *Add(CSSymTable *region, T *symbol)
{
    region->Add(symbol);
    return symbol;
}

CSFormalParams *FormalList(std::initializer_list<CSName *> formals)
{
    // A subprogram without formals gets no list at all rather than an empty one.
    if (formals.size() == 0)
        return nullptr;
    auto *list = new CSFormalParams;
    // Formals are wrapped in the order given, which fixes the position each positional association
    // binds to.
    for (CSName *formal : formals)
        list->Add(new CSFormalParam(formal));
    return list;
}

} // namespace

CSSymTable *Declarations::Parameters()
{
    // One child region is made on first use and shared by the parameters of every subprogram
    // declared through this object. In the archive test, a, v, c, d, x, y and i all land in it.
    if (!m_parameters) {
        m_parameters = new CSSymTable(m_region, nullptr);
        m_region->AddChild(m_parameters);
    }
    return m_parameters;
}

CSName *Declarations::In(const char *name, CSType *type, CSExpr *defaultValue)
{
    auto *formal = Add(Parameters(), new CSConstantParam(name, type));
    if (defaultValue)
        formal->SetDefaultValue(defaultValue);
    return formal;
}

CSName *Declarations::Signal(const char *name, CSType *type, CSPortMode mode)
{
    return Add(Parameters(), new CSPort(name, type, mode, CSGuardNone));
}

CSName *Declarations::Variable(const char *name, CSType *type, CSPortMode mode)
{
    return Add(Parameters(), new CSVariableParam(name, type, mode));
}

CSName *Declarations::File(const char *name, CSType *type)
{
    return Add(Parameters(), new CSFileNameParam(name, type));
}

CSFunctionName *Declarations::Function(const char *name, CSType *result,
                                       std::initializer_list<CSName *> formals, bool implicit,
                                       bool pure)
{
    auto *function = Add(m_region, new CSFunctionName(name, nullptr, pure ? 1 : 0, implicit));
    function->SetReturnType(result);
    function->SetFormals(FormalList(formals));
    return function;
}

CSProcedureName *Declarations::Procedure(const char *name, std::initializer_list<CSName *> formals)
{
    auto *procedure = Add(m_region, new CSProcedureName(name, nullptr, 0));
    procedure->SetFormals(FormalList(formals));
    return procedure;
}

CSFunctionName *Declarations::Operator(const char *name, CSType *operand, CSType *result, int arity)
{
    // Arity 1 gives one unnamed formal; any other value gives two.
    if (arity == 1)
        return Function(name, result, {In("", operand)}, true);
    return Function(name, result, {In("", operand), In("", operand)}, true);
}

CSOverloadedSymbol *Set(std::initializer_list<CSSymbol *> members)
{
    // The set is created from the first member, and then every member, that one included, is
    // added. An empty list must not be passed, since begin() would be dereferenced.
    auto *set = new CSOverloadedSymbol(*members.begin());
    for (CSSymbol *member : members)
        set->Add(member);
    return set;
}

CSActualParams *Actuals(std::initializer_list<CSActualParamBase *> associations)
{
    auto *list = new CSActualParams(nullptr);
    for (CSActualParamBase *assoc : associations)
        list->Add(assoc);
    return list;
}

CSActualParamBase *Positional(CSExpr *actual)
{
    return new CSActualParamBase(nullptr, actual);
}

CSActualParamBase *Named(CSSymTable *region, const char *formal, CSExpr *actual)
{
    // Each call adds a new unknown name to the region, so the same formal text named twice adds
    // two symbols.
    return new CSActualParamBase(Add(region, new CSUnknownName(formal)), actual);
}

std::string Printed(const CSExpr *expr)
{
    std::ostringstream out;
    expr->PrintVhdl(out, 0);
    return out.str();
}

} // namespace callkit
