// CSRTArrayAgg: an array aggregate built at run time, choice by choice, with the map of
// the first-dimension positions that have a value; and the routines of the aggregate
// instructions that fill and check it.
#pragma once

#include <algorithm>

#include "Common/CSMemoryHeap.h"
#include "Platform/BaseTypes.h"
#include "VhdlVM/CSRTArray.h"

// Every array class can be an aggregate under construction; for every other instruction
// it is an ordinary variable array. A row is the elements that share one position of the
// first dimension (one element for a one-dimensional aggregate). The map of filled positions
// lives on the run-time heap, like the aggregate that holds it: a run stopped by an error
// inside an aggregate (a length mismatch, a bad choice) leaves the aggregate undestroyed, and
// the heap's release at the end then takes the map with it.
class CSRTArrayAggState {
public:
    explicit CSRTArrayAggState(int positions)
        : m_positions(positions), m_filled(static_cast<unsigned char *>(
                                      CSRTMemoryManager::AllocOne(MapBytes(positions))))
    {
        std::fill_n(m_filled, MapBytes(positions), 0);
    }
    ~CSRTArrayAggState() { CSRTMemoryManager::FreeOne(m_filled); }
    CSRTArrayAggState(const CSRTArrayAggState &) = delete;
    CSRTArrayAggState &operator=(const CSRTArrayAggState &) = delete;

    int GetPositions() const { return m_positions; }
    int GetFilledCount() const { return m_filledCount; }
    bool IsFilled(int position) const { return m_filled[position] != 0; }
    void MarkFilled(int position)
    {
        if (!m_filled[position])
            ++m_filledCount;
        m_filled[position] = 1;
    }
    // Every position free again, for a new round of choices.
    void Reset()
    {
        std::fill_n(m_filled, m_positions, 0);
        m_filledCount = 0;
    }

private:
    static unsigned int MapBytes(int positions) { return positions > 0 ? positions : 1; }

    int32_t m_positions;       // length of the first range
    int32_t m_filledCount = 0; // positions that have a value
    unsigned char *m_filled;   // 1 per position that has a value
};

template <class Base> class CSRTArrayAgg : public Base, public CSRTArrayAggState {
public:
    template <class... Args>
    explicit CSRTArrayAgg(int dimensions, CSRTRange *ranges, Args... args)
        : Base(dimensions, ranges, args...), CSRTArrayAggState(ranges[0].GetSize())
    {
    }
    int IsAggregate() const override { return 1; }
};

// The aggregate state of an array made by CSRTCreateArrayAgg, or null for any other.
CSRTArrayAggState *CSRTGetAggState(CSRTArray *array);

// A new empty aggregate: dimensions range records at ranges, elements of kind (scalar
// elements unset, composite elements null). One reference for the caller.
CSRTArray *CSRTCreateArrayAgg(int dimensions, const DWORD *ranges, CSRTDataType kind);
// The choice index (a VHDL index of the first dimension), or with byPosition a zero-based
// position, gets the value at value: a scalar of the element kind, or a composite of which
// the aggregate takes one reference. A bad index, or a position that already has a
// value, is reported.
void CSRTAggSet(CSRTArray *agg, int index, const DWORD *value, int byPosition);
// The same for a row of a multi-dimensional aggregate from the array row.
void CSRTAggSetRow(CSRTArray *agg, int index, const CSRTArray *row, int byPosition);
// OTHERS: every position without a value, among the first limit (0: all), gets the value
// (one reference per composite stored) or the row.
void CSRTAggOthers(CSRTArray *agg, const DWORD *value, int limit);
void CSRTAggOthersRow(CSRTArray *agg, const CSRTArray *row, int limit);
// Every position must have a value (CSSIM0015 otherwise).
void CSRTAggCheckComplete(CSRTArray *agg);
