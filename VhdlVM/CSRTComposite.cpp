// CSRTRange and CSRTComposite: ranges with their limit and index conversion, the
// size-mismatch report, reference counts and allocation on the run-time heap.
#include "VhdlVM/CSRTComposite.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "Common/CSError.h"
#include "Common/CSMemoryHeap.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/VhdlVMInternal.h"

namespace {

// The arguments go in as destination length, 1-based dimension, then source length.
const CSError MsgSizeMismatch(CSErr_Error, "CSSIM0005",
                              "Destination array size of %d at dimension %d does not match "
                              "source array size of %d");
// Reported only when SizeMismatchError finds no dimension whose lengths differ.
const CSError MsgFalseSizeMismatch(CSErr_Error, "CSSIM0030",
                                   "Internal error -- false size-mismatch-error");

} // namespace

void rtinternal::ReportArrayTooBig(int64_t length, int64_t maxAllowed)
{
    // The length is printed whole: a range over every 32-bit value has 2^32 elements.
    char text[96];
    // 96 characters hold the fixed text plus two signed 64-bit decimals of at most 20 characters
    // each.
    std::snprintf(text, sizeof text, "Array too big (%" PRId64 " elements). Max allowed = %" PRId64,
                  length, maxAllowed);
    CSINTERR(text);
}

// Bounds and direction are stored before any check, so a null range or a rejected long range still
// carries them. Any nonzero direction other than 1 is taken as downto. Example: SetRange(7, -1, 0)
// gives span 7 and length 8. SetRange(0, 1, -1) gives span -1, which makes direction 0 and length
// 0.
void CSRTRange::SetRange(int left, int direction, int right)
{
    m_left = left;
    m_right = right;
    m_dir = direction;
    m_length = 0;
    if (direction == 0)
        return;
    // The span is computed in 64 bits, so -2147483648 to 2147483647 gives 4294967295 without
    // overflow.
    int64_t span = direction == 1 ? int64_t{right} - left : int64_t{left} - right;
    if (span < 0) {
        m_dir = 0;
        return;
    }
    // After the report the length set to 0 above stays 0.
    if (span + 1 > kMaxLength) {
        rtinternal::ReportArrayTooBig(span + 1, kMaxLength);
        return;
    }
    m_length = static_cast<int32_t>(span + 1);
}

// Example: left 7 downto, n 8 gives right 7 - 7 = 0. A null range with left 1 and n 5 becomes 1 to
// 5. When n exceeds kMaxLength, the range is left as it was after the report.
void CSRTRange::SetLength(int n)
{
    if (n <= 0) {
        m_dir = 0;
        m_length = 0;
        return;
    }
    if (n > kMaxLength) {
        rtinternal::ReportArrayTooBig(n, kMaxLength);
        return;
    }
    if (m_dir == 0)
        m_dir = 1;
    m_length = n;
    // Modular like the interpreter's index arithmetic; a bound past INTEGER's range is
    // already beyond what VHDL can index.
    m_right =
        static_cast<int32_t>(m_dir == 1 ? int64_t{m_left} + (n - 1) : int64_t{m_left} - (n - 1));
}

void CSRTRange::Reverse()
{
    std::swap(m_left, m_right);
    // The length is unchanged. A null range keeps direction 0 and only its bounds swap.
    m_dir = -m_dir;
}

int CSRTRange::Match(const CSRTRange *other) const
{
    return m_length == other->m_length && m_left == other->m_left && m_right == other->m_right &&
           m_dir == other->m_dir;
}

int CSRTRange::Match(const CSRTRawDiscreteRange *raw) const
{
    return m_left == raw->left && m_right == raw->right && m_dir == raw->direction;
}

CSRTRange *CSRTRange::MakeRTRangeFromFrame(const DWORD *words, int &count)
{
    // With count -1 the count word is consumed, so the triples start at the following word.
    if (count == -1)
        count = static_cast<int32_t>(*words++);
    // Zero or a negative count allocates nothing and returns null.
    if (count < 1)
        return nullptr;
    auto *raw = reinterpret_cast<const CSRTRawDiscreteRange *>(words);
    // new[] goes through CSRTRange::operator new[], so the block lies on the run-time heap and
    // must be released with delete[].
    auto *ranges = new CSRTRange[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i)
        ranges[i].SetRange(raw[i].left, raw[i].direction, raw[i].right);
    return ranges;
}

// Walks the dimensions from last to first, multiplying the stride by each length. Example: ranges
// (0 to 3) and (7 downto 0) with indices (2, 5): d=1 gives p 2, stride 8; d=0 gives 2 + 2*8 = 18.
int CSRTRange::ZeroBasedIndex(const CSRTRange *ranges, const int *indices, int count)
{
    int64_t position = 0;
    int64_t stride = 1;
    for (int d = count - 1; d >= 0; --d) {
        int p = ranges[d].ZeroBasedPos(indices[d]);
        // The first index outside its range ends the walk, and later dimensions are not looked at.
        if (p < 0)
            return -1;
        position += p * stride;
        stride *= ranges[d].GetSize();
    }
    return static_cast<int>(position);
}

void CSRTRange::SizeMismatchError(const CSRTRange *source, const CSRTRange *destination, int count)
{
    // Located at the statement that runs, with its call stack; before an interpreter runs
    // no statement is executing and the report carries no location.
    for (int d = 0; d < count; ++d) {
        // Dimensions are checked from the first, and the report numbers them from 1.
        if (source[d].GetSize() != destination[d].GetSize())
            CSRTRunTimeError(MsgSizeMismatch, CSSimException::SizeMismatch,
                             destination[d].GetSize(), d + 1, source[d].GetSize());
    }
    // These steps are reached when no pair of lengths differs, so the function still ends in the
    // exception.
    MsgFalseSizeMismatch.PrintSource(nullptr);
    CSINTERR("Bug in size mismatch");
    throw CSSimException(CSSimException::SizeMismatch);
}

void *CSRTRange::operator new(size_t bytes)
{
    // new and new[] share AllocOne, and both deletes share FreeOne. The size is narrowed to
    // unsigned int.
    return CSRTMemoryManager::AllocOne(static_cast<unsigned int>(bytes));
}

void *CSRTRange::operator new[](size_t bytes)
{
    return CSRTMemoryManager::AllocOne(static_cast<unsigned int>(bytes));
}

void CSRTRange::operator delete(void *block)
{
    CSRTMemoryManager::FreeOne(block);
}

void CSRTRange::operator delete[](void *block)
{
    CSRTMemoryManager::FreeOne(block);
}

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTComposite, CSObject, NON_SERIAL_SCHEMA, nullptr)

void CSRTComposite::Deref()
{
    // A reference count that falls to zero or below ends the composite.
    if (--m_refCnt > 0)
        return;
    // An interned composite is reported and kept rather than freed.
    if (m_hashed) {
        CSINTERR("interned composite released");
        return;
    }
    delete this;
}

CSRTComposite *CSRTComposite::DupElab(CSRTSignal *owner) const
{
    auto *original = const_cast<CSRTComposite *>(this);
    // FindDuplicate returns the composite itself when no copy is registered for it, which is how
    // "not found" is recognized.
    if (auto *found = static_cast<CSRTComposite *>(CSRTKernel::FindDuplicate(original));
        found != original) {
        // The caller gets its own reference to the shared duplicate.
        found->Ref();
        return found;
    }
    // The new copy's initial reference goes to the caller. The map only records the pair.
    CSRTComposite *copy = DupComposite(owner);
    CSRTKernel::AddDuplicate(original, copy);
    return copy;
}

void *CSRTComposite::operator new(size_t bytes)
{
    return CSRTMemoryManager::AllocOne(static_cast<unsigned int>(bytes));
}

void CSRTComposite::operator delete(void *block)
{
    CSRTMemoryManager::FreeOne(block);
}
