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
    if (vector->GetElementType() != CSRTData_Byte || vector->GetDimensions() != 1)
        CSRTInconsistentCode("accelerated operand is not a vector of bytes");
    return vector;
}

const unsigned char *CSAccelElements(const CSRTArray *vector)
{
    return static_cast<const unsigned char *>(vector->GetData());
}

CSRTByteArray *CSAccelNewVector(int n, CSAccelRange range)
{
    auto *bounds = new CSRTRange[1];
    if (range == CSAccelRange::Ascending)
        bounds->SetRange(1, 1, n);
    else
        bounds->SetRange(n - 1, -1, 0);
    return new CSRTByteArray(1, bounds, 0, CSRTData_Byte, nullptr, nullptr);
}

CSRTByteArray *CSAccelCopyVector(const unsigned char *elements, int n)
{
    CSRTByteArray *copy = CSAccelNewVector(n, CSAccelRange::DescendingToZero);
    if (n > 0)
        std::memcpy(copy->GetElements(), elements, static_cast<size_t>(n));
    return copy;
}

void CSAccelPutVector(DWORD *dst, CSRTByteArray *vector)
{
    CSFrameSlot::SetObject(dst, static_cast<CSRTComposite *>(vector));
}

void CSAccelPutSame(DWORD *dst, const CSRTArray *operand)
{
    auto *same = const_cast<CSRTArray *>(operand);
    same->Ref();
    CSFrameSlot::SetObject(dst, static_cast<CSRTComposite *>(same));
}

bool CSAccelIsDescendingToZero(const CSRTArray *vector)
{
    const CSRTRange *range = vector->GetRange();
    return range->GetDir() == -1 && range->GetRight() == 0 &&
           range->GetLeft() == vector->GetSize() - 1;
}

void CSAccelPutSameOrCopy(DWORD *dst, const CSRTArray *operand)
{
    if (CSAccelIsDescendingToZero(operand) && !operand->IsSignal() && !operand->IsView())
        CSAccelPutSame(dst, operand);
    else
        CSAccelPutVector(dst, CSAccelCopyVector(CSAccelElements(operand), operand->GetSize()));
}
