// korvan_librarywriter: saves a chain of packages into the work library of the current
// directory as one analyser run would, for the library's reliability tests.
//
//   korvan_librarywriter PREFIX ROUND UNITS [STEPFILE PAUSE_US]
//
// Saves packages PREFIX0 .. PREFIX<UNITS-1> in that order; each declares round_<ROUND> and x,
// and each but the first uses x of the one before. Prints "ready" once the library is open
// and "saved <unit>" after each save. With STEPFILE, the file's first byte holds the save
// step reached last (CSSaveStep; 0 before the first), and every step pauses up to PAUSE_US
// microseconds, so that kills at random moments land in every step's window. A save that
// fails ends the run with status 1 (CSLIB0009).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <random>
#include <string>
#include <unistd.h>

#include "Common/CSGlobals.h"
#include "LibraryTestKit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"

namespace {

int g_stepFile = -1;
unsigned g_pauseMicroseconds = 0;
std::minstd_rand g_random;

void RecordStep(CSSaveStep step)
{
    const unsigned char number = static_cast<unsigned char>(step);
    if (pwrite(g_stepFile, &number, 1, 0) != 1)
        std::perror("step file");
    if (g_pauseMicroseconds)
        usleep(static_cast<useconds_t>(g_random() % g_pauseMicroseconds));
}

int Usage()
{
    std::cerr << "usage: korvan_librarywriter PREFIX ROUND UNITS [STEPFILE PAUSE_US]\n";
    return 2;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// A run that a failed save ends leaves its unit behind, as the analyser does: no leak check.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
#endif

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 6)
        return Usage();
    const std::string prefix = argv[1];
    const std::string round = std::string("round_") + argv[2];
    const int units = std::atoi(argv[3]);
    if (argc == 6) {
        g_stepFile = open(argv[4], O_WRONLY | O_CLOEXEC);
        if (g_stepFile < 0)
            return Usage();
        g_pauseMicroseconds = static_cast<unsigned>(std::atoi(argv[5]));
        g_random.seed(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr)));
        CSLibrary::SetSaveStepHook(RecordStep);
    }
    CSCompiling = 1;
    CSGlobalOptionSilent = 1;
    CSLibrary *work = CSLibraries::FindLibrary("work");
    std::cout << "ready" << std::endl;
    // The window before the first save comes once a run, each step's once a unit: it gets
    // as much time as one step over all the units.
    if (g_pauseMicroseconds)
        usleep(static_cast<useconds_t>(g_random() % (g_pauseMicroseconds * units)));
    CSPackage *previous = nullptr;
    for (int i = 0; i < units; ++i) {
        const std::string name = prefix + std::to_string(i);
        CSPackage *unit = libkit::MakePackage(name.c_str(), work, {round.c_str(), "x"},
                                              static_cast<LONG>(std::time(nullptr)), "chain.vhd");
        if (previous) {
            unit->AddExternUnit(previous);
            unit->GetSymbolTable()->AddUseClause(
                new CSUseLibUnitItem(previous, libkit::SymbolOf(previous, "x")));
        }
        if (!unit->Save(0))
            return 1;
        std::cout << "saved " << name << std::endl;
        previous = unit;
    }
    delete CSLibraries::AllLibraries;
    return 0;
}
