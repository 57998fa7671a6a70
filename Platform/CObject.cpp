// CObject and the registry of run-time classes by name.
#include "Platform/CObject.h"

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Filled during static initialisation; read afterwards. A function-local static, so that
// registrations from any translation unit find it constructed.
std::map<std::string_view, CRuntimeClass*>& Registry()
{
    static std::map<std::string_view, CRuntimeClass*> registry;
    return registry;
}

} // namespace

CRuntimeClass CObject::classCObject = {"CObject", NON_SERIAL_SCHEMA, nullptr, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive& ar) {}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(const char* className)
{
    auto found = Registry().find(className);
    return found == Registry().end() ? nullptr : found->second;
}

CClassRegistration::CClassRegistration(CRuntimeClass* runtimeClass)
{
    if (!Registry().emplace(runtimeClass->m_lpszClassName, runtimeClass).second) {
        throw std::logic_error(std::string("two run-time classes named ") +
                               runtimeClass->m_lpszClassName);
    }
}

static const CClassRegistration registrationCObject(&CObject::classCObject);
