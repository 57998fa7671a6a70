// The option readers of the simulator front end: generic overrides, SDF types and the
// resolution, and the report of overrides that elaboration did not apply.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSSrcCoverage.h"
#include "Common/zipstream.h"
#include "Maxel/CSElabStart.h"
#include "Maxel/CSSimMain.h"
#include "TestSupport.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTMonitor.h"
#include "VhdlVM/CSTTable.h"

namespace {

// Reads the options of a command line (the program name first) and describes the settings
// in the order of the option table, each only when it differs from its default.
std::string SettingsAfter(std::vector<std::string> args)
{
    // ParseCommandLine writes process-wide settings, so each parse runs inside RunInChildForText
    // and the text it returns is the only thing that comes back; every case then starts from the
    // defaults, which is why "run [top]" alone shows nothing else.
    return korvantest::RunInChildForText([args]() mutable {
        // The lambda is mutable, so args is a non-const copy and data() gives the writable char
        // pointers that argv needs.
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        // As in a C main, argv ends with a null pointer that argc does not count.
        argv.push_back(nullptr);
        int argc = static_cast<int>(args.size());
        // The parser takes options out of argv and lowers argc. For example, "-xi- -INI k.ini top
        // -Work -s" leaves only [top], because "-s" is taken as the value of -Work.
        const CSOptionsOutcome outcome = ParseCommandLine(argc, argv.data());
        std::ostringstream out;
        out << (outcome == CSOptionsOutcome::kRun ? "run" : "stop");
        // The loop starts at 1 to skip the program name and prints only the arguments the parse
        // left.
        for (int i = 1; i < argc; ++i)
            out << " [" << argv[i] << "]";
        // Text settings are printed only when they are set. An unset option stays a null pointer.
        auto text = [&out](const char *name, const char *value) {
            if (value)
                out << " " << name << "=" << value;
        };
        // Numeric settings are printed only when they differ from the default passed as fallback.
        // This keeps each expected string down to the options that the case gives.
        auto flag = [&out](const char *name, long long value, long long fallback) {
            if (value != fallback)
                out << " " << name << "=" << value;
        };
        flag("connected", CSIsConnected, 0);
        text("ini", IniFileName);
        text("work", WorkLibraryName);
        text("do", DoScriptName);
        text("coverage", CoverageDbName);
        flag("covflag", CSGlobalOptionCoverage, 0);
        text("coverageini", CoverageIniName);
        // The list file name has the default velmar.lst rather than a null, so it is compared with
        // that name.
        if (CSRTListMonitor::GetFileName() != "velmar.lst")
            out << " list=" << CSRTListMonitor::GetFileName().c_str();
        // The accel mask starts with all 32 bits set. Each -noaccel clears bits: 1164, VITAL and
        // stdlogicarith together give 4294967288 (the three low bits clear), and "all" gives
        // 4294967040 (the low eight bits clear).
        flag("accel", CSGlobalAccelOk, 0xFFFFFFFF);
        // The three no-warning switches are packed as numeric_bit 4, numeric_std 2 and
        // std_logic_arith 1. So "-nowarn All" gives 7, and NUMERIC_STD with std_logic_arith gives
        // 3.
        flag("nowarn",
             CSRTKernel::NumericBitNoWarning * 4 + CSRTKernel::NumericStdNoWarning * 2 +
                 CSRTKernel::StdLogicArithNoWarning,
             0);
        // BreakOn defaults to 3. "-breakon Warning" sets it to 1.
        flag("breakon", CSRTKernel::BreakOn, 3);
        flag("nowire", CSGlobalOptionNoWireOpt, 0);
        flag("autoflush", CSGlobalAutoFlush, 0);
        text("t", StopTimeText);
        // The delta limit defaults to 500. "-iterlimit 20" sets it to 20.
        flag("deltas", CSRTKernel::MaxDeltas, 500);
        flag("debug", CSGlobalDebugLevel, 0);
        flag("export", CSGlobalExportSpecialized, 0);
        flag("notimecheck", CSDisableTimeStampCheck, 0);
        flag("nomarkers", CSGlobalOptionNoMarkers, 0);
        flag("noshare", CSArchitecture::NeverShare, 0);
        // Each SDF spec prints its type number, as the cases show: typ 1, min 0, max 2. A spec
        // without "path=" gets the path "/", and "/=./c.sdf" keeps "./c.sdf" as its file.
        for (int i = 0; i < SdfSpecs.GetSize(); ++i)
            out << " sdf" << SdfSpecs[i]->GetSdfType() << "=" << SdfSpecs[i]->GetInstPath().c_str()
                << "," << SdfSpecs[i]->GetFileName().c_str();
        // Overrides from -g go to TopGenericOverrides and print as "g:". Overrides from -G go to
        // AllGenericOverrides and print as "G:". Both are printed in the order they were given.
        for (int i = 0; i < TopGenericOverrides.GetSize(); ++i)
            out << " g:" << TopGenericOverrides[i]->GetName().c_str() << "="
                << TopGenericOverrides[i]->GetValue().c_str();
        for (int i = 0; i < AllGenericOverrides.GetSize(); ++i)
            out << " G:" << AllGenericOverrides[i]->GetName().c_str() << "="
                << AllGenericOverrides[i]->GetValue().c_str();
        flag("87", CSAllow87, 0);
        flag("strict", CSGlobalDashStrict, 0);
        flag("noifopt", CSGlobalOptionNoIfOpt, 0);
        // DisplayTime defaults to 1, and "-P" clears it to 0.
        flag("progress", CSRTKernel::DisplayTime, 1);
        flag("silent", CSGlobalOptionSilent, 0);
        return out.str();
    });
}

TEST(MaxelOptions, EachOptionSetsItsSettingAndIsRemovedFromTheArguments)
{
    struct Case {
        std::vector<std::string> args;
        const char *settings;
    };
    // Each case lists the options after the program name and the settings text expected
    // afterwards. A value may itself start with a dash, as in "-t -5" or "-Work -s".
    const Case cases[] = {
        {{"top"}, "run [top]"},
        {{"-XI-", "top"}, "stop [-XI-] [top]"}, // -xi- is case-sensitive
        {{"-xi-", "-INI", "k.ini", "top", "-Work", "-s"},
         "run [top] connected=1 ini=k.ini work=-s"},
        {{"-do", "t.do", "-coverage", "c.db", "-coverageini", "c.ini", "-list", "o.lst", "tb"},
         "run [tb] do=t.do coverage=c.db covflag=1 coverageini=c.ini list=o.lst"},
        {{"-noaccel", "1164", "-noaccel", "VITAL", "-noaccel", "stdlogicarith", "tb"},
         "run [tb] accel=4294967288"},
        {{"-noaccel", "all", "-nowarn", "NUMERIC_STD", "-nowarn", "std_logic_arith", "tb"},
         "run [tb] accel=4294967040 nowarn=3"},
        {{"-nowarn", "All", "-breakon", "Warning", "-nocycleopt", "-nboutput", "tb"},
         "run [tb] nowarn=7 breakon=1 nowire=1 autoflush=1"},
        {{"-t", "-5", "-iterlimit", "20", "-.d", "-.ex", "-.t", "-.o", "-.ns", "tb"},
         "run [tb] t=-5 deltas=20 debug=1 export=1 notimecheck=1 nomarkers=1 noshare=1"},
        {{"-.d12", "-sdf", "a.sdf", "-sdfMIN", "/u0/u1=b.sdf", "-sdfmax", "/=./c.sdf", "tb"},
         "run [tb] debug=12 sdf1=/,a.sdf sdf0=/u0/u1,b.sdf sdf2=/,c.sdf"},
        {{"-g", "Width=8", "-gMode=Fast", "-Gdepth = 4", "-G", "S=\"Hi\"", "tb"},
         "run [tb] g:width=8 g:mode=fast G:depth=4 G:s=\"Hi\""},
        {{"-87", "-strict", "-noifopt", "-P", "-S", "-x", "tb"},
         "run [tb] nowire=1 87=1 strict=1 noifopt=1 progress=0 silent=1"},
    };
    // The program name "maxel" is put in front, so the cases list only the options.
    for (const Case &c : cases) {
        std::vector<std::string> args{"maxel"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The first option of a case names the case in a failure message.
        EXPECT_EQ(SettingsAfter(args), c.settings) << c.args[0];
    }
}

TEST(MaxelOptions, CoverageKeepsStatementMarkersAndTheExitFunctionMergesIt)
{
    EXPECT_EQ(korvantest::RunInChildForText([] {
                  korvantest::TempDir dir;
                  const std::string db = dir.File("c.db");
                  // "-.o" would turn statement markers off, yet the expected "markers 1" shows
                  // that "-coverage" keeps them on.
                  std::vector<std::string> args{
                      "maxel", "-s",  "-.o",  "-coverage",          db,
                      "-work", "lib", "-ini", dir.File("none.ini"), "top"};
                  std::vector<char *> argv;
                  for (std::string &arg : args)
                      argv.push_back(arg.data());
                  argv.push_back(nullptr);
                  std::ostringstream out;
                  // Messages from SimMain are caught in out, so they do not reach the test's own
                  // output.
                  CSError::InstallStream(&out);
                  const int status = SimMain(static_cast<int>(args.size()), argv.data());
                  // CSGlobalOptionNoMarkers is 0 or 1, so 1 minus it prints 1 when markers are
                  // kept.
                  std::string text = "status " + std::to_string(status) + " markers " +
                                     std::to_string(1 - CSGlobalOptionNoMarkers) + "\n";
                  // The exit function that ends a batch run from deep inside merges the
                  // coverage of what ran before the process goes.
                  const int exitStatus = korvantest::RunInChild([] { CSSafeExit(3); });
                  // The coverage database is read back through a zip stream. Load returns null
                  // when it cannot read one, so "written" shows that the exit in the child left a
                  // readable file.
                  izipstream in(db.c_str());
                  CString error;
                  std::unique_ptr<CSSrcCoverage> database(CSSrcCoverage::Load(in, error));
                  return text + "exit " + std::to_string(exitStatus) + " database " +
                         (database ? "written" : "missing");
              }),
              "status 1 markers 1\nexit 3 database written");
}

TEST(MaxelOptions, TextioFilesReplaceTheStandardStreams)
{
    EXPECT_EQ(korvantest::RunInChildForText([] {
                  korvantest::TempDir dir;
                  korvantest::WriteFile(dir.File("in.txt"), "first line\n");
                  // AttachTextioInput returns 1 when it opens the file. The getline that follows
                  // reads through CSGlobalIStream, which shows the file took the place of the
                  // input stream.
                  std::string text = std::to_string(AttachTextioInput(dir.File("in.txt").c_str()));
                  std::string line;
                  std::getline(*CSRTKernel::CSGlobalIStream, line);
                  text += " read '" + line + "' ";
                  // The path with "./" in it still names out.txt in the same directory, as the
                  // read-back shows.
                  text += std::to_string(AttachTextioOutput(dir.File("./out.txt").c_str()));
                  *CSRTKernel::CSGlobalOStream << "written" << std::flush;
                  // The flush before this read is needed so that the written text is in the file
                  // when it is read.
                  text += " wrote '" + korvantest::ReadFile(dir.File("out.txt")) + "' ";
                  // A missing input file and an output path in a missing directory each give 0,
                  // hence "00".
                  text += std::to_string(AttachTextioInput(dir.File("none.txt").c_str()));
                  text += std::to_string(AttachTextioOutput(dir.File("no/out.txt").c_str()));
                  return text;
              }),
              "1 read 'first line' 1 wrote 'written' 00");
}

TEST(MaxelOptions, GenericOverridesFoldCaseUnlessExtendedOrQuoted)
{
    struct Case {
        const char *text;
        const char *name; // null: refused
        const char *value;
    };
    // Names and unquoted values are folded to lower case. An extended identifier between
    // backslashes and a quoted string or character keep their case. Spaces around both sides are
    // trimmed, only the first '=' splits, and a text with no '=' or with an empty name is refused.
    const Case cases[] = {
        {"width=8", "width", "8"},
        {" Width = 8 ", "width", "8"},
        {"MODE=Fast", "mode", "fast"},
        {"\\Mixed Case\\=X", "\\Mixed Case\\", "x"},
        {"s=\"Hello\"", "s", "\"Hello\""},
        {"c='A'", "c", "'A'"},
        {"e=", "e", ""},
        {"a=b=c", "a", "b=c"},
        {"width", nullptr, nullptr},
        {"=5", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CSGenericOverride> override(ParseGenericOverride(c.text));
        if (!c.name) {
            EXPECT_EQ(override, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(override, nullptr) << c.text;
        EXPECT_STREQ(override->GetName().c_str(), c.name) << c.text;
        EXPECT_STREQ(override->GetValue().c_str(), c.value) << c.text;
        // A freshly parsed override has not been matched. Only Match marks it.
        EXPECT_FALSE(override->HasMatched()) << c.text;
    }
}

TEST(MaxelOptions, SdfTypesAndResolutions)
{
    struct SdfCase {
        const char *suffix;
        int ok;
        CSSdfEType type;
    };
    // Suffixes are case-insensitive, and an empty suffix means typ. "mint" is refused even though
    // it starts with "min".
    for (const SdfCase &c : {SdfCase{"", 1, CSSdf_Typ}, SdfCase{"typ", 1, CSSdf_Typ},
                             SdfCase{"MIN", 1, CSSdf_Min}, SdfCase{"Max", 1, CSSdf_Max},
                             SdfCase{"x", 0, CSSdf_Typ}, SdfCase{"mint", 0, CSSdf_Typ}}) {
        // The type is checked only when the parse succeeds, so its value after a refusal does not
        // matter.
        CSSdfEType type = CSSdf_Typ;
        EXPECT_EQ(ParseSdfType(c.suffix, type), c.ok) << c.suffix;
        if (c.ok) {
            EXPECT_EQ(type, c.type) << c.suffix;
        }
    }

    EXPECT_EQ(korvantest::RunInChildForText([] {
                  std::string text;
                  for (const char *resolution :
                       {"10ns", "100 ps", "ps", " 1 fs", "1sec", "5ns", "10Ns", "ns ", "1000ps"}) {
                      // The resolution is reset before each text, so a refused text shows the
                      // reset value, 1 ps, rather than the previous case's value.
                      CSSetResolution(1, 1);
                      // As the expected text shows, the multipliers 1, 10 and 100 are accepted,
                      // and a unit alone means 1 of it. A leading space is accepted, but a
                      // trailing space, 5, 1000 and a mixed-case unit are refused.
                      const int ok = ParseResolution(resolution);
                      text += std::string(resolution) + ": " + std::to_string(ok) + " " +
                              std::to_string(CSResolutionMult) + " " +
                              CSTTable[CSResolutionUnitIx].name + "\n";
                  }
                  return text;
              }),
              "10ns: 1 10 ns\n100 ps: 1 100 ps\nps: 1 1 ps\n 1 fs: 1 1 fs\n1sec: 1 1 sec\n"
              "5ns: 0 1 ps\n10Ns: 0 1 ps\nns : 0 1 ps\n1000ps: 0 1 ps\n");
}

TEST(MaxelOptions, UnusedOverridesAreWarnedWithTheirOptionPrefix)
{
    EXPECT_EQ(korvantest::RunInChildForText([] {
                  std::ostringstream out;
                  CSError::InstallStream(&out);
                  CSGenericOverrides overrides;
                  overrides.Add(ParseGenericOverride("foo=1"));
                  overrides.Add(ParseGenericOverride("width=8"));
                  // Only width is matched, so foo is the single unused override. Each report then
                  // warns about it once, under the prefix that is passed in.
                  overrides[1]->Match("width");
                  ReportUnusedOverrides(overrides, "-g");
                  ReportUnusedOverrides(overrides, "-G");
                  // Each warning adds to WarningCount and none counts as an error, giving "2 0".
                  return out.str() + std::to_string(CSError::WarningCount) + " " +
                         std::to_string(CSError::ErrorCount);
              }),
              "Warning: CSVHE0048: Bad generic specification '-gfoo=1', no such generic or "
              "duplicate specification. Ignored\n"
              "Warning: CSVHE0048: Bad generic specification '-Gfoo=1', no such generic or "
              "duplicate specification. Ignored\n2 0");
}

} // namespace
