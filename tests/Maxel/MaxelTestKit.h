// Running the built maxel and zorak in a scratch directory, with the output normalised.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"

namespace maxeltest {

struct Run {
    int status;
    std::string output; // standard output and error; the banner replaced by "<banner>\n",
                        // the progress display of the batch run left out
};

// The environment variable KORVAN_MAXEL (an installed maxel), else the build's; the same for
// KORVAN_ZORAK.
std::string MaxelPath();
std::string ZorakPath();

// Runs the program with the arguments in the directory, with a watchdog of a minute.
Run RunIn(const std::string &directory, const std::string &program,
          const std::vector<std::string> &args);

} // namespace maxeltest
