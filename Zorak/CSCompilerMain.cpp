// The analyser's driver: the options, the start-up order, the loop over the design files, the
// summary and time lines, the exit status and the out-of-memory path.
#include "Zorak/CSCompilerMain.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSOemConfig.h"
#include "Common/CSPathUtil.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSReadIni.h"
#include "VhdlBase/CSStdLibs.h"
#include "Zorak/CSConsoleEntry.h"
#include "Zorak/CSGrammarActions.h"
#include "Zorak/CSHeapPages.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseTypes.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/CSTokenClassifier.h"
#include "Zorak/VHDLLexer.h"

namespace {

// Printed by AnalyseFiles with the failed file as its source, then the count of file arguments
// after it, then the same name. For example, with five files where the second fails, argc is 6 and
// i is 2, so 6 - 1 - 2 = 3 files are skipped.
const CSError MsgSkipping(CSErr_Error, "CSVHDL0265",
                          "Skipping compilation of %d file(s) due to errors compiling file '%s'");
// Refresh takes no file arguments: any argument left after the options ends the run with this
// message, the usage text and status 1.
const CSError MsgRefreshArguments(CSErr_Error, "CSVHDL0280", "Too many arguments for -refresh");
// Printed when CSLibraries::GetWorkLibrary(1) gives no library; the run then ends with status 1
// and no summary.
const CSError MsgRefreshNoLibrary(CSErr_Error, "CSVHDL0281", "No library specified for -refresh");
// The first %s takes the cleaned path and the second takes a fixed reason text.
const CSError MsgCannotOpen(CSErr_Error, "CSVHDL0006", "'%s': %s");

// The analyser's warning that the usage text names as an example of -nowarnmsg.
constexpr const char *kExampleWarning = "CSVHDL0124";

// What the options set besides the switches of the core library.
struct Options {
    // Each stays null unless its option was given, and both are passed as they stand to CSReadIni;
    // a repeated option keeps the last value.
    const char *workName = nullptr; // -work
    const char *iniPath = nullptr;  // -ini
    // Set by -refresh: the work library is refreshed instead of files being analysed, so an empty
    // file list is then allowed.
    int refresh = 0;
    // 1 unless -continueonerror is given; while 1, AnalyseFiles ends after the first file that
    // leaves an error counted.
    int stopOnError = 1;
};

// How option parsing ended: go on with the run, or end it with a status.
struct OptionsOutcome {
    // endRun true makes CompilerMain return status at once; the default {} that ParseOptions
    // returns means the run goes on.
    bool endRun = false;
    int status = 0;
};

OptionsOutcome EndWith(int status)
{
    return {true, status};
}

// Written on standard output, not the error stream.
void CommandLineError(const std::string &text)
{
    std::cout << "Error reading command line: " << text << std::endl;
}

// Options compare without regard to case, so -WORK and -Work are both -work.
bool Is(const char *argument, const char *option)
{
    return strcasecmp(argument, option) == 0;
}

// A prefix match without regard to case: "-help", "-HEL" and "-helpful" all match "-hel".
bool StartsWith(const char *argument, const char *prefix)
{
    return strncasecmp(argument, prefix, std::strlen(prefix)) == 0;
}

// The leading decimal number of a text; 0 when it does not begin with a digit. Values past the
// range of int stop growing.
int LeadingNumber(const char *text)
{
    // long long holds the largest value * 10 + 9 before min caps it, so the product cannot
    // overflow. For example, "99999999999" stops at 2147483647, and "12ab" gives 12.
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        value = std::min(value * 10 + (*text - '0'), 2147483647LL);
    return static_cast<int>(value);
}

// A value option: its value, the next argument; null at the end of the vector.
const char *ValueOf(char **argv, int argc, int index)
{
    // Read before the option is known, so every branch can see the next argument; only the value
    // options remove it.
    return index + 1 < argc ? argv[index + 1] : nullptr;
}

// Parses the options, removing those consumed; see the usage text.
OptionsOutcome ParseOptions(int &argc, char **argv, Options &options)
{
    // Kept before any removal, although RemoveArguments never moves index 0 because every removal
    // starts at i >= 1.
    const char *program = argv[0];
    // i only moves past arguments left in place. A consumed option is removed, so the next
    // argument slides into slot i and the same index is examined again.
    int i = 1;
    while (i < argc) {
        const char *argument = argv[i];
        const char *value = ValueOf(argv, argc, i);
        // "-#" with any suffix is consumed; only a 'b' or 'B' as the third character also allows
        // builtins.
        if (argument[0] == '-' && argument[1] == '#') {
            if (argument[2] == 'b' || argument[2] == 'B')
                CSAllowBuiltins = 1;
            RemoveArguments(argv, argc, i, 1);
        } else if (Is(argument, "-nostderr")) {
            // Takes effect at once, so messages from the rest of the parse already go to standard
            // output.
            JoinErrorStreamToOutput();
            RemoveArguments(argv, argc, i, 1);
        } else if (Is(argument, "-vital2000")) {
            CSCompileUseVital2000 = 1;
            RemoveArguments(argv, argc, i, 1);
        } else if (Is(argument, "-nowarnmsg")) {
            // A missing value is a failed command line: usage and status 1.
            if (!value || !*value) {
                CommandLineError("Missing argument for -nowarnmsg");
                PrintCompilerUsage(program);
                return EndWith(1);
            }
            CSError::DisableWarning(value);
            RemoveArguments(argv, argc, i, 2);
        } else if (Is(argument, "-maxerrors")) {
            // The value must begin with a digit. A missing value or "-maxerrors x" prints the
            // usage text and ends the run with status 1, while "-maxerrors 5x" sets 5.
            if (!value || !std::isdigit(static_cast<unsigned char>(value[0]))) {
                PrintCompilerUsage(program);
                return EndWith(1);
            }
            CSError::SetMaxErrorCount(LeadingNumber(value));
            RemoveArguments(argv, argc, i, 2);
        } else if (Is(argument, "-ini") || Is(argument, "-work")) {
            // -ini and -work share this branch. A missing value ends the run with status 1, but an
            // empty string is accepted as given.
            if (!value) {
                PrintCompilerUsage(program);
                return EndWith(1);
            }
            (Is(argument, "-ini") ? options.iniPath : options.workName) = value;
            RemoveArguments(argv, argc, i, 2);
        } else if (StartsWith(argument, "-hel")) {
            PrintCompilerUsage(program);
            return EndWith(0);
        } else if (Is(argument, "-strict")) {
            // -strict sets the strict flag and also clears the explicit flag, which is all that -x
            // does.
            CSGlobalDashStrict = 1;
            CSGlobalOptionDashExplicit = 0;
            RemoveArguments(argv, argc, i, 1);
        } else if (Is(argument, "-continueonerror")) {
            options.stopOnError = 0;
            RemoveArguments(argv, argc, i, 1);
        } else if (Is(argument, "-87")) {
            CSAllow87 = 1;
            RemoveArguments(argv, argc, i, 1);
        } else if (StartsWith(argument, "-.t")) {
            CSDisableTimeStampCheck = 1;
            RemoveArguments(argv, argc, i, 1);
        } else if (StartsWith(argument, "-.d")) {
            // "-.d" alone sets level 1 and "-.d3" sets 3, while "-.dx" sets 0 because
            // LeadingNumber finds no digit.
            CSGlobalDebugLevel = argument[3] ? LeadingNumber(argument + 3) : 1;
            RemoveArguments(argv, argc, i, 1);
        } else if (argument[0] == '-' && argument[1] && !argument[2] &&
                   std::strchr("hHsSxX", argument[1])) {
            const char letter = static_cast<char>(std::tolower(argument[1]));
            if (letter == 'h') {
                PrintCompilerUsage(program);
                return EndWith(0);
            }
            // This sets the silent flag for the summary; the banner was already decided earlier by
            // HasSilentOption.
            if (letter == 's')
                CSGlobalOptionSilent = 1;
            else
                CSGlobalOptionDashExplicit = 0;
            RemoveArguments(argv, argc, i, 1);
        } else if (Is(argument, "-refresh")) {
            options.refresh = 1;
            RemoveArguments(argv, argc, i, 1);
        } else {
            // An unknown option stays and is taken for a file name: its open fails.
            if (argument[0] == '-')
                CommandLineError(std::string("Unknown option '") + argument + "'");
            // The argument is left in argv as a file and the loop steps past it; any text not
            // starting with '-' takes this path silently.
            ++i;
        }
    }
    // status 0 with endRun false: argv now holds argv[0] followed only by the arguments no option
    // consumed.
    return {};
}

// Analyses every file argument in order; with stop on error, the first file after which an
// error is counted ends the loop with CSVHDL0265.
void AnalyseFiles(int argc, char **argv, const Options &options)
{
    // argv[1] to argv[argc-1] are the file arguments left by ParseOptions, taken in command-line
    // order.
    for (int i = 1; i < argc; ++i) {
        AnalyseDesignFile(argv[i]);
        // ErrorCount is zero on entry, because CompilerMain returns or skips the loop otherwise,
        // so a nonzero count here comes from the files analysed so far.
        if (options.stopOnError && CSError::ErrorCount > 0) {
            MsgSkipping.PrintSource(argv[i], argc - 1 - i, argv[i]);
            return;
        }
    }
}

int Refresh(int argc, char **argv)
{
    // argc includes argv[0], so any value above 1 means a file argument remains.
    if (argc > 1) {
        MsgRefreshArguments.PrintSource(nullptr);
        PrintCompilerUsage(argv[0]);
        return 1;
    }
    CSLibrary *work = CSLibraries::GetWorkLibrary(1);
    if (!work) {
        MsgRefreshNoLibrary.PrintSource(nullptr);
        return 1;
    }
    // A true result from Refresh gives status 0, which lets CompilerMain go on to the summary.
    return work->Refresh() ? 0 : 1;
}

// tv_sec is widened before the multiply, so large second counts cannot overflow. For example, 2 s
// and 500000 us give 2500000.
long long MicrosecondsOf(const timeval &time)
{
    return static_cast<long long>(time.tv_sec) * 1000000 + time.tv_usec;
}

// The counts when there are any, then, unless silent, the elapsed and processor times.
void PrintSummary(long long startMs)
{
    // The counts line appears only when either count is nonzero. Silent mode ends it with a line
    // feed; otherwise ", " leaves the line open so the elapsed time follows on it.
    if (CSError::ErrorCount > 0 || CSError::WarningCount > 0) {
        std::cout << "Errors: " << CSError::ErrorCount << ", Warnings: " << CSError::WarningCount
                  << (CSGlobalOptionSilent ? "\n" : ", ");
    }
    // Silent mode prints no times; the flush is needed because the counts line above ends without
    // endl.
    if (CSGlobalOptionSilent) {
        std::cout.flush();
        return;
    }
    // startMs is taken after option parsing, so the elapsed time covers INI reading, the standard
    // packages and the analysis.
    PrintTimeMs("Elapsed Time:", MonotonicMs() - startMs);
    // Zero-initialised; if getrusage fails, the kernel and user lines are simply left out.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        // Microseconds are truncated to milliseconds, so 1999 us prints as 1 ms.
        PrintTimeMs(" Kernel Time:", MicrosecondsOf(usage.ru_stime) / 1000);
        PrintTimeMs("   User Time:", MicrosecondsOf(usage.ru_utime) / 1000);
    }
}

} // namespace

void ZorakOutOfMemory()
{
    // A static array, so writing it needs no allocation at the point where memory has run out.
    static const char kText[] = "Fatal Error: zorak: Out of memory\n";
    // sizeof counts the terminating zero, so minus one is the 34 bytes written; editing the text
    // without updating the count stops the build.
    static_assert(sizeof kText - 1 == 34, "the text is written in one piece of 34 bytes");
    // write is used instead of std::cout, whose buffering may itself need memory.
    if (write(STDOUT_FILENO, kText, sizeof kText - 1) < 0) {
        // Nothing else can be told.
    }
    // Returning from a new handler would make operator new try again, so the handler aborts
    // instead.
    std::abort();
}

long long MonotonicMs()
{
    using namespace std::chrono;
    // The epoch of steady_clock is unspecified, so only differences between two calls have
    // meaning.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void PrintTime(const char *label, long hours, int minutes, int seconds, int milliseconds)
{
    char text[64];
    // Hours use %02ld, which has no upper width, so 100 hours prints as "100h".
    std::snprintf(text, sizeof text, " %02ldh:%02dm:%02ds:%03dms", hours, minutes, seconds,
                  milliseconds);
    std::cout << label << text << std::endl;
}

void PrintTimeMs(const char *label, long long milliseconds)
{
    // For example, 3723456 ms splits into 3723456 / 3600000 = 1 h, 62 % 60 = 2 m, 3723 % 60 = 3 s
    // and 456 ms, printing " 01h:02m:03s:456ms".
    PrintTime(label, static_cast<long>(milliseconds / 3600000),
              static_cast<int>(milliseconds / 60000 % 60),
              static_cast<int>(milliseconds / 1000 % 60), static_cast<int>(milliseconds % 1000));
}

void PrintCompilerUsage(const char *programPath)
{
    // For example, "/opt/bin/Zorak.exe" gives "zorak"; the fallback is used only when nothing is
    // left of the path.
    const std::string name = CSConsoleProgramName(programPath, "zorak");
    std::cout
        << "Usage: " << name << " [options] file1 [file2 file3 ... fileN]\n"
        << "       " << name << " [-ini filename] [-work libname] [-nostderr] [-silent] -refresh\n"
        << "Available options are:\n"
        << "    -h              -- Print this help\n"
        << "    -x              -- Performs overload resolution to strict VHDL rules\n"
        << "    -s              -- Enables silent mode\n"
        << "    -work libname   -- Specifies the work library (default is 'work')\n"
        << "    -ini filename   -- Explicity specify the INI file name to use\n"
        << "    -maxerrors num  -- Set maximum error count (default=10). Zero implies no limit\n"
        << "    -strict         -- Forces strict VHDL compliance (implies -x)\n"
        << "    -nostderr       -- Output all messages to stdout\n"
        << "    -87             -- Enable VHDL'87 compatibility mode for FILEIO\n"
        << "    -vital2000      -- Map VITAL related pacakges to Vital2000 standard\n"
        << "    -nowarnmsg name -- Disable specific compier/simulator warning messages. 'name' "
           "can\n"
        << "                       be one of the warning identifiers (such as " << kExampleWarning
        << ") or ALL\n"
        << "    -continueonerror-- Try to compile all files on command-line after errors\n"
        << "    -refresh        -- Refresh the specified library\n"
        << "\n"
        << "  Note: Library specified in -work option is created if necessary\n"
        << "  Note: You can configure libraries using the file 'korvan.ini'\n"
        << "  Note: A few vendor packages may not compile with the -x option\n"
        << "        The -x option prevents an explicit operator definition\n"
        << "        to always override an implicit operator definition\n"
        << "  Note: The -refresh option is used to update a library compiled with an\n"
        << "        a different compatible version/build of the compiler\n";
    // Every line ends with '\n' rather than endl, and callers often return right after, so the
    // text is flushed here.
    std::cout.flush();
}

void AnalyseDesignFile(const char *path)
{
    // CSPathText owns the cleaned text, and cleaned.get() stays valid for the whole function.
    const CSPathText cleaned = CSCleanUpPathName(path);
    VHDLLexer *scanner = VHDLLexer::Open(cleaned.get());
    if (!scanner) {
        MsgCannotOpen.PrintSource(nullptr, cleaned.get(), "Could not open file for reading");
        return;
    }
    // The parse state is prepared before parsing, and the three releases at the end undo it, so
    // each file starts from an empty state.
    TheParseContext.BeginDesignUnit();
    // MakePhysicalLiteralExpr and MakeChoice pass this unit between grammar rules, so a value left
    // over from the previous file must not carry over.
    BarePhysicalUnit = nullptr;
    // The units of the file are committed to their library together (CSLibrary::SaveBatch).
    CSLibrary::SaveBatch saves;
    // The parser reads tokens from this scanner; it is reset to null after yyparse so no later
    // read reaches the scanner deleted below.
    SetTokenSource(scanner);
    yyparse();
    SetTokenSource(nullptr);
    // Closed explicitly after the parse and before the file's unit objects are released below,
    // rather than at the end of the scope.
    saves.Close();
    delete scanner;
    // Token texts, the file's unit objects and the unit names are freed or cleared only after the
    // scanner is gone.
    ReleaseFileTokens();
    TheParseContext.ReleaseUnitObjects();
    TheParseContext.ClearUnitNames();
}

int CompilerMain(int argc, char **argv)
{
    // Installed first, so any failed allocation from here on ends in ZorakOutOfMemory.
    std::set_new_handler(ZorakOutOfMemory);
    CSHeapPages::GrowInLargeSteps();
    CSCompiling = 1;
    InstallSliceSubtypeMaker();
    // The banner comes before the options are parsed, so -s is found by a pre-scan that accepts
    // only an exact "-s" in any case.
    if (!HasSilentOption(argc, argv)) {
        CString banner;
        std::cout << CSFormatVersionString("Zorak", banner) << std::endl;
    }
    CSSetKorvanEnv(argv[0]);
    // With no arguments at all, the usage text is printed and the status is 1, before the report
    // contact is set.
    if (argc < 2) {
        PrintCompilerUsage(argv[0]);
        return 1;
    }
    // Until this call, the abnormal-termination report names no contact.
    CSSetAbnormalTerminationContact(CSGetOemConfigValue("oemname"),
                                    CSGetOemConfigValue("bugrepurl"));

    Options options;
    // ParseOptions changes argc and argv in place; from here on, argc counts argv[0] plus the
    // remaining files.
    if (const OptionsOutcome outcome = ParseOptions(argc, argv, options); outcome.endRun)
        return outcome.status;
    // Outside -refresh at least one file must remain; for example, "zorak -work lib" alone ends
    // here with status 1.
    if (!options.refresh && argc < 2) {
        PrintCompilerUsage(argv[0]);
        return 1;
    }

    const long long startMs = MonotonicMs();
    // An error counted while reading the INI ends the run with status 1 before any summary is
    // printed.
    CSReadIni(options.workName, options.iniPath);
    if (CSError::ErrorCount > 0)
        return 1;
    InitTokenNames();
    // Packages STANDARD and TEXTIO of library std, which the implicit context of every unit
    // uses.
    CSInitializeStdLibs(nullptr, nullptr);
    // If the standard packages counted an error, neither refresh nor analysis runs, but the
    // summary still prints and the status is 1.
    if (CSError::ErrorCount == 0) {
        if (options.refresh) {
            // A failed refresh returns its status at once and prints no summary; a successful one
            // falls through to the summary.
            if (const int status = Refresh(argc, argv); status != 0)
                return status;
        } else {
            AnalyseFiles(argc, argv, options);
        }
    }
    PrintSummary(startMs);
    return CSError::ErrorCount > 0 ? 1 : 0;
}
