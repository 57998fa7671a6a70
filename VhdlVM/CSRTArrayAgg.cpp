// Aggregates built at run time.
#include "VhdlVM/CSRTArrayAgg.h"

#include <algorithm>
#include <cstring>

#include "Common/CSError.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTCompositeOps.h"

namespace {

// Builds an aggregate of one scalar array class; it is not a signal value, and with no source or
// fill its elements stay uninitialised until choices store them.
template <class Array> CSRTArray *NewAgg(int dimensions, CSRTRange *ranges, CSRTDataType kind)
{
    return new CSRTArrayAgg<Array>(dimensions, ranges, 0, kind, nullptr, nullptr);
}

// The aggregate of an operand; anything else is broken code.
CSRTArrayAggState &StateOf(CSRTArray *agg)
{
    CSRTArrayAggState *state = CSRTGetAggState(agg);
    if (!state) {
        CSRTInconsistentCode("aggregate instruction on an array that is no aggregate");
    }
    return *state;
}

// Elements in one row: the product of the lengths of dimensions 2 to n.
int RowSize(const CSRTArray *agg)
{
    // Worked example: ranges 0 to 3 and 0 to 4 give length 20 and 4 positions, so a row has 5
    // elements; a null first range gives 0 rather than dividing by zero.
    const int positions = agg->GetRange()[0].GetSize();
    return positions ? agg->GetSize() / positions : 0;
}

// The free position of a choice; a bad index or a position with a value is reported.
int FreePosition(CSRTArray *agg, CSRTArrayAggState &state, int index, int byPosition)
{
    // With byPosition the index is already zero-based; otherwise the first range maps it, and an
    // index outside that range comes back as -1 and is reported.
    const int position = byPosition ? index : agg->GetRange()[0].ZeroBasedPos(index);
    if (position < 0 || position >= state.GetPositions())
        CSAggBadIndexError(index, agg);
    // Each position may be given a value only once.
    if (state.IsFilled(position))
        CSAggMultipleAssignError(position);
    return position;
}

// Stores one scalar or composite element value at an element position.
void StoreElement(CSRTArray *agg, int element, const DWORD *value)
{
    if (!agg->HasComposites()) {
        CSRTStoreScalar(agg->GetElementAt(element), agg->GetElementType(), value);
        return;
    }
    CSRTComposite *composite = CSFrameSlot::GetObject<CSRTComposite>(value);
    if (!composite)
        CSRTMissingComposite();
    // The reference is taken before the old element is released, so storing the same composite
    // again never drops it to zero references first.
    composite->Ref();
    auto *array = static_cast<CSRTCompositeArray *>(agg);
    if (CSRTComposite *old = array->GetComposite(element))
        old->Deref(); // a position filled again after a reset
    array->SetComposite(element, composite);
}

// A row must have the row's number of elements, and a row that is itself an aggregate
// under construction must be complete.
void CheckRow(const CSRTArray *agg, const CSRTArray *row)
{
    // The row must have exactly as many elements as one row of agg; an aggregate row whose filled
    // count is short of its positions is reported.
    const int rowSize = RowSize(agg);
    if (row->GetSize() != rowSize)
        CSAggCountError(rowSize, row->GetSize());
    if (auto *state = CSRTGetAggState(const_cast<CSRTArray *>(row))) {
        if (state->GetFilledCount() != state->GetPositions())
            CSAggCountError(state->GetPositions(), state->GetFilledCount());
    }
}

// Copies the row's elements into row position p (composites: one reference each).
void CopyRow(CSRTArray *agg, const CSRTArray *row, int position)
{
    // Worked example: with rows of 5 elements, position 2 fills elements 10 to 14.
    const int first = position * RowSize(agg);
    for (int i = 0; i < row->GetSize(); ++i) {
        const void *from = row->GetElementAt(i);
        DWORD value[2];
        // A composite element is passed as its raw reference word, and StoreElement takes a new
        // reference, so the row keeps its own; two words hold the widest scalar.
        if (agg->HasComposites())
            value[0] = static_cast<const CSRTRef<CSRTComposite> *>(from)->GetRaw();
        else
            CSRTLoadScalar(value, from, agg->GetElementType());
        StoreElement(agg, first + i, value);
    }
}

int OthersCount(const CSRTArrayAggState &state, int limit)
{
    // A limit of 0 or less, or one not below the number of positions, covers every position; with
    // 8 positions and limit 3 only positions 0 to 2 are considered.
    return limit > 0 && limit < state.GetPositions() ? limit : state.GetPositions();
}

} // namespace

CSRTArrayAggState *CSRTGetAggState(CSRTArray *array)
{
    // The IsAggregate test screens out plain arrays before the cast.
    return array && array->IsAggregate() ? dynamic_cast<CSRTArrayAggState *>(array) : nullptr;
}

CSRTArray *CSRTCreateArrayAgg(int dimensions, const DWORD *ranges, CSRTDataType kind)
{
    if (dimensions < 1)
        CSRTInconsistentCode("aggregate without dimensions");
    // The array takes over this range block; each dimension's three frame words go to SetRange in
    // order.
    auto *block = new CSRTRange[static_cast<size_t>(dimensions)];
    for (int d = 0; d < dimensions; ++d) {
        const DWORD *triple = ranges + 3 * d;
        block[d].SetRange(CSFrameSlot::GetInt(triple), CSFrameSlot::GetInt(triple + 1),
                          CSFrameSlot::GetInt(triple + 2));
    }
    // Composite kinds use the constructor with no source or fill; any kind not named here makes an
    // integer array.
    switch (kind) {
    case CSRTData_Byte:
        return NewAgg<CSRTByteArray>(dimensions, block, kind);
    case CSRTData_Physical:
        return NewAgg<CSRTPhysicalArray>(dimensions, block, kind);
    case CSRTData_Float:
        return NewAgg<CSRTFloatArray>(dimensions, block, kind);
    case CSRTData_Array:
    case CSRTData_Record:
        return new CSRTArrayAgg<CSRTCompositeArray>(dimensions, block, 0, kind);
    default:
        return NewAgg<CSRTIntArray>(dimensions, block, kind);
    }
}

void CSRTAggSet(CSRTArray *agg, int index, const DWORD *value, int byPosition)
{
    CSRTArrayAggState &state = StateOf(agg);
    // The position is checked before anything is stored, and marked filled only after the store.
    const int position = FreePosition(agg, state, index, byPosition);
    StoreElement(agg, position, value);
    state.MarkFilled(position);
}

void CSRTAggSetRow(CSRTArray *agg, int index, const CSRTArray *row, int byPosition)
{
    CSRTArrayAggState &state = StateOf(agg);
    const int position = FreePosition(agg, state, index, byPosition);
    // The row is checked after its position is found free, before any element is copied.
    CheckRow(agg, row);
    CopyRow(agg, row, position);
    state.MarkFilled(position);
}

void CSRTAggOthers(CSRTArray *agg, const DWORD *value, int limit)
{
    CSRTArrayAggState &state = StateOf(agg);
    const int n = OthersCount(state, limit);
    // Others fills only the positions not yet given a value among the first n.
    for (int p = 0; p < n; ++p) {
        if (!state.IsFilled(p)) {
            StoreElement(agg, p, value);
            state.MarkFilled(p);
        }
    }
}

void CSRTAggOthersRow(CSRTArray *agg, const CSRTArray *row, int limit)
{
    CSRTArrayAggState &state = StateOf(agg);
    const int n = OthersCount(state, limit);
    // The row is checked once, and only when some position is still free.
    bool checked = false;
    for (int p = 0; p < n; ++p) {
        if (state.IsFilled(p))
            continue;
        if (!checked)
            CheckRow(agg, row);
        checked = true;
        CopyRow(agg, row, p);
        state.MarkFilled(p);
    }
}

void CSRTAggCheckComplete(CSRTArray *agg)
{
    CSRTArrayAggState &state = StateOf(agg);
    // Completeness counts positions of the first dimension, not elements.
    if (state.GetFilledCount() != agg->GetRange()[0].GetSize())
        CSAggCountError(agg->GetRange()[0].GetSize(), state.GetFilledCount());
}
