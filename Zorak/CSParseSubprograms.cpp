// Subprogram specifications and bodies (LRM 93 2.1, 2.2), interface lists with the class and
// mode rules of their declarations (LRM 93 4.3.2, with the VHDL-87 file parameters), the
// operator arity check, and a body matched to its declaration (LRM 93 2.3 and 10.3).
#include <cstring>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseTypes.h"
#include "Zorak/CSParserEngine.h"

namespace {

const CSError MsgBusOutsidePorts(CSErr_Error, "CSVHDL0049",
                                 "The keyword BUS is not allowed in parameter/generic "
                                 "declarations");
const CSError MsgModeNotIn(CSErr_Error, "CSVHDL0050",
                           "Mode other than IN is illegal for function parameters, generics");
const CSError MsgFunctionVariable(CSErr_Error, "CSVHDL0294",
                                  "VARIABLE class parameters are not allowed for functions");
const CSError MsgProcedureMode(CSErr_Error, "CSVHDL0051",
                               "Modes other than IN/OUT/INOUT are illegal for procedure "
                               "parameters");
const CSError MsgConstantNotIn(CSErr_Error, "CSVHDL0330",
                               "A CONSTANT class parameter must be of mode IN");
const CSError MsgNoDefaultAllowed(CSErr_Error, "CSVHDL0052",
                                  "%s are not allowed an initialization expression");
const CSError MsgFileOutsideSubprogram(CSErr_Error, "CSVHDL0053",
                                       "FILE type parameters only allowed for subprograms");
const CSError MsgFileTypeNotFileClass(CSErr_Error, "CSVHDL0055",
                                      "'%s' a FILE type can't be used for non FILE type "
                                      "parameters. Try using the -87 flag to allow this form");
const CSError MsgOperatorArity(CSErr_Error, "CSVHDL0057",
                               "Overloaded operator %s is allowed '%s' parameters");
const CSError MsgGenericClass(CSErr_Error, "CSVHDL0058",
                              "Types other than CONSTANT not allowed for generics");
const CSError MsgPortClass(CSErr_Error, "CSVHDL0059",
                           "Types other than SIGNAL not allowed for ports");
const CSError MsgModeOnFile(CSErr_Error, "CSVHDL0226",
                            "Mode not allowed for FILE class parameters");
const CSError MsgFile87Class(CSErr_Error, "CSVHDL0271",
                             "VHDL87: FILE type parameters must be passed as VARIABLEs");
const CSError MsgFile87Mode(CSErr_Error, "CSVHDL0272",
                            "VHDL87: Invalid mode on a FILE type parameter. Only IN and OUT "
                            "allowed");

// The object classes an interface declaration writes.
enum InterfaceClass : int {
    kClassNone = 0,
    kClassSignal = 1,
    kClassConstant = 2,
    kClassVariable = 3,
    kClassFile = 4,
};

// The number of operands an operator designator allows (LRM 93 2.3.1), as the message says it.
const char *OperatorArity(const char *designator, int count)
{
    const bool unaryOrBinary =
        std::strcmp(designator, "\"+\"") == 0 || std::strcmp(designator, "\"-\"") == 0;
    const bool unaryOnly =
        std::strcmp(designator, "\"not\"") == 0 || std::strcmp(designator, "\"abs\"") == 0;
    if (unaryOrBinary)
        return count == 1 || count == 2 ? nullptr : "1 or 2";
    if (unaryOnly)
        return count == 1 ? nullptr : "1";
    return count == 2 ? nullptr : "2";
}

} // namespace

// ---------------------------------------------------------------------- subprograms

void CSParseContext::BeginSubprogram(int kind, const char *designator, int impure)
{
    // A syntax error can leave an earlier specification or list without its end.
    AbandonSubprogram();
    DiscardPendingFormals();
    if (!designator)
        designator = CSStringHash::Get("???");
    CheckSubprogramRedeclaration(designator);
    CSSymTable *scope = OpenScope();
    if (kind == kFunctionList)
        m_subprogram = new CSFunctionName(designator, scope, impure ? 0 : 1, 0);
    else
        m_subprogram = new CSProcedureName(designator, scope, 0);
    // The subprogram owns the list from the start, so that an abandoned parse frees both.
    m_formalList = new CSFormalParams;
    m_subprogram->SetFormals(m_formalList);
    m_interfaceKind = kind;
}

CSProcedureName *CSParseContext::EndSubprogram(CSType *returnType)
{
    CSProcedureName *subprogram = m_subprogram;
    CSFormalParams *formals = m_formalList;
    CSSymTable *scope = CSCurrentScope;
    if (formals->GetSize() == 0) {
        subprogram->SetFormals(nullptr);
        delete formals;
    } else {
        subprogram->SetFormals(formals);
        for (int i = 0; i < formals->GetSize(); ++i)
            scope->Add(formals->GetName(i));
    }
    m_formalList = nullptr;
    CheckRegionEnd();
    CSCurrentScope = scope->PopChild();
    if (returnType && subprogram->IsFunctionName())
        static_cast<CSFunctionName *>(subprogram)->SetReturnType(returnType);
    const char *designator = subprogram->GetNameStr();
    if (designator[0] == '"') {
        const int count = subprogram->GetFormals() ? subprogram->GetFormals()->GetSize() : 0;
        if (const char *allowed = OperatorArity(designator, count))
            ReportAtScanner(MsgOperatorArity, designator, allowed);
    }
    m_subprogram = nullptr;
    m_interfaceKind = kNoInterface;
    CSProcedureName *earlier = CheckHomographs(subprogram);
    if (!earlier) {
        CSCurrentScope->Add(subprogram);
        return subprogram;
    }
    // The later specification completes the earlier one: the earlier one takes its place
    // and its position, and nothing is left that refers to the later one or its region.
    if (earlier->GetCount() < 3)
        earlier->IncCount();
    if (CSSymTable *earlierScope = earlier->GetSymTable())
        earlierScope->SetSourceInfo(scope);
    earlier->SetLineNo(subprogram->GetLineNo());
    delete subprogram;
    CSCurrentScope->Remove(scope);
    return earlier;
}

CSSymTable *CSParseContext::BeginSubprogramBody(CSProcedureName *subprogram)
{
    CSSymTable *outer = CSCurrentScope;
    CSSymTable *own = subprogram ? subprogram->GetSymTable() : nullptr;
    if (!own)
        return OpenScope(), outer;
    own->ClearCacheForChild();
    own->SetParent(outer, 0);
    CSCurrentScope = own;
    m_subprogramStack.Add(subprogram);
    return outer;
}

void CSParseContext::EndSubprogramBody(CSProcedureName *subprogram, CSStatementArray *statements,
                                       const char *keyword, const char *designator,
                                       CSSymTable *outer)
{
    if (subprogram && subprogram->GetSymTable()) {
        CheckEndKeyword(subprogram->IsFunctionName() ? "FUNCTION" : "PROCEDURE", keyword);
        m_subprogramStack.RemoveAt(m_subprogramStack.GetUpperBound());
        if (m_subprogramStack.GetSize() == 0)
            m_pureReferencesReported.clear();
        subprogram->AddStatements(statements ? statements : new CSStatementArray);
        CheckEndLabel("Subprogram", subprogram->GetNameStr(), designator);
    } else {
        CSStatement::DeleteDropped(statements);
    }
    CheckRegionEnd();
    CSCurrentScope->SetParent(outer, 0);
    CSCurrentScope = CSCurrentScope->PopChild();
}

void CSParseContext::CheckRegionEnd()
{
    CheckEndOfRegion(CSCurrentScope, 1, 1, 0);
}

// ------------------------------------------------------------------- interface lists

void CSParseContext::DeclareInterfaceObjects(int objectClass, CStringArray *identifiers, int mode,
                                             CSType *subtype, int bus, CSExpr *value)
{
    if (!subtype) {
        delete identifiers;
        delete value;
        return;
    }
    const int kind = m_interfaceKind;
    const int writtenMode = mode != CSModeNone;
    if (bus && kind != kPortList) {
        ReportAtScanner(MsgBusOutsidePorts);
        bus = 0;
    }
    // LRM 93 4.3.2: the class a declaration gets when none is written.
    int defaulted = objectClass;
    if (defaulted == kClassNone) {
        if (kind == kPortList)
            defaulted = kClassSignal;
        else if (kind == kProcedureList && (mode == CSModeOut || mode == CSModeInout))
            defaulted = kClassVariable;
        else
            defaulted = kClassConstant;
    }
    if (subtype->IsFileType() && CSAllow87) {
        // VHDL-87 passes files as variables of mode IN or OUT.
        if (defaulted != kClassFile) {
            if (objectClass != kClassVariable && defaulted != kClassVariable)
                ReportAtScanner(MsgFile87Class);
            if (mode != CSModeNone && mode != CSModeIn && mode != CSModeOut)
                ReportAtScanner(MsgFile87Mode);
        } else if (mode != CSModeNone) {
            ReportAtScanner(MsgModeOnFile);
        }
        defaulted = kClassFile;
        mode = CSModeIn;
    } else if (defaulted == kClassFile && mode != CSModeNone) {
        ReportAtScanner(MsgModeOnFile);
    }
    if (mode == CSModeNone)
        mode = CSModeIn;
    switch (kind) {
    case kGenericList:
        if (mode != CSModeIn) {
            ReportAtScanner(MsgModeNotIn);
            mode = CSModeIn;
        }
        if (defaulted != kClassConstant) {
            ReportAtScanner(MsgGenericClass);
            defaulted = kClassConstant;
        }
        break;
    case kPortList:
        if (defaulted != kClassSignal) {
            ReportAtScanner(MsgPortClass);
            defaulted = kClassSignal;
        }
        break;
    case kFunctionList:
        if (mode != CSModeIn) {
            ReportAtScanner(MsgModeNotIn);
            mode = CSModeIn;
        }
        // LRM 93 2.1.1: a function reads constants, signals and files only.
        if (defaulted == kClassVariable) {
            ReportAtScanner(MsgFunctionVariable);
            defaulted = kClassConstant;
        }
        break;
    case kProcedureList:
        if (mode != CSModeIn && mode != CSModeOut && mode != CSModeInout) {
            ReportAtScanner(MsgProcedureMode);
            mode = CSModeIn;
        }
        // LRM 93 2.1.1.1: a constant parameter is only read.
        if (defaulted == kClassConstant && mode != CSModeIn) {
            ReportAtScanner(MsgConstantNotIn);
            mode = CSModeIn;
        }
        break;
    default:
        break;
    }
    const bool inSubprogramList = kind == kFunctionList || kind == kProcedureList;
    if (defaulted == kClassFile) {
        if (!inSubprogramList && kind == kNoInterface)
            ReportAtScanner(MsgFileOutsideSubprogram);
        if (!subtype->IsFileType())
            ReportAtScanner(MsgNotAFileType, subtype->GetNameStr());
    } else if (subtype->IsFileType()) {
        // A constant or signal of it is refused by the declaration below, with one message.
        ReportAtScanner(MsgFileTypeNotFileClass, subtype->GetNameStr());
    }
    if (value) {
        const char *refused = nullptr;
        if (mode == CSModeLinkage)
            refused = "Ports of mode LINKAGE";
        else if (inSubprogramList && defaulted == kClassSignal)
            refused = "Signal parameters";
        else if (defaulted == kClassFile || (defaulted == kClassVariable && mode != CSModeIn))
            refused = "Non-input Variable parameters";
        if (refused) {
            if (mode == CSModeLinkage)
                MsgNoDefaultAllowed.PrintExpr(value, refused);
            else
                ReportAtScanner(MsgNoDefaultAllowed, refused);
            delete value;
            value = nullptr;
        }
    }
    const int firstDeclared = m_formalList ? m_formalList->GetSize() : 0;
    switch (defaulted) {
    case kClassSignal:
        DeclareSignals(identifiers, subtype, bus ? CSGuardBus : CSGuardNone, value, mode, 1);
        break;
    case kClassConstant:
        DeclareConstants(identifiers, subtype, value,
                         kind == kGenericList ? kConstantGeneric : kConstantParameter);
        break;
    case kClassVariable:
        DeclareVariables(identifiers, subtype, value, 0, mode, 1);
        break;
    default:
        delete value;
        DeclareFiles(identifiers, subtype, nullptr, nullptr, 1);
        break;
    }
    // A subprogram's declaration and body conform only when written alike (LRM 93 2.7):
    // `b : integer` and `b : in integer` differ.
    for (int i = firstDeclared; inSubprogramList && m_formalList && i < m_formalList->GetSize();
         ++i)
        m_formalList->GetName(i)->MakeInterfaceForm(writtenMode, objectClass != kClassNone);
}

void CSParseContext::BeginInterfaceClause(CSFormalParams *&list, int kind)
{
    DiscardPendingFormals();
    delete list;
    m_formalList = list = new CSFormalParams;
    m_interfaceKind = kind;
}

void CSParseContext::EndInterfaceClause(CSFormalParams *&list)
{
    // Every interface object of the finished clause is declared; an empty list is dropped.
    if (list && list->GetSize() == 0) {
        delete list;
        list = nullptr;
    }
    for (int i = 0; list && i < list->GetSize(); ++i)
        CSCurrentScope->Add(list->GetName(i));
    m_formalList = nullptr;
    m_interfaceKind = kNoInterface;
}

void CSParseContext::BeginGenericClause()
{
    BeginInterfaceClause(m_generics, kGenericList);
}

void CSParseContext::EndGenericClause()
{
    EndInterfaceClause(m_generics);
}

void CSParseContext::BeginPortClause()
{
    BeginInterfaceClause(m_ports, kPortList);
}

void CSParseContext::EndPortClause()
{
    EndInterfaceClause(m_ports);
}

// ----------------------------------------------------------------------- components

void CSParseContext::BeginComponent(const char *name)
{
    CheckRedeclaration(name);
    OpenScope();
    DiscardPendingFormals();
    delete m_generics;
    delete m_ports;
    m_generics = m_ports = nullptr;
}

void CSParseContext::EndComponent(const char *name)
{
    DiscardPendingFormals();
    CheckRegionEnd();
    CSSymTable *scope = CSCurrentScope;
    CSCurrentScope = scope->PopChild();
    auto *component = new CSComponentName(name);
    component->SetGenerics(m_generics);
    component->SetPorts(m_ports);
    component->SetSymTable(scope);
    m_generics = m_ports = nullptr;
    CSCurrentScope->Add(component);
}

void CSParseContext::DiscardPendingFormals()
{
    // The objects of a list still being collected were never declared in a region; a generic
    // or port list broken off so goes with them (a subprogram's goes with the subprogram).
    for (int i = 0; m_formalList && i < m_formalList->GetSize(); ++i)
        delete m_formalList->GetName(i);
    for (CSFormalParams **list : {&m_generics, &m_ports}) {
        if (m_formalList && *list == m_formalList) {
            delete *list;
            *list = nullptr;
        }
    }
    m_formalList = nullptr;
    m_interfaceKind = kNoInterface;
}

void CSParseContext::AbandonSubprogram()
{
    if (!m_subprogram)
        return;
    DiscardPendingFormals();
    // Leave the subprogram's region with the regions opened inside it. Regions opened after
    // it on another path (a subprogram declaration broken off and never left) belong to
    // constructs still being read: they stay, and so does the stale region.
    CSSymTable *scope = m_subprogram->GetSymTable();
    CSSymTable *within = CSCurrentScope;
    while (within && within != scope)
        within = within->GetParent();
    if (within) {
        while (CSCurrentScope != scope)
            CSCurrentScope = CSCurrentScope->PopChild();
        CSCurrentScope = scope->PopChild();
    }
    delete m_subprogram; // with its formal list
    m_subprogram = nullptr;
}

void CSParseContext::RecoverDeclarativeItem()
{
    CSSymTable::SetFakeScope(nullptr);
    // The item dropped may be a subprogram specification whose interface list was broken:
    // its region is the current one, and the next item belongs to the enclosing region.
    AbandonSubprogram();
    DiscardGroupParts();
}

void CSParseContext::DropPendingInterface()
{
    AbandonSubprogram();
    DiscardPendingFormals();
    // Lists that no entity or component took: those of block headers, or of a header the
    // parse abandoned.
    delete m_generics;
    delete m_ports;
    m_generics = m_ports = nullptr;
}
