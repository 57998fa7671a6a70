// External unit references: finding the units a unit was built from when it is read, and
// refusing it when one of them was recompiled since.
#include <gtest/gtest.h>

#include <string>

#include "Common/CSGlobals.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSExternUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"

namespace {

// What happens when q is read after the change has been made to the library of p, body and
// q: the first report code and whether q was read.
struct Case {
    const char *what;
    std::function<void(CSLibrary *)> change; // in an analyser process
    std::function<void()> reader;            // settings of the reading process
    const char *outcome;
};

std::string Outcome(const std::string &text)
{
    size_t code = text.find("CSLIB");
    return text.substr(0, text.find('\n')) +
           (code == std::string::npos ? "" : " " + text.substr(code, 9));
}

void RecompileP(CSLibrary *library)
{
    libkit::MakePackage("p", library, {"c", "k"}, libkit::kTimeP + 10)->Save(0);
}

void RecompilePAndBody(CSLibrary *library)
{
    CSPackage *p = libkit::MakePackage("p", library, {"c", "k"}, libkit::kTimeP + 10);
    p->Save(0);
    libkit::MakeBody(p, {"d"}, libkit::kTimeP + 11)->Save(0);
}

TEST(CSExternUnitTest, DependenciesAreFoundAndCheckedWhenAUnitIsRead)
{
    Case cases[] = {
        {"unchanged", [](CSLibrary *) {}, [] {}, "q"},
        {"p recompiled", RecompilePAndBody, [] {}, "exit 1 CSLIB0001"},
        {"p recompiled, checks off", RecompilePAndBody, [] { CSDisableTimeStampCheck = 1; }, "q"},
        {"p recompiled, library not checked", RecompilePAndBody,
         [] { CSLibraries::FindLibrary("work")->SetSkipTimeCheck(1); }, "q"},
        {"p recompiled, in the analyser", RecompilePAndBody, [] { CSCompiling = 1; },
         "exit 1 CSLIB0001"},
        {"body older than p", RecompileP,
         [] { CSLibraries::FindLibrary("work")->SetSkipTimeCheck(1); }, "exit 1 CSLIB0011"},
        {"body older than p, checks off", RecompileP, [] { CSDisableTimeStampCheck = 1; }, "q"},
        {"body older than p, in the analyser", RecompileP,
         [] {
             CSCompiling = 1;
             CSLibraries::FindLibrary("work")->SetSkipTimeCheck(1);
         },
         "q"},
        {"p gone",
         [](CSLibrary *library) {
             library->RemoveUnit("p");
             library->SaveCatalog();
         },
         [] {}, "exit 1 CSLIB0010"},
    };
    for (const Case &c : cases) {
        korvantest::TempDir dir;
        ASSERT_EQ(libkit::InChild(dir.Path(),
                                  [&] {
                                      CSCompiling = 1;
                                      CSLibrary *work = CSLibraries::FindLibrary("work");
                                      libkit::SavePackagesPQ(work);
                                      c.change(work);
                                      return "";
                                  }),
                  "")
            << c.what;
        std::string text = libkit::InChild(dir.Path(), [&] {
            c.reader();
            CSDesignUnit *q = CSLibraries::FindUnit("work", "q");
            return q ? q->GetFullName().str() + "\n" : "none\n";
        });
        EXPECT_EQ(Outcome(text), c.outcome) << c.what << "\n" << text;
    }
}

// q and p were saved into the work library; the directory is now mapped as "renamed".
TEST(CSExternUnitTest, UnitsOfTheWorkLibraryAreFoundInTheReadersLibraryUnderANewName)
{
    korvantest::TempDir dir;
    ASSERT_EQ(libkit::InChild(dir.Path(),
                              [] {
                                  CSCompiling = 1;
                                  libkit::SavePackagesPQ(CSLibraries::FindLibrary("work"));
                                  return "";
                              }),
              "");
    EXPECT_EQ(libkit::InChild(dir.Path(),
                              [] {
                                  auto *renamed = new CSLibrary("renamed", "work.kvl");
                                  CSLibraries::GetAllLibraries()->Add(renamed);
                                  CSDesignUnit *q = CSLibraries::FindUnit("renamed", "q");
                                  return q->GetExtUnit(0)->GetLibName().str() + " " +
                                         q->GetExtUnit(0)->GetFullName().str();
                              }),
              "renamed p(body)");
}

} // namespace
