// Constants, generics, loop, generate and constant parameters: static tests, printing and
// the archive records.
#include "VhdlTypes/CSConstant.h"

#include "Common/CSError.h"
#include "Expressions/CSExpr.h"
#include "VhdlTypes/CSType.h"

// Registers the constant family for archiving and gives CSConstant its static test, its deferred
// test and its printing. CSGeneric and CSGenerateParam clear their elaborated mark after loading
// because it is never stored. A loaded generic or generate parameter therefore counts as locally
// static only after elaboration sets the mark again.
IMPLEMENT_SERIAL(CSConstant, CSName, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSGeneric, CSConstant, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSLoopParam, CSConstant, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSGenerateParam, CSConstant, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSConstantParam, CSConstant, VERSIONABLE_SCHEMA | 1)

int CSConstant::IsLocallyStatic() const
{
    const CSType *type = GetType();
    const CSExpr *value = GetDefaultValue();
    // All four must hold: a type, a locally static type, a default value and a locally static
    // value; a missing type or value gives 0.
    return type && type->IsLocallyStatic() && value && value->IsLocallyStatic() ? 1 : 0;
}

int CSConstant::IsDeferredConstant() const
{
    // An alias, or a constant without a value, counts as deferred.
    return IsAlias() || !GetDefaultValue() ? 1 : 0;
}

void CSConstant::PrintVhdl(std::ostream &out, int indent) const
{
    if (IsAlias()) {
        PrintObjectAlias(out, indent, ":");
        return;
    }
    // Only an object of exactly CSConstant prints here; subclasses that inherit this method print
    // nothing.
    if (GetRuntimeClass() != RUNTIME_CLASS(CSConstant))
        return;
    PrintObjectDeclaration(out, indent, "CONSTANT ", "", true);
}

void CSGeneric::Serialize(CArchive &archive)
{
    CSConstant::Serialize(archive);
    if (archive.IsStoring()) {
        archive << m_vital;
        return;
    }
    archive >> m_vital;
    m_elaborated = 0;
}

void CSGenerateParam::Serialize(CArchive &archive)
{
    CSConstant::Serialize(archive);
    if (archive.IsLoading())
        m_elaborated = 0;
}
