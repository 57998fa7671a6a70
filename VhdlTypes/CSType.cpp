// The type base: parent chain, archive record, type lists and signature matching.
#include "VhdlTypes/CSType.h"

#include "Common/CSError.h"
#include "VhdlBase/CSSymTable.h"

IMPLEMENT_SERIAL(CSType, CSSymbol, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSTypeArray, CSSymbolArray, 1)

namespace {

const CSType *BaseOf(const CSType *type)
{
    return type ? type->GetBaseType() : nullptr;
}

} // namespace

CSType::CSType() = default;

CSType::CSType(const char *name, CSType *parent)
    : CSSymbol(name), m_parent(parent), m_resolution(parent ? parent->m_resolution : nullptr)
{
    MakeType();
}

CSType::CSType(const CSType &other)
    : CSSymbol(other), m_parent(CSMapWhileDuplicating(other.m_parent)),
      m_resolution(CSMapWhileDuplicating(other.m_resolution)), m_typeFlags(other.m_typeFlags)
{
}

CSEntityTag CSType::GetEntityTag() const
{
    if (!m_parent)
        return CSTagType;
    const char *name = GetNameStr();
    return name && name[0] == '\'' ? CSTagNone : CSTagSubtype;
}

CSType *CSType::GetBaseType() const
{
    const CSType *type = this;
    while (type->m_parent)
        type = type->m_parent;
    return const_cast<CSType *>(type);
}

int CSType::IsSubTypeOf(const CSType *type) const
{
    for (const CSType *link = this; link; link = link->m_parent) {
        if (link == type)
            return 1;
    }
    return 0;
}

void CSType::SetBaseType(CSType *parent, CSSymbol *resolution)
{
    m_parent = parent;
    m_resolution = resolution;
}

void CSType::Serialize(CArchive &archive)
{
    CSSymbol::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_parent);
        CSWriteSymbolRef(archive, m_resolution);
        archive << m_typeFlags;
        return;
    }
    CSReadSymbolRef(archive, m_parent);
    CSReadSymbolRef(archive, m_resolution);
    archive >> m_typeFlags;
}

CSTypeArray *CSTypeArray::Dup() const
{
    auto *copy = new CSTypeArray;
    for (int i = 0; i < GetSize(); ++i)
        copy->Add(CSMapWhileDuplicating(GetAt(i)));
    return copy;
}

CSSignature::CSSignature(CSTypeArray *types, const CSType *result)
    : m_argTypes(types), m_returnType(BaseOf(result))
{
    for (int i = 0; m_argTypes && i < m_argTypes->GetSize(); ++i)
        m_argTypes->SetAt(i, m_argTypes->GetAt(i) ? m_argTypes->GetAt(i)->GetBaseType() : nullptr);
}

CSSignature::~CSSignature()
{
    delete m_argTypes;
}

CSSignature *CSSignature::Dup() const
{
    return new CSSignature(m_argTypes ? m_argTypes->Dup() : nullptr,
                           CSMapWhileDuplicating(const_cast<CSType *>(m_returnType)));
}

void CSSignature::SetReturnType(const CSType *type)
{
    m_returnType = BaseOf(type);
}

int CSSignature::Match(const CSSignature *other) const
{
    if (other == this)
        return 1;
    if (!other || m_returnType != other->m_returnType)
        return 0;
    if (m_argTypes == other->m_argTypes)
        return 1;
    if (!m_argTypes || !other->m_argTypes || m_argTypes->GetSize() != other->m_argTypes->GetSize())
        return 0;
    for (int i = m_argTypes->GetUpperBound(); i >= 0; --i) {
        if (m_argTypes->GetAt(i) != other->m_argTypes->GetAt(i))
            return 0;
    }
    return 1;
}

void CSType::CreateFrameObject(CSElabInfo *info, CSName *object) const
{
    CSINTERR("not yet elaborated");
}
