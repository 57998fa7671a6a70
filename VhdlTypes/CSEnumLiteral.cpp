// Enumeration literals: aliases, the lazily built signature, printing and the archive
// record.
#include "VhdlTypes/CSEnumLiteral.h"

#include "VhdlTypes/CSEnumType.h"

IMPLEMENT_SERIAL(CSEnumLiteral, CSName, VERSIONABLE_SCHEMA | 1)

CSEnumLiteral::CSEnumLiteral(const char *name) : CSName(name, nullptr)
{
    MakeEnum();
}

CSEnumLiteral::CSEnumLiteral(const CSEnumLiteral &other) : CSName(other), m_pos(other.m_pos) {}

CSEnumLiteral::~CSEnumLiteral()
{
    delete m_signature;
}

void CSEnumLiteral::MakeAlias(CSEnumLiteral *target)
{
    CSSymbol::MakeAlias();
    m_pos = target->m_pos;
    SetType(target->GetBaseType());
}

const CSSignature *CSEnumLiteral::GetSignature() const
{
    if (!m_signature && GetBaseType())
        m_signature = new CSSignature(static_cast<CSTypeArray *>(nullptr), GetBaseType());
    return m_signature;
}

void CSEnumLiteral::PrintVhdl(std::ostream &out, int indent) const
{
    // An alias takes the base type of its literal, an enumeration type; an alias with
    // another type comes from a damaged archive and names no literal.
    const auto *type = dynamic_cast<const CSEnumType *>(GetType());
    if (!IsAlias() || !type)
        return;
    const CSEnumLiteral *literal =
        m_pos >= 0 ? type->GetEnumLiteral(static_cast<unsigned>(m_pos)) : nullptr;
    IndentVhdl(out, indent);
    out << "ALIAS " << NameOf(this) << " IS " << NameOf(literal) << "[RETURN " << NameOf(type)
        << "];" << std::endl;
}

void CSEnumLiteral::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring()) {
        archive << m_pos;
        return;
    }
    archive >> m_pos;
    delete m_signature;
    m_signature = nullptr;
}
