// Vectors read and made by the accelerated packages' routines.
#include "VhdlVM/CSAccelVector.h"

#include <cstring>

#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTArray.h"

const CSRTArray *CSAccelVectorIn(const DWORD *slot)
{
    const auto *vector = CSFrameSlot::GetObject<CSRTArray>(slot);
    if (!vector)
        CSRTMissingComposite();
    // Routines read the bytes directly, so any other element type, or an array with more than one
    // dimension, is stopped here before a routine reads it.
    if (vector->GetElementType() != CSRTData_Byte || vector->GetDimensions() != 1)
        CSRTInconsistentCode("accelerated operand is not a vector of bytes");
    return vector;
}

const unsigned char *CSAccelElements(const CSRTArray *vector)
{
    return static_cast<const unsigned char *>(vector->GetData());
}

namespace {

CSRTByteArray *NewVectorOver(const CSRTRange &range)
{
    auto *bounds = new CSRTRange[1];
    bounds[0] = range;
    return new CSRTByteArray(1, bounds, 0, CSRTData_Byte, nullptr, nullptr);
}

CSRTByteArray *CopyInto(CSRTByteArray *copy, const unsigned char *elements, int n)
{
    // When n is 0 nothing is copied, so an empty vector's element pointer never reaches memcpy.
    if (n > 0)
        std::memcpy(copy->GetElements(), elements, static_cast<size_t>(n));
    return copy;
}

} // namespace

CSRTByteArray *CSAccelNewVector(int n, CSAccelRange range)
{
    // Example: n = 4 gives 1 to 4 (left 1, direction 1, right 4), or else 3 downto 0. With n = 0
    // the descending form is -1 downto 0, a null range.
    if (range == CSAccelRange::Ascending)
        return NewVectorOver(CSRTRange(1, 1, n));
    return NewVectorOver(CSRTRange(n - 1, -1, 0));
}

CSRTByteArray *CSAccelCopyVector(const unsigned char *elements, int n)
{
    return CopyInto(CSAccelNewVector(n, CSAccelRange::DescendingToZero), elements, n);
}

void CSAccelPutVector(DWORD *dst, CSRTByteArray *vector)
{
    CSFrameSlot::SetObject(dst, static_cast<CSRTComposite *>(vector));
}

void CSAccelPutSame(DWORD *dst, const CSRTArray *operand)
{
    auto *same = const_cast<CSRTArray *>(operand);
    // The count is raised before the slot takes the operand, so the slot holds a reference of its
    // own and the operand's current holder keeps its reference.
    same->Ref();
    CSFrameSlot::SetObject(dst, static_cast<CSRTComposite *>(same));
}

bool CSAccelIsDescendingToZero(const CSRTArray *vector)
{
    const CSRTRange *range = vector->GetRange();
    // Example: a vector of 8 elements over 7 downto 0 qualifies, but 8 downto 1 and 0 to 7 do not.
    return range->GetDir() == -1 && range->GetRight() == 0 &&
           range->GetLeft() == vector->GetSize() - 1;
}

// A signal's value, and a view through its parent's block, can change while the result is
// held, so neither is handed on itself.
void CSAccelPutSameOrOwnCopy(DWORD *dst, const CSRTArray *operand)
{
    if (!operand->IsSignal() && !operand->IsView())
        return CSAccelPutSame(dst, operand);
    // The copy keeps the operand's range. For example, a slice over 5 downto 2 stays 5 downto 2.
    CSRTByteArray *copy = NewVectorOver(*operand->GetRange());
    CSAccelPutVector(dst, CopyInto(copy, CSAccelElements(operand), operand->GetSize()));
}

void CSAccelPutSameOrCopy(DWORD *dst, const CSRTArray *operand)
{
    // Example: an operand over 0 to 3 is copied into a new 3 downto 0 vector. One over 3 downto 0
    // goes on to the choice between sharing and an own copy.
    if (CSAccelIsDescendingToZero(operand))
        CSAccelPutSameOrOwnCopy(dst, operand);
    else
        CSAccelPutVector(dst, CSAccelCopyVector(CSAccelElements(operand), operand->GetSize()));
}
