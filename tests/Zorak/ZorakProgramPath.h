// The zorak program that the program tests run.
#pragma once

#include <cstdlib>
#include <string>

namespace zorakkit {

// The environment variable KORVAN_ZORAK (an installed zorak), else the build's.
inline std::string ZorakProgramPath()
{
    const char *installed = std::getenv("KORVAN_ZORAK");
    return installed ? installed : KORVAN_ZORAK;
}

} // namespace zorakkit
