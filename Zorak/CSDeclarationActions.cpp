// Helpers and state of the grammar's actions for declarations.
#include "Zorak/CSDeclarationActions.h"

#include "Expressions/CSLiteral.h"
#include "Platform/ClassCast.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordType.h"
#include "Zorak/CSGrammarActions.h"
#include "Zorak/CSParseContext.h"

// EndRecordType checks the END label against this identifier.
const char *CurrentTypeName = nullptr;
CSType *CurrentPhysicalType = nullptr;
CSRecordType *CurrentRecordType = nullptr;
CSExpr *FileOpenKind = nullptr;
// -1 means no VHDL-87 mode. Both TakeFileOpenInformation and DeclareFileObjects reset it, so one
// declaration's mode never reaches the next.
int FileMode87 = -1;

CStringArray *AppendName(CStringArray *list, const char *name)
{
    // A null name still returns the list, so a rule can keep building the list past an erroneous
    // element.
    if (!list)
        list = new CStringArray;
    if (name)
        list->Add(name);
    return list;
}

CSTypeArray *AppendType(CSTypeArray *list, CSType *type)
{
    if (!list)
        list = new CSTypeArray;
    if (type)
        list->Add(type);
    return list;
}

CSType *TypeMarkOf(CSSymbol *symbol)
{
    // Aliases are followed before the type test, so an alias of a type yields the type itself.
    CSSymbol *resolved = symbol ? ResolveAliasSymbol(symbol) : nullptr;
    return resolved && resolved->IsType() ? static_cast<CSType *>(resolved) : nullptr;
}

CSProcedureName *SubprogramOf(CSSymbol *symbol)
{
    return CLASS_CAST(CSProcedureName, symbol);
}

CSExpr *WrittenValue(CSExpr *value)
{
    if (value)
        return value;
    auto *placeholder = new CSNullExpr;
    placeholder->MakeBad();
    return placeholder;
}

void DeclareIncompleteType(const char *name)
{
    TheParseContext.CheckRedeclaration(name);
    new CSIncompleteType(name, CSCurrentScope);
}

void EndRecordType(const char *label)
{
    TheParseContext.CheckRegionEnd();
    // The record's region is closed before the end label is checked.
    CSCurrentScope = CSCurrentScope->PopChild();
    TheParseContext.CheckEndLabel("Record", CurrentTypeName, label);
}

void DeclareSubtype(const char *name, CSSymbol *resolution, CSType *mark, CSExpr *constraint)
{
    CSType *subtype = TheParseContext.MakeSubtypeIndication(mark, constraint, name, resolution);
    TheParseContext.SetResolutionFunction(subtype, resolution);
}

CSType *MakeResolvedSubtype(CSSymbol *resolution, CSType *mark, CSExpr *constraint)
{
    CSType *subtype = TheParseContext.MakeSubtypeIndication(mark, constraint, nullptr, resolution);
    TheParseContext.SetResolutionFunction(subtype, resolution);
    return subtype;
}

void SetFileOpenKind(CSExpr *openKind)
{
    // Setting the same pointer again keeps it alive; only a different leftover expression is
    // deleted.
    if (FileOpenKind != openKind)
        delete FileOpenKind;
    FileOpenKind = openKind;
}

CSExpr *TakeFileOpenInformation(int mode, CSExpr *logicalName)
{
    FileMode87 = -1;
    // A mode written beside an OPEN kind is reported. Without an OPEN kind, mode 1 or 2 selects
    // the VHDL-87 form, while mode 0 leaves -1 and the newer form.
    if (FileOpenKind && mode)
        TheParseContext.ReportFileDeclarationForm();
    else if (!FileOpenKind && (mode == 1 || mode == 2))
        FileMode87 = mode;
    return logicalName;
}

void DeclareFileObjects(CStringArray *identifiers, CSType *subtype, CSExpr *logicalName)
{
    // FileMode87 is nonnegative only when TakeFileOpenInformation chose the VHDL-87 form for this
    // same declaration.
    if (FileMode87 >= 0)
        TheParseContext.DeclareFiles87(identifiers, subtype, FileMode87, logicalName);
    else
        TheParseContext.DeclareFiles(identifiers, subtype, FileOpenKind, logicalName, 0);
    // Cleared without being deleted, so the next SetFileOpenKind finds null and deletes nothing.
    FileOpenKind = nullptr;
    FileMode87 = -1;
}
