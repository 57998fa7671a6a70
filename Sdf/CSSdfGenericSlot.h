// CSSdfGenericSlot: the value of a VITAL generic in one instance's frame, as SDF annotation
// and the negative-constraint calculation read and write it: a 64-bit time, an array of
// times, or an array of such arrays.
#pragma once

#include <cstdint>
#include <functional>

#include "Platform/BaseTypes.h"

class CSElabInfo;
class CSName;
class CSRTArray;

// Instances of one specialisation may hold the very same arrays (a copy from another
// instance, an interned constant); an array is written in place only when this slot holds
// its sole reference or the only other holder is the kernel's table of interned constant
// arrays, which then lets go of it. Otherwise the slot gets a private copy.
class CSSdfGenericSlot {
public:
    // Installs the instance's frame so that the generic's slot addresses it.
    CSSdfGenericSlot(CSElabInfo *instance, const CSName *generic);

    DWORD *GetSlot() const { return m_slot; }
    // A 64-bit time (the slot and the next one).
    int64_t GetTime() const;
    void SetTime(int64_t value) const;
    // The array in the slot (null when the slot holds none).
    CSRTArray *GetArray() const;
    // The array made private to the slot, for writing.
    CSRTArray *GetPrivateArray() const;
    // Shares source's array: one more reference of it, the slot's old array released.
    void ShareArray(const CSSdfGenericSlot &source) const;

    // Makes the array in the word (a slot, or an element word of an array of arrays)
    // private to it and returns it.
    static CSRTArray *MakePrivate(DWORD *word);
    // Lets go of one reference of an array that a slot held.
    static void Release(CSRTArray *array);
    // Calls visit for every time element: the scalar itself, every element of a time array,
    // or every element of every element array of an array of arrays (each made private
    // when write is set). An array of another element kind is the internal error "Bad
    // array type".
    void ForEachTime(bool write, const std::function<void(int64_t &)> &visit) const;

private:
    DWORD *m_slot;
    bool m_isArray;
};
