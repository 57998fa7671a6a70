// The marks that signal assignments leave on the signals they assign, as the saved unit holds
// them for elaboration: every signal of an aggregate target is marked, a signal driven by two
// processes is marked as such, and a delayed waveform marks its targets.
#include <gtest/gtest.h>

#include <sstream>

#include "AnalyserFixtureKit.h"
#include "LibraryCheck.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSSignal.h"

namespace {

const char kDesign[] = "entity drivers is\n"
                       "end entity drivers;\n"
                       "architecture a of drivers is\n"
                       "    signal v : bit_vector(0 to 1);\n"
                       "    signal hi, lo, early, late, spare : bit;\n"
                       "begin\n"
                       "    (hi, lo) <= v;\n"
                       "    process\n"
                       "    begin\n"
                       "        lo <= '1';\n"
                       "        (early, late) <= transport v after 2 ns;\n"
                       "        wait;\n"
                       "    end process;\n"
                       "end architecture a;\n";

// "<name> multi=<0|1> delayed=<0|1>" for each signal of the saved architecture.
std::string SavedMarks(const std::string &directory, const std::vector<const char *> &names)
{
    return korvantest::InLibraryChild(directory, [&] {
        InitRwords(nullptr);
        CSInitializeStdLibs(nullptr, nullptr);
        CSLibrary *library = CSLibraries::FindLibrary("work");
        CSDesignUnit *unit = library ? library->GetUnit("drivers(a)") : nullptr;
        if (!unit)
            return std::string("no unit drivers(a)\n");
        std::ostringstream text;
        for (const char *name : names) {
            auto *signal = dynamic_cast<CSSignal *>(unit->GetThisUnitSymTable()->LookupHere(name));
            if (!signal) {
                text << name << " missing\n";
                continue;
            }
            text << name << " multi=" << signal->GetSignalFlag(CSSignal::CSSigMultiDriven)
                 << " delayed=" << signal->GetSignalFlag(CSSignal::CSSigAssignSecond) << "\n";
        }
        return text.str();
    });
}

TEST(DriverMarks, AggregateTargetsMarkEverySignalTheyName)
{
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(dir.File("drivers.vhd"), kDesign));
    const zorakkit::ZorakResult run = zorakkit::RunZorak(dir.Path(), {"drivers.vhd"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("hi multi=0 delayed=0\n"
              "lo multi=1 delayed=0\n" // the concurrent aggregate and the process
              "early multi=0 delayed=1\n"
              "late multi=0 delayed=1\n"
              "spare multi=0 delayed=0\n",
              SavedMarks(dir.Path(), {"hi", "lo", "early", "late", "spare"}));
}

} // namespace
