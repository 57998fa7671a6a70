// The persistent arrays: CObArray, CByteArray and CStringArray in the class library's
// array form.
#include "Platform/CArray.h"

#include "Platform/CArchive.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

void CObArray::Serialize(CArchive& ar)
{
    // Elements are read as references of any class, with nulls allowed: the array does not own
    // them, so each object stays the archive's until some other owner claims it.
    SerializeElements(ar, nullptr, Elements::referenced, true);
}

void CObArray::SerializeElements(CArchive& ar, const CRuntimeClass* elementClass,
                                 Elements elements, bool nullAllowed)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        for (CObject* element : m_data)
            ar.WriteObject(element);
        return;
    }
    const DWORD count = ar.ReadCount();
    // Clearing before sizing makes every slot null, and the old pointers are dropped, not deleted.
    // ReadCount bounds count by the bytes left, so the sizing cannot outgrow the file.
    RemoveAll();
    SetSize(static_cast<int>(count));
    for (CObject*& slot : m_data) {
        slot = elements == Elements::owned ? ar.ReadOwnedObject(elementClass)
                                           : ar.ReadObject(elementClass);
        // The null result is already in its slot when this throws, so no slot holds anything but
        // what was read.
        if (!slot && !nullAllowed)
            throw CArchiveException(CArchiveException::genericException);
    }
}

void CByteArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        ar.Write(GetData(), static_cast<UINT>(GetSize()));
        return;
    }
    const DWORD count = ar.ReadCount();
    SetSize(static_cast<int>(count));
    // The buffer is sized first so that EnsureRead fills it in place; a short file throws
    // endOfFile.
    ar.EnsureRead(GetData(), count);
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        for (const CString& element : m_data)
            ar << element;
        return;
    }
    // Grown one string at a time: a damaged count runs out of bytes before it runs out of
    // memory.
    const DWORD count = ar.ReadCount();
    RemoveAll();
    for (DWORD i = 0; i < count; ++i) {
        CString element;
        ar >> element;
        Add(element);
    }
}
