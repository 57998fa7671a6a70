// Name references: construction, static-ness, folding of constants, sensitivity, copies
// with the elaboration hook, printing, the full and compact archive forms, and the mapper.
#include "Expressions/CSNameExpr.h"

#include <cstdint>
#include <cstring>
#include <ios>
#include <memory>

#include "Common/CSError.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"

// Schema 2 adds the own-type byte; Serialize still loads schema 1, which has no such byte.
IMPLEMENT_SERIAL(CSNameExpr, CSExpr, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSPrefixedNameExpr, CSNameExpr, VERSIONABLE_SCHEMA | 1)

int CSNameExpr::m_bUniquePrint = 0;
// While zero, AggregateValue returns null, so a reference to a constant whose value is an
// aggregate is never folded. ExpandAggregates changes it.
int CSNameExpr::ForceAggregateExpanding = 0;
// While null, Dup always makes the plain copy through the copy constructor.
CSNameExprDupHelper *CSNameExpr::DupInterceptor = nullptr;

namespace {

// From this schema a byte tells whether the type is the name's own and left out.
constexpr unsigned kTypeByteVersion = 2;

// An untyped expression counts as not access-typed.
bool IsAccessTyped(const CSExpr *expr)
{
    return expr->GetType() && expr->GetType()->IsAccessType();
}

} // namespace

// A null name gives an untyped reference whose static and folding queries return 0 or the
// reference itself.
CSNameExpr::CSNameExpr(CSName *name) : CSExpr(name ? name->GetType() : nullptr), m_name(name) {}

CSNameExpr::CSNameExpr(const CSNameExpr &other)
    : CSExpr(other), m_name(CSMapWhileDuplicating(other.m_name))
{
}

int CSNameExpr::IsUnknown() const
{
    return m_name && m_name->IsUnknown() ? 1 : 0;
}

// Keeping the type equal to the name's type lets Serialize store the compact form without the
// type.
void CSNameExpr::ReplaceValue(CSName *name)
{
    m_name = name;
    SetType(name ? name->GetType() : nullptr);
}

// Callers restore the old setting with the value returned, for example prev = ExpandAggregates(1),
// then ExpandAggregates(prev), so nested uses keep the outer setting.
int CSNameExpr::ExpandAggregates(int expand)
{
    const int previous = ForceAggregateExpanding;
    ForceAggregateExpanding = expand;
    return previous;
}

int CSNameExpr::IsGloballyStatic() const
{
    return m_name && m_name->IsGloballyStatic() ? 1 : 0;
}

int CSNameExpr::IsLocallyStatic() const
{
    return m_name && m_name->IsLocallyStatic() ? 1 : 0;
}

// LRM 93 6.1: a static name denotes an object; a name through an access value does not.
int CSNameExpr::IsGloballyStaticName() const
{
    // A name reached through an access value is never a static name, even if its declared name is
    // an object.
    if (!m_name || IsAccessTyped(this))
        return 0;
    // An unknown name counts as static; a known one counts only if it denotes an object.
    return m_name->IsUnknown() ? 1 : m_name->IsVhdlObject();
}

int CSNameExpr::IsLocallyStaticName() const
{
    // Unlike the globally static test, an alias is never a locally static name.
    if (!m_name || m_name->IsAlias() || IsAccessTyped(this))
        return 0;
    return m_name->IsUnknown() ? 1 : m_name->IsVhdlObject();
}

void CSNameExpr::ExtractSensitivity(CSExprArray *out) const
{
    if (m_name && m_name->IsSignal())
        out->Add(Dup());
}

CSExpr *CSNameExpr::EvalAlias() const
{
    // m_name is non-null here because EvalStatic tests it before calling.
    CSExpr *aliased = m_name->GetDefaultValue();
    if (!aliased || !aliased->IsLocallyStatic())
        return const_cast<CSNameExpr *>(this);
    CSExpr *copy = aliased->Dup();
    copy->SetSourceLine(this);
    // The copy is folded in turn. When folding yields a different expression, the copy is no
    // longer needed and is deleted. When folding yields the copy itself, that copy is returned.
    CSExpr *folded = copy->EvalStatic();
    if (folded != copy)
        delete copy;
    return folded;
}

// Aggregate values fold only on request, and only in positional form: a copy whose OTHERS
// could be expanded, or a copy of a value without OTHERS; null when OTHERS stays.
CSExpr *CSNameExpr::AggregateValue(const CSAggregateExpr *value)
{
    if (!ForceAggregateExpanding)
        return nullptr;
    // Without OTHERS the aggregate is copied unchanged.
    if (!value->HasOthers())
        return value->Dup();
    // OTHERS can only be expanded for an array type, so other aggregates stay unfolded.
    if (!value->GetType() || !value->GetType()->IsArrayType())
        return nullptr;
    // The unique_ptr frees the copy if OTHERS survives the expansion or if the expansion throws.
    // release hands the copy to the caller only when no OTHERS is left.
    std::unique_ptr<CSAggregateExpr> copy(new CSAggregateExpr(*value));
    copy->ExplodeArrayAggregate(1);
    return copy->HasOthers() ? nullptr : copy.release();
}

CSExpr *CSNameExpr::EvalStatic()
{
    if (!m_name)
        return this;
    // An object alias is a copy of the object's name whose value is the aliased name.
    if (m_name->IsAlias() && !m_name->IsAliasedName())
        return EvalAlias();
    CSExpr *value = m_name->GetDefaultValue();
    // Aliases that reach this point are left as references, as are names without a default value
    // and names that are not locally static.
    if (m_name->IsAlias() || !value || !m_name->IsLocallyStatic())
        return this;
    CSExpr *result = value->IsAggregate()
                         ? AggregateValue(static_cast<const CSAggregateExpr *>(value))
                         : value->Dup();
    // A null result means an aggregate that may not fold, so the reference stays as written.
    if (!result)
        return this;
    // The folded copy takes this reference's source line so that errors point at the use.
    result->SetSourceLine(this);
    // The copy keeps the constant's type whatever context it is used in.
    if (result->IsAggregate())
        static_cast<CSAggregateExpr *>(result)->MakeTypeFixed(1);
    return result;
}

CSExpr *CSNameExpr::Dup() const
{
    if (DupInterceptor) {
        // The interceptor returns either its replacement, which the caller then owns, or null for
        // the ordinary copy below.
        if (CSExpr *replacement = DupInterceptor->Intercept(this))
            return replacement;
    }
    return new CSNameExpr(*this);
}

void CSNameExpr::PrintVhdl(std::ostream &out, int indent) const
{
    // A null name or one without text prints nothing before the tag.
    if (m_name && m_name->GetNameStr())
        out << m_name->GetNameStr();
    if (m_bUniquePrint) {
        const auto tag = reinterpret_cast<std::uintptr_t>(m_name) / 4;
        // std::dec puts the stream back into decimal so that later numbers on it are not printed
        // in hex.
        out << "@0x" << std::hex << tag << std::dec;
    }
}

void CSNameExpr::Serialize(CArchive &archive)
{
    if (archive.IsStoring()) {
        // An unknown name cannot be written as a symbol reference. It is reported, and nothing is
        // written for this expression.
        if (IsUnknown()) {
            CSError::InternalError(this, __FILE__, __LINE__, "unknown name");
            return;
        }
        // Example: a reference whose type is still its name's type writes 1 and leaves the type
        // out. After a SetType to another type, it writes 0 and the full expression part.
        const BYTE ownType = m_name && GetType() == m_name->GetType() ? 1 : 0;
        archive << ownType;
        if (ownType)
            CSExpr::SerializeNoType(archive);
        else
            CSExpr::Serialize(archive);
        CSWriteSymbolRef(archive, m_name);
        return;
    }
    // Schema 1 has no byte, so ownType stays 0 and the type is read in full.
    const unsigned version = VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSNameExpr));
    if (version != 1 && version != kTypeByteVersion)
        ExpressionsRefuse();
    BYTE ownType = 0;
    if (version == kTypeByteVersion)
        archive >> ownType;
    if (ownType)
        CSExpr::SerializeNoType(archive);
    else
        CSExpr::Serialize(archive);
    CSReadSymbolRefOf(archive, m_name, RUNTIME_CLASS(CSName), CSRefRule::required);
    // The type left out when storing is taken back from the name, which matches what ReplaceValue
    // keeps.
    if (ownType && m_name)
        SetType(m_name->GetType());
}

CSNameExpr *CSNameExpr::SerializeNoType(CSNameExpr *expr, CArchive &archive)
{
    if (archive.IsStoring()) {
        // Neither the byte nor the type is written, so a reference whose type differs from its
        // name's type comes back with the name's type.
        expr->CSExpr::SerializeNoType(archive);
        CSWriteSymbolRef(archive, expr->m_name);
        return expr;
    }
    auto *read = new CSNameExpr();
    // If reading throws, the partly read reference is freed and the exception is passed on.
    try {
        read->CSExpr::SerializeNoType(archive);
        CSReadSymbolRefOf(archive, read->m_name, RUNTIME_CLASS(CSName), CSRefRule::required);
    } catch (...) {
        delete read;
        throw;
    }
    if (read->m_name)
        read->SetType(read->m_name->GetType());
    return read;
}

void CSNameMapper::ActOn(CSExpr *expr)
{
    // Only name references change, and only when the mapper has a name to map to.
    if (!expr->IsNameExpr() || !m_name)
        return;
    auto *reference = static_cast<CSNameExpr *>(expr);
    const CSName *current = reference->GetValue();
    // References or names without text are left alone, because strcmp needs two strings.
    if (!current || !current->GetNameStr() || !m_name->GetNameStr())
        return;
    if (std::strcmp(current->GetNameStr(), m_name->GetNameStr()) == 0)
        reference->ReplaceValue(m_name);
}
