// CLASS_CAST: a downcast by run-time class for hot paths.
#pragma once

#include "Platform/CObject.h"

// The object as a class_name when its run-time class is class_name's or one that derives
// from it, else null (also for null). A walk along the run-time class chain costs a few
// calls, where a failing dynamic_cast compares the type names of the whole C++ hierarchy.
// class_name must declare its own run-time class (RUNTIME_CLASS does not compile otherwise),
// and each run-time class must name one of its C++ bases (direct or not) as its base.
#define CLASS_CAST(class_name, object) (ClassCastTo<class_name>((object), RUNTIME_CLASS(class_name)))

template <class T>
T* ClassCastTo(CObject* object, const CRuntimeClass* target)
{
    return object && object->GetRuntimeClass()->IsDerivedFrom(target) ? static_cast<T*>(object)
                                                                       : nullptr;
}

template <class T>
const T* ClassCastTo(const CObject* object, const CRuntimeClass* target)
{
    return ClassCastTo<T>(const_cast<CObject*>(object), target);
}
