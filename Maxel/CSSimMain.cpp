// The simulator front end's program body: options, usage, the batch run and its end.
#include "Maxel/CSSimMain.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <strings.h>
#include <sys/resource.h>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSOemConfig.h"
#include "Common/CSPathUtil.h"
#include "Maxel/CSCommandInterpreter.h"
#include "Maxel/CSCoverageUpdate.h"
#include "Maxel/CSElabStart.h"
#include "Maxel/CSForceDrivers.h"
#include "Platform/CException.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTMonitor.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSTTable.h"
#include "Zorak/CSCompilerMain.h"
#include "Zorak/CSConsoleEntry.h"

const char *WorkLibraryName = nullptr;
const char *IniFileName = nullptr;
const char *TopUnitName = nullptr;
const char *DoScriptName = nullptr;
const char *CoverageDbName = nullptr;
const char *CoverageIniName = nullptr;
// Set by -t. When it stays null, ApplyStopTime sets no stop time.
const char *StopTimeText = nullptr;
// Filled by -sdf options during parsing and attached in SimMain once all options are read.
CSSdfSpecArray SdfSpecs;
// TopGenericOverrides collects the -g forms; AllGenericOverrides collects the -G forms.
CSGenericOverrides TopGenericOverrides;
CSGenericOverrides AllGenericOverrides;
CString OemName;
CString OemBugReportUrl;
// The start point that PrintRunTimes subtracts from the current monotonic time to get the elapsed
// time of a batch run.
long long ElabStartTicks = 0;
// Set by CleanupKernelOnce, so a second call does nothing.
int KernelCleanedUp = 0;

namespace {

// Checked only after all options are read, so it applies whether -do comes before or after -xi-.
const CSError MsgDoInConnectedMode(CSErr_Error, "CSVHE0049",
                                   "Option -do is not valid when maxel is in interactive mode");

// The -noaccel names and the bits of CSGlobalAccelOk each clears.
struct AccelName {
    const char *name;
    uint32_t bits;
};
// Each -noaccel clears its entry's bits. ALL clears all eight low bits, and both spellings of
// std_logic_arith clear the same bit.
constexpr AccelName kAccelNames[] = {
    {"ALL", 255},         {"vital", 4},        {"1164", 1},        {"std_logic_arith", 2},
    {"stdlogicarith", 2}, {"numeric_bit", 16}, {"numeric_std", 8},
};

// The -breakon severities, by their CSRTKernel::BreakOn value.
constexpr const char *kSeverityNames[] = {"note", "warning", "error", "failure"};

bool Is(const char *argument, const char *option)
{
    // The whole argument must match, ignoring case, so "-WORK" is accepted for "-work".
    return strcasecmp(argument, option) == 0;
}

bool StartsWith(const char *argument, const char *prefix)
{
    // Matches a prefix ignoring case. This is how "-sdfmin", "-help" and "-Gname=v" reach their
    // handlers.
    return strncasecmp(argument, prefix, std::strlen(prefix)) == 0;
}

void TwoLineError(const std::string &first, const char *second)
{
    std::cerr << first << '\n' << second << std::endl;
}

bool ParseNoAccel(const char *name)
{
    for (const AccelName &entry : kAccelNames) {
        if (Is(name, entry.name)) {
            // Bits are only ever cleared here, so repeated -noaccel options add up.
            CSGlobalAccelOk &= ~entry.bits;
            return true;
        }
    }
    TwoLineError(std::string("Error: Unknown acceleration option '") + name +
                     "' given for -noaccel",
                 "       Valid values are 1164, std_logic_arith, numeric_bit, numeric_std, "
                 "vital or ALL");
    return false;
}

bool ParseNoWarn(const char *name)
{
    if (Is(name, "ALL")) {
        // ALL sets all three flags in one chained assignment.
        CSRTKernel::NumericBitNoWarning = CSRTKernel::NumericStdNoWarning =
            CSRTKernel::StdLogicArithNoWarning = 1;
    } else if (Is(name, "numeric_bit")) {
        CSRTKernel::NumericBitNoWarning = 1;
    } else if (Is(name, "numeric_std")) {
        CSRTKernel::NumericStdNoWarning = 1;
    } else if (Is(name, "std_logic_arith") || Is(name, "stdlogicarith")) {
        CSRTKernel::StdLogicArithNoWarning = 1;
    } else {
        TwoLineError(std::string("Error: Unknown package '") + name + "' given for -nowarn",
                     "        Valid values are numeric_bit, numeric_std or ALL");
        return false;
    }
    return true;
}

bool ParseBreakOn(const char *name)
{
    // The position in the severity table becomes the BreakOn value, so "error" gives 2.
    for (int severity = 0; severity < 4; ++severity) {
        if (Is(name, kSeverityNames[severity])) {
            CSRTKernel::BreakOn = severity;
            return true;
        }
    }
    TwoLineError(std::string("Error: Unknown severity type '") + name + "' given for -breakon",
                 "        Valid values are NOTE, WARNING, ERROR or FAILURE");
    return false;
}

bool ParseCoverageFile(const char *name)
{
    // Only a file that already exists and cannot be both read and written is refused. A name that
    // does not exist yet passes.
    if (access(name, F_OK) == 0 && access(name, R_OK | W_OK) != 0) {
        ReportOptionError(
            (std::string("Do not have read/write access to file '") + name + "'").c_str());
        return false;
    }
    CoverageDbName = name;
    // This flag later makes SimMain turn the statement markers back on.
    CSGlobalOptionCoverage = 1;
    return true;
}

// -.d[digits], -.ex, -.t, -.o, -.ns; false for any other "-." argument, which later rules
// see.
bool ParseHiddenOption(const char *argument)
{
    const char *rest = argument + 2;
    if (*rest == 'd') {
        // "-.d" alone gives level 1 and "-.d3" gives level 3. Text that atoi cannot read gives 0.
        CSGlobalDebugLevel = rest[1] ? std::atoi(rest + 1) : 1;
    } else if (std::strncmp(rest, "ex", 2) == 0) {
        CSGlobalExportSpecialized = 1;
    } else if (*rest == 't') {
        CSDisableTimeStampCheck = 1;
    } else if (*rest == 'o') {
        CSGlobalOptionNoMarkers = 1;
    } else if (std::strcmp(rest, "ns") == 0) {
        CSArchitecture::NeverShare = 1; // every instance specialised anew
    } else {
        return false;
    }
    return true;
}

// -sdf[min|typ|max] [InstancePath=]FileName.
bool ParseSdfOption(const char *argument, const char *spec)
{
    // A bare "-sdf" keeps the typical delays.
    CSSdfEType type = CSSdf_Typ;
    // The text after "-sdf" selects the delay set: "-sdfmax" gives "max".
    if (!ParseSdfType(argument + 4, type)) {
        ReportOptionError("Bad sdf type (expecting min, typ, max or nothing");
        return false;
    }
    const char *equal = std::strchr(spec, '=');
    if (!equal) {
        // With no '=' the whole value is the file name, annotated at the top level "/".
        SdfSpecs.Add(new CSSdfSpec("/", spec, type));
        return true;
    }
    // "path=" with nothing after the sign is refused.
    if (!equal[1]) {
        ReportOptionError("Bad sdf specification. Expecting InstancePath=FileName");
        return false;
    }
    // The path is the text before the first '=': "/u0/u1=my.sdf" gives path "/u0/u1" and file
    // "my.sdf".
    const std::string path(spec, static_cast<size_t>(equal - spec));
    SdfSpecs.Add(new CSSdfSpec(path.c_str(), equal + 1, type));
    return true;
}

// -gName=Value, -g Name=Value and the -G forms; the number of arguments consumed, 0 after
// the error.
int ParseGenericOption(char **argv, int argc, int index)
{
    const char *argument = argv[index];
    // The caller matches "-g" ignoring case, so a capital G reaches here too and selects the
    // overrides for all entities.
    const bool topOnly = argument[1] == 'g';
    // "-gW=8" carries its override in the same argument; a bare "-g" takes it from the next one.
    const bool joined = argument[2] != '\0';
    const char *text = joined ? argument + 2 : (index + 1 < argc ? argv[index + 1] : nullptr);
    CSGenericOverride *override = text ? ParseGenericOverride(text) : nullptr;
    if (!override) {
        ReportOptionError(topOnly ? "Bad generic specification. Must be -gName=Value with no "
                                    "spaces"
                                  : "Bad generic specification. Must be -GName=Value with no "
                                    "spaces");
        return 0;
    }
    (topOnly ? TopGenericOverrides : AllGenericOverrides).Add(override);
    // The caller removes this many arguments.
    return joined ? 1 : 2;
}

// -h, -p, -s, -x; false for any other argument.
bool ParseLetterOption(const char *argument, CSOptionsOutcome &outcome)
{
    // Only arguments of exactly two characters, a dash and one letter, qualify.
    if (argument[0] != '-' || !argument[1] || argument[2])
        return false;
    // The letter is lowered, so "-H" or "-S" work as well.
    switch (std::tolower(static_cast<unsigned char>(argument[1]))) {
    case 'h':
        outcome = CSOptionsOutcome::kUsageShown;
        return true;
    case 'p':
        CSRTKernel::DisplayTime = 0;
        return true;
    case 's':
        CSGlobalOptionSilent = 1;
        return true;
    case 'x':
        CSGlobalOptionDashExplicit = 1;
        return true;
    default:
        return false;
    }
}

// The options that take a value: the message when it is missing, and what the value does
// (false when it was bad and reported).
struct ValueOption {
    const char *name;
    const char *missing;
    bool (*apply)(const char *value);
};

// Each entry consumes the option and its value. The lambdas store the value and yield true through
// the comma operator; the named functions return false after reporting a bad value.
const ValueOption kValueOptions[] = {
    {"-ini", "Missing ini-file name after -ini",
     [](const char *value) { return IniFileName = value, true; }},
    {"-work", "Missing library name after -work",
     [](const char *value) { return WorkLibraryName = value, true; }},
    {"-do", "Missing argument for -do",
     [](const char *value) { return DoScriptName = value, true; }},
    {"-coverage", "Missing argument for -coverage", &ParseCoverageFile},
    {"-coverageini", "Missing argument for -coverageini",
     [](const char *value) { return CoverageIniName = value, true; }},
    {"-list", "Missing argument for -list",
     [](const char *value) { return CSRTListMonitor::SetFileName(value), true; }},
    {"-noaccel", "Missing argument for -noaccel", &ParseNoAccel},
    {"-nowarn", "Missing argument for -nowarn", &ParseNoWarn},
    {"-nowarnmsg", "Missing argument for -nowarnmsg",
     [](const char *value) { return CSError::DisableWarning(value), true; }},
    {"-breakon", "Missing argument for -breakon", &ParseBreakOn},
};

// The options without value between -breakon and -stdin in the table.
bool ParseSwitchOption(const char *argument)
{
    if (Is(argument, "-nocycleopt"))
        CSGlobalOptionNoWireOpt = 1;
    else if (Is(argument, "-nboutput"))
        CSGlobalAutoFlush = 1;
    else
        return false;
    return true;
}

// The options after -sdf in the table that take no value.
bool ParseLateSwitchOption(const char *argument)
{
    if (Is(argument, "-87")) {
        // -strict also disables the delta cycle optimisation, like -nocycleopt.
        CSAllow87 = 1;
    } else if (Is(argument, "-strict")) {
        CSGlobalDashStrict = 1;
        CSGlobalOptionNoWireOpt = 1;
    } else if (Is(argument, "-noifopt")) {
        CSGlobalOptionNoIfOpt = 1;
    } else {
        return false;
    }
    return true;
}

// The -t time in femtoseconds, read in the resolution in force where -t stands.
int64_t StopTimeFs = 0;

// -t: the time counts in the resolution in force at this moment (a bare number is in its
// unit) and is shown in it at once; a later -r may still change how it rounds.
void ReadStopTime(const char *text)
{
    // The text is kept so that ApplyStopTime knows -t was given, even when parsing yields 0.
    StopTimeText = text;
    StopTimeFs = ParseStopTime(text);
    // A result that is not positive is not converted and nothing is printed here. The refusal
    // comes later, from ApplyStopTime.
    const int64_t units = StopTimeFs > 0 ? CSAdjustToResolution(StopTimeFs) : 0;
    if (units > 0)
        std::cout << "Maximum Simulation Time: "
                  << CSRTKernel::GetFormattedTime(units, 0).c_str() << std::endl;
}

// One option at index: the arguments it consumed (0 for the unit argument, which stays),
// or -1 when reading ends with outcome.
int ParseOneOption(int argc, char **argv, int index, CSOptionsOutcome &outcome)
{
    const char *argument = argv[index];
    const char *value = index + 1 < argc ? argv[index + 1] : nullptr;
    // Preset to failure, so every -1 return below means failure unless a branch sets the usage
    // outcome.
    outcome = CSOptionsOutcome::kFailed;
    // Compared with case, unlike the other options. It switches to connected mode and consumes
    // just itself.
    if (std::strcmp(argument, "-xi-") == 0) {
        CSIsConnected = 1;
        return 1;
    }
    if (Is(argument, "-nostderr")) {
        JoinErrorStreamToOutput();
        return 1;
    }
    // The first non-option argument stays in place as the unit name; ParseCommandLine steps over
    // it.
    if (argument[0] != '-')
        return 0;
    for (const ValueOption &option : kValueOptions) {
        if (!Is(argument, option.name))
            continue;
        if (!value) {
            ReportOptionError(option.missing);
            return -1;
        }
        // 2 consumes option and value; a false from apply ends parsing.
        return option.apply(value) ? 2 : -1;
    }
    if (ParseSwitchOption(argument))
        return 1;
    if (Is(argument, "-stdin") || Is(argument, "-stdout")) {
        const bool input = Is(argument, "-stdin");
        if (!value) {
            ReportOptionError(input ? "Missing file-name after -stdin"
                                    : "Missing file-name after -stdout");
            return -1;
        }
        // The file is opened at once, while options are still being read, and replaces any earlier
        // TEXTIO stream.
        return (input ? AttachTextioInput(value) : AttachTextioOutput(value)) ? 2 : -1;
    }
    if (Is(argument, "-t")) {
        if (!value) {
            ReportOptionError("Missing time after -t");
            return -1;
        }
        // Read in the resolution in force at this point. A later -r still changes the final value
        // through ApplyStopTime.
        ReadStopTime(value);
        return 2;
    }
    if (Is(argument, "-iterlimit")) {
        // Only the first character must be a digit. atoi then reads the leading digits, so "50x"
        // gives 50.
        if (!value || !std::isdigit(static_cast<unsigned char>(value[0]))) {
            ReportOptionError("Missing numeric after -iterlimit");
            return -1;
        }
        CSRTKernel::MaxDeltas = std::atoi(value);
        return 2;
    }
    if (Is(argument, "-r")) {
        if (!value) {
            ReportOptionError("Missing time after -r");
            return -1;
        }
        // ParseResolution reports its own errors.
        if (!ParseResolution(value))
            return -1;
        // Echoes the new resolution, for example "Simulation Resolution: 10 ns".
        std::cout << "Simulation Resolution: " << CSResolutionMult << ' '
                  << CSTTable[CSResolutionUnitIx].name << std::endl;
        return 2;
    }
    // Only "-." arguments that ParseHiddenOption knows are consumed. Any other one falls through
    // the later tests and ends as an unknown option.
    if (argument[1] == '.' && ParseHiddenOption(argument))
        return 1;
    if (StartsWith(argument, "-sdf")) {
        if (!value) {
            ReportOptionError("Mising sdf specification");
            return -1;
        }
        return ParseSdfOption(argument, value) ? 2 : -1;
    }
    // Any argument starting with "-hel", ignoring case, shows usage and stops parsing.
    if (StartsWith(argument, "-hel")) {
        outcome = CSOptionsOutcome::kUsageShown;
        return -1;
    }
    // This test comes after all full-name options, so an option spelled out earlier is never taken
    // as a generic.
    if (StartsWith(argument, "-g")) {
        const int consumed = ParseGenericOption(argv, argc, index);
        return consumed ? consumed : -1;
    }
    if (ParseLateSwitchOption(argument))
        return 1;
    // -h ends parsing with usage; -p, -s and -x consume one argument.
    if (ParseLetterOption(argument, outcome))
        return outcome == CSOptionsOutcome::kUsageShown ? -1 : 1;
    ReportOptionError((std::string("Unknown option '") + argument + "'").c_str());
    return -1;
}

void ReportArgumentCount(int argc, char **argv)
{
    // Fewer than two means no unit name is left; otherwise more than one non-option argument
    // remained.
    ReportOptionError(argc < 2 ? "Too few arguments" : "Too many arguments");
    // Echoes the leftover arguments: a tab before the first, then one space between each.
    for (int i = 1; i < argc; ++i)
        std::cerr << (i == 1 ? '\t' : ' ') << argv[i];
    if (argc > 1)
        std::cerr << std::endl;
}

// The file of a TEXTIO stream opened by open (a stream, or null) by its cleaned name, else by
// the name as given; null when neither opens. opened receives the name that did.
template <class Open>
auto OpenTextioFile(const char *fileName, std::string &opened, Open open)
{
    // The cleaned name lives until the function returns, so its pointer stays valid throughout the
    // loop.
    const CSPathText cleaned = CSCleanUpPathName(fileName);
    // The cleaned name is tried first and the name as typed second; opened reports which one
    // worked.
    for (const char *name : std::initializer_list<const char *>{cleaned.get(), fileName}) {
        if (auto stream = open(name)) {
            opened = name;
            return stream;
        }
    }
    // A value-initialised result of open's own type, that is an empty pointer, stands for failure.
    return decltype(open(fileName))();
}

// Installed as the new handler, so it runs when an allocation fails. It therefore allocates
// nothing and writes straight to the descriptor.
[[noreturn]] void MaxelOutOfMemory()
{
    static const char kText[] = "Fatal Error: maxel: Out of memory\n";
    // The result of write is tested only to consume it; the process aborts either way.
    if (write(STDOUT_FILENO, kText, sizeof kText - 1) < 0) {
        // Nothing else can be told.
    }
    std::abort();
}

// The -t time in the final resolution: a time that is not above 0, or that becomes 0
// resolution units, is refused; a time that had to be rounded to the resolution says so.
// False after the message.
bool ApplyStopTime()
{
    // Without -t the run has no stop time.
    if (!StopTimeText)
        return true;
    // Converted again because a -r after -t may have changed the resolution.
    const int64_t units = StopTimeFs > 0 ? CSAdjustToResolution(StopTimeFs) : 0;
    if (units <= 0) {
        std::cerr << "Error Parsing command line -- Time must be > 0." << std::endl;
        return false;
    }
    // StopAtTime is in resolution units, not femtoseconds.
    CSRTKernel::StopAtTime = units;
    // The note appears only when the femtosecond time is not a whole multiple of CSResolutionFull,
    // so the value had to be rounded.
    if (StopTimeFs % CSResolutionFull != 0)
        std::cout << "Note: Maximum Simulation Time rounded to "
                  << CSRTKernel::GetFormattedTime(units, 0).c_str() << " at the resolution of "
                  << CSResolutionMult << ' ' << CSTTable[CSResolutionUnitIx].name << std::endl;
    return true;
}

// The TEXTIO streams back to standard input and output, the files closed.
void RestoreTextioStreams()
{
    // Only streams that AttachTextioInput or AttachTextioOutput installed are deleted; the
    // standard streams are never freed.
    if (CSRTKernel::CSGlobalIStream != &std::cin) {
        delete CSRTKernel::CSGlobalIStream;
        CSRTKernel::CSGlobalIStream = &std::cin;
    }
    if (CSRTKernel::CSGlobalOStream != &std::cout) {
        delete CSRTKernel::CSGlobalOStream;
        CSRTKernel::CSGlobalOStream = &std::cout;
    }
}

long long MillisecondsOf(const timeval &time)
{
    // For example, 2 seconds and 345678 microseconds give 2345 ms; the spare microseconds are
    // dropped.
    return static_cast<long long>(time.tv_sec) * 1000 + time.tv_usec / 1000;
}

// The elapsed time of a batch run (connected, the runs report their own), then the
// processor times of the process.
void PrintRunTimes()
{
    // In connected mode each run reports its own elapsed time, so this line is printed only for a
    // batch run.
    if (!CSIsConnected)
        PrintElapsedTime("Simulation Elapsed Time:", MonotonicMs() - ElabStartTicks);
    rusage usage{};
    // If getrusage fails, the processor times are skipped.
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        PrintElapsedTime("Total Kernel Time:", MillisecondsOf(usage.ru_stime));
        PrintElapsedTime("  Total User Time:", MillisecondsOf(usage.ru_utime));
    }
}

// Elaborates and runs the design; 1 when a simulation exception ended the run.
int RunBatch()
{
    try {
        ElaborateTopDesign();
    } catch (const CException &) {
        return 1;
    }
    // When elaboration logged errors, nothing runs and 0 is returned; SimMain reports the error
    // count itself.
    return CSError::ErrorCount > 0 ? 0 : RunElaboratedDesign();
}

// A connected process may load another design after this one; a batch run's process ends
// after its design.
void EndDesign()
{
    // Connected mode frees the design so another can be loaded; batch mode takes the
    // end-of-process path.
    if (CSIsConnected)
        FreeDesign();
    else
        EndDesignBeforeExit();
}

} // namespace

void FlushOutputFiles()
{
    // Kernel outputs are flushed first, then the TEXTIO output stream, then the files, and finally
    // standard output.
    CSRTKernel::FlushOutputs();
    if (CSRTKernel::CSGlobalOStream)
        CSRTKernel::CSGlobalOStream->flush();
    CSRTFile::FlushAll();
    std::cout.flush();
}

int RunElaboratedDesign()
{
    int ended = 0;
    try {
        CSRTKernel::Run();
    } catch (const CException &) {
        // The stop time, leak check and coverage update below still run after an exception.
        ended = 1; // the run is over; the report was made where it failed
    }
    // When the current time holds CSTimeHigh, the previous time is reported instead.
    const int64_t stoppedAt =
        CSRTKernel::CurrentTime == CSTimeHigh ? CSRTKernel::PreviousNow : CSRTKernel::CurrentTime;
    std::cout << "Simulation stopped at: " << CSRTKernel::GetFormattedTime(stoppedAt, 0).c_str()
              << std::endl;
    CSRTAccess::CheckLeaks();
    // Coverage is written after every run, including one ended by an exception.
    UpdateCoverageDatabase(CoverageDbName, CoverageIniName);
    return ended;
}

void ReportOptionError(const char *text)
{
    std::cerr << "Error: in command line: " << text << std::endl;
}

CSOptionsOutcome ParseCommandLine(int &argc, char **argv)
{
    int index = 1;
    while (index < argc) {
        CSOptionsOutcome outcome = CSOptionsOutcome::kFailed;
        // Consumed arguments are removed from argv and argc, so the index then points at the next
        // unread argument.
        const int consumed = ParseOneOption(argc, argv, index, outcome);
        if (consumed < 0)
            return outcome;
        if (consumed == 0)
            ++index;
        else
            RemoveArguments(argv, argc, index, consumed);
    }
    // After parsing, only the program name and the unit name may remain; SimMain reads the unit
    // from argv[1].
    if (argc != 2) {
        ReportArgumentCount(argc, argv);
        return CSOptionsOutcome::kFailed;
    }
    return CSOptionsOutcome::kRun;
}

int ParseResolution(const char *text)
{
    // Accepts an optional multiplier and then the unit, with blanks allowed before each: "10 ns"
    // or "10ns" gives 10 ns, and "ns" alone gives 1 ns.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    unsigned multiplier = 1;
    if (std::isdigit(static_cast<unsigned char>(*text))) {
        char *end = nullptr;
        const unsigned long number = std::strtoul(text, &end, 10);
        // Any other number, such as 5 or 1000, is refused.
        if (number != 1 && number != 10 && number != 100) {
            ReportOptionError("Bad resolution multiplier. Must be 1 or 10 or 100");
            return 0;
        }
        multiplier = static_cast<unsigned>(number);
        text = end;
    }
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    for (int unit = 0; unit < CSTTableSize; ++unit) {
        // The rest of the text must equal a unit name exactly, with case, so any trailing text
        // makes the unit unrecognised.
        if (std::strcmp(text, CSTTable[unit].name) == 0) {
            CSSetResolution(static_cast<unsigned>(unit), multiplier);
            return 1;
        }
    }
    ReportOptionError((std::string("Unrecognized time unit '") + text +
                       "'. Must be one of fs, ps, ns, us, ms, etc.")
                          .c_str());
    return 0;
}

int64_t ParseStopTime(const char *text)
{
    return CSType::ParseTime(text, nullptr);
}

CSGenericOverride *ParseGenericOverride(const char *text)
{
    const char *equal = std::strchr(text, '=');
    if (!equal)
        return nullptr;
    CString name(std::string(text, static_cast<size_t>(equal - text)).c_str());
    // Names are made lower case unless the first character, before trimming, is a backslash.
    if (name.IsEmpty() || name[0] != '\\')
        name.MakeLower();
    name.TrimLeft();
    name.TrimRight();
    CString value(equal + 1);
    value.TrimLeft();
    value.TrimRight();
    // The value is trimmed first. A value starting with a quote or double quote keeps its case:
    // "MSG=\"Hi\"" gives name "msg" and value "\"Hi\"", while "WIDTH=8" gives "width" and "8".
    if (value.IsEmpty() || (value[0] != '\'' && value[0] != '"'))
        value.MakeLower();
    // An empty name, such as in "=8", yields no override; an empty value is accepted.
    if (name.IsEmpty())
        return nullptr;
    return new CSGenericOverride(name, value);
}

int ParseSdfType(const char *suffix, CSSdfEType &type)
{
    // An empty suffix or "typ", ignoring case, gives the typical delays.
    if (!*suffix || Is(suffix, "typ"))
        type = CSSdf_Typ;
    else if (Is(suffix, "min"))
        type = CSSdf_Min;
    else if (Is(suffix, "max"))
        type = CSSdf_Max;
    else
        return 0;
    return 1;
}

int AttachTextioInput(const char *fileName)
{
    std::string opened;
    std::istream *stream =
        OpenTextioFile(fileName, opened, [](const char *name) {
            // The factory's pointer is released below, so this function takes ownership of the
            // stream.
            return CSOpenInputStream(name);
        }).release();
    if (!stream) {
        std::cerr << "Error: Could not open file '" << fileName << "' for reading" << std::endl;
        return 0;
    }
    // The message names the path that actually opened, which may be the cleaned one.
    if (!CSGlobalOptionSilent)
        std::cout << "Attaching TEXTIO input to file '" << opened << "'" << std::endl;
    // A second -stdin deletes the stream the first one opened.
    if (CSRTKernel::CSGlobalIStream != &std::cin)
        delete CSRTKernel::CSGlobalIStream;
    CSRTKernel::CSGlobalIStream = stream;
    return 1;
}

int AttachTextioOutput(const char *fileName)
{
    std::string opened;
    std::ostream *stream =
        OpenTextioFile(fileName, opened, [](const char *name) {
            auto stream = std::make_unique<std::ofstream>();
            // A directory is never opened, so the stream stays closed and the name counts as
            // failed.
            if (!CSIsDirectory(name))
                stream->open(name, std::ios::out | std::ios::trunc | std::ios::binary);
            return stream->is_open() ? std::move(stream) : nullptr;
        }).release();
    if (!stream) {
        std::cerr << "Error: Could not open file '" << fileName << "' for writing" << std::endl;
        return 0;
    }
    // As with input, any stream from an earlier -stdout is deleted before the new one replaces it.
    if (CSRTKernel::CSGlobalOStream != &std::cout)
        delete CSRTKernel::CSGlobalOStream;
    CSRTKernel::CSGlobalOStream = stream;
    return 1;
}

void PrintElapsedTime(const char *label, long long milliseconds)
{
    PrintTimeMs(label, milliseconds);
}

void CleanupKernelOnce()
{
    if (KernelCleanedUp)
        return;
    // The forcing drivers are the front end's: they go with their transactions and
    // cancellations before the kernel's queue, processes and signals.
    CSReleaseAllForces();
    CSRTKernel::Cleanup();
    KernelCleanedUp = 1;
}

// Installed as the safe exit function of batch runs, so outputs and coverage are saved before the
// process ends.
void BatchSafeExit(int status)
{
    FlushOutputFiles();
    UpdateCoverageDatabase(CoverageDbName, CoverageIniName);
    std::cout.flush();
    std::cerr.flush();
    // _Exit ends the process at once, without destructors or atexit handlers, which is why
    // everything is flushed by hand above.
    std::_Exit(status);
}

void PrintUsage(const char *programPath)
{
    const std::string name = CSConsoleProgramName(programPath, "maxel");
    std::cout << "\nUsage: " << name << " [options] entity[(architecture-name)]\n"
              << "Available options are:\n"
              << "    -h             -- Print this help\n"
              << "    -s             -- Enables silent mode\n"
              << "    -work libname  -- Specifies the work library (default is 'work')\n"
              << "    -strict        -- Forces strict VHDL compliance (can slow down "
                 "simulation)\n";
    // These options are listed only for batch use. Usage printed before parsing, or after "-h"
    // without "-xi-", shows them.
    if (!CSIsConnected) {
        std::cout << "    -ini filename  -- Explicity specify the INI file name to use\n"
                  << "    -nostderr      -- Output all messages to stdout (batch only)\n"
                  << "    -t time[unit]  -- Simulate for the amount of time specified (batch "
                     "only)\n"
                  << "    -iterlimit nnn -- Set the iteration limit where nnn is a number "
                     "(default = 500)\n"
                  << "    -p             -- Supresses progress information (speeds up "
                     "simulation) (batch only)\n";
    }
    std::cout << "    -r resolution  -- Set simulation resolution. Must be "
                 "[1|10|100]{fs,ps,ns,us,ms} (Default 1ps)\n"
              << "    -gName=value   -- Override generic value for the top level entity\n"
              << "    -GName=value   -- Override generic value for ALL entities in design\n"
              << "    -sdf[min|typ|max] [InstancePath=]SdfFileName\n"
              << "    -stdin file    -- Use specified file-name as TEXTIO input file\n"
              << "    -stdout file   -- Use specified file-name as TEXTIO output file\n"
              << "    -nboutput      -- Force unbuffered output when writing to files\n"
              << "    -noaccel name  -- Disable acceleration for given name\n"
              << "\t-- 'name' can be one of 1164, std_logic_arith, numeric_bit,\n"
              << "\t   numeric_std, vital or ALL\n"
              << "\t-- You can specify -noaccel option multiple times\n"
              << "    -nowarn name   -- Disable warnings out of specified accelerated package\n"
              << "\t-- 'name' can be one of numeric_bit, numeric_std, std_logic_arith or ALL\n"
              << "    -nowarnmsg name-- Disable specific compier/simulator warning messages\n"
              << "\t-- 'name' is a warning identifier (such as CSVHE0048) or ALL\n"
              << "    -nocycleopt    -- Disable delta cycle optimization\n"
              << "    -noifopt       -- Disable if/then/else optimization\n"
              << "    -breakon sev   -- Stop simulation for errors of given severity\n"
              << "\t-- 'sev' can be one of NOTE, WARNING, ERROR, FAILURE. Default is FAILURE\n"
              << "    -coverage file -- Specify code-coverage database file name\n"
              << "    -coverageini file -- Specify code-coverage exception file\n"
              << "\nDesign-unit Specification Examples:\n"
              << "    " << name << " myentity\n"
              << "\t-- Simulates using myentity's last compiled architecture\n"
              << "    " << name << " myentity(myarch)\n"
              << "\t-- Simulates the architecture 'myarch' of the entity 'myentity'\n"
              << "    " << name << " myconfiguration\n"
              << "\t-- Simulates the entity/architecure specified by 'myconfiguration'\n"
              << "    " << name << " -work mylib myentity\n"
              << "\t-- Simulates the last compiled arch. of 'myentity' from library 'mylib'\n"
              << "    " << name << " -work mylib myentity(myarch)\n"
              << "\t-- Simulates the arch. 'myarch' of 'myentity' from library 'mylib'\n"
              << "\nVital/Sdf Examples:\n"
              << "    " << name << " -sdf    /u0/u1=mysdf.sdf myentity\n"
              << "\t-- Applies SDF file mysdf.sdf (typical) to the instance /u0/u1\n"
              << "    " << name << " -sdfmin /u0=musdf1.sdf -sdfmax /u1=mysdf2.sdf myentity\n"
              << "\t-- Multiple SDF file annotation example\n"
              << "    " << name << " -sdftyp /=mysdf.sdf myentity\n"
              << "    " << name << " -sdftyp mysdf.sdf myentity\n"
              << "\t-- Two examples annotating an SDF file to the very top level\n"
              << "  Note: '/' represents a hierarchy separator and instances names are "
                 "case-sensitive\n"
              << "  Note: Versions of SDF supported: 2.1, 3.0 and 4.0\n"
              << "  Note: Versions of Vital supported: Vital95, Vital 3.0, IEEE 1076.4-Oct-95\n"
              << "\nMaximum simulation time Example:\n"
              << "    " << name << " -t 100ns myentity\n"
              << "\t-- Simulate for 100 nanoseconds and stop\n"
              << "    " << name << " -t ms myentity\n"
              << "\t-- Simulate for 1 millisecond and stop\n"
              << "    " << name << " myentity\n"
              << "\t-- Automatically stop simulation when all activity has stopped\n"
              << "  Note: If -t is not specified, simulation will end when activity ends\n"
              << "  Note: White space between the Unit-name and the number not allowed\n";
    std::cout.flush();
}

int SimMain(int argc, char **argv)
{
    // Installed first, so the allocations below already end through MaxelOutOfMemory.
    std::set_new_handler(MaxelOutOfMemory);
    // Set before parsing, so -t counts in this resolution until a -r changes it.
    CSSetResolution(1, 1);
    // Looks for the silent option before parsing, so the banner can be suppressed.
    if (!HasSilentOption(argc, argv)) {
        CString banner;
        std::cout << CSFormatVersionString("Maxel", banner) << std::endl;
    }
    CSSetKorvanEnv(argv[0]);
    // Without arguments the usage is shown with status 1; -h gives status 0 below.
    if (argc < 2) {
        PrintUsage(argv[0]);
        return 1;
    }
    OemName = CSGetOemConfigValue("oemname");
    OemBugReportUrl = CSGetOemConfigValue("bugrepurl");
    CSSetAbnormalTerminationTool("Simulator");
    CSSetAbnormalTerminationContact(OemName, OemBugReportUrl);

    // argc is updated by the parse, leaving only the program and unit names.
    switch (ParseCommandLine(argc, argv)) {
    case CSOptionsOutcome::kRun:
        break;
    case CSOptionsOutcome::kUsageShown:
        PrintUsage(argv[0]);
        return 0;
    case CSOptionsOutcome::kFailed:
        std::cerr << "Note: Use -h for help on options" << std::endl;
        return 1;
    }
    // The elaboration log is opened only above debug level 1, that is "-.d2" or higher.
    if (CSGlobalDebugLevel > 1)
        CSElabLog.open("elab.log");
    SdfSpecs.Attach();
    if (CSGlobalOptionCoverage)
        CSGlobalOptionNoMarkers = 0; // coverage counts at the statement markers
    // Applied after all options, so the final resolution decides the rounding and the refusal.
    if (!ApplyStopTime())
        return 1;
    if (CSIsConnected && DoScriptName) {
        MsgDoInConnectedMode.PrintSource(nullptr);
        return 1;
    }
    TopUnitName = argv[1];

    int exceptionEnded = 0;
    if (CSIsConnected) {
        RunInteractive();
    } else {
        // Only batch runs install the safe exit function; connected runs never set it here.
        CSSetSafeExitFunc(BatchSafeExit);
        // A batch run shows values only through the list file, which the kernel knows of.
        CSRTSignal::OnlyDesignReadsValues = true;
        exceptionEnded = CSError::ErrorCount > 0 ? 0 : RunBatch();
    }
    // Errors from either mode end here with status 1. The TEXTIO streams are not restored and no
    // run times are printed on this path.
    if (CSError::ErrorCount > 0) {
        std::cout << CSError::ErrorCount << " error(s) occurred, Aborting simulation..."
                  << std::endl;
        FlushOutputFiles();
        EndDesign();
        return 1;
    }
    EndDesign();
    // Restored after EndDesign, so the design is ended while its TEXTIO streams are still in
    // place.
    RestoreTextioStreams();
    if (!CSGlobalOptionSilent)
        PrintRunTimes();
    // 1 only when a simulation exception ended a batch run; otherwise 0.
    return exceptionEnded;
}
