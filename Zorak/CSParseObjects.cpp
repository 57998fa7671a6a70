// Object declarations (LRM 93 4.3.1): constants with the completion of deferred constants,
// signals, variables and shared variables, files in both forms, and the interface objects
// that the same rules make for interface lists.
#include <cstring>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSQualifiedExpr.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSVariable.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseTypes.h"
#include "Zorak/CSParserEngine.h"

namespace {

const CSError MsgMissingInitializer(CSErr_Error, "CSVHDL0041",
                                    "Missing initializer. A deferred constant is only allowed in "
                                    "a package declaration");
const CSError MsgInitializerType(CSErr_Error, "CSVHDL0043", "Initializer is not of type '%s'");
const CSError MsgDeferredSubtype(CSErr_Error, "CSVHDL0044",
                                 "Subtype '%s' expected for the deferred constant. Got '%s'");
const CSError MsgDeferredBeforeFull(CSErr_Error, "CSVHDL0310",
                                    "Deferred constant '%s' used before its full declaration; "
                                    "only a default expression of an interface list may name "
                                    "it there");
const CSError MsgUnresolvedGuarded(CSErr_Error, "CSVHDL0045",
                                   "Type '%s' involved in a guarded signal must be a resolved "
                                   "signal");
const CSError MsgFileMode93(CSErr_Error, "CSVHDL0056",
                            "MODE (IN or OUT) not allowed on FILE declaration: Try using -87 flag "
                            "to allow this form");
const CSError MsgOpenInfoOnParameter(CSErr_Error, "CSVHDL0263",
                                     "File-open information not allowed on a parameter of FILE "
                                     "type");
const CSError MsgFileInPureFunction(CSErr_Error, "CSVHDL0309",
                                    "FILE declared in the PURE function '%s'");
const CSError MsgSharedInside(CSErr_Error, "CSVHDL0267",
                              "SHARED variables are not allowed in subprograms and processes");
const CSError MsgMustBeShared(CSErr_Error, "CSVHDL0268",
                              "VARIABLE declarations outside subprograms and processes must be "
                              "SHARED");
const CSError MsgVariableOfFile(CSErr_Error, "CSVHDL0296",
                                "A VARIABLE can't be of FILE type '%s'. Declare a FILE object");
const CSError MsgFile87Form(CSErr_Error, "CSVHDL0270",
                            "Invalid FILE declaration for VHDL'93. Try using -87 flag to allow "
                            "this form");
const CSError MsgOpenWith87Form(CSErr_Error, "CSVHDL0273",
                                "file OPEN information not expected using 87 style FILE "
                                "declaration");

// FILE_OPEN_KIND'POS of READ_MODE and WRITE_MODE.
constexpr int kReadMode = 0;
constexpr int kWriteMode = 1;

const char *IdentifierAt(const CStringArray *identifiers, int i)
{
    return CSStringHash::Get(identifiers->GetAt(i));
}

int IdentifierCount(const CStringArray *identifiers)
{
    return identifiers ? identifiers->GetSize() : 0;
}

// The common rule of initial values (LRM 93 4.3.1): the value finished against the
// subtype; false after CSVHDL0043 (the value is then deleted). A subprogram parameter's
// default keeps the form it was written in, which a body repeating the declaration must
// write alike (LRM 93 2.7); a folded copy reports what folding finds (a value outside the
// subtype, a division by zero) as for any other value.
bool TakeInitialValue(CSExpr *&value, const CSType *subtype, bool keepWritten = false)
{
    if (!value)
        return true;
    TheParseContext.FinalizeExpression(value, subtype, keepWritten ? 0 : 1, 1);
    if (keepWritten && !value->IsBad() && value->GetType()) {
        CSExpr *folded = value->Dup();
        CSExpr::EVALStatic(folded);
        delete folded;
    }
    // An erroneous value was reported already, and so was one left without type, but for a
    // literal that the subtype does not have (an enumeration literal of another type).
    if (value->IsBad() || (!value->GetType() && !value->IsLiteral()) ||
        (value->GetType() && value->GetBaseType() == subtype->GetBaseType()))
        return true;
    MsgInitializerType.PrintExpr(value, subtype->GetNameStr());
    delete value;
    value = nullptr;
    return false;
}

// A type conversion or a qualified expression: its type mark gives its value's subtype,
// with the bounds and checks that come with it (LRM 93 7.3.4, 7.3.5), which the subtype
// of the object that it initializes must not replace.
bool HasOwnTypeMark(const CSExpr *value)
{
    return value->IsTypeConversion() || dynamic_cast<const CSQualifiedExpr *>(value);
}

// The first object takes the value itself, every later one a copy.
CSExpr *ValueFor(CSExpr *value, int index)
{
    return value && index > 0 ? value->Dup() : value;
}

// One object per identifier, made by make(name) after the redeclaration check and handed
// to place; the first takes the value, every later one a copy. The list is deleted, and the
// value when no object took it.
template <class Make, class Place>
void DeclareEach(CStringArray *identifiers, CSExpr *value, Make make, Place place)
{
    int used = 0;
    for (int i = 0; i < IdentifierCount(identifiers); ++i) {
        const char *name = IdentifierAt(identifiers, i);
        TheParseContext.CheckRedeclaration(name);
        CSName *object = make(name);
        object->SetDefaultValue(ValueFor(value, used++));
        place(object);
    }
    if (used == 0)
        delete value;
    delete identifiers;
}

// An incomplete subtype: reported, true.
bool RefusedAsIncomplete(const CSType *subtype)
{
    if (!subtype->IsIncompleteType())
        return false;
    ReportAtScanner(MsgIncompleteHere);
    return true;
}

// An object of an unconstrained subtype that is no interface object: reported, true.
bool RefusedAsUnconstrained(const CSType *subtype, int interface)
{
    if (interface || !subtype->IsUnConstrained())
        return false;
    ReportAtScanner(MsgUnconstrainedObject, subtype->GetNameStr());
    return true;
}

// What a refused declaration was given.
void DropDeclaration(CStringArray *identifiers, CSExpr *value)
{
    delete value;
    delete identifiers;
}

// An incomplete subtype, or one that holds a file or access type: reported, true.
bool RefusedForConstantOrSignal(const CSType *subtype)
{
    if (RefusedAsIncomplete(subtype))
        return true;
    const char *inner = subtype->HasFileType() ? subtype->HasFileType() : subtype->HasAccessType();
    if (inner) {
        ReportAtScanner(MsgHasFileOrAccess, subtype->GetNameStr());
        return true;
    }
    return false;
}

// A variable of a file type (LRM 93 4.3.1.3); a parameter of one is refused by its interface
// declaration: reported, true.
bool RefusedForVariable(const CSType *subtype, int interface)
{
    if (interface || !subtype->HasFileType())
        return false;
    ReportAtScanner(MsgVariableOfFile, subtype->GetNameStr());
    return true;
}

CSArchitecture *CurrentArchitecture()
{
    if (CSCurrentUnit && CSCurrentUnit->GetType() == CSUnitArchitecture)
        return static_cast<CSArchitecture *>(CSCurrentUnit);
    return nullptr;
}

// A constant declared without value, not an alias or another kind of constant.
const CSConstant *DeferredConstant(const CSSymbol *symbol)
{
    // Exactly a constant: no generic, parameter or loop constant.
    if (!symbol || symbol->GetRuntimeClass() != RUNTIME_CLASS(CSConstant))
        return nullptr;
    const auto *constant = static_cast<const CSConstant *>(symbol);
    if (constant->IsAlias() || !constant->IsDeferredConstant())
        return nullptr;
    return constant;
}

} // namespace

void CSParseContext::AppendFormal(CSName *object)
{
    if (m_formalList)
        m_formalList->Add(new CSFormalParam(object));
    else
        delete object;
}

bool CSParseContext::CompletesDeferredConstants() const
{
    return CSCurrentUnit && CSCurrentUnit->GetType() == CSUnitPackageBody &&
           CSCurrentScope->GetParent() == CSCurrentUnit->GetSymbolTable() && !InSubprogram();
}

// ---------------------------------------------------------------------------- constants

void CSParseContext::CheckDeferredConstantUse(const CSSymbol *symbol) const
{
    if (!DeferredConstant(symbol) || m_interfaceKind != kNoInterface || !CSCurrentUnit ||
        !CSCurrentUnit->IsPackageUnit())
        return;
    // The package's region as the unit holds it: a body completes its own copy of it, which
    // a simple name finds; an expanded name finds the declaration in the package itself.
    // Deferred constants of other packages have their values in their bodies' archives.
    const char *name = symbol->GetNameStr();
    const CSSymbol *own = CSCurrentUnit->GetSymbolTable()->IsSymbolDefined(name, -1, 0);
    const CSSymTable *package = m_primaryUnit ? m_primaryUnit->GetSymbolTable() : nullptr;
    const bool declaredHere =
        own == symbol || (package && package->IsSymbolDefined(name, -1, 0) == symbol);
    if (declaredHere && DeferredConstant(own))
        ReportAtScanner(MsgDeferredBeforeFull, name);
}

void CSParseContext::DeclareConstants(CStringArray *identifiers, CSType *subtype, CSExpr *value,
                                      int kind)
{
    const bool inPackage = CSCurrentUnit && CSCurrentUnit->GetType() == CSUnitPackage;
    bool refused = !subtype;
    if (!refused && kind == kConstantObject && !value && !inPackage) {
        ReportAtScanner(MsgMissingInitializer);
        refused = true;
    }
    refused = refused || RefusedForConstantOrSignal(subtype) ||
              !TakeInitialValue(value, subtype, kind == kConstantParameter);
    if (refused) {
        delete value;
        delete identifiers;
        return;
    }
    if (value && !HasOwnTypeMark(value))
        value->SetType(subtype);
    const bool completing = kind == kConstantObject && CompletesDeferredConstants();
    int used = 0;
    for (int i = 0; i < IdentifierCount(identifiers); ++i) {
        const char *name = IdentifierAt(identifiers, i);
        CSSymbol *earlier =
            completing ? CSCurrentUnit->GetSymbolTable()->IsSymbolDefined(name, -1, 0) : nullptr;
        auto *constant = dynamic_cast<CSConstant *>(earlier);
        if (constant && constant->GetRuntimeClass() == RUNTIME_CLASS(CSConstant) &&
            !constant->IsAlias()) {
            // LRM 93 4.3.1.1: the full declaration of a deferred constant; a constant with a
            // value already has its full declaration.
            if (!constant->IsDeferredConstant())
                ReportAtScanner(MsgRedeclared, name);
            else if (constant->GetType() != subtype)
                ReportAtScanner(MsgDeferredSubtype, constant->GetType()->GetNameStr(),
                                subtype->GetNameStr());
            else {
                constant->SetDefaultValue(ValueFor(value, used++));
                constant->MarkBodyCompleted();
            }
            continue;
        }
        CheckRedeclaration(name);
        CSConstant *made = kind == kConstantGeneric     ? new CSGeneric(name, subtype)
                           : kind == kConstantParameter ? new CSConstantParam(name, subtype)
                                                        : new CSConstant(name, subtype);
        made->SetDefaultValue(ValueFor(value, used++));
        if (kind == kConstantObject)
            CSCurrentScope->Add(made);
        else
            AppendFormal(made);
    }
    if (used == 0)
        delete value;
    delete identifiers;
}

// ------------------------------------------------------------------------------ signals

void CSParseContext::DeclareSignals(CStringArray *identifiers, CSType *subtype, int guardKind,
                                    CSExpr *value, int mode, int interface)
{
    if (!subtype || RefusedForConstantOrSignal(subtype) ||
        RefusedAsUnconstrained(subtype, interface) || !TakeInitialValue(value, subtype))
        return DropDeclaration(identifiers, value);
    auto kind = static_cast<CSSignalGuardKind>(guardKind);
    if (kind != CSGuardNone) {
        if (const char *unresolved = subtype->FindNonResolvedScalar()) {
            ReportAtScanner(MsgUnresolvedGuarded, unresolved);
            kind = CSGuardNone;
        }
    }
    DeclareEach(
        identifiers, value,
        [&](const char *name) -> CSName * {
            if (interface)
                return new CSPort(name, subtype, static_cast<CSPortMode>(mode), kind);
            return new CSSignal(name, subtype, kind);
        },
        [&](CSName *signal) {
            interface ? AppendFormal(signal) : (void)CSCurrentScope->Add(signal);
        });
}

// ---------------------------------------------------------------------------- variables

void CSParseContext::DeclareVariables(CStringArray *identifiers, CSType *subtype, CSExpr *value,
                                      int shared, int mode, int interface)
{
    if (!subtype || RefusedAsIncomplete(subtype) || RefusedAsUnconstrained(subtype, interface) ||
        RefusedForVariable(subtype, interface) ||
        !TakeInitialValue(value, subtype, interface != 0))
        return DropDeclaration(identifiers, value);
    // Elaboration makes the access values of an architecture's variables at its start.
    if (!interface && subtype->IsAccessType() && value && !value->IsNullExpr() && !InSubprogram())
        if (CSArchitecture *architecture = CurrentArchitecture())
            architecture->SetAccessInElabSection();
    DeclareEach(
        identifiers, value,
        [&](const char *name) -> CSName * {
            if (interface)
                return new CSVariableParam(name, subtype, static_cast<CSPortMode>(mode));
            if (shared)
                return new CSSharedVariable(name, subtype);
            return new CSVariable(name, subtype);
        },
        [&](CSName *variable) {
            interface ? AppendFormal(variable) : (void)CSCurrentScope->Add(variable);
        });
}

void CSParseContext::CheckSharedVariable(int shared, int place)
{
    if (place && !shared)
        ReportAtScanner(MsgMustBeShared);
    else if (!place && shared)
        ReportAtScanner(MsgSharedInside);
}

// -------------------------------------------------------------------------------- files

void CSParseContext::DeclareFiles(CStringArray *identifiers, CSType *subtype, CSExpr *openKind,
                                  CSExpr *logicalName, int interface)
{
    bool refused = !subtype || RefusedAsIncomplete(subtype);
    if (!refused && !interface && !subtype->IsFileType()) {
        ReportAtScanner(MsgNotAFileType, subtype->GetNameStr());
        refused = true;
    }
    if (!refused && logicalName) {
        FinalizeExpression(logicalName, CSSymTable::StringType, 1, 1);
        if (!logicalName->IsBad() && logicalName->GetBaseType() != CSSymTable::StringType) {
            MsgInitializerType.PrintExpr(logicalName, "string");
            refused = true;
        }
        if (!refused && openKind) {
            FinalizeExpression(openKind, CSSymTable::FileOpenKind, 1, 1);
            if (!openKind->IsBad() && openKind->GetBaseType() != CSSymTable::FileOpenKind) {
                MsgInitializerType.PrintExpr(openKind, "file_open_kind");
                refused = true;
            }
        } else if (!refused) {
            openKind = new CSEnumLit(CSSymTable::FileOpenKind, kReadMode);
        }
        // Elaboration opens an architecture's files at its start.
        if (!refused && !interface && !InSubprogram())
            if (CSArchitecture *architecture = CurrentArchitecture())
                architecture->SetFilesInElabSection();
    } else if (!logicalName && openKind && !interface) {
        // Without a logical name the open kind says nothing (LRM 93 4.3.1.4).
        delete openKind;
        openKind = nullptr;
    }
    if (refused) {
        delete openKind;
        delete logicalName;
        delete identifiers;
        return;
    }
    // A pure function opens no file (LRM 93 2.2): it declares none.
    if (!interface)
        if (const CSProcedureName *function = InnermostPureFunction())
            ReportAtScanner(MsgFileInPureFunction, function->GetNameStr());
    const bool openInformation = logicalName || openKind;
    int used = 0;
    for (int i = 0; i < IdentifierCount(identifiers); ++i) {
        const char *name = IdentifierAt(identifiers, i);
        CheckRedeclaration(name);
        if (interface) {
            AppendFormal(new CSFileNameParam(name, subtype));
            if (openInformation)
                ReportAtScanner(MsgOpenInfoOnParameter);
            continue;
        }
        auto *file = new CSFileName(name, subtype);
        file->SetFileName(ValueFor(logicalName, used));
        file->SetOpenKind(ValueFor(openKind, used));
        ++used;
        CSCurrentScope->Add(file);
    }
    if (used == 0) {
        delete openKind;
        delete logicalName;
    }
    delete identifiers;
}

void CSParseContext::DeclareFiles87(CStringArray *identifiers, CSType *subtype, int mode,
                                    CSExpr *logicalName)
{
    if (!CSAllow87)
        ReportAtScanner(MsgFile87Form);
    const int kind = mode == CSModeOut ? kWriteMode : kReadMode;
    DeclareFiles(identifiers, subtype, new CSEnumLit(CSSymTable::FileOpenKind, kind), logicalName,
                 0);
}

void CSParseContext::ReportFileDeclarationForm()
{
    ReportAtScanner(CSAllow87 ? MsgOpenWith87Form : MsgFileMode93);
}
