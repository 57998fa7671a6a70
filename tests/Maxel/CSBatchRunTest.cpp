// The batch run of an elaborated design, on designs built by hand with the kernel harness:
// where the run stopped (events run out, the stop time, a failed assertion) and the status.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "KernelHarness.h"
#include "Maxel/CSSimMain.h"
#include "TestSupport.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSTTable.h"

namespace {

using namespace kerneltest;

// A process that wakes every 5 ns; at its third wake-up it fails when asked to, else it
// waits for ever, and the events run out.
struct Ticker {
    Ticker(bool failAtThird)
    {
        new Process("ticker", [failAtThird](Process &p, int label) {
            if (label == 3) {
                if (failAtThird)
                    throw CSSimException(CSSimException::AssertFailure);
                p.WaitForever();
                return;
            }
            p.WaitFor(ns(5), label + 1);
        });
    }
};

// The run's status and its standard output. The run ends the process's simulation (its
// coverage update happens once per process), so it runs in a child.
std::string RunTicker(bool failAtThird, int64_t stopTime)
{
    return korvantest::RunInChildForText([failAtThird, stopTime] {
        CSSetResolution(1, 1);
        CSRTKernel::ClearDisplayTime();
        Design design;
        Ticker ticker(failAtThird);
        design.Prepare();
        CSRTKernel::StopAtTime = stopTime;
        std::ostringstream out;
        std::streambuf *standardOutput = std::cout.rdbuf(out.rdbuf());
        const int status = RunElaboratedDesign();
        std::cout.rdbuf(standardOutput);
        CSRTKernel::Cleanup();
        return std::to_string(status) + " " + out.str();
    });
}

TEST(BatchRun, TheRunEndsWithTheTimeItReachedAndASimulationExceptionGivesStatusOne)
{
    struct Case {
        bool failAtThird;
        int64_t stopTime;
        const char *result;
    };
    for (const Case &c : {Case{false, CSTimeHigh, "0 Simulation stopped at: 15 ns\n"},
                          Case{false, ns(12), "0 Simulation stopped at: 12 ns\n"},
                          Case{true, CSTimeHigh, "1 Simulation stopped at: 15 ns\n"}}) {
        EXPECT_EQ(RunTicker(c.failAtThird, c.stopTime), c.result) << c.failAtThird;
    }
}

} // namespace
