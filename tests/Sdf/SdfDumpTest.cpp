// Our own SDF 2.1, 3.0 and 4.0 files read by the program sdfdump for a value set and a
// resolution: the dump of everything they hold, with the messages, equals the golden file.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"

namespace {

const std::string kFixtures = std::string(KORVAN_FIXTURES) + "/Sdf/";

TEST(SdfDump, OurSdfFilesDumpToGolden)
{
    const struct {
        std::vector<std::string> args;
        const char *golden;
    } cases[] = {
        {{"v21.sdf"}, "v21.typ.golden"},
        {{"-min", "-r", "1fs", "v21.sdf"}, "v21.min-1fs.golden"},
        {{"v30.sdf"}, "v30.typ.golden"},
        {{"-max", "-r", "10ps", "v30.sdf"}, "v30.max-10ps.golden"},
        {{"-r", "1fs", "v40.sdf"}, "v40.typ-1fs.golden"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {KORVAN_SDFDUMP};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const korvantest::ProgramResult run = korvantest::RunProgram(
            args, [] { EXPECT_EQ(chdir(kFixtures.c_str()), 0); }, 60);
        korvantest::ExpectGolden(run.output + "status " + std::to_string(run.status) + "\n",
                                 kFixtures + c.golden);
    }
}

} // namespace
