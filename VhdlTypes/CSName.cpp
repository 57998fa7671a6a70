// The name base: type, value, copying and the archive record.
#include "VhdlTypes/CSName.h"

#include "Common/CSError.h"
#include "Expressions/CSExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSType.h"

IMPLEMENT_SERIAL(CSName, CSSymbol, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSUnknownName, CSName, VERSIONABLE_SCHEMA | 1)

CSName::CSName() = default;

CSName::CSName(const char *name, CSType *type) : CSSymbol(name), m_type(type)
{
    MakeName();
}

CSName::CSName(const CSName &other)
    : CSSymbol(other), m_type(CSMapWhileDuplicating(other.m_type)),
      m_value(other.m_value ? other.m_value->Dup() : nullptr)
{
}

CSName::~CSName()
{
    delete m_value;
}

void CSName::Elaborate(CSElabInfo *info)
{
    CSINTERR("not yet elaborated");
}

CSType *CSName::GetBaseType() const
{
    return m_type ? m_type->GetBaseType() : nullptr;
}

void CSName::SetDefaultValue(CSExpr *value)
{
    if (value != m_value)
        delete m_value;
    m_value = value;
}

void CSName::Serialize(CArchive &archive)
{
    CSSymbol::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_type);
        archive.WriteObject(m_value);
        return;
    }
    CSReadSymbolRef(archive, m_type);
    archive >> m_value;
}
