// Attribute specifications: lookups by symbol and by entity class, copying, printing and
// the archive record.
#include "VhdlBase/CSAttrStore.h"

#include "Expressions/CSExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSAttrName.h"

// Each CSAttrStore holds one attribute specification, which owns its value expression but only
// refers to its attribute and target symbols. A CSAttrValues keeps the specifications of a region
// in source order and deletes them when it is destroyed. Lookups match an attribute by pointer,
// then either the exact target or a class-wide OTHERS/ALL target of the right entity class, and
// the first match wins. Dup copies deeply, mapping symbols through the table duplication.
// Serialize stores the references and the value in a fixed order that the load mirrors.
IMPLEMENT_SERIAL(CSAttrStore, CSObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSAttrValues, CObArray, 1)

namespace {

// LRM 93 5.1: OTHERS and ALL do not reach ports and subprogram or generate parameters,
// which belong to interfaces rather than to the declarative part.
bool MayTakeClassWide(const CSSymbol *symbol)
{
    // A symbol that is not a name has none of the interface kinds tested below, so a class-wide
    // specification may reach it.
    if (!symbol->IsName())
        return true;
    auto *name = static_cast<const CSName *>(symbol);
    return !name->IsPort() && !name->IsVariableParam() && !name->IsGenerateParam() &&
           !name->IsConstantParam();
}

} // namespace

CSAttrStore::CSAttrStore() = default;

CSAttrStore::CSAttrStore(CSAttrName *attribute, CSSymbol *target, CSExpr *value, int entityClass)
    : m_attribute(attribute), m_target(target), m_value(value), m_entityClass(entityClass)
{
}

// The attribute and target go through the duplication map while the value expression is copied, so
// each copy owns its own value.
CSAttrStore::CSAttrStore(const CSAttrStore &other)
    : CSObject(), m_attribute(CSMapWhileDuplicating(other.m_attribute)),
      m_target(CSMapWhileDuplicating(other.m_target)),
      m_value(other.m_value ? other.m_value->Dup() : nullptr), m_entityClass(other.m_entityClass)
{
}

CSAttrStore::~CSAttrStore()
{
    delete m_value;
}

CSAttrStore *CSAttrStore::Dup() const
{
    return new CSAttrStore(*this);
}

int CSAttrStore::IsClassWide() const
{
    // OTHERS and ALL are shared sentinel symbols of CSSymTable, so an identity test is enough
    // here.
    return m_target && (m_target == CSSymTable::Others || m_target == CSSymTable::All);
}

void CSAttrStore::PrintVhdl(std::ostream &out, int indent) const
{
    CSSymbol::IndentVhdl(out, indent);
    // Prints a form such as "ATTRIBUTE a OF x:<class tag> IS value;", with the entity class turned
    // back into its keyword.
    out << "ATTRIBUTE " << m_attribute->GetNameStr() << " OF " << m_target->GetNameStr() << ":"
        << CSSymbol::EntityTagString(static_cast<CSEntityTag>(m_entityClass)) << " IS ";
    if (m_value)
        m_value->PrintVhdl(out, indent);
    out << ";" << std::endl;
}

// The fields are written as attribute, value, target, class, and the load reads them back in
// exactly that order; both symbol references must resolve on load.
void CSAttrStore::Serialize(CArchive &archive)
{
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_attribute);
        archive.WriteObject(m_value);
        CSWriteSymbolRef(archive, m_target);
        archive << static_cast<LONG>(m_entityClass);
        return;
    }
    CSReadSymbolRefOf(archive, m_attribute, RUNTIME_CLASS(CSAttrName), CSRefRule::required);
    archive >> m_value;
    CSReadSymbolRefOf(archive, m_target, RUNTIME_CLASS(CSSymbol), CSRefRule::required);
    // The entity class travels as a LONG and is narrowed back to int.
    LONG entityClass;
    archive >> entityClass;
    m_entityClass = entityClass;
}

CSAttrValues::~CSAttrValues()
{
    // The array owns its stores, so each one is deleted with it.
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}

CSAttrStore *CSAttrValues::GetAt(int i) const
{
    return static_cast<CSAttrStore *>(CObArray::GetAt(i));
}

void CSAttrValues::SetAt(int i, CSAttrStore *store)
{
    CObArray::SetAt(i, store);
}

int CSAttrValues::Add(CSAttrStore *store)
{
    return CObArray::Add(store);
}

CSAttrStore *CSAttrValues::Lookup(const CSSymbol *symbol, const CSAttrName *attribute) const
{
    // An exact target always matches. A class-wide store matches only when its class equals the
    // symbol's tag and the symbol is not a port or parameter. For example, a port p meets an
    // OTHERS specification of its class only if p is named itself.
    const int tag = symbol->GetEntityTag();
    const bool classWide = MayTakeClassWide(symbol);
    for (int i = 0; i < GetSize(); ++i) {
        CSAttrStore *store = GetAt(i);
        if (store->GetAttrName() != attribute)
            continue;
        if (store->GetTarget() == symbol ||
            (classWide && store->GetEntityClass() == tag && store->IsClassWide()))
            return store;
    }
    return nullptr;
}

// Only class-wide stores are considered; a store that names one item never answers a lookup by
// class.
CSAttrStore *CSAttrValues::Lookup(int entityClass, const CSAttrName *attribute) const
{
    for (int i = 0; i < GetSize(); ++i) {
        CSAttrStore *store = GetAt(i);
        if (store->GetAttrName() == attribute && store->GetEntityClass() == entityClass &&
            store->IsClassWide())
            return store;
    }
    return nullptr;
}

CSAttrValues *CSAttrValues::Dup() const
{
    // Each store is duplicated, so the copy owns new stores and value expressions.
    auto *copy = new CSAttrValues;
    for (int i = 0; i < GetSize(); ++i)
        copy->Add(GetAt(i)->Dup());
    return copy;
}

void CSAttrValues::PrintVhdl(std::ostream &out, int indent) const
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->PrintVhdl(out, indent);
}

void CSAttrValues::Serialize(CArchive &archive)
{
    // Stores are serialized as owned objects, matching the ownership that the destructor enforces.
    SerializeElements(archive, RUNTIME_CLASS(CSAttrStore), Elements::owned, false);
}
