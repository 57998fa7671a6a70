// Qualified expressions: typing the operand, folding, printing, copying, the archive record.
#include "Expressions/CSQualifiedExpr.h"

#include "Common/CSError.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlTypes/CSType.h"

// Registers the class for dynamic creation through the protected default constructor and for
// archive loading; VERSIONABLE_SCHEMA lets Serialize be handed records of other schema numbers.
IMPLEMENT_SERIAL(CSQualifiedExpr, CSExpr, VERSIONABLE_SCHEMA | 1)

namespace {

// Reported by FinalizeType when the operand's base type is not the mark's; %s takes the mark's
// name.
const CSError MsgNotOfQualifyingType(CSErr_Error, "CSVHEX0062",
                                     "Qualified expression operand is not of type '%s'");

} // namespace

CSQualifiedExpr::CSQualifiedExpr(const CSType *type, CSExpr *operand)
    : CSExpr(type), m_operand(operand)
{
}

CSQualifiedExpr::CSQualifiedExpr(const CSQualifiedExpr &other)
    : CSExpr(other), m_operand(other.m_operand ? other.m_operand->Dup() : nullptr)
{
}

CSQualifiedExpr::~CSQualifiedExpr()
{
    delete m_operand;
}

void CSQualifiedExpr::SetExpr(CSExpr *operand)
{
    // Setting the current operand again must not delete it, or m_operand would be left pointing at
    // freed memory.
    if (operand != m_operand)
        delete m_operand;
    m_operand = operand;
}

void CSQualifiedExpr::FinalizeType(const CSType *)
{
    // The mark is this expression's own type; the context passed in is ignored.
    const CSType *mark = GetType();
    if (!m_operand || !mark)
        return;
    // The operand is typed with the mark before the base types are compared, so an operand that
    // fits several types resolves to the mark's. Only base types must agree: with NATURAL'(x) and
    // x of INTEGER both bases are INTEGER, so nothing is reported.
    m_operand->FinalizeType(mark);
    if (m_operand->GetBaseType() != mark->GetBaseType()) {
        MsgNotOfQualifyingType.PrintExpr(this, CSSymbol::NameOf(mark));
        MakeBad();
    }
}

CSExpr *CSQualifiedExpr::EvalStatic()
{
    const CSType *mark = GetType();
    if (!m_operand)
        return this;
    // EVALStatic may replace m_operand with its folded node and delete the old one.
    EVALStatic(m_operand);
    // A constrained array mark gives the value its bounds after checking the operand's
    // length (see CodeGen): only an operand known to have those bounds already folds.
    if (!IsBad() && mark && mark->IsArrayType() && mark->IsConstrained() &&
        !ExpressionsSameStaticBounds(mark, m_operand->GetType()))
        return this;
    // A copy is returned because the caller that takes the folded value deletes this node, and
    // with it m_operand.
    return m_operand->Dup();
}

int CSQualifiedExpr::IsGloballyStatic() const
{
    // Static only when the operand and the subtype the mark denotes both are; a missing operand or
    // mark gives 0.
    return m_operand && GetType() && m_operand->IsGloballyStatic() &&
           GetType()->IsGloballyStatic();
}

int CSQualifiedExpr::IsLocallyStatic() const
{
    return m_operand && GetType() && m_operand->IsLocallyStatic() && GetType()->IsLocallyStatic();
}

void CSQualifiedExpr::ExtractSensitivity(CSExprArray *out) const
{
    if (m_operand)
        m_operand->ExtractSensitivity(out);
}

void CSQualifiedExpr::Iterate(CSExprIterHelper *helper)
{
    if (m_operand)
        m_operand->Iterate(helper);
    helper->ActOn(this);
}

void CSQualifiedExpr::PrintVhdl(std::ostream &out, int indent) const
{
    out << CSSymbol::NameOf(GetType()) << "'(";
    if (m_operand)
        m_operand->PrintVhdl(out, indent);
    out << ")";
}

void CSQualifiedExpr::Serialize(CArchive &archive)
{
    // The base part is written first and the operand second; loading reads them in the same order.
    CSExpr::Serialize(archive);
    if (archive.IsStoring())
        archive.WriteObject(m_operand);
    else
        archive >> m_operand;
}
