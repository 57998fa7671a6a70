// Running the built maxel and zorak in a scratch directory.
#include "MaxelTestKit.h"

#include <cstdlib>

#include "Common/CSOemConfig.h"
#include "LibraryCheck.h"
#include "Platform/CString.h"

namespace maxeltest {

namespace {

std::string WithoutBanner(std::string output)
{
    CString banner;
    CSFormatVersionString("Maxel", banner);
    const std::string text = std::string(banner.c_str()) + "\n";
    for (std::string::size_type at; (at = output.find(text)) != std::string::npos;)
        output.replace(at, text.size(), "<banner>\n");
    return output;
}

// The batch progress display writes "Time: <time>+<delta>" and a carriage return now and
// then, as the run's pace allows: never the same twice.
std::string WithoutProgress(std::string output)
{
    for (std::string::size_type at = 0; (at = output.find("Time: ", at)) != std::string::npos;) {
        const std::string::size_type end = output.find('\r', at);
        if (end != std::string::npos && output.find('\n', at) > end)
            output.erase(at, end + 1 - at);
        else
            at += 6;
    }
    return output;
}

} // namespace

std::string MaxelPath()
{
    const char *installed = std::getenv("KORVAN_MAXEL");
    return installed ? installed : KORVAN_MAXEL;
}

std::string ZorakPath()
{
    const char *installed = std::getenv("KORVAN_ZORAK");
    return installed ? installed : KORVAN_ZORAK;
}

Run RunIn(const std::string &directory, const std::string &program,
          const std::vector<std::string> &args)
{
    std::vector<std::string> line{program};
    line.insert(line.end(), args.begin(), args.end());
    korvantest::StartedProgram started(line, directory);
    const int status = started.Wait(60);
    return {status, WithoutProgress(WithoutBanner(started.Output()))};
}

} // namespace maxeltest
