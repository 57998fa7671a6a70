// Running the built maxel and zorak in a scratch directory.
#include "MaxelTestKit.h"

#include <cstdlib>
#include <sstream>

#include "Common/CSOemConfig.h"
#include "Common/CSPathUtil.h"
#include "LibraryCheck.h"
#include "Platform/CString.h"

namespace maxeltest {

namespace {

// Each occurrence of the version banner line and its newline becomes "<banner>\n", so the output
// does not depend on the build's version.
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
    // A set variable wins even when it is empty, because getenv then returns a non-null empty
    // string.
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
    // -s comes first, and the files follow in the caller's order.
    std::vector<std::string> args{"-s"};
    args.insert(args.end(), files.begin(), files.end());
    const Run analysed = RunIn(directory, ZorakPath(), args);
    if (analysed.status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the analysis failed with status " << analysed.status << ":\n"
           << analysed.output;
}

std::string Reported(const std::string &output, const std::string &name)
{
    // For the line "REPORT: NOTE at 0 ns: tpd 3 ns" and name "tpd", the key ": tpd " is found and
    // "3 ns" is returned; the trailing space stops "tpd" from matching "tpd_a".
    const std::string key = ": " + name + " ";
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(key);
        // rfind from position 0 tests only the prefix, and the first matching line wins.
        if (line.rfind("REPORT: NOTE at ", 0) == 0 && at != std::string::npos)
            return line.substr(at + key.size());
    }
    return "<no report " + name + ">";
}

std::string ShownSourceName(const std::string &file, const std::string &directory)
{
    return CSGetRelativePathName(file.c_str(), directory.c_str()).get();
}

size_t CountOf(const std::string &text, const std::string &part)
{
    size_t count = 0;
    // Restarting at at + 1 counts overlapping matches, so "aa" occurs twice in "aaa"; an empty
    // part matches at every position, giving the text's size plus one.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace maxeltest
