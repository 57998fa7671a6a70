// The values of VITAL generics in instance frames.
#include "Sdf/CSSdfGenericSlot.h"

#include "Common/CSError.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTKernel.h"

// m_isArray comes from the generic's declared type; a generic with no type is treated as a scalar
// time.
CSSdfGenericSlot::CSSdfGenericSlot(CSElabInfo *instance, const CSName *generic)
    : m_isArray(generic->GetType() && generic->GetType()->IsArrayType())
{
    instance->InstallFrame();
    // The frame is installed first because the address returned by GetData is meant to point into
    // this instance's frame, not into whichever frame was installed before.
    m_slot = CSElabInfoBase::GetData(generic->GetEId());
}

int64_t CSSdfGenericSlot::GetTime() const
{
    return CSFrameSlot::GetBigInt(m_slot);
}

void CSSdfGenericSlot::SetTime(int64_t value) const
{
    CSFrameSlot::SetBigInt(m_slot, value);
}

CSRTArray *CSSdfGenericSlot::GetArray() const
{
    // A scalar slot holds time bits, not an object, so its word is never read as an array pointer.
    return m_isArray ? CSFrameSlot::GetObject<CSRTArray>(m_slot) : nullptr;
}

CSRTArray *CSSdfGenericSlot::GetPrivateArray() const
{
    return m_isArray ? MakePrivate(m_slot) : nullptr;
}

CSRTArray *CSSdfGenericSlot::MakePrivate(DWORD *word)
{
    CSRTArray *array = CSFrameSlot::GetObject<CSRTArray>(word);
    if (!array)
        return nullptr;
    // A single reference from an array that is not interned means this word is the only holder, so
    // the array can be written in place.
    if (array->GetRefCnt() == 1 && !array->IsHashed())
        return array;
    // An interned array with two references is held by this word and the table; taking it out of
    // the table leaves this word as the only holder.
    if (array->GetRefCnt() == 2 && array->IsHashed()) {
        CSRTKernel::RemoveFromHash(array);
        return array;
    }
    // Any other count means other holders share the array. The word gets a new composite copy and
    // gives up its own reference, so the other holders keep the original unchanged.
    CSRTArray *copy = array->MakeVarComposite();
    CSFrameSlot::SetObject(word, copy);
    array->Deref();
    return copy;
}

void CSSdfGenericSlot::Release(CSRTArray *array)
{
    if (!array)
        return;
    // The table of interned constants holds a reference of its own.
    if (array->IsHashed() && array->GetRefCnt() == 2)
        CSRTKernel::RemoveFromHash(array);
    array->Deref();
}

void CSSdfGenericSlot::ShareArray(const CSSdfGenericSlot &source) const
{
    CSRTArray *shared = source.GetArray();
    CSRTArray *old = GetArray();
    // When the slot already holds source's array, the early return leaves the reference count as
    // it is.
    if (shared == old)
        return;
    // The old array is released only after the slot stops pointing at it, and only after the new
    // array has gained its reference.
    if (shared)
        shared->Ref();
    CSFrameSlot::SetObject(m_slot, shared);
    Release(old);
}

void CSSdfGenericSlot::ForEachTime(bool write, const std::function<void(int64_t &)> &visit) const
{
    if (!m_isArray) {
        // A scalar time is visited as a local copy and stored back only when write is set.
        int64_t value = GetTime();
        visit(value);
        if (write)
            SetTime(value);
        return;
    }
    // When writing, the outer array is made private first, so edits do not reach other instances
    // that share it.
    CSRTArray *array = write ? GetPrivateArray() : GetArray();
    if (!array)
        return;
    for (int i = 0; i < array->GetSize(); ++i) {
        // Time elements are visited in place, so a write through visit changes the private array
        // directly.
        if (array->GetElementType() == CSRTData_Physical) {
            visit(*static_cast<int64_t *>(array->GetElementAt(i)));
            continue;
        }
        if (array->GetElementType() != CSRTData_Array) {
            CSINTERR("Bad array type");
            return;
        }
        auto *word = static_cast<DWORD *>(array->GetElementAt(i));
        // Each inner array sits in its own element word and can be shared independently of the
        // outer array, so each one gets its own MakePrivate when writing.
        CSRTArray *element = write ? MakePrivate(word) : CSFrameSlot::GetObject<CSRTArray>(word);
        // A null inner array is skipped, and the loop goes on to the next element.
        for (int j = 0; element && j < element->GetSize(); ++j) {
            if (element->GetElementType() != CSRTData_Physical) {
                CSINTERR("Bad array type");
                return;
            }
            visit(*static_cast<int64_t *>(element->GetElementAt(j)));
        }
    }
}
