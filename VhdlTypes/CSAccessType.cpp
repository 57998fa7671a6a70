// Access, file and incomplete types: predefined operations, printing, copying and the
// archive records; the patching of places that hold an incomplete type.
#include "VhdlTypes/CSAccessType.h"

#include <string>

#include "Common/CSError.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSVariable.h"
#include "VhdlTypes/VhdlTypesInternal.h"

// Builds access, file and incomplete types, sets each one's type flag and adds it to the scope
// given to its constructor. A type that is not a subtype also gets its predefined operations
// declared in that scope through VhdlTypesImplicitOps. Copying maps the designated or full type
// through CSMapWhileDuplicating, and printing writes one VHDL declaration line. Serialize writes
// the CSType part first and then the designated or full type as a symbol reference. An incomplete
// type keeps a list of type-pointer slots recorded by AddRef, and SetFinalType writes the full
// type into each of them and drops the list, so slots must be recorded before SetFinalType is
// called.
IMPLEMENT_SERIAL(CSAccessType, CSType, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSFileType, CSType, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSIncompleteType, CSType, VERSIONABLE_SCHEMA | 1)

// ---------------------------------------------------------------------------------------
// CSAccessType

CSAccessType::CSAccessType(const char *name, CSSymTable *scope, CSType *parent, CSType *designated)
    : CSType(name, parent), m_designated(designated)
{
    SetTypeFlag(CSTypeAccess);
    // With a null scope only the type flag is set: the type is neither added to a scope nor given
    // operations.
    if (!scope)
        return;
    scope->Add(this);
    if (!IsSubType())
        MakeImplicitFunctions(scope);
}

// m_elaborating keeps its default null, so a copy never starts out marked as being elaborated.
CSAccessType::CSAccessType(const CSAccessType &other)
    : CSType(other), m_designated(CSMapWhileDuplicating(other.m_designated))
{
}

void CSAccessType::MakeImplicitFunctions(CSSymTable *scope)
{
    // Both operators take two operands of this type and return BOOLEAN; deallocate takes one INOUT
    // variable of this type and has a null result type, so it is a procedure.
    VhdlTypesImplicitOps ops(scope);
    ops.Operator("=", {this, this}, CSSymTable::BooleanType);
    ops.Operator("/=", {this, this}, CSSymTable::BooleanType);
    // LRM 93 3.3.2
    ops.Subprogram("deallocate", {ops.Param(new CSVariableParam("p", this, CSModeInout))}, nullptr);
}

void CSAccessType::PrintVhdl(std::ostream &out, int indent) const
{
    CSType::PrintVhdl(out, indent);
    out << "ACCESS " << CSSymbol::NameOf(m_designated) << ";" << std::endl;
}

void CSAccessType::Serialize(CArchive &archive)
{
    CSType::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_designated);
        return;
    }
    CSReadSymbolRef(archive, m_designated);
    // The mark is never stored, so it is cleared on loading; otherwise IsAccessTypeElaborating
    // could report a recursion that is not in progress.
    m_elaborating = nullptr;
}

// ---------------------------------------------------------------------------------------
// CSFileType

CSFileType::CSFileType(const char *name, CSSymTable *scope, CSType *parent, CSType *designated)
    : CSType(name, parent), m_designated(designated)
{
    SetTypeFlag(CSTypeFile);
    if (!scope)
        return;
    scope->Add(this);
    if (!IsSubType())
        MakeImplicitFunctions(scope);
}

CSFileType::CSFileType(const CSFileType &other)
    : CSType(other), m_designated(CSMapWhileDuplicating(other.m_designated))
{
}

void CSFileType::MakeImplicitFunctions(CSSymTable *scope)
{
    // LRM 93 3.4.1
    VhdlTypesImplicitOps ops(scope);
    // Each formal is built once and then shared by several declarations below; the file formal,
    // for example, appears in all six.
    CSName *file = ops.Param(new CSFileNameParam("f", this));
    CSName *externalName = ops.Param(new CSConstantParam("external_name", CSSymTable::StringType));
    // The status is returned to the caller: a variable of mode OUT (LRM 93 3.4.1).
    CSName *status =
        ops.Param(new CSVariableParam("status", CSSymTable::FileOpenStatus, CSModeOut));
    CSName *openKind = ops.Param(new CSConstantParam("open_kind", CSSymTable::FileOpenKind));
    // The default OPEN_KIND is the literal at position 0 of FILE_OPEN_KIND; while that type is
    // null the parameter gets no default.
    if (CSSymTable::FileOpenKind)
        openKind->SetDefaultValue(new CSEnumLit(CSSymTable::FileOpenKind, 0));
    // There are two distinct formals named value: read's is an OUT variable, and write's is an IN
    // constant.
    CSName *readValue = ops.Param(new CSVariableParam("value", m_designated, CSModeOut));
    CSName *writtenValue = ops.Param(new CSConstantParam("value", m_designated));
    // A value of an unconstrained array type is read with its length.
    CSName *length = nullptr;
    // Only an unconstrained array element type, such as FILE OF STRING, gives read the extra OUT
    // length; a null designated type gives the two-parameter read.
    if (m_designated && m_designated->IsArrayType() && m_designated->IsUnConstrained())
        length = ops.Param(new CSVariableParam("length", CSSymTable::NaturalType, CSModeOut));

    ops.Subprogram("endfile", {file}, CSSymTable::BooleanType);
    ops.Subprogram("file_close", {file}, nullptr);
    ops.Subprogram("write", {file, writtenValue}, nullptr);
    if (length)
        ops.Subprogram("read", {file, readValue, length}, nullptr);
    else
        ops.Subprogram("read", {file, readValue}, nullptr);
    // There are two file_open overloads, one without the status and one with the status as its
    // first formal.
    ops.Subprogram("file_open", {file, externalName, openKind}, nullptr);
    ops.Subprogram("file_open", {status, file, externalName, openKind}, nullptr);
}

void CSFileType::PrintVhdl(std::ostream &out, int indent) const
{
    CSType::PrintVhdl(out, indent);
    out << "FILE OF " << CSSymbol::NameOf(m_designated) << ";" << std::endl;
}

void CSFileType::Serialize(CArchive &archive)
{
    CSType::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_designated);
        return;
    }
    CSReadSymbolRef(archive, m_designated);
}

// ---------------------------------------------------------------------------------------
// CSIncompleteType

CSIncompleteType::CSIncompleteType(const char *name, CSSymTable *scope) : CSType(name, nullptr)
{
    SetTypeFlag(CSTypeIncomplete);
    if (scope)
        scope->Add(this);
}

// m_places is not copied, so a copy has no slots to patch, and only the original patches the slots
// recorded on it.
CSIncompleteType::CSIncompleteType(const CSIncompleteType &other)
    : CSType(other), m_final(CSMapWhileDuplicating(other.m_final))
{
}

CSIncompleteType::~CSIncompleteType()
{
    delete m_places;
}

// The list is made on the first call; duplicates are not checked, so a slot that is added twice is
// written twice.
void CSIncompleteType::AddRef(CSType **place)
{
    if (!m_places)
        m_places = new CArray<CSType **, CSType **>;
    m_places->Add(place);
}

void CSIncompleteType::SetFinalType(CSType *full)
{
    m_final = full;
    // The loop runs from the upper bound down to 0, so three slots are written at indexes 2, 1 and
    // 0; with no list the start is -1 and nothing is written.
    for (int i = m_places ? m_places->GetUpperBound() : -1; i >= 0; --i)
        *m_places->GetAt(i) = full;
    // The list is gone afterwards, so a slot recorded later is patched only by another
    // SetFinalType call.
    delete m_places;
    m_places = nullptr;
}

void CSIncompleteType::Invalidate()
{
    // A type named T, for example, is renamed T(obsolete).
    SetName((std::string(CSSymbol::NameOf(this)) + "(obsolete)").c_str());
}

void CSIncompleteType::PrintVhdl(std::ostream &out, int indent) const
{
    // The incomplete declaration is printed directly instead of through CSType::PrintVhdl, which
    // the access and file types call.
    IndentVhdl(out, indent);
    out << "TYPE " << CSSymbol::NameOf(this) << ";" << std::endl;
}

void CSIncompleteType::Serialize(CArchive &archive)
{
    // The places are not written, so a loaded incomplete type has no slots to patch until AddRef
    // records new ones.
    CSType::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_final);
        return;
    }
    CSReadSymbolRef(archive, m_final);
}
