// CSRTArrayHash: interning constant arrays and releasing them.
#include "VhdlVM/CSRTArrayHash.h"

CSRTArray *CSRTArrayHash::AddToHash(CSRTArray *array)
{
    // The caller's reference stays with an array that is interned already (counting
    // another one would keep it alive after its removal).
    if (array->IsHashed())
        return array;
    unsigned int countBefore = GetCount();
    CSRTArray *interned =
        FindOrAdd(array, [](CSRTArray *fresh) { return fresh->PrepareForHash(); });
    if (GetCount() == countBefore)
        array->Deref(); // an equal array was there
    interned->Ref();
    return interned;
}

void CSRTArrayHash::RemoveFromHash(CSRTArray *array)
{
    if (!Remove(array))
        return;
    array->ClearHashed();
    array->Deref();
}

void CSRTArrayHash::RemoveAll()
{
    unsigned int position = 0xFFFFFFFFu;
    while (CSRTArray *entry = Next(position))
        RemoveFromHash(entry);
    Resize(12, 1);
}
