// Libraries, packages and child processes for the library tests: every scenario runs in a
// forked child with its own library set, in a scratch directory.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "LibraryCheck.h"
#include "Platform/BaseTypes.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"

class CSLibrary;
class CSPackage;
class CSPackageBody;

namespace libkit {

// Compile times of the test units: fixed, so that catalogues can be compared byte by byte.
constexpr LONG kTimeP = 1000000000;
constexpr LONG kTimeBody = 1000000001;
constexpr LONG kTimeQ = 1000000002;

// A type declaration whose process dies while it is being written into an archive.
class KillingType : public symkit::TestType {
    DECLARE_SERIAL(KillingType)

public:
    explicit KillingType(const char *name) : symkit::TestType(name) {}
    void Serialize(CArchive &archive) override;

protected:
    KillingType() = default;
};

// An entity: a primary unit whose region holds type declarations, as the library needs one.
class TestEntity : public CSDesignUnit {
    DECLARE_SERIAL(TestEntity)

public:
    TestEntity(const char *name, CSLibrary *library, std::initializer_list<const char *> symbols,
               LONG time);

protected:
    TestEntity() { SetType(CSUnitEntity); } // dynamic creation
};

// An architecture, built from its entity as the analyser builds secondary units: its region
// is a copy of the entity's, with the architecture's own region under it.
class TestArchitecture : public CSDesignUnit {
    DECLARE_SERIAL(TestArchitecture)

public:
    TestArchitecture(const char *name, CSDesignUnit *entity,
                     std::initializer_list<const char *> symbols, LONG time);
    ~TestArchitecture() override;
    void Serialize(CArchive &archive) override;
    void SetFullName(const char *fullName) override { m_strFullName = fullName; }
    const CString &GetFullName() const override { return m_strFullName; }

protected:
    TestArchitecture() { SetType(CSUnitArchitecture); } // dynamic creation

private:
    CString m_strFullName;       // "entity(architecture)"
    CSSymbol *m_pName = nullptr; // the architecture's own name symbol; owned
};

// A library scenario in a child process (korvantest::InLibraryChild).
inline std::string InChild(const std::string &directory, const std::function<std::string()> &body,
                           int timeoutSeconds = 30)
{
    return korvantest::InLibraryChild(directory, body, timeoutSeconds);
}

// A test whose scenarios run in children (InChild) in one scratch directory.
class ScratchTest : public ::testing::Test {
protected:
    std::string Run(const std::function<std::string()> &body)
    {
        return InChild(m_dir.Path(), body);
    }
    std::string Path(const std::string &name) const { return m_dir.File(name); }

    korvantest::TempDir m_dir;
};

// A package with type declarations of these names, in this order, its source and its time.
CSPackage *MakePackage(const char *name, CSLibrary *library,
                       std::initializer_list<const char *> symbols, LONG time,
                       const char *source = "p.vhd");
// The body of a package with its own region holding type declarations of these names.
// Unless copiedAlone, the package is marked internal around the copy, as elaboration does
// with the units it copies; the analyser copies it alone.
CSPackageBody *MakeBody(CSPackage *package, std::initializer_list<const char *> symbols, LONG time,
                        bool copiedAlone = false);
// The symbol of that name in the unit's root region.
CSSymbol *SymbolOf(CSPackage *package, const char *name);

// Saves p (c, k), its body (d) and q, which uses p.c, into library.
void SavePackagesPQ(CSLibrary *library);

} // namespace libkit
