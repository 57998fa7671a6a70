// CObject, its run-time classes (CRuntimeClass) and the declarations that give a class a
// run-time class, dynamic creation and a place in archives.
#pragma once

#include "Platform/BaseTypes.h"

class CArchive;
class CObject;

// Set in a class's schema word when readers accept archives written with other versions
// of the class; the archive then records the stored version instead of failing.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;
// The schema word of a class that is not serial (it never appears in an archive).
constexpr UINT NON_SERIAL_SCHEMA = 0xFFFFu;

// The identity of a class: its name (the key under which archives name it), its schema
// word, its factory and its base. Each class's record is a static aggregate, so it exists
// before any constructor runs; registration by name happens at load.
struct CRuntimeClass {
    const char* m_lpszClassName;
    UINT m_wSchema;                         // version, plus VERSIONABLE_SCHEMA; 0xFFFF: not serial
    CObject* (*m_pfnCreateObject)();        // null: no dynamic creation
    CRuntimeClass* (*m_pfnGetBaseClass)();  // null: the root
    // What m_pfnGetBaseClass gives, held for the walks along the chain (class casts, the
    // archive's class checks): one load a step instead of a call.
    CRuntimeClass* m_pBaseClass;

    // A new object of the class, owned by the caller; null without a factory.
    CObject* CreateObject() const;
    CRuntimeClass* GetBaseClass() const { return m_pBaseClass; }
    // True when the class is base or one of its descendants in the run-time class chain.
    bool IsDerivedFrom(const CRuntimeClass* base) const
    {
        for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass) {
            if (cls == base)
                return true;
        }
        return false;
    }
    // The registered class of that exact name, or null.
    static CRuntimeClass* FromName(const char* className);
};

// Enters a run-time class into the registry by name; one static instance per class.
// Two classes of one name are a program error that stops the program at load.
struct CClassRegistration {
    explicit CClassRegistration(CRuntimeClass* runtimeClass);
};

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}
    virtual void Dump() const {}

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// A run-time class without dynamic creation.
#define DECLARE_DYNAMIC(class_name)                                                        \
public:                                                                                    \
    static CRuntimeClass class##class_name;                                                \
    static CRuntimeClass* _GetBaseClass();                                                 \
    CRuntimeClass* GetRuntimeClass() const override;

// A serial class: run-time class, factory, and the typed extraction from an archive,
// which reads an owned object of this class or a descendant (anything else is a bad
// class; see CArchive::ReadOwnedObject).
#define DECLARE_SERIAL(class_name)                                                         \
    DECLARE_DYNAMIC(class_name)                                                            \
    static CObject* CreateObject();                                                        \
    friend CArchive& operator>>(CArchive& ar, class_name*& object);

#define KORVAN_IMPLEMENT_RUNTIME_CLASS(class_name, base_class_name, schema, factory)       \
    CRuntimeClass* class_name::_GetBaseClass() { return RUNTIME_CLASS(base_class_name); }  \
    CRuntimeClass class_name::class##class_name = {#class_name, (schema), (factory),       \
                                                   &class_name::_GetBaseClass,             \
                                                   RUNTIME_CLASS(base_class_name)};        \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); } \
    static const CClassRegistration korvanRegistration##class_name(RUNTIME_CLASS(class_name));

// The base named here is the base of the run-time class chain; the archive checks
// derivation along that chain.
#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                              \
    CObject* class_name::CreateObject() { return new class_name; }                         \
    KORVAN_IMPLEMENT_RUNTIME_CLASS(class_name, base_class_name, schema,                    \
                                   &class_name::CreateObject)                              \
    [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& object)               \
    {                                                                                      \
        object = static_cast<class_name*>(ar.ReadOwnedObject(RUNTIME_CLASS(class_name)));  \
        return ar;                                                                         \
    }
