// Running the built maxel and zorak in a scratch directory, with the output normalised.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace maxeltest {

struct Run {
    int status;
    std::string output; // standard output and error; the banner replaced by "<banner>\n"
};

// The environment variable KORVAN_MAXEL (an installed maxel), else the build's; the same for
// KORVAN_ZORAK.
std::string MaxelPath();
std::string ZorakPath();

// Runs the program with the arguments in the directory, with a watchdog of a minute.
Run RunIn(const std::string &directory, const std::string &program,
          const std::vector<std::string> &args);

// Analyses the files of the directory with zorak -s, in order: a failure carrying zorak's
// output when its status is not 0, so that ASSERT_TRUE stops a test before it runs a design
// whose analysis failed.
::testing::AssertionResult AnalysedIn(const std::string &directory,
                                      const std::vector<std::string> &files);

// The text after "REPORT: NOTE at <time>: <name> " of the first such line of a run's
// output; "<no report name>" when there is none.
std::string Reported(const std::string &output, const std::string &name);

// The name under which maxel, run in the directory, shows a source file of its work library:
// relative to the directory when the two share more than the root, as when both lie in /tmp.
std::string ShownSourceName(const std::string &file, const std::string &directory);

// The number of times part occurs in text.
size_t CountOf(const std::string &text, const std::string &part);

} // namespace maxeltest
