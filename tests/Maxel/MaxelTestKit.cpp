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
    return {status, WithoutBanner(started.Output())};
}

::testing::AssertionResult AnalysedIn(const std::string &directory,
                                      const std::vector<std::string> &files)
{
    std::vector<std::string> args{"-s"};
    args.insert(args.end(), files.begin(), files.end());
    const Run analysed = RunIn(directory, ZorakPath(), args);
    if (analysed.status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the analysis failed with status " << analysed.status << ":\n"
           << analysed.output;
}

} // namespace maxeltest
