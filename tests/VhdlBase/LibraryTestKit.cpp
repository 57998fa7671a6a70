// Packages, bodies, entities and architectures for the library tests.
#include "LibraryTestKit.h"

#include <csignal>

#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"

namespace libkit {

// Builds the package around a new root region holding one TestType for each name, in list order,
// then sets its source and time. Saving it is left to the caller, as SavePackagesPQ does.
CSPackage *MakePackage(const char *name, CSLibrary *library,
                       std::initializer_list<const char *> symbols, LONG time, const char *source)
{
    auto *package = new CSPackage(name, library);
    auto *region = new CSSymTable(nullptr, nullptr);
    for (const char *symbol : symbols)
        region->Add(new symkit::TestType(symbol));
    package->SetSymbolTable(region);
    package->SetSource(source);
    package->SetTime(time);
    return package;
}

namespace {

// The secondary unit's own region under its copy of the primary unit's region.
void AddOwnRegion(CSDesignUnit *unit, std::initializer_list<const char *> symbols)
{
    // The region is attached as a special child of the region that the body's constructor gave it,
    // so these names sit under that copy of the package's declarations.
    auto *region = new CSSymTable(nullptr, nullptr);
    unit->GetSymbolTable()->AddSpecialChild(region);
    for (const char *symbol : symbols)
        region->Add(new symkit::TestType(symbol));
}

} // namespace

CSPackageBody *MakeBody(CSPackage *package, std::initializer_list<const char *> symbols, LONG time,
                        bool copiedAlone)
{
    // Elaboration marks a unit internal around its copy; the analyser copies the package as
    // it is saved, which must give the body copies of its declarations all the same.
    if (!copiedAlone)
        package->MakeInternal();
    // The body is built while the package is marked internal, and the mark is cleared right after,
    // so only this construction sees it. With copiedAlone the package is left unmarked throughout.
    auto *body = new CSPackageBody(package);
    if (!copiedAlone)
        package->MakeExternal();
    // The package is recorded as an external unit of its body, in the same way that q records p in
    // SavePackagesPQ.
    body->AddExternUnit(package);
    AddOwnRegion(body, symbols);
    body->SetTime(time);
    return body;
}

// Registration lets an archive recreate these classes when it reads them back; the protected
// default constructors exist for that.
IMPLEMENT_SERIAL(TestEntity, CSDesignUnit, VERSIONABLE_SCHEMA | 3)
IMPLEMENT_SERIAL(TestArchitecture, CSDesignUnit, VERSIONABLE_SCHEMA | 3)

TestEntity::TestEntity(const char *name, CSLibrary *library,
                       std::initializer_list<const char *> symbols, LONG time)
    : CSDesignUnit(name, library)
{
    // Built like MakePackage, but the unit type is entity and the source is always "e.vhd".
    SetType(CSUnitEntity);
    auto *region = new CSSymTable(nullptr, nullptr);
    for (const char *symbol : symbols)
        region->Add(new symkit::TestType(symbol));
    SetSymbolTable(region);
    SetSource("e.vhd");
    SetTime(time);
}

// The base copy constructor copies the entity, its region included. The full name joins the two
// names, so entity "e" and name "a" give "e(a)".
TestArchitecture::TestArchitecture(const char *name, CSDesignUnit *entity,
                                   std::initializer_list<const char *> symbols, LONG time)
    : CSDesignUnit(*entity), m_strFullName(entity->GetName() + "(" + name + ")"),
      m_pName(CSSymbol::MakeSpecialSymbol(name))
{
    // DupDone follows the copy made by the base constructor, as the region test does after its own
    // duplicates.
    CSSymTable::DupDone();
    SetType(CSUnitArchitecture);
    SetSecondarySymbol(m_pName);
    SetSymbolTable(GetSymbolTable());
    AddExternUnit(entity);
    AddOwnRegion(this, symbols);
    SetTime(time);
}

TestArchitecture::~TestArchitecture()
{
    // m_pName is owned by the architecture, so it is deleted here.
    delete m_pName;
}

void TestArchitecture::Serialize(CArchive &archive)
{
    // Base data comes first on both sides, so loading reads in the same order that storing wrote.
    CSDesignUnit::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_pName);
        return;
    }
    // On load the name symbol is read as an owned symbol, then attached to the region and made the
    // secondary symbol again, as the constructor does.
    CSReadOwnedSymbolOf(archive, m_pName, RUNTIME_CLASS(CSSymbol));
    m_pName->SetSymOwner(GetSymbolTable());
    SetSecondarySymbol(m_pName);
}

using symkit::TestType;
IMPLEMENT_SERIAL(KillingType, TestType, VERSIONABLE_SCHEMA | 1)

void KillingType::Serialize(CArchive &archive)
{
    // The base data is written first, and then a storing process kills itself with SIGKILL, so any
    // save that reaches this type never finishes. Scenarios run in children through InChild for
    // this reason.
    symkit::TestType::Serialize(archive);
    if (archive.IsStoring())
        raise(SIGKILL);
}

CSSymbol *SymbolOf(CSPackage *package, const char *name)
{
    // LookupHere searches only the package's root region.
    return package->GetSymbolTable()->LookupHere(name);
}

void SavePackagesPQ(CSLibrary *library)
{
    // p is saved before its body is built and saved. The body (d) then sits on top of p's
    // declarations c and k.
    CSPackage *p = MakePackage("p", library, {"c", "k"}, kTimeP);
    p->Save(0);
    MakeBody(p, {"d"}, kTimeBody)->Save(0);
    CSPackage *q = MakePackage("q", library, {"e"}, kTimeQ, "q.vhd");
    // q takes p as an external unit, and a use clause for p's c goes into q's region, so saving q
    // stores a reference into p.
    q->AddExternUnit(p);
    q->GetSymbolTable()->AddUseClause(new CSUseLibUnitItem(p, SymbolOf(p, "c")));
    q->Save(0);
}

} // namespace libkit
