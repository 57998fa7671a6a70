// The option readers of the simulator front end: generic overrides, SDF types and the
// resolution, and the report of overrides that elaboration did not apply.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Maxel/CSElabStart.h"
#include "Maxel/CSSimMain.h"
#include "TestSupport.h"
#include "VhdlVM/CSTTable.h"

namespace {

TEST(MaxelOptions, GenericOverridesFoldCaseUnlessExtendedOrQuoted)
{
    struct Case {
        const char *text;
        const char *name; // null: refused
        const char *value;
    };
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
    for (const SdfCase &c : {SdfCase{"", 1, CSSdf_Typ}, SdfCase{"typ", 1, CSSdf_Typ},
                             SdfCase{"MIN", 1, CSSdf_Min}, SdfCase{"Max", 1, CSSdf_Max},
                             SdfCase{"x", 0, CSSdf_Typ}, SdfCase{"mint", 0, CSSdf_Typ}}) {
        CSSdfEType type = CSSdf_Typ;
        EXPECT_EQ(ParseSdfType(c.suffix, type), c.ok) << c.suffix;
        if (c.ok)
            EXPECT_EQ(type, c.type) << c.suffix;
    }

    EXPECT_EQ(korvantest::RunInChildForText([] {
                  std::string text;
                  for (const char *resolution :
                       {"10ns", "100 ps", "ps", " 1 fs", "1sec", "5ns", "10Ns", "ns ", "1000ps"}) {
                      CSSetResolution(1, 1);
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
                  overrides[1]->Match("width");
                  ReportUnusedOverrides(overrides, "-g");
                  ReportUnusedOverrides(overrides, "-G");
                  return out.str() + std::to_string(CSError::WarningCount) + " " +
                         std::to_string(CSError::ErrorCount);
              }),
              "Warning: CSVHE0048: Bad generic specification '-gfoo=1', no such generic or "
              "duplicate specification. Ignored\n"
              "Warning: CSVHE0048: Bad generic specification '-Gfoo=1', no such generic or "
              "duplicate specification. Ignored\n2 0");
}

} // namespace
