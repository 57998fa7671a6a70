// The force command's words and values: options, value steps with their times, repeat
// and cancel, every reason a command is refused, wildcard names, and the value texts each
// kind of signal takes (checked on the types of an analysed package).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "AnalysedElabKit.h"
#include "Maxel/CSForceCommand.h"
#include "Maxel/CSWaveProbes.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCancelForceProcess.h"
#include "VhdlVM/CSTTable.h"

namespace {

// The words of a line split at blanks.
std::vector<std::string> Words(const std::string &line)
{
    // Stream extraction skips any run of blanks or tabs, so several spaces count as one split, and
    // an empty or all-blank line gives no words.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// What the force command makes of the words after "sim force" at now (in ns): the type,
// the name, the steps as "delay:value" (delays in ns), repeat and cancel in ns; or the
// reason it is refused.
std::string Parse(const std::string &line, int64_t nowNs = 100)
{
    // One nanosecond in kernel time units, from its count of 1000000 femtoseconds; dividing by it
    // turns step delays back into whole nanoseconds for the result text.
    const int64_t ns = CSAdjustToResolution(1000000);
    const int64_t now = nowNs * ns;
    const std::vector<std::string> words = Words(line);
    // The options come first: a non-empty reason refuses the line before any value is read, and
    // options.firstValue marks the word where the values begin.
    CSForceWords options;
    std::string reason = CSReadForceOptions(words, options);
    if (!reason.empty())
        return reason;
    // Wildcard names are refused before the steps are read, so "*" reports "wildcard" and not "No
    // values specified for force command".
    if (CSIsWildcardName(options.name))
        return "wildcard";
    std::vector<CSForceValue> steps;
    // last receives the delay of the final step, which CSForceRepeatCancel checks repeat and
    // cancel against: for "count -repeat 5 ns 0 , 1 10 ns" last is 10 ns, the repeat of 5 ns is
    // shorter, and the line is refused.
    int64_t last = 0, repeat = 0, cancel = 0;
    // Step delays are relative to now: at now 100 ns, "@150 ns" is stored as 50 and "@50 ns" is
    // refused as earlier than the current time.
    reason = CSReadForceSteps(words, options.firstValue, now, steps, last);
    // Repeat and cancel are worked out only when the steps were read without a reason, so a step
    // error is never hidden by a later one.
    if (reason.empty())
        reason = CSForceRepeatCancel(options, now, last, repeat, cancel);
    if (!reason.empty())
        return reason;
    std::ostringstream out;
    // The table shows a plain force printed as type 1 and -deposit as type 2.
    out << "type " << options.type << " " << options.name << ":";
    for (const CSForceValue &step : steps)
        out << " " << step.delay / ns << ":" << step.value;
    // Negative times are printed as they are, because -1 (nothing set) divided by 1000000 would
    // truncate to 0 and look like a real time of 0 ns.
    const auto time = [&](int64_t t) { return t < 0 ? std::to_string(t) : std::to_string(t / ns); };
    out << " repeat " << time(repeat) << " cancel " << time(cancel);
    return out.str();
}

// Cancel is absolute once computed: "count -cancel 50 ns 1 , 2 50 ns" at now 100 gives cancel 150,
// and -deposit with no cancel or repeat sets it to now plus the last delay, so "0 , 7 10 ns" gives
// 110.
TEST(CSForceCommand, WordsToStepsRepeatAndCancel)
{
    const struct {
        const char *line;
        const char *result;
    } cases[] = {
        {"count 1", "type 1 count: 0:1 repeat -1 cancel -1"},
        {"count 0 , 1 10 ns", "type 1 count: 0:0 10:1 repeat -1 cancel -1"},
        // After the first value an option word is a value (refused later by the type).
        {"count 0 , 1 10 ns -repeat 20 ns", "type 1 count: 0:0 10:1 20:-repeat repeat -1 cancel -1"},
        {"count -repeat 20 ns 0 , 1 10 ns", "type 1 count: 0:0 10:1 repeat 20 cancel -1"},
        {"count 1 10ns, 0 20 ns", "type 1 count: 10:1 20:0 repeat -1 cancel -1"},
        {"count 1 10 ns ,0 20 ns", "type 1 count: 10:1 20:0 repeat -1 cancel -1"},
        {"count 1 10 ns, 0 20ns,", "type 1 count: 10:1 20:0 repeat -1 cancel -1"},
        {"count 1 @150 ns", "type 1 count: 50:1 repeat -1 cancel -1"},
        {"count 1 @150ns 2 @200 ns", "type 1 count: 50:1 100:2 repeat -1 cancel -1"},
        // Options between the name and the values, the last of each kind winning.
        {"-drive count -freeze -deposit 5", "type 2 count: 0:5 repeat -1 cancel 100"},
        {"count -deposit 5 0 , 7 10 ns", "type 2 count: 0:5 10:7 repeat -1 cancel 110"},
        {"count -deposit -repeat 30ns 5 0 , 7 10 ns",
         "type 2 count: 0:5 10:7 repeat 30 cancel -1"},
        {"count -cancel 50 ns -cancel @300 ns 1", "type 1 count: 0:1 repeat -1 cancel 300"},
        {"count -cancel 50 ns 1 , 2 50 ns", "type 1 count: 0:1 50:2 repeat -1 cancel 150"},
        {"count -repeat 10ns 0 , 1 10 ns", "type 1 count: 0:0 10:1 repeat 10 cancel -1"},
        {"count -5", "type 1 count: 0:-5 repeat -1 cancel -1"},
        // The refusals.
        {"", "missing signal name"},
        {"-freeze -drive", "missing signal name"},
        {"count 1 @100 ns", "type 1 count: 0:1 repeat -1 cancel -1"},
        {"-repeat", "missing time value for -repeat"},
        {"count -cancel", "missing time value for -cancel"},
        {"count -repeat @20ns 1", "repeat cannot be an absolute time"},
        {"*", "wildcard"},
        {"::*", "wildcard"},
        {"top/*", "wildcard"},
        {":tb:u1:*", "wildcard"},
        {"count", "No values specified for force command"},
        {"count 0 , 1", "missing time value after last force value"},
        {"count 0 10 ns 1", "missing time value after last force value"},
        {"count 0 10 ns , 1 ,", "missing time value  after last force value"},
        {"count 1 -5 ns", "delay for first force-value must be >= current simulation time"},
        {"count 1 @50 ns", "delay for first force-value must be >= current simulation time"},
        {"count 1 20 ns, 2 10 ns", "delays for multiple force-values must be in ascending order"},
        {"count 1 20 ns, 2 20 ns", "delays for multiple force-values must be in ascending order"},
        {"count -repeat 5 ns 0 , 1 10 ns",
         "repeat time must be >= the duration of the force waveform"},
        {"count -cancel 5 ns 0 , 1 10 ns",
         "cancel time must be >= the duration of the force waveform"},
        {"count -cancel @105 ns 0 , 1 10 ns",
         "cancel time must be >= the duration of the force waveform"},
    };
    // Each failure is tagged with its command line so the case can be told apart from the others.
    for (const auto &c : cases)
        EXPECT_EQ(Parse(c.line), c.result) << c.line;
}

// The names of force and drivers commands split as the probes split them, and which are
// refused as wildcards: a last level "*" alone or after a separator, not inside an extended
// identifier.
TEST(CSForceCommand, PathSplittingAndWildcards)
{
    // scope is the name up to and including its last separator outside an extended identifier,
    // last is the rest; a name with no such separator has an empty scope.
    const struct {
        const char *name;
        const char *scope;
        const char *last;
        bool wildcard;
    } cases[] = {
        {":top:u1:sig", ":top:u1:", "sig", false},
        {"sig(3)", "", "sig(3)", false},
        {"top/*", "", "top/*", true},
        {":tb:u1:*", ":tb:", "u1:*", true},
        {"*", "", "*", true},
        {"u1:\\a\\\\b\\:x", "u1:\\a\\\\b\\:", "x", false},
        {"u1:\\a\\\\:*\\", "u1:", "\\a\\\\:*\\", false},
        {"u1:\\a*\\", "u1:", "\\a*\\", false},
        {"u1:\\a:*", "", "u1:\\a:*", false}, // an extended identifier left open
    };
    for (const auto &c : cases) {
        // ":tb:u1:*" shows that the split and the wildcard test differ: the split puts "u1:*" in
        // last, yet the name is still refused for its final "*".
        const CSWavePath path = CSSplitWavePath(c.name);
        EXPECT_EQ(path.scope, c.scope) << c.name;
        EXPECT_EQ(path.last, c.last) << c.name;
        EXPECT_EQ(CSIsWildcardName(c.name), c.wildcard) << c.name;
    }
}

// A leading "@" makes a time absolute and leading blanks are skipped; otherwise the time is added
// to now; a value too large for the time range saturates to CSTimeHigh rather than wrapping.
TEST(CSForceCommand, TimesSaturateAndNamesWithStarsInside)
{
    // Times are compared in kernel units, so the expected values are built from the same
    // nanosecond factor as Parse.
    const int64_t ns = CSAdjustToResolution(1000000);
    EXPECT_EQ(CSForceTimeOf("@9999999999999 hr", 0), CSTimeHigh);
    EXPECT_EQ(CSForceTimeOf("9999999999999 hr", 5 * ns), CSTimeHigh);
    EXPECT_EQ(CSForceTimeOf("  @7 ns", 100 * ns), 7 * ns);
    EXPECT_EQ(CSForceTimeOf("7 ns", 100 * ns), 107 * ns);
    EXPECT_TRUE(CSIsWildcardName("/*"));
    EXPECT_FALSE(CSIsWildcardName("a*"));
    EXPECT_FALSE(CSIsWildcardName("\\x:*"));
    EXPECT_FALSE(CSIsWildcardName("count"));
}

// A based integer becomes exactly count bits: the value is zero-padded on the left, or only its
// low bits are kept, so "16#a5" in 4 bits keeps 0101 of 10100101, and "3#12" is 1*3+2 = 5, giving
// 00000101.
TEST(CSForceCommand, BasedIntegersAsBits)
{
    const struct {
        const char *text;
        int count;
        const char *bits; // or the reason
    } cases[] = {
        {"16#A", 8, "00001010"},
        {"16#a5", 4, "0101"},
        {"2#101", 3, "101"},
        {"8#7", 5, "00111"},
        {"4#3", 1, "1"},
        {"3#12", 8, "00000101"},
        {"10#255", 10, "0011111111"},
        // Past 64 bits of an accumulated value: "0", no over-wide shift.
        {"10#18446744073709551615", 66, "001111111111111111111111111111111111111111111111111111111111111111"},
        {"10#18446744073709551616", 4, "0000"}, // wraps as unsigned 64-bit arithmetic
        {"16#A#", 8, "Bad character '#' in based integer specification"},
        {"2#102", 8, "Bad character '2' in based integer specification"},
        {"17#1", 8, "Bad base for based integer '#1'. Must be between 2 and 16."},
        {"1#1", 8, "Bad base for based integer '#1'. Must be between 2 and 16."},
    };
    for (const auto &c : cases) {
        // bits is declared inside the loop so every case starts from an empty string.
        std::string bits;
        const std::string reason = CSBasedToBits(c.text, c.count, bits);
        // An empty reason means the conversion worked, so the bits are compared; otherwise the
        // reason text is compared in their place.
        EXPECT_EQ(reason.empty() ? bits : reason, c.bits) << c.text;
    }
}

// The package gives the converter an enumeration of names, one mixing character and name literals,
// a constrained integer subtype, a physical type with derived units (m = 100 cm = 1000 mm), a
// ranged real, and bit and character array subtypes.
const char *const kPackage = R"(
package kinds is
    type color is (red, green, blue);
    type letters is ('a', b, 'c');
    subtype small is integer range 0 to 200;
    type distance is range 0 to 1000000
        units
            mm;
            cm = 10 mm;
            m = 100 cm;
        end units;
    type level is range 0.0 to 1.0E6;
    subtype word is bit_vector(7 downto 0);
    subtype name4 is string(1 to 4);
end package;
)";

// Returns null when the package is not in library work or the name is not declared in it, and the
// dynamic_cast also gives null when the symbol found is not a type.
const CSType *TypeNamed(const char *name)
{
    CSDesignUnit *unit = CSLibraries::FindUnit("work", "kinds");
    CSSymTable *scope = unit ? unit->GetSymbolTable() : nullptr;
    // The standard types are matched first by exact, case-sensitive name, before the package scope
    // is searched.
    const std::pair<const char *, const CSType *> standard[] = {
        {"bit", CSSymTable::BitType},         {"boolean", CSSymTable::BooleanType},
        {"character", CSSymTable::CharType},  {"integer", CSSymTable::IntegerType},
        {"real", CSSymTable::RealType},       {"time", CSSymTable::TimeType},
    };
    for (const auto &[known, type] : standard) {
        if (std::string(known) == name)
            return type;
    }
    // LookupHere searches only the package's own scope, not anything outside it.
    return scope ? dynamic_cast<const CSType *>(scope->LookupHere(name)) : nullptr;
}

// One line per case: the value as the force stores it, or the reason.
std::string ConvertAll()
{
    // Each pair is a target type name and the text forced onto it, covering accepted values,
    // ranges at their limits and refused texts.
    const struct {
        const char *type;
        const char *text;
    } scalars[] = {
        {"color", "green"}, {"color", "GREEN"}, {"color", "'g'"}, {"color", "purple"},
        {"letters", "'a'"}, {"letters", "a"}, {"letters", "b"}, {"letters", "c"},
        {"letters", "'b'"}, {"bit", "1"}, {"bit", "'1'"}, {"bit", "2"},
        {"boolean", "TRUE"}, {"character", "x"}, {"character", "'x'"},
        {"integer", "16#FF#"}, {"integer", "-12"}, {"integer", "+3"}, {"integer", "1E3"},
        {"integer", "2:11:"}, {"integer", "17#1#"}, {"integer", "8#9#"}, {"integer", "1.5"},
        {"integer", "x"}, {"integer", ""}, {"small", "200"}, {"small", "201"},
        {"integer", "2147483647"}, {"integer", "2147483648"}, {"integer", "-2147483648"},
        {"integer", "1E10"}, {"integer", "16#FFFFFFFF#"}, {"real", "1.0e999"},
        {"real", "99999999999"}, {"real", "1E400"}, {"time", "99999999999999999999 hr"},
        {"real", "2.5"}, {"real", "3"}, {"real", "-1.5e-2"}, {"real", "16#1.8#"},
        {"real", "1."}, {"real", "abc"}, {"level", "2.0E6"},
        {"time", "5 ns"}, {"time", "ns"}, {"time", "5ns"}, {"time", "5 parsec"},
        {"time", "1.5 us"}, {"time", "5"}, {"time", "five ns"}, {"time", "5 ns ns"},
        {"distance", "3 m"}, {"distance", "2cm"}, {"distance", "m"}, {"distance", "7"},
        {"distance", "2 km"}, {"distance", "2000 m"},
    };
    std::ostringstream out;
    for (const auto &c : scalars) {
        const CSType *type = TypeNamed(c.type);
        // A fresh wave per case, so a refused text cannot leave an earlier value behind.
        CSForceWave wave;
        out << c.type << " '" << c.text << "': ";
        if (!type)
            out << "no type\n";
        else if (!CSConvertForceScalar(type, c.text, wave))
            out << "refused\n";
        else if (type->GetBaseType()->IsRealType())
            out << wave.GetRealValue() << "\n";
        else if (type->GetBaseType()->IsPhysicalType())
            out << wave.GetPhysicalValue() << "\n";
        else
            out << wave.GetDiscreteValue() << "\n";
    }
    // count is the number of elements of the array subtype, 8 for word and 4 for name4.
    const struct {
        const char *type;
        int count;
        const char *text;
    } arrays[] = {
        {"word", 8, "16#A"}, {"word", 8, "16#A#"}, {"word", 8, "17#A"}, {"word", 8, "3#12"},
        {"word", 8, "10100101"}, {"word", 8, "1010"}, {"word", 8, "1010010X"},
        {"name4", 4, "abcd"}, {"name4", 4, "abc"},
    };
    for (const auto &c : arrays) {
        const CSType *array = TypeNamed(c.type);
        // The element type comes from the base array type of the subtype, which the conversion
        // checks each character against.
        const CSType *element =
            array ? static_cast<const CSUCArrayType *>(array->GetBaseType())->GetElementType()
                  : nullptr;
        std::vector<int> positions;
        // An empty reason means success, and positions then holds one element position per
        // character, in order.
        const std::string reason = CSConvertForceArray(element, c.count, c.text, positions);
        out << c.type << " '" << c.text << "': " << reason;
        // A space follows each position only for character elements of count 4, so bits print run
        // together as "00001010" and name4 prints as "97 98 99 100 ".
        for (int position : positions)
            out << position << (element->GetBaseType()->IsCharType() && c.count == 4 ? " " : "");
        out << "\n";
    }
    return out.str();
}

TEST(CSForceCommand, ValuesOfEachKind)
{
    // The package is analysed, then ConvertAll runs against it; the analysis messages and the
    // returned text come back separately.
    const elabtest::AnalysedRun run = elabtest::ElaborateAnalysed(kPackage, {"kinds"}, ConvertAll);
    // An analysis message stops the test here, since the types would be missing and every case
    // would print "no type".
    ASSERT_EQ(run.analysis, "");
    // Times in femtoseconds: the child runs at the resolution of 1 fs.
    EXPECT_EQ(run.text, "color 'green': 1\n"
                        "color 'GREEN': 1\n"
                        "color ''g'': refused\n"
                        "color 'purple': refused\n"
                        "letters ''a'': 0\n"
                        "letters 'a': 0\n"
                        "letters 'b': 1\n"
                        "letters 'c': 2\n"
                        "letters ''b'': refused\n"
                        "bit '1': 1\n"
                        "bit ''1'': 1\n"
                        "bit '2': refused\n"
                        "boolean 'TRUE': 1\n"
                        "character 'x': 120\n"
                        "character ''x'': 120\n"
                        "integer '16#FF#': 255\n"
                        "integer '-12': -12\n"
                        "integer '+3': 3\n"
                        "integer '1E3': 1000\n"
                        "integer '2:11:': 3\n"
                        "integer '17#1#': refused\n"
                        "integer '8#9#': refused\n"
                        "integer '1.5': refused\n"
                        "integer 'x': refused\n"
                        "integer '': refused\n"
                        "small '200': 200\n"
                        "small '201': refused\n"
                        "integer '2147483647': 2147483647\n"
                        "integer '2147483648': refused\n"
                        "integer '-2147483648': -2147483648\n"
                        "integer '1E10': refused\n"
                        "integer '16#FFFFFFFF#': refused\n"
                        "real '1.0e999': refused\n"
                        "real '99999999999': 1e+11\n"
                        "real '1E400': refused\n"
                        "time '99999999999999999999 hr': refused\n"
                        "real '2.5': 2.5\n"
                        "real '3': 3\n"
                        "real '-1.5e-2': -0.015\n"
                        "real '16#1.8#': 1.5\n"
                        "real '1.': refused\n"
                        "real 'abc': refused\n"
                        "level '2.0E6': refused\n"
                        "time '5 ns': 5000000\n"
                        "time 'ns': 1000000\n"
                        "time '5ns': 5000000\n"
                        "time '5 parsec': refused\n"
                        "time '1.5 us': 1500000000\n"
                        "time '5': 5\n"
                        "time 'five ns': refused\n"
                        "time '5 ns ns': refused\n"
                        "distance '3 m': 3000\n"
                        "distance '2cm': 20\n"
                        "distance 'm': 1000\n"
                        "distance '7': 7\n"
                        "distance '2 km': refused\n"
                        "distance '2000 m': refused\n"
                        "word '16#A': 00001010\n"
                        "word '16#A#': Bad character '#' in based integer specification\n"
                        "word '17#A': Bad base for based integer '#A'. Must be between 2 and "
                        "16.\n"
                        "word '3#12': 00000101\n"
                        "word '10100101': 10100101\n"
                        "word '1010': Array size mismatch. Expecting 8 elements, got 4 elements\n"
                        "word '1010010X': Bad value '1010010X' causing a type mismatch or a "
                        "parse error\n"
                        "name4 'abcd': 97 98 99 100 \n"
                        "name4 'abc': Array size mismatch. Expecting 4 elements, got 3 "
                        "elements\n");
}

} // namespace
