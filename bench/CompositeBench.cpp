// Run-time array values against plain std::vector code doing the same work: assigning
// one array to another, taking a slice, making a variable copy and concatenating.
// Byte arrays stand for std_logic_vector and STRING values, integer arrays for
// integer_vector values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "VhdlVM/CSRTArray.h"

namespace {

template <class Array, class T> Array *NewArray(int length, T fill)
{
    auto *range = new CSRTRange[1];
    range->SetRange(0, 1, length - 1);
    CSRTDataType kind = sizeof(T) == 1 ? CSRTData_Byte : CSRTData_Int;
    return new Array(1, range, 0, kind, nullptr, &fill);
}

// x := y for two arrays of equal length.
template <class Array, class T> void RTCopyValues(benchmark::State &state)
{
    int length = static_cast<int>(state.range(0));
    Array *to = NewArray<Array>(length, T(0));
    Array *from = NewArray<Array>(length, T(1));
    for (auto _ : state) {
        to->CopyValues(from);
        benchmark::DoNotOptimize(to->GetData());
    }
    to->Deref();
    from->Deref();
}

template <class T> void VectorCopyValues(benchmark::State &state)
{
    auto length = static_cast<size_t>(state.range(0));
    std::vector<T> to(length, T(0));
    std::vector<T> from(length, T(1));
    for (auto _ : state) {
        std::copy(from.begin(), from.end(), to.begin());
        benchmark::DoNotOptimize(to.data());
    }
}

// y(8 to 8 + n/2 - 1) read as a value: a view on the run-time side, a copy of the
// elements with vectors.
template <class Array, class T> void RTSlice(benchmark::State &state)
{
    int length = static_cast<int>(state.range(0));
    Array *array = NewArray<Array>(length, T(1));
    for (auto _ : state) {
        CSRTArray *slice = array->MakeSlice(length / 4, 1, length / 4 + length / 2 - 1);
        benchmark::DoNotOptimize(slice->GetData());
        slice->Deref();
    }
    array->Deref();
}

template <class T> void VectorSlice(benchmark::State &state)
{
    auto length = static_cast<size_t>(state.range(0));
    std::vector<T> array(length, T(1));
    for (auto _ : state) {
        std::vector<T> slice(array.begin() + length / 4, array.begin() + length / 4 + length / 2);
        benchmark::DoNotOptimize(slice.data());
    }
}

// A variable's own copy of a value (the copy made before changing a shared value).
template <class Array, class T> void RTVarCopy(benchmark::State &state)
{
    Array *array = NewArray<Array>(static_cast<int>(state.range(0)), T(1));
    for (auto _ : state) {
        CSRTArray *copy = array->MakeVarComposite();
        benchmark::DoNotOptimize(copy->GetData());
        copy->Deref();
    }
    array->Deref();
}

template <class T> void VectorVarCopy(benchmark::State &state)
{
    std::vector<T> array(static_cast<size_t>(state.range(0)), T(1));
    for (auto _ : state) {
        std::vector<T> copy(array);
        benchmark::DoNotOptimize(copy.data());
    }
}

// x & y: a fresh copy of the left operand with the right one appended, as the
// interpreter's concatenation does it.
template <class Array, class T> void RTConcatenate(benchmark::State &state)
{
    int length = static_cast<int>(state.range(0));
    Array *left = NewArray<Array>(length, T(1));
    Array *right = NewArray<Array>(length, T(2));
    for (auto _ : state) {
        CSRTArray *result = left->MakeVarComposite();
        auto *range = new CSRTRange[1];
        range->SetRange(0, 1, 2 * length - 1);
        result->Concatenate(right, range);
        benchmark::DoNotOptimize(result->GetData());
        result->Deref();
    }
    left->Deref();
    right->Deref();
}

template <class T> void VectorConcatenate(benchmark::State &state)
{
    auto length = static_cast<size_t>(state.range(0));
    std::vector<T> left(length, T(1));
    std::vector<T> right(length, T(2));
    for (auto _ : state) {
        std::vector<T> result;
        result.reserve(2 * length);
        result.insert(result.end(), left.begin(), left.end());
        result.insert(result.end(), right.begin(), right.end());
        benchmark::DoNotOptimize(result.data());
    }
}

#define KORVAN_PAIR(name, Array, T)                                                                \
    BENCHMARK_TEMPLATE(RT##name, Array, T)->Arg(8)->Arg(64)->Arg(1024)->Arg(65536);                \
    BENCHMARK_TEMPLATE(Vector##name, T)->Arg(8)->Arg(64)->Arg(1024)->Arg(65536);

KORVAN_PAIR(CopyValues, CSRTByteArray, uint8_t)
KORVAN_PAIR(CopyValues, CSRTIntArray, int32_t)
KORVAN_PAIR(Slice, CSRTByteArray, uint8_t)
KORVAN_PAIR(Slice, CSRTIntArray, int32_t)
KORVAN_PAIR(VarCopy, CSRTByteArray, uint8_t)
KORVAN_PAIR(VarCopy, CSRTIntArray, int32_t)
KORVAN_PAIR(Concatenate, CSRTByteArray, uint8_t)
KORVAN_PAIR(Concatenate, CSRTIntArray, int32_t)

} // namespace
