// Helpers shared by the declared-name classes and the type kinds.
#include "VhdlTypes/VhdlTypesInternal.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"

namespace {

// The regions that declarations of this thread are printing.
thread_local std::vector<const CSSymTable *> g_printing;

} // namespace

void VhdlTypesPrintRegion(const CSSymTable *region, std::ostream &out, int indent)
{
    // A linear search of this thread's stack of regions being printed: a region already on it is
    // skipped, so a region that holds its own declaration prints once instead of recursing until
    // the stack runs out.
    if (std::find(g_printing.begin(), g_printing.end(), region) != g_printing.end())
        return;
    g_printing.push_back(region);
    // The guard pops the entry on every exit, including an exception thrown while the region
    // prints, so no finished region stays on the stack.
    struct Pop {
        ~Pop() { g_printing.pop_back(); }
    } pop;
    region->PrintVhdl(out, indent);
}

void VhdlTypesSerializeMode(CArchive &archive, CSPortMode &mode)
{
    if (archive.IsStoring()) {
        archive << static_cast<BYTE>(mode);
        return;
    }
    BYTE stored;
    archive >> stored;
    // The mode is stored as its enumeration value. A byte above CSModeLinkage is refused with an
    // archive exception and is never cast to a mode.
    if (stored > CSModeLinkage)
        VhdlTypesRefuse();
    mode = static_cast<CSPortMode>(stored);
}

void VhdlTypesRefuse()
{
    throw CArchiveException(CArchiveException::genericException);
}

// ---------------------------------------------------------------------------------------
// Predefined operations

VhdlTypesImplicitOps::VhdlTypesImplicitOps(CSSymTable *scope)
    : m_scope(scope), m_params(new CSSymTable(nullptr, nullptr))
{
    // Entered before its first parameter, so that the parameters are numbered in the
    // declaring unit's sequence.
    scope->AddChild(m_params);
}

VhdlTypesImplicitOps::~VhdlTypesImplicitOps()
{
    // Only the lists made by FormalsOf are deleted here. Each operator was given its own Dup of a
    // list, so the declared operators keep their formals.
    for (auto &[types, list] : m_lists)
        delete list;
}

void VhdlTypesImplicitOps::AddParam(CSName *name)
{
    m_params->Add(name);
}

const CSFormalParams *VhdlTypesImplicitOps::FormalsOf(std::initializer_list<CSType *> types)
{
    // Compared in place: a key vector made for each operator took a heap block for a list
    // that is mostly made already.
    for (const auto &[listTypes, list] : m_lists) {
        // The four-iterator std::equal also compares lengths. For example, {INTEGER} and {INTEGER,
        // INTEGER} get separate lists even though their first types match.
        if (std::equal(listTypes.begin(), listTypes.end(), types.begin(), types.end()))
            return list;
    }
    auto *list = new CSFormalParams;
    // Each type gets a new nameless constant declared in the parameter scope through Param. Only a
    // type list not seen before adds parameters, and a cached list reuses its parameters.
    for (CSType *type : types)
        list->Add(new CSFormalParam(Param(new CSConstantParam("", type))));
    m_lists.emplace_back(std::vector<CSType *>(types), list);
    return list;
}

CSFunctionName *VhdlTypesImplicitOps::Operator(const char *op,
                                               std::initializer_list<CSType *> types,
                                               CSType *result)
{
    // Example: op "+" gives the seven-character string with quotes included, "\"+\"", which is the
    // designator a declaration would use.
    const std::string designator = std::string("\"") + op + "\"";
    auto *function = new CSFunctionName(designator.c_str(), nullptr, 1, 1);
    function->SetReturnType(result);
    function->SetFormals(FormalsOf(types)->Dup());
    m_scope->Add(function);
    return function;
}

CSProcedureName *VhdlTypesImplicitOps::Subprogram(const char *name,
                                                  std::initializer_list<CSName *> formals,
                                                  CSType *result)
{
    CSProcedureName *subprogram;
    // A non-null result makes a pure function with that return type, and a null one makes a
    // procedure. Either way it is added to the declaring scope.
    if (result) {
        auto *function = new CSFunctionName(name, nullptr, 1, 1);
        function->SetReturnType(result);
        subprogram = function;
    } else {
        subprogram = new CSProcedureName(name, nullptr, 1);
    }
    auto *list = new CSFormalParams;
    // The formals are wrapped as given. Unlike Operator, nothing here declares them in the
    // parameter scope; Param is what does that.
    for (CSName *formal : formals)
        list->Add(new CSFormalParam(formal));
    subprogram->SetFormals(list);
    m_scope->Add(subprogram);
    return subprogram;
}

// ---------------------------------------------------------------------------------------
// Static ranges and list checks

int &VhdlTypesNesting::Depth()
{
    // There is one counter per thread, shared by every VhdlTypesNesting on that thread, and it
    // starts at 0 in each thread.
    thread_local int depth = 0;
    return depth;
}

const CSRangeExpr *VhdlTypesStaticRange(const CSType *type, const CSExpr *range)
{
    // A type that is not finalized, a missing range, or an expression that is not a range
    // expression all give null.
    if (!type->IsFinalized() || !range || !range->IsRangeExpr())
        return nullptr;
    const auto *folded = static_cast<const CSRangeExpr *>(range);
    // Both bounds must exist and be literals. For example, 0 to 7 returns the range, while 0 to N,
    // with N a name, returns null.
    if (!folded->GetLeft() || !folded->GetRight() || !folded->GetLeft()->IsLiteral() ||
        !folded->GetRight()->IsLiteral())
        return nullptr;
    return folded;
}

void VhdlTypesSerializeRange(CArchive &archive, CSExpr *&range)
{
    // WriteObject also records a null range, so a load through operator>> gives back either the
    // object or null.
    if (archive.IsStoring())
        archive.WriteObject(range);
    else
        archive >> range;
}

void VhdlTypesCheckMembers(const CSSymbolArray *list, const CRuntimeClass *cls)
{
    // A null list passes with no check.
    for (int i = 0; list && i < list->GetSize(); ++i) {
        const CSSymbol *member = list->GetAt(i);
        // One null member, or one whose runtime class does not derive from cls, refuses the whole
        // record.
        if (!member || !member->GetRuntimeClass()->IsDerivedFrom(cls))
            VhdlTypesRefuse();
    }
}
