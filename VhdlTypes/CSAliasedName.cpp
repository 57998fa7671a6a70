// Non-object aliases: construction without chains, printing, copying and the archive
// record.
#include "VhdlTypes/CSAliasedName.h"

#include "Common/CSError.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/VhdlTypesInternal.h"

// Builds non-object aliases, marks each one as an alias and, when its target is a subprogram, as a
// subprogram too. The target is resolved through FinalTarget, so it is never an aliased name.
// Printing writes an ALIAS declaration with an optional subtype and signature. Serialize stores
// the target as a symbol reference and refuses, on loading, a target that is itself an aliased
// name.
IMPLEMENT_SERIAL(CSAliasedName, CSName, VERSIONABLE_SCHEMA | 1)

namespace {

CSSymbol *FinalTarget(CSSymbol *aliased)
{
    // This looks through one level only; since no built or loaded alias points at another aliased
    // name, one step reaches the final target.
    if (aliased->IsAlias() && aliased->IsName() && static_cast<CSName *>(aliased)->IsAliasedName())
        return static_cast<CSAliasedName *>(aliased)->GetAliasedName();
    return aliased;
}

} // namespace

CSAliasedName::CSAliasedName(const char *name, CSType *type, CSSymbol *aliased)
    : CSName(name, type), m_aliased(FinalTarget(aliased))
{
    MakeAlias();
    if (m_aliased->IsSubprogram())
        MakeSubprogram();
}

CSAliasedName::CSAliasedName(const CSAliasedName &other)
    : CSName(other), m_aliased(CSMapWhileDuplicating(other.m_aliased))
{
}

void CSAliasedName::PrintVhdl(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    out << "ALIAS " << GetNameStr();
    // LRM 93 4.3.3.2: a subtype indication only where the alias narrows an object's type.
    if (m_aliased->IsName() && GetType() &&
        GetType() != static_cast<const CSName *>(m_aliased)->GetType())
        out << ": " << GetTypeNameStr();
    out << " IS " << m_aliased->GetNameStr();
    if (m_aliased->IsSubprogram()) {
        // A subprogram target that is not a CSProcedureName, or that has no signature, is printed
        // without a signature.
        auto *subprogram = dynamic_cast<const CSProcedureName *>(m_aliased);
        if (subprogram && subprogram->GetSignature())
            subprogram->GetSignature()->PrintVhdl(out, indent);
    }
    out << ";" << std::endl;
}

void CSAliasedName::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_aliased);
        return;
    }
    // Every alias names something, and the final target: never another alias (or itself).
    CSReadSymbolRefOf(archive, m_aliased, RUNTIME_CLASS(CSSymbol), CSRefRule::required);
    if (m_aliased && m_aliased->IsName() && static_cast<CSName *>(m_aliased)->IsAliasedName())
        VhdlTypesRefuse();
}
