// maxel with SDF files, as a designer runs it: the VITAL cells of tests/fixtures/Sdf/vital
// annotated for each value set and through requests on instances, the cells reporting their
// timing generics at 0 ns; an annotation error stops the run before it simulates.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using maxeltest::MaxelPath;
using maxeltest::RunIn;

// Runs maxel with -p on the fixture testbench tb and checks its normalised output against golden
// text. SetUp copies the VITAL fixture sources and cells.sdf into a fresh temporary directory and
// has zorak analyse the four VHDL files, stopping the test if that fails. Run prefixes -p, drops
// the first output line, strips the elapsed times and appends the exit status. Each test then
// compares that text with a golden file or with an exact expected tail.
const fs::path kVital = fs::path(KORVAN_FIXTURES) / "Sdf" / "vital";

class MaxelSdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every file is copied before the analysis, because zorak and maxel run inside the
        // temporary directory; cells.sdf is only copied, never analysed.
        for (const char *file : {"vital_types.vhd", "cells.vhd", "wrap.vhd", "tb.vhd", "cells.sdf"})
            fs::copy_file(kVital / file, fs::path(m_dir.Path()) / file);
        ASSERT_TRUE(maxeltest::AnalysedIn(m_dir.Path(),
                                          {"vital_types.vhd", "cells.vhd", "wrap.vhd", "tb.vhd"}));
    }

    // The run's output after the banner, with the status.
    std::string Run(const std::vector<std::string> &args)
    {
        std::vector<std::string> all = {"-p"};
        all.insert(all.end(), args.begin(), args.end());
        const maxeltest::Run run = RunIn(m_dir.Path(), MaxelPath(), all);
        // This drops the first line, which RunIn has already replaced with "<banner>"; with no
        // newline, npos + 1 wraps to 0 and the whole output is kept.
        std::string output = run.output.substr(run.output.find('\n') + 1);
        // The elapsed times differ from run to run.
        const size_t load = output.find("Design Load/Elaboration Elapsed Time:");
        if (load != std::string::npos)
            output.erase(load, output.find('\n', load) + 1 - load);
        const size_t times = output.find("Simulation Elapsed Time:");
        if (times != std::string::npos)
            output.erase(times);
        // Appending the status makes each golden comparison check the exit code as well.
        return output + "status " + std::to_string(run.status) + "\n";
    }

    korvantest::TempDir m_dir;
};

TEST_F(MaxelSdf, EachValueSetAnnotatesTheCellsToGolden)
{
    // Each pass sends -sdftyp, -sdfmin or -sdfmax and compares against tb.typ.golden,
    // tb.min.golden or tb.max.golden.
    for (const char *type : {"typ", "min", "max"})
        korvantest::ExpectGolden(Run({std::string("-sdf") + type, "cells.sdf", "tb"}),
                                 (kVital / (std::string("tb.") + type + ".golden")).string());
}

TEST_F(MaxelSdf, RequestsAnnotateTheirInstancesAndTheTop)
{
    // inv.sdf gives absolute a-to-y delays of 6:7:8 with an empty INSTANCE; top.sdf adds an
    // increment of 1 at instance u2.
    ASSERT_TRUE(korvantest::WriteFile(
        m_dir.File("inv.sdf"), "(DELAYFILE (SDFVERSION \"3.0\") (CELL (CELLTYPE \"inv\") "
                               "(INSTANCE) (DELAY (ABSOLUTE (IOPATH a y (6:7:8))))))\n"));
    ASSERT_TRUE(korvantest::WriteFile(
        m_dir.File("top.sdf"), "(DELAYFILE (SDFVERSION \"3.0\") (CELL (CELLTYPE \"inv\") "
                               "(INSTANCE u2) (DELAY (INCREMENT (IOPATH a y (1))))))\n"));
    // The requests put different paths before '=': a plain instance, a nested path under -sdfmax,
    // an empty path and "/". All of them share one golden file.
    korvantest::ExpectGolden(Run({"-sdf", "u1=inv.sdf", "-sdfmax", "blk/u3=inv.sdf", "-sdf",
                                  "=top.sdf", "-sdf", "/=top.sdf", "tb"}),
                             (kVital / "tb.requests.golden").string());
}

TEST_F(MaxelSdf, AnAnnotationErrorStopsTheRunBeforeItSimulates)
{
    ASSERT_TRUE(korvantest::WriteFile(
        m_dir.File("bad.sdf"), "(DELAYFILE (SDFVERSION \"3.0\") (CELL (CELLTYPE \"inv\") "
                               "(INSTANCE u9) (DELAY (ABSOLUTE (IOPATH a y (7))))))\n"));
    const std::string output = Run({"-sdf", "bad.sdf", "tb"});
    // The expected tail is the failing annotation, the design counts and the abort with status 1,
    // and it has no simulation output.
    EXPECT_EQ(output.substr(output.find("Annotating")),
              "Annotating SDF bad.sdf on to Instance :tb...\n"
              "Error: CSSDF0010: bad.sdf: Could not find instance 'u9' of cell 'inv'\n"
              "\t# of Signals       = 45\n\t# of Components    = 9\n\t# of Processes     = 16\n"
              "1 error(s) occurred, Aborting simulation...\nstatus 1\n");
}

} // namespace
