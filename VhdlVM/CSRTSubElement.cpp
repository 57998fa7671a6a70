// The sub-element of a composite value that a literal element name denotes.
#include "VhdlVM/CSRTSubElement.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "Expressions/CSActualParams.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTCompositeOps.h"
#include "VhdlVM/CSRTRecord.h"

namespace {

// False for a null or non-literal expression, or for a literal without a discrete position.
bool LiteralPosition(const CSExpr *expr, int &position)
{
    return expr && expr->IsLiteral() &&
           static_cast<const CSLiteral *>(expr)->GetDiscretePos(position) != 0;
}

// The actual's value computed in the record's frame into the piece. An actual of a slice
// has a subtype of its own, elaborated where the value is built.
void AssignPiece(CSElabInfo *record, const CSExpr *actual, const CSRTSubElement &piece)
{
    if (auto *type = const_cast<CSType *>(actual->GetType()); type && !type->IsElaborated()) {
        CSCodeSectionScope prolog(*record, CSSection_Prolog);
        type->ElaborateSafe(record);
    }
    // A composite piece gets the whole computed value; a scalar one gets the two-word result
    // below.
    if (CSRTComposite *element = piece.GetComposite()) {
        // The actual is computed from a copy that is freed on return.
        const std::unique_ptr<CSExpr> value(actual->Dup());
        const CSRTScopedComposite computed(
            CSElabInfo::GetCompositeValue(record, value.get(), nullptr));
        element->CopyValues(computed.value); // of another length: a run-time error
        return;
    }
    // Two words hold any scalar; AssignScalar copies the second only where the piece is 64 bits
    // wide.
    DWORD computed[2];
    CSElabInfo::GetScalarValue(record, actual, nullptr, computed);
    piece.AssignScalar(computed);
}

} // namespace

CSRTSubElement::CSRTSubElement(CSRTComposite *whole, const CSExpr *name)
{
    // A null whole or name, or a name that cannot be resolved, leaves both pointers null and
    // nothing referenced.
    if (!whole || !name || !Find(whole, name))
        Release();
}

CSRTSubElement::~CSRTSubElement()
{
    Release();
}

// Drops one reference from each pointer and nulls both, so a second call does nothing.
void CSRTSubElement::Release()
{
    if (m_composite)
        m_composite->Deref();
    if (m_container)
        m_container->Deref();
    m_composite = nullptr;
    m_container = nullptr;
}

// Resolves the prefix first, down to the plain name, which takes a reference to the whole; each
// step then moves that reference on. On false, the references held so far stay for Release.
bool CSRTSubElement::Find(CSRTComposite *whole, const CSExpr *name)
{
    if (!name->IsPrefixedExpr()) {
        whole->Ref();
        m_composite = whole;
        return true;
    }
    // A prefix that ended on a scalar has no composite to select from.
    if (!Find(whole, static_cast<const CSPrefixedExpr *>(name)->GetPrefix()) || !m_composite)
        return false;
    if (const auto *selected = dynamic_cast<const CSSelectedExpr *>(name)) {
        const auto *field = dynamic_cast<const CSRecordField *>(selected->GetFieldSymbol());
        // The field must belong to a record and lie within its field count.
        if (m_composite->IsArray() || !field || field->GetPos() < 0 ||
            field->GetPos() >= static_cast<CSRTRecord *>(m_composite)->GetNumFields())
            return false;
        return EnterField(field->GetPos());
    }
    if (!m_composite->IsArray())
        return false;
    auto *array = static_cast<CSRTArray *>(m_composite);
    if (const auto *indexed = dynamic_cast<const CSIndexedExpr *>(name)) {
        const CSExprArray *indices = indexed->GetIndices();
        const int count = indices ? indices->GetSize() : 0;
        std::vector<int> positions(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            if (!LiteralPosition(indices->GetAt(i), positions[static_cast<size_t>(i)]))
                return false;
        }
        // Every index must be a literal, and there must be exactly one per dimension.
        if (count != array->GetDimensions())
            return false;
        const int position = array->GetNativeIndexMDim(positions.data());
        if (position < 0)
            return false;
        return EnterElement(position);
    }
    const auto *slice = dynamic_cast<const CSSliceExpr *>(name);
    const CSExpr *range = slice ? slice->GetRange() : nullptr;
    if (!range || !range->IsRangeExpr() || array->GetDimensions() != 1)
        return false;
    const auto *bounds = static_cast<const CSRangeExpr *>(range);
    int left = 0;
    int right = 0;
    if (!LiteralPosition(bounds->GetLeft(), left) || !LiteralPosition(bounds->GetRight(), right))
        return false;
    const int direction = bounds->IsAscending() ? 1 : -1;
    const CSRTRange &arrayRange = array->GetRange()[0];
    // Example: 3 to 1 ascending gives (1 - 3) * 1 = -2, a null slice, taken without bound checks;
    // 7 downto 0 on an ascending array gives 7, non-null, and fails on direction. The 64-bit
    // product keeps extreme bounds from overflowing.
    const bool null = (int64_t{right} - left) * direction < 0;
    // A non-null slice lies in its array and runs in its direction (LRM 93 6.5).
    if (!null && (direction != arrayRange.GetDir() || !arrayRange.InRange(left) ||
                  !arrayRange.InRange(right)))
        return false;
    // The slice takes the array's place in m_composite, and the reference held on the array is
    // dropped.
    m_composite = array->MakeSlice(left, direction, right);
    array->Deref();
    return true;
}

bool CSRTSubElement::EnterElement(int position)
{
    auto *array = static_cast<CSRTArray *>(m_composite);
    // In an array of scalars, the element is kept as its array and position, and the array's
    // reference moves to m_container.
    if (!array->HasComposites()) {
        m_container = array;
        m_composite = nullptr;
        m_position = position;
        return true;
    }
    CSRTComposite *element = static_cast<CSRTCompositeArray *>(array)->GetComposite(position);
    // A missing element fails with the array still in m_composite, for Release to drop.
    if (!element)
        return false;
    element->Ref();
    m_composite = element;
    array->Deref();
    return true;
}

bool CSRTSubElement::EnterField(int field)
{
    auto *record = static_cast<CSRTRecord *>(m_composite);
    // A scalar field is kept as record and position, like an array's scalar element.
    if (!CSRTIsCompositeKind(record->GetFieldType(field))) {
        m_container = record;
        m_composite = nullptr;
        m_position = field;
        return true;
    }
    CSRTComposite *composite = record->GetCompositeField(field);
    if (!composite)
        return false;
    composite->Ref();
    m_composite = composite;
    record->Deref();
    return true;
}

CSRTSignal *CSRTSubElement::GetScalarSignal() const
{
    // Null unless the piece is a scalar whose container is a signal.
    if (!m_container || !m_container->IsSignal())
        return nullptr;
    if (m_container->IsArray())
        return static_cast<CSRTArray *>(m_container)->GetSignalAtNative(m_position);
    return static_cast<CSRTRecord *>(m_container)->GetSignal(m_position);
}

int CSRTSubElement::GetNumBasicElements() const
{
    // A scalar piece counts 1, and a piece not found counts 0.
    if (m_composite)
        return m_composite->GetNumBasicElements();
    return m_container ? 1 : 0;
}

void CSRTSubElement::AssignScalar(const DWORD *value) const
{
    // Does nothing for a composite piece or one not found.
    if (!m_container)
        return;
    if (m_container->IsArray()) {
        auto *array = static_cast<CSRTArray *>(m_container);
        CSRTStoreScalar(array->GetElementAt(m_position), array->GetElementType(), value);
        return;
    }
    // A record holds each scalar field in one word, a 64-bit one in two.
    const auto *record = static_cast<CSRTRecord *>(m_container);
    // For example, a float field takes both words, while an integer field takes value[0] only.
    DWORD *field = record->GetField(m_position);
    field[0] = value[0];
    const CSRTDataType kind = record->GetFieldType(m_position);
    if (kind == CSRTData_Physical || kind == CSRTData_Float)
        field[1] = value[1];
}

bool CSRTSubElement::AssignPieces(CSElabInfo *record, CSRTComposite *whole,
                                  const CSActualParams *pieces)
{
    // Null pieces assign nothing and report true.
    bool found = true;
    for (int i = 0; pieces && i < pieces->GetSize(); ++i) {
        const CSActualParamBase *association = pieces->GetAt(i);
        const CSRTSubElement piece(whole, association->GetFormal());
        // A formal that cannot be resolved or an association without an actual makes the result
        // false, but the remaining pieces are still assigned.
        if (!piece.IsFound() || !association->GetActual()) {
            found = false;
            continue;
        }
        AssignPiece(record, association->GetActual(), piece);
    }
    return found;
}
