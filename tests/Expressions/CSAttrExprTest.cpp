// Attribute names over the real STANDARD and a region of every type kind: the table of
// predefined attributes, folds of bounds, directions, lengths, ranges, positions, 'IMAGE and
// 'VALUE with their reports, what stays unfolded, staticness, printing and the archive.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "ArchiveSupport.h"
#include "CallKit.h"
#include "Common/CSGlobals.h"
#include "Common/CSObject.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTAttrFuncs.h"
#include "VhdlVM/CSRTScalarRange.h"
#include "VhdlVM/CSSimException.h"

namespace {

using callkit::Printed;

// The node as text with its type, "bad" for an erroneous node; an attribute left standing
// is marked so.
std::string Outcome(const CSExpr *expr)
{
    // A node marked erroneous prints as "bad", whatever it holds.
    if (expr->IsBad())
        return "bad";
    // If the node is still an attribute expression, folding did not replace it, and the text is
    // marked "unfolded".
    std::string text = expr->IsAttrExpr() ? "unfolded " : "";
    return text + Printed(expr) + " : " + CSSymbol::NameOf(expr->GetType());
}

// Each test gets the STANDARD region with one type of every kind declared, plus a constant b of
// byte, a constant w of word and a bit signal clk as attribute prefixes.
class Attributes : public treekit::StdRegionTest {
protected:
    void SetUp() override
    {
        StdRegionTest::SetUp();
        treekit::BuildEveryTypeKind(&m_region);
        m_byteValue = Declare(new CSConstant("b", Type("byte")));
        m_wordValue = Declare(new CSConstant("w", Type("word")));
        m_clock = Declare(new CSSignal("clk", CSSymTable::BitType, CSGuardNone));
    }

    // Returns null when the name is missing or is not a type.
    CSType *Type(const char *name) { return dynamic_cast<CSType *>(m_region.LookupHere(name)); }
    // Marked universal, as an integer literal in the source would be, so it can match whatever
    // integer type an attribute argument needs.
    static CSExpr *Int(int value)
    {
        auto *literal = new CSIntegerLit(CSSymTable::IntegerType, value);
        literal->SetUniversal(1);
        return literal;
    }
    static CSExpr *Text(const char *text)
    {
        // The length comes from strlen, so an empty text gives a literal of length 0.
        return new CSStringLit(CSSymTable::StringType, text, static_cast<int>(strlen(text)));
    }
    // The attribute folded as the analyser folds it, with the reports it gave.
    std::string Fold(CSExpr *attribute, std::string *reports = nullptr)
    {
        // Reports go to the caller's capture when it does not ask for them.
        std::unique_ptr<symkit::CapturedReports> captured(reports ? new symkit::CapturedReports
                                                                  : nullptr);
        // EVALStatic is given this variable, and the node left in it after folding is what gets
        // printed and deleted; attribute is not used again.
        CSExpr *expr = attribute;
        CSExpr::EVALStatic(expr);
        std::string outcome = Outcome(expr);
        delete expr;
        // captured exists only when reports was given, so it is read only under the same test.
        if (reports)
            *reports = captured->Text();
        return outcome;
    }

    CSConstant *m_byteValue = nullptr;
    CSConstant *m_wordValue = nullptr;
    CSSignal *m_clock = nullptr;
};

// ---------------------------------------------------------------------------------------
// The table of predefined attributes

TEST(AttributeTable, NamesAndClassesOfThePredefinedAttributes)
{
    const struct {
        const char *name;
        CSAttrEnum attr;
    } names[] = {
        {"LENGTH", CSAttrLength},
        {"length", CSAttrLength},
        {"Base", CSAttrBase},
        {"driving_value", CSAttrDrivingValue},
        {"path_name", CSAttrPathName},
        {"foreign", CSAttrOther},
        {"\\length\\", CSAttrOther},
        {"lenght", CSAttrOther},
        {"", CSAttrOther},
    };
    for (const auto &c : names)
        EXPECT_EQ(CSAttr::StringToAttr(c.name), c.attr) << c.name;
    // Every kind below CSAttrOther must survive a round trip through its name and back.
    for (int attr = 0; attr < CSAttrOther; ++attr)
        EXPECT_EQ(CSAttr::StringToAttr(CSAttr::AttrToString(static_cast<CSAttrEnum>(attr))),
                  attr == CSAttrForeign ? CSAttrForeign : attr);
    // CSAttrOther, and any value past the table, print as "*error*".
    EXPECT_STREQ(CSAttr::AttrToString(CSAttrOther), "*error*");
    EXPECT_STREQ(CSAttr::AttrToString(static_cast<CSAttrEnum>(40)), "*error*");

    // Each class as the string of its members' ids.
    const struct {
        const char *what;
        int (*member)(CSAttrEnum);
        const char *members;
    } classes[] = {
        {"type", CSAttr::IsTypeAttr, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 "},
        {"array", CSAttr::IsArrayAttr, "1 2 3 4 5 14 15 16 "},
        {"simulation", CSAttr::IsSimulationAttr, "17 18 19 20 21 22 23 24 25 26 27 "},
        {"reading", CSAttr::IsReadingAttr, "17 18 19 20 21 22 23 24 25 "},
        {"signal", CSAttr::IsSignalAttr, "17 18 19 20 "},
        {"path", CSAttr::IsPathAttr, "28 29 30 "},
        {"argument needed", CSAttr::ArgNeeded, "6 7 8 9 10 11 12 13 "},
        {"argument optional", CSAttr::ArgOptional, "1 2 3 4 5 14 15 16 17 18 19 "},
        {"argument okay", CSAttr::ArgOkay, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 "},
    };
    for (const auto &c : classes) {
        std::string members;
        // The probe runs from one below the first kind to one above CSAttrOther, so the expected
        // strings also check that values just outside the enumeration belong to no class.
        for (int attr = -1; attr <= CSAttrOther + 1; ++attr) {
            if (c.member(static_cast<CSAttrEnum>(attr)))
                members += std::to_string(attr) + " ";
        }
        EXPECT_EQ(members, c.members) << c.what;
    }
}

// ---------------------------------------------------------------------------------------
// Folding

TEST_F(Attributes, FoldsOfBoundsLengthsRangesAndPositions)
{
    // Ranges of the fixture's types as BuildEveryTypeKind declares them; the folds below depend on
    // these bounds.
    CSType *small = Type("small");       // 0 TO 15
    CSType *tiny = Type("tiny");         // subtype of small, 0 TO 3
    CSType *color = Type("color");       // (red, green, blue)
    CSType *ratio = Type("ratio");       // 0.0 TO 1.0
    CSType *distance = Type("distance"); // 0 TO 1e9 um
    CSType *byte = Type("byte");         // ARRAY (7 DOWNTO 0) OF bit, index small
    CSType *integer = CSSymTable::IntegerType;
    CSType *boolean = CSSymTable::BooleanType;
    // Subtype of small, 9 DOWNTO 2: its length is 9 - 2 + 1 = 8, its high bound 9 and its low
    // bound 2. A folded bound is typed small, the base type, while an unfolded attribute keeps
    // down.
    auto *down = Declare(new CSIntegerType("down", nullptr, small,
                                           treekit::IntegerRange(small, 9, 2, CSRangeDownTo)));
    // 5 TO 1 is a null range: its length is 0 and it still counts as ascending, and its reverse
    // range is 1 DOWNTO 5.
    auto *nullUp =
        Declare(new CSIntegerType("null_up", nullptr, small, treekit::IntegerRange(small, 5, 1)));
    auto *nullDown = Declare(new CSIntegerType("null_down", nullptr, small,
                                               treekit::IntegerRange(small, 1, 5, CSRangeDownTo)));
    // Each call makes a new literal, so each attribute owns its own argument, and it is deleted
    // with the attribute.
    auto red = [&] { return new CSEnumLit(color, 0); };
    auto blue = [&] { return new CSEnumLit(color, 2); };
    const struct Case {
        const char *what;
        std::function<CSExpr *()> attribute;
        const char *outcome;
    } cases[] = {
        {"left of a type", [&] { return new CSAttrExpr(small, small, CSAttrLeft, nullptr); },
         "0 : small"},
        {"right of a descending subtype",
         [&] { return new CSAttrExpr(down, down, CSAttrRight, nullptr); }, "2 : small"},
        {"high of a descending subtype",
         [&] { return new CSAttrExpr(down, down, CSAttrHigh, nullptr); }, "9 : small"},
        {"low of a descending subtype",
         [&] { return new CSAttrExpr(down, down, CSAttrLow, nullptr); }, "2 : small"},
        {"ascending of an ascending type",
         [&] { return new CSAttrExpr(boolean, tiny, CSAttrAscending, nullptr); }, "true : boolean"},
        {"ascending of a descending subtype",
         [&] { return new CSAttrExpr(boolean, down, CSAttrAscending, nullptr); },
         "false : boolean"},
        {"ascending of a null ascending range",
         [&] { return new CSAttrExpr(boolean, nullUp, CSAttrAscending, nullptr); },
         "true : boolean"},
        {"ascending of a null descending range",
         [&] { return new CSAttrExpr(boolean, nullDown, CSAttrAscending, nullptr); },
         "false : boolean"},
        {"left of an enumeration type",
         [&] { return new CSAttrExpr(color, color, CSAttrLeft, nullptr); }, "red : color"},
        {"high of an enumeration type",
         [&] { return new CSAttrExpr(color, color, CSAttrHigh, nullptr); }, "blue : color"},
        {"right of a real type", [&] { return new CSAttrExpr(ratio, ratio, CSAttrRight, nullptr); },
         "1.0 : ratio"},
        {"high of a physical type",
         [&] { return new CSAttrExpr(distance, distance, CSAttrHigh, nullptr); },
         "1000000000 um : distance"},
        {"left of a constrained array object",
         [&] { return new CSAttrExpr(small, m_byteValue, CSAttrLeft, nullptr); }, "7 : small"},
        {"low of a constrained array object, dimension 1",
         [&] { return new CSAttrExpr(small, m_byteValue, CSAttrLow, Int(1)); }, "0 : small"},
        {"ascending of a constrained array object",
         [&] { return new CSAttrExpr(boolean, m_byteValue, CSAttrAscending, nullptr); },
         "false : boolean"},
        {"length of a constrained array object",
         [&] { return new CSAttrExpr(integer, m_byteValue, CSAttrLength, nullptr); },
         "8 : integer"},
        {"length of a constrained array type",
         [&] { return new CSAttrExpr(integer, byte, CSAttrLength, nullptr); }, "8 : integer"},
        {"length of a descending subtype",
         [&] { return new CSAttrExpr(integer, down, CSAttrLength, nullptr); }, "8 : integer"},
        {"length of a null range",
         [&] { return new CSAttrExpr(integer, nullUp, CSAttrLength, nullptr); }, "0 : integer"},
        {"length of a null descending range",
         [&] { return new CSAttrExpr(integer, nullDown, CSAttrLength, nullptr); }, "0 : integer"},
        {"range of a constrained array object",
         [&] { return new CSAttrExpr(small, m_byteValue, CSAttrRange, nullptr); },
         "7 DOWNTO 0 : small"},
        {"reverse range of a constrained array object",
         [&] { return new CSAttrExpr(small, m_byteValue, CSAttrReverseRange, nullptr); },
         "0 TO 7 : small"},
        {"range of an ascending type",
         [&] { return new CSAttrExpr(tiny, tiny, CSAttrRange, nullptr); }, "0 TO 3 : tiny"},
        {"reverse range of a null ascending range",
         [&] { return new CSAttrExpr(nullUp, nullUp, CSAttrReverseRange, nullptr); },
         "1 DOWNTO 5 : null_up"},
        {"pos of an enumeration literal",
         [&] { return new CSAttrExpr(integer, color, CSAttrPos, blue()); }, "2 : integer"},
        {"val of a position", [&] { return new CSAttrExpr(color, color, CSAttrVal, Int(1)); },
         "green : color"},
        {"val past the last position stays",
         [&] { return new CSAttrExpr(color, color, CSAttrVal, Int(3)); },
         "unfolded color'VAL(3) : color"},
        {"succ of the first literal",
         [&] { return new CSAttrExpr(color, color, CSAttrSucc, red()); }, "green : color"},
        {"succ of the last literal stays",
         [&] { return new CSAttrExpr(color, color, CSAttrSucc, blue()); },
         "unfolded color'SUCC(blue) : color"},
        {"pred of the first literal stays",
         [&] { return new CSAttrExpr(color, color, CSAttrPred, red()); },
         "unfolded color'PRED(red) : color"},
        {"leftof in a descending subtype goes up",
         [&] { return new CSAttrExpr(down, down, CSAttrLeftOf, Int(4)); }, "5 : small"},
        {"leftof of the left bound stays",
         [&] { return new CSAttrExpr(down, down, CSAttrLeftOf, Int(9)); },
         "unfolded down'LEFTOF(9) : down"},
        {"rightof of the right bound stays",
         [&] { return new CSAttrExpr(down, down, CSAttrRightOf, Int(2)); },
         "unfolded down'RIGHTOF(2) : down"},
        {"rightof in a descending subtype goes down",
         [&] { return new CSAttrExpr(down, down, CSAttrRightOf, Int(9)); }, "8 : small"},
        {"succ of a physical value",
         [&] {
             // Physical literal of 41 um; its SUCC folds to 42 um.
             return new CSAttrExpr(distance, distance, CSAttrSucc, new CSPhysicalLit(distance, 41));
         },
         "42 um : distance"},
        {"succ of integer'high stays",
         [&] { return new CSAttrExpr(integer, integer, CSAttrSucc, Int(2147483647)); },
         "unfolded integer'SUCC(2147483647) : integer"},
        {"length of integer, beyond integer, stays",
         [&] { return new CSAttrExpr(integer, integer, CSAttrLength, nullptr); },
         "unfolded integer'LENGTH : integer"},
        {"an unconstrained array object stays",
         [&] { return new CSAttrExpr(integer, m_wordValue, CSAttrLength, nullptr); },
         "unfolded w'LENGTH : integer"},
        {"a signal attribute stays",
         [&] { return new CSAttrExpr(boolean, m_clock, CSAttrEvent, nullptr); },
         "unfolded clk'EVENT : boolean"},
    };
    // Every fold here must finish silently: an attribute that cannot be folded stays standing
    // without a report.
    for (const Case &c : cases) {
        std::string reports;
        EXPECT_EQ(Fold(c.attribute(), &reports), c.outcome) << c.what;
        EXPECT_EQ(reports, "") << c.what;
    }
}

// Besides the value, the reports are compared as exact text. A failed 'VALUE still folds to a
// value, 0, 0 fs or red, with CSVHEX0049. An empty argument gives CSVHEX0050 first.
TEST_F(Attributes, ImageAndValueFoldWithTheirReports)
{
    CSType *integer = CSSymTable::IntegerType;
    CSType *time = CSSymTable::TimeType;
    CSType *color = Type("color");
    // distance has um as its base unit. "5 mm" folds to 5000 um, so mm is 1000 um, and "1.5 m"
    // gives 1500000 um, so m is 1000000 um.
    CSType *distance = Type("distance");
    CSType *character = CSSymTable::CharType;
    CSType *string = CSSymTable::StringType;
    CSType *real = CSSymTable::RealType;
    const struct Case {
        const char *what;
        std::function<CSExpr *()> attribute;
        const char *outcome;
        const char *reports;
    } cases[] = {
        {"image of an integer",
         [&] { return new CSAttrExpr(string, integer, CSAttrImage, Int(-42)); }, "\"-42\" : string",
         ""},
        {"image of an enumeration literal",
         [&] { return new CSAttrExpr(string, color, CSAttrImage, new CSEnumLit(color, 1)); },
         "\"green\" : string", ""},
        {"image of a physical value",
         [&] {
             return new CSAttrExpr(string, distance, CSAttrImage,
                                   new CSPhysicalLit(distance, 5000));
         },
         "\"5000 um\" : string", ""},
        {"value of an integer between blanks",
         [&] { return new CSAttrExpr(integer, integer, CSAttrValue, Text("  12 ")); },
         "12 : integer", ""},
        {"value of a negative integer",
         [&] { return new CSAttrExpr(integer, integer, CSAttrValue, Text("-3")); }, "-3 : integer",
         ""},
        {"value of an integer with underscores and an exponent, as the simulator reads it",
         [&] { return new CSAttrExpr(integer, integer, CSAttrValue, Text("1_2e2")); },
         "1200 : integer", ""},
        {"value of a real", [&] { return new CSAttrExpr(real, real, CSAttrValue, Text("2.5e1")); },
         "25.0 : real", ""},
        {"value of an enumeration literal in capitals",
         [&] { return new CSAttrExpr(color, color, CSAttrValue, Text("BLUE")); }, "blue : color",
         ""},
        {"value of a character literal keeps its case",
         [&] { return new CSAttrExpr(character, character, CSAttrValue, Text("'A'")); },
         "'A' : character", ""},
        {"value of a number with a unit",
         [&] { return new CSAttrExpr(distance, distance, CSAttrValue, Text("5 mm")); },
         "5000 um : distance", ""},
        {"value of a real number with a unit",
         [&] { return new CSAttrExpr(distance, distance, CSAttrValue, Text("1.5 m")); },
         "1500000 um : distance", ""},
        {"value of a unit alone",
         [&] { return new CSAttrExpr(distance, distance, CSAttrValue, Text("mm")); },
         "1000 um : distance", ""},
        {"time value of a number and ns",
         [&] { return new CSAttrExpr(time, time, CSAttrValue, Text("5 ns")); }, "5000000 fs : time",
         ""},
        {"time value of ns alone",
         [&] { return new CSAttrExpr(time, time, CSAttrValue, Text("ns")); }, "1000000 fs : time",
         ""},
        {"a unit the type lacks",
         [&] { return new CSAttrExpr(time, time, CSAttrValue, Text("5 mm")); }, "0 fs : time",
         "Error: CSVHEX0049: Evaluation of 'VALUE failed. string \"5 mm\" is not of type "
         "'time'\n"},
        {"an empty string", [&] { return new CSAttrExpr(integer, integer, CSAttrValue, Text("")); },
         "0 : integer",
         "Error: CSVHEX0050: Evaluation of 'VALUE failed. Argument is an empty string\n"
         "Error: CSVHEX0049: Evaluation of 'VALUE failed. string \"\" is not of type "
         "'integer'\n"},
        {"text after the number",
         [&] { return new CSAttrExpr(integer, integer, CSAttrValue, Text("12 apples")); },
         "0 : integer",
         "Error: CSVHEX0049: Evaluation of 'VALUE failed. string \"12 apples\" is not of type "
         "'integer'\n"},
        {"beyond integer",
         [&] { return new CSAttrExpr(integer, integer, CSAttrValue, Text("3000000000")); },
         "0 : integer",
         "Error: CSVHEX0049: Evaluation of 'VALUE failed. string \"3000000000\" is not of "
         "type 'integer'\n"},
        {"no literal of the type",
         [&] { return new CSAttrExpr(color, color, CSAttrValue, Text("purple")); }, "red : color",
         "Error: CSVHEX0049: Evaluation of 'VALUE failed. string \"purple\" is not of type "
         "'color'\n"},
    };
    // Reports are captured per case, so each case's text holds only its own messages.
    for (const Case &c : cases) {
        std::string reports;
        EXPECT_EQ(Fold(c.attribute(), &reports), c.outcome) << c.what;
        EXPECT_EQ(reports, c.reports) << c.what;
    }
}

// 'POS is universal: a trial against small leaves it typed integer, and only a commit retypes it.
// Real is refused. Folding keeps both the new type and the universal mark.
TEST_F(Attributes, PosIsUniversalAndMatchesEveryIntegerType)
{
    CSType *color = Type("color");
    CSType *small = Type("small");
    std::unique_ptr<CSAttrExpr> pos(
        new CSAttrExpr(CSSymTable::IntegerType, color, CSAttrPos, new CSEnumLit(color, 2)));
    EXPECT_EQ(pos->IsUniversal(), 1);
    EXPECT_EQ(pos->MatchType(small, 0), 1);
    EXPECT_EQ(pos->GetType(), CSSymTable::IntegerType);
    EXPECT_EQ(pos->MatchType(small, 1), 1);
    EXPECT_EQ(pos->GetType(), small);
    EXPECT_EQ(pos->MatchType(CSSymTable::RealType, 1), 0);
    CSExpr *folded = pos.release();
    CSExpr::EVALStatic(folded);
    EXPECT_EQ(Outcome(folded), "2 : small");
    EXPECT_EQ(folded->IsUniversal(), 1);
    delete folded;

    // 'VAL is of the prefix's type only.
    CSAttrExpr val(color, color, CSAttrVal, Int(0));
    EXPECT_EQ(val.IsUniversal(), 0);
    EXPECT_EQ(val.MatchType(small, 1), 0);

    // The warning comes from building the attribute, not from folding it, so the capture must be
    // in place before construction.
    symkit::CapturedReports reports;
    CSAttrExpr physical(CSSymTable::IntegerType, CSSymTable::TimeType, CSAttrPos,
                        new CSPhysicalLit(CSSymTable::TimeType, 5));
    EXPECT_EQ(reports.Text(), "Warning: CSVHEX0068: Evaluation of 'POS with an physical type (64 "
                              "bits) argument may result in loss of data\n");
}

TEST_F(Attributes, TimeWaitsForTheResolutionWhileAnalysing)
{
    // Takes the reports of both folds below, which are given no capture of their own; the reports
    // themselves are not checked.
    symkit::CapturedReports reports;
    const int saved = CSCompiling;
    // While CSCompiling is 1, attributes of TIME stay unfolded. The saved value is restored at the
    // end, and since only EXPECT macros come before that, the restore always runs.
    CSCompiling = 1;
    EXPECT_EQ(Fold(new CSAttrExpr(CSSymTable::TimeType, CSSymTable::TimeType, CSAttrHigh, nullptr)),
              "unfolded time'HIGH : time");
    EXPECT_EQ(Fold(new CSAttrExpr(CSSymTable::IntegerType, CSSymTable::TimeType, CSAttrPos,
                                  new CSPhysicalLit(CSSymTable::TimeType, 5))),
              "unfolded time'POS(5 fs) : integer");
    CSCompiling = saved;
}

TEST_F(Attributes, StaticnessFollowsThePrefix)
{
    CSType *small = Type("small");
    // 0 TO w'LENGTH, with w of an unconstrained array type: not static.
    auto *open = Declare(new CSIntegerType(
        "open_range", nullptr, small,
        new CSRangeExpr(small, new CSIntegerLit(small, 0),
                        new CSAttrExpr(small, m_wordValue, CSAttrLength, nullptr), CSRangeTo)));
    // Attributes are held by value and built from the brace lists. Each is destroyed with the
    // array at the end of the test, along with its arguments.
    const struct {
        const char *what;
        CSAttrExpr attribute;
        int globally, locally;
    } cases[] = {
        {"a type with a static range", {small, small, CSAttrLeft, nullptr}, 1, 1},
        {"a type without a static range", {open, open, CSAttrLeft, nullptr}, 1, 0},
        {"a constrained array object", {small, m_byteValue, CSAttrLength, nullptr}, 1, 1},
        {"an unconstrained array object", {small, m_wordValue, CSAttrLength, nullptr}, 1, 0},
        {"a signal attribute", {CSSymTable::BooleanType, m_clock, CSAttrEvent, nullptr}, 0, 0},
        {"a path attribute", {CSSymTable::StringType, m_clock, CSAttrPathName, nullptr}, 1, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.attribute.IsGloballyStatic(), c.globally) << c.what;
        EXPECT_EQ(c.attribute.IsLocallyStatic(), c.locally) << c.what;
    }
    // A prefix whose range is not locally static is not folded, even for 'LEFT, whose bound is a
    // literal.
    EXPECT_EQ(Fold(new CSAttrExpr(open, open, CSAttrLeft, nullptr)),
              "unfolded open_range'LEFT : open_range");
}

// Records every node a walk shows.
class Recorder : public CSExprIterHelper {
public:
    // Appends each node it is shown in visiting order, so the text reads children before their
    // parent.
    void ActOn(CSExpr *expr) override { seen += Printed(expr) + "; "; }
    std::string seen;
};

TEST_F(Attributes, WalkingShowsThePrefixOfReadingAttributesUnderTheModeCheck)
{
    CSType *boolean = CSSymTable::BooleanType;
    // clk'DELAYED(1), made afresh for each outer attribute so that each owns its own prefix.
    auto prefix = [&] {
        return new CSAttrExpr(CSSymTable::BitType, m_clock, CSAttrDelayed, Int(1));
    };
    CSAttrExpr reading(boolean, prefix(), CSAttrStable, nullptr);
    CSAttrExpr notReading(boolean, prefix(), CSAttrDriving, nullptr);
    const struct {
        int modeCheck;
        CSAttrExpr *attribute;
        const char *seen;
    } cases[] = {
        {0, &reading, "1; clk'DELAYED(1); clk'DELAYED(1)'STABLE; "},
        {0, &notReading, "1; clk'DELAYED(1); clk'DELAYED(1)'DRIVING; "},
        {1, &reading, "1; clk'DELAYED(1); clk'DELAYED(1)'STABLE; "},
        {1, &notReading, "clk'DELAYED(1)'DRIVING; "},
    };
    // Mode check off: the argument, the prefix and the outer node are all shown for both
    // attributes. Mode check on: the prefix is still walked under the reading attribute 'STABLE,
    // but under 'DRIVING only the outer node is shown.
    for (const auto &c : cases) {
        // The setting is static and holds for every later walk, so it is reset to 0 after the
        // loop.
        CSAttrExpr::SetModeCheckInIter(c.modeCheck);
        Recorder recorder;
        c.attribute->Iterate(&recorder);
        EXPECT_EQ(recorder.seen, c.seen) << c.modeCheck;
    }
    CSAttrExpr::SetModeCheckInIter(0);
}

TEST(AttributeArchive, AnAttributeOfAPrefixExpressionReadsBackWhole)
{
    // Nodes without types or symbols, so that the archive holds them alone.
    CSAttrExpr original(nullptr,
                        new CSAttrExpr(nullptr, new CSIntegerLit(nullptr, 4), CSAttrDelayed,
                                       new CSIntegerLit(nullptr, 9)),
                        CSAttrLastValue, nullptr);
    const std::string bytes = korvantest::StoreToBytes<CSArchive>(
        [&](CSArchive &archive) { archive.WriteObject(&original); });
    CSAttrExpr *read = nullptr;
    // Reading allocates a new node, which is handed to owned and deleted with it.
    korvantest::LoadFromBytes<CSArchive>(bytes, [&](CSArchive &archive) { archive >> read; });
    ASSERT_NE(read, nullptr);
    std::unique_ptr<CSAttrExpr> owned(read);
    EXPECT_EQ(Printed(read), "4'DELAYED(9)'LAST_VALUE");
    EXPECT_EQ(read->GetAttrType(), CSAttrLastValue);
    ASSERT_NE(read->GetPrefix(), nullptr);
    EXPECT_EQ(static_cast<CSAttrExpr *>(read->GetPrefix())->GetAttrType(), CSAttrDelayed);
    // No target was stored and 'LAST_VALUE was given no argument, so both read back as null.
    EXPECT_EQ(read->GetTarget(), nullptr);
    EXPECT_EQ(read->GetArg(), nullptr);

    // A kind byte past the table is refused.
    std::string damaged = bytes;
    damaged.back() = static_cast<char>(CSAttrOther + 1);
    // The load must throw CArchiveException. The lambda deletes whatever it read, in case a node
    // is read before the throw.
    EXPECT_THROW(korvantest::LoadFromBytes<CSArchive>(damaged,
                                                      [&](CSArchive &archive) {
                                                          CSAttrExpr *bad = nullptr;
                                                          archive >> bad;
                                                          delete bad;
                                                      }),
                 CArchiveException);
}

} // namespace

// ---------------------------------------------------------------------------------------
// 'VALUE folded and 'VALUE at run time read one text as one value: one table through both.

namespace {

// How a 'VALUE text ends, on both sides.
enum class ValueEnd {
    Value,     // folded to the value; run time gives it too
    NotOfType, // folded to 0 with CSVHEX0049; run time reports CSSIM0027
    Beyond,    // beyond the representation: CSVHEX0049; run time reports CSSIM0026
    Outside,   // outside the subtype: left unfolded; run time reports CSSIM0026
};

// Adds range records for integer, small, ratio and distance to m_frame's data, so that run-time
// 'VALUE can check a text against the same bounds that folding uses.
class ValueAgreement : public Attributes {
protected:
    void SetUp() override
    {
        Attributes::SetUp();
        // Each type's range record, written as elaboration writes it.
        m_integerEId = CSSymTable::IntegerType->GetEId();
        int slot = 0;
        for (CSType *type :
             {CSSymTable::IntegerType, Type("small"), Type("ratio"), Type("distance")}) {
            // Each type's EId points at its own offset in the current unit, and GetData turns that
            // EId into the slots its range is written to.
            type->SetEId(CSEId(m_frame.GetCurrentUnit(), slot));
            DWORD *slots = CSElabInfoBase::GetData(type->GetEId());
            int direction = 0;
            if (type->IsRealType()) {
                double left = 0, right = 0;
                ASSERT_TRUE(type->GetConstRange(left, right, direction));
                CSRTRealRange{left, right, direction}.Write(slots);
            } else if (type->IsPhysicalType()) {
                LONGLONG left = 0, right = 0;
                ASSERT_TRUE(type->GetConstRange(left, right, direction));
                CSRTPhysRange{left, right, direction}.Write(slots);
            } else {
                int left = 0, right = 0;
                ASSERT_TRUE(type->GetConstRange(left, right, direction, 1));
                CSRTIntRange{left, right, direction}.Write(slots);
            }
            // Whatever the kind, every record advances the offset by the size of a real range
            // record.
            slot += CSRTRealRange::kSlots;
        }
    }
    void TearDown() override
    {
        CSSymTable::IntegerType->SetEId(m_integerEId);
        // Clears the errors left by the failing cases before the base teardown.
        CSError::ClearErrors();
        Attributes::TearDown();
    }

    // The folded value as text ("unfolded", or the number and the reports' codes).
    std::string Folded(CSType *type, const char *text)
    {
        symkit::CapturedReports captured;
        // A new attribute for each call, folded as the analyser folds it; the codes of its reports
        // are appended to the result.
        CSExpr *expr = new CSAttrExpr(type, type, CSAttrValue, Text(text));
        CSExpr::EVALStatic(expr);
        std::string outcome = expr->IsAttrExpr() ? "unfolded" : NumberOf(expr);
        delete expr;
        return outcome + Codes(captured.Text());
    }

    // The run-time value as text, or the code of its report.
    std::string AtRunTime(const CSType *type, const char *text)
    {
        symkit::CapturedReports captured;
        // The text is copied into a run-time byte array, which is released by Deref after the try,
        // on both the success path and the exception path.
        auto *string = new CSRTByteArray(reinterpret_cast<const unsigned char *>(text),
                                         static_cast<int>(std::strlen(text)));
        std::string outcome;
        try {
            if (type->IsRealType())
                outcome = Number(CSRTValueReal(string, type));
            else if (type->IsPhysicalType())
                outcome = std::to_string(CSRTValuePhysical(string, type));
            else
                outcome = std::to_string(CSRTValueDiscrete(string, type));
        } catch (const CSSimException &) {
            // A run-time failure throws CSSimException; its report is still captured, so the
            // result reads "failed" followed by its code.
            outcome = "failed";
        }
        string->Deref();
        return outcome + Codes(captured.Text());
    }

    static std::string Number(double value)
    {
        std::ostringstream out;
        // 17 significant digits tell any two doubles apart: "0.1" prints as 0.10000000000000001.
        out.precision(17);
        out << value;
        return out.str();
    }
    static std::string NumberOf(const CSExpr *expr)
    {
        if (expr->IsPhysicalLiteral())
            return std::to_string(static_cast<const CSPhysicalLit *>(expr)->GetValue());
        if (const auto *real = dynamic_cast<const CSRealLit *>(expr))
            return Number(real->GetValue());
        int position = 0;
        // Integer and enumeration literals give their value as a discrete position, and the EXPECT
        // fails for any other literal.
        EXPECT_TRUE(static_cast<const CSLiteral *>(expr)->GetDiscretePos(position));
        return std::to_string(position);
    }
    // The message codes in reports, each after a blank.
    static std::string Codes(const std::string &reports)
    {
        // Each match of the pattern is added with a leading blank, in the order of the reports,
        // and no match gives "". For example, an empty text gives " CSVHEX0050 CSVHEX0049".
        static const std::regex code("CS(VHEX|SIM)[0-9]+");
        std::string codes;
        for (auto at = std::sregex_iterator(reports.begin(), reports.end(), code);
             at != std::sregex_iterator(); ++at)
            codes += " " + at->str();
        return codes;
    }

    // Holds the unit whose data receives the range records that SetUp writes.
    CSElabInfo m_frame{nullptr, 0, "ranges", 32};
    CSEId m_integerEId;
};

} // namespace

TEST_F(ValueAgreement, OneTextOneValueFoldedAndAtRunTime)
{
    // Each text is read twice, folded and at run time, and the two results must agree on the value
    // or on how reading fails.
    CSType *integer = CSSymTable::IntegerType;
    CSType *small = Type("small");       // 0 to 15
    CSType *ratio = Type("ratio");       // 0.0 to 1.0
    CSType *distance = Type("distance"); // 0 to 1e9 um; mm, m
    const struct Case {
        CSType *type;
        const char *text;
        ValueEnd end;
        const char *value; // for ValueEnd::Value
    } cases[] = {
        {integer, "  42 ", ValueEnd::Value, "42"},
        {integer, "\t4_2\n", ValueEnd::Value, "42"},
        {integer, "-42", ValueEnd::Value, "-42"},
        {integer, "+16#2a#", ValueEnd::Value, "42"},
        {integer, "2#10_1010#", ValueEnd::Value, "42"},
        {integer, "8:52:", ValueEnd::Value, "42"},
        {integer, "42E0", ValueEnd::Value, "42"},
        {integer, "1e3", ValueEnd::Value, "1000"},
        {integer, "2#1#E4", ValueEnd::Value, "16"},
        {integer, "-2147483648", ValueEnd::Value, "-2147483648"},
        {integer, "4.2e1", ValueEnd::NotOfType, nullptr},
        {integer, "1e-3", ValueEnd::NotOfType, nullptr},
        {integer, "42 apples", ValueEnd::NotOfType, nullptr},
        {integer, "4__2", ValueEnd::NotOfType, nullptr},
        {integer, "42_", ValueEnd::NotOfType, nullptr},
        {integer, "17#1#", ValueEnd::NotOfType, nullptr},
        {integer, "16#1G#", ValueEnd::NotOfType, nullptr},
        {integer, "16#1:", ValueEnd::NotOfType, nullptr},
        {integer, "   ", ValueEnd::NotOfType, nullptr},
        {integer, "2147483648", ValueEnd::Beyond, nullptr},
        {integer, "1e10", ValueEnd::Beyond, nullptr},
        {small, "15", ValueEnd::Value, "15"},
        {small, "16", ValueEnd::Outside, nullptr},
        {small, "-1", ValueEnd::Outside, nullptr},
        {ratio, "0.25", ValueEnd::Value, "0.25"},
        {ratio, " 2.5e-1 ", ValueEnd::Value, "0.25"},
        {ratio, "16#0.8#", ValueEnd::Value, "0.5"},
        {ratio, "2#1.0#e-1", ValueEnd::Value, "0.5"},
        {ratio, "1", ValueEnd::Value, "1"},
        {ratio, "0.1", ValueEnd::Value, "0.10000000000000001"},
        {ratio, "1.", ValueEnd::NotOfType, nullptr},
        {ratio, ".5", ValueEnd::NotOfType, nullptr},
        {ratio, "0.5x", ValueEnd::NotOfType, nullptr},
        {ratio, "2.0", ValueEnd::Outside, nullptr},
        {ratio, "1e400", ValueEnd::Beyond, nullptr},
        {distance, "5 mm", ValueEnd::Value, "5000"},
        {distance, "mm", ValueEnd::Value, "1000"},
        {distance, "  7 \t M  ", ValueEnd::Value, "7000000"},
        {distance, "16#A# mm", ValueEnd::Value, "10000"},
        {distance, "1.5 m", ValueEnd::Value, "1500000"},
        {distance, "0.0016 mm", ValueEnd::Value, "2"}, // rounded, not truncated
        {distance, "2.5 um", ValueEnd::Value, "3"},    // a half away from zero
        {distance, "1.4 um", ValueEnd::Value, "1"},
        {distance, "5 mm more", ValueEnd::NotOfType, nullptr},
        {distance, "5 furlong", ValueEnd::NotOfType, nullptr},
        {distance, "5mm", ValueEnd::NotOfType, nullptr},
        {distance, "2000 m", ValueEnd::Outside, nullptr},
        {distance, "-1 um", ValueEnd::Outside, nullptr},
        {distance, "9223372036854775807 m", ValueEnd::Beyond, nullptr},
        {distance, "1e30 m", ValueEnd::Beyond, nullptr},
    };
    for (const Case &c : cases) {
        // Names the type and the text in any failure, since the case table gives no other label.
        SCOPED_TRACE(std::string(CSSymbol::NameOf(c.type)) + "'VALUE(\"" + c.text + "\")");
        std::string folded, atRunTime;
        switch (c.end) {
        case ValueEnd::Value:
            folded = atRunTime = c.value;
            break;
        case ValueEnd::NotOfType:
            // Only the blank-only text "   " starts with a blank, and folding reports it as empty
            // before reporting it as not of the type.
            folded = std::string("0") + (*c.text == ' ' ? " CSVHEX0050" : "") + " CSVHEX0049";
            atRunTime = "failed CSSIM0027";
            break;
        case ValueEnd::Beyond:
            folded = "0 CSVHEX0049";
            atRunTime = "failed CSSIM0026";
            break;
        case ValueEnd::Outside:
            // A representable value outside the subtype is left for run time, which reports it
            // with the same code as a value beyond the representation.
            folded = "unfolded";
            atRunTime = "failed CSSIM0026";
            break;
        }
        EXPECT_EQ(Folded(c.type, c.text), folded);
        EXPECT_EQ(AtRunTime(c.type, c.text), atRunTime);
    }
}
