// Allocators: typing against the access type of the context, folding, printing, copying and
// the archive record.
#include "Expressions/CSAllocator.h"

#include "Common/CSError.h"
#include "Expressions/CSQualifiedExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSType.h"

IMPLEMENT_SERIAL(CSAllocator, CSExpr, VERSIONABLE_SCHEMA | 1)

namespace {

// Both messages are reported through PrintExpr and followed by MakeBad, so each failed allocator
// is reported only once.
const CSError MsgNotAccess(CSErr_Error, "CSVHEX0069", "Type '%s' is not an access type");
const CSError MsgAccessMismatch(CSErr_Error, "CSVHEX0070",
                                "Access type '%s' is not compatible with '%s'");

// The access type must already be known to be an access type, since the cast is unchecked; the
// result is null when no designated type is set.
const CSType *DesignatedBase(const CSType *access)
{
    const CSType *designated =
        static_cast<const CSAccessType *>(access->GetBaseType())->GetAccessType();
    return designated ? designated->GetBaseType() : nullptr;
}

} // namespace

// A null qualified expression leaves both the designated subtype and the initial value null.
CSAllocator::CSAllocator(const CSType *accessType, CSExpr *qualified)
    : CSExpr(accessType),
      m_designated(qualified ? const_cast<CSType *>(qualified->GetType()) : nullptr),
      m_initialValue(qualified)
{
}

CSAllocator::CSAllocator(const CSType *accessType, CSType *subtype)
    : CSExpr(accessType), m_designated(subtype)
{
}

// The initial value is copied in full through Dup, so the copy and the original each delete their
// own.
CSAllocator::CSAllocator(const CSAllocator &other)
    : CSExpr(other), m_designated(CSMapWhileDuplicating(other.m_designated)),
      m_initialValue(other.m_initialValue ? other.m_initialValue->Dup() : nullptr)
{
}

CSAllocator::~CSAllocator()
{
    delete m_initialValue;
}

void CSAllocator::FinalizeType(const CSType *context)
{
    // An allocator that is already bad was reported before; returning here prevents a second
    // message.
    if (IsBad())
        return;
    if (!context || !context->IsAccessType()) {
        MsgNotAccess.PrintExpr(this, CSSymbol::NameOf(context));
        MakeBad();
        return;
    }
    const CSType *own = GetType();
    // Without an own type there is nothing to compare, and the type stays unset.
    if (!own)
        return;
    if (!own->IsAccessType()) {
        CSError::InternalError(this, __FILE__, __LINE__, "Bad allocator formation");
        return;
    }
    // Only the base types of the designated types are compared. For example, two access types to
    // different subtypes of INTEGER match, and the allocator takes the context's access type.
    if (DesignatedBase(context) == DesignatedBase(own)) {
        SetType(context);
    } else {
        MsgAccessMismatch.PrintExpr(this, CSSymbol::NameOf(own), CSSymbol::NameOf(context));
        MakeBad();
    }
    // A bad initial value makes the allocator bad even when the access types matched.
    if (m_initialValue && m_initialValue->IsBad())
        MakeBad();
}

CSExpr *CSAllocator::EvalStatic()
{
    // Only the initial value is folded, and this is always returned, so the allocator is never
    // replaced by its value.
    EVALStatic(m_initialValue);
    return this;
}

void CSAllocator::Iterate(CSExprIterHelper *helper)
{
    if (m_initialValue)
        m_initialValue->Iterate(helper);
    helper->ActOn(this);
}

void CSAllocator::PrintVhdl(std::ostream &out, int indent) const
{
    out << "NEW ";
    if (!m_initialValue) {
        out << CSSymbol::NameOf(m_designated);
        return;
    }
    // A qualified expression writes its type mark itself.
    const bool qualified =
        m_initialValue->GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CSQualifiedExpr));
    // Any other initial value is wrapped as T'(e), so the printed text stays a valid allocator.
    if (!qualified)
        out << CSSymbol::NameOf(m_designated) << "'(";
    m_initialValue->PrintVhdl(out, indent);
    if (!qualified)
        out << ")";
}

void CSAllocator::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    // Loading reads in the same order as storing: the expression part, the subtype reference, then
    // the value.
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_designated);
        archive.WriteObject(m_initialValue);
        return;
    }
    // The reference is loaded as a CSType, matching the type of m_designated.
    CSReadSymbolRefOf(archive, m_designated, RUNTIME_CLASS(CSType));
    archive >> m_initialValue;
}
