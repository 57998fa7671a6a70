// The seeded differential design of the numeric packages and std_logic_arith: a pool of
// vector operands per package, then for every declaration that carries an acceleration id a
// number of calls on operands drawn from the pool and integers drawn from the edges of the
// formal's subtype and of the operand's width.
#include "NumericFixture.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <sstream>

#include "StdLogicFixture.h"
#include "VhdlVM/CSAccelIds.h"

namespace korvantest {

namespace {

using Random = std::mt19937;

int Pick(Random &random, int count)
{
    return static_cast<int>(random() % static_cast<unsigned>(count));
}

// ---- the vector operands

// Its elements as VHDL characters, leftmost first, and its index range.
struct VectorOperand {
    std::string elements;
    int left = 0;
    bool ascending = false;
    int Length() const { return static_cast<int>(elements.size()); }
    bool HasMetavalue() const { return elements.find_first_not_of("01LH") != std::string::npos; }
    // Whether its 0/1 view is a NATURAL (unsigned) or an INTEGER (signed): the
    // elements from the 32nd from the right on are 0, or copies of the leftmost.
    bool FitsInteger(bool isSigned) const
    {
        if (HasMetavalue() || elements.empty())
            return false;
        const char sign = isSigned ? elements[0] : '0';
        for (int i = 0; i <= Length() - 32; ++i) {
            const char c = elements[static_cast<size_t>(i)];
            if ((c == '1' || c == 'H') != (sign == '1' || sign == 'H'))
                return false;
        }
        return true;
    }
};

enum Pattern {
    Zeros,
    Ones,
    OneZeros,
    ZeroOnes,
    RandomBits,
    StrengthMix,
    MetaLeft,
    MetaMiddle,
    MetaRight
};
constexpr int kBitPatterns = 5; // the patterns without weak values and metavalues
constexpr int kLogicPatterns = 9;

std::string Elements(Pattern pattern, int n, Random &random)
{
    std::string e(static_cast<size_t>(n), '0');
    switch (pattern) {
    case Zeros:
        break;
    case Ones:
        e.assign(static_cast<size_t>(n), '1');
        break;
    case OneZeros:
        e[0] = '1';
        break;
    case ZeroOnes:
        e.assign(static_cast<size_t>(n), '1');
        e[0] = '0';
        break;
    default:
        for (char &c : e)
            c = "01"[random() & 1];
        break;
    }
    if (pattern == StrengthMix) {
        for (char &c : e)
            c = "01LH"[random() & 3];
    }
    if (pattern >= MetaLeft) {
        const char meta = "UXZW-"[Pick(random, 5)];
        const int at = pattern == MetaLeft ? 0 : pattern == MetaRight ? n - 1 : n / 2;
        e[static_cast<size_t>(at)] = meta;
        if (random() & 1) // weak values beside the metavalue
            e[static_cast<size_t>((at + 1) % n)] = "LH"[random() & 1];
    }
    return e;
}

// The pool: two null operands (ascending and descending), then operands whose pattern and
// direction (n-1 downto 0, 0 to n-1, other bounds) go round, their widths drawn.
std::vector<VectorOperand> Pool(const NumericFixtureOptions &options, bool logic, Random &random)
{
    std::vector<VectorOperand> pool = {{"", 1, true}, {"", 3, false}};
    const int patterns = logic ? kLogicPatterns : kBitPatterns;
    for (int i = 0; static_cast<int>(pool.size()) < options.operands; ++i) {
        const int n =
            options
                .widths[static_cast<size_t>(Pick(random, static_cast<int>(options.widths.size())))];
        VectorOperand v;
        v.elements = Elements(static_cast<Pattern>(i % patterns), n, random);
        switch ((i / patterns) % 3) {
        case 0:
            v.left = n - 1;
            break;
        case 1:
            v.left = 0;
            v.ascending = true;
            break;
        default:
            v.ascending = (random() & 1) != 0;
            v.left = 3 + Pick(random, 20) + (v.ascending ? 0 : n - 1);
            break;
        }
        pool.push_back(v);
    }
    return pool;
}

std::string RangeText(const VectorOperand &v)
{
    const int right = v.ascending ? v.left + v.Length() - 1 : v.left - v.Length() + 1;
    const std::string to = v.ascending ? " to " : " downto ";
    if (v.elements.empty())
        return v.ascending ? "1 to 0" : "3 downto 4";
    return std::to_string(v.left) + to + std::to_string(right);
}

// ---- the subprograms

// What a formal takes.
enum class Formal {
    Unsigned,
    Signed,
    LogicVector,  // std_logic_vector
    ULogicVector, // std_ulogic_vector
    Logic,        // a std_ulogic scalar
    Natural,      // an integer operand that must be a NATURAL
    Integer,
    NaturalCount, // a shift count
    IntegerCount,
    NaturalSize, // RESIZE, TO_UNSIGNED and TO_SIGNED
    Size,        // the SIZE of std_logic_arith's conversions, any INTEGER
};

bool StartsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::vector<std::string> Split(const std::string &list)
{
    std::vector<std::string> parts;
    std::istringstream in(list);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    return parts;
}

// The formals of a declaration, from its base types and the routine's name: the letters
// of an arithmetic or comparison routine (AddUN, GtIS) say which integer is a NATURAL.
std::vector<Formal> FormalsOf(const CSAccelSubprogram &row, const std::string &ident)
{
    std::vector<Formal> formals;
    const std::vector<std::string> types = Split(row.params);
    for (size_t i = 0; i < types.size(); ++i) {
        const std::string &type = types[i];
        if (type == "unsigned")
            formals.push_back(Formal::Unsigned);
        else if (type == "signed")
            formals.push_back(Formal::Signed);
        else if (type == "std_logic_vector")
            formals.push_back(Formal::LogicVector);
        else if (type == "std_ulogic_vector")
            formals.push_back(Formal::ULogicVector);
        else if (type == "std_ulogic")
            formals.push_back(Formal::Logic);
        else if (StartsWith(ident, "Shift") || StartsWith(ident, "Rotate"))
            formals.push_back(Formal::NaturalCount);
        else if (StartsWith(ident, "Sll") || StartsWith(ident, "Srl") || StartsWith(ident, "Rol") ||
                 StartsWith(ident, "Ror"))
            formals.push_back(Formal::IntegerCount);
        else if (StartsWith(ident, "Resize") || (StartsWith(ident, "To") && i == 1))
            formals.push_back(Formal::NaturalSize);
        else if ((StartsWith(ident, "Conv") || ident == "Ext" || ident == "Sxt") && i == 1)
            formals.push_back(Formal::Size);
        else if (ident == "ToUnsigned")
            formals.push_back(Formal::Natural);
        else if (ident == "ToSigned")
            formals.push_back(Formal::Integer);
        else
            formals.push_back(ident[ident.size() - types.size() + i] == 'N' ? Formal::Natural
                                                                            : Formal::Integer);
    }
    return formals;
}

bool IsVector(Formal f)
{
    return f == Formal::Unsigned || f == Formal::Signed || f == Formal::LogicVector ||
           f == Formal::ULogicVector;
}

// An integer as a VHDL expression.
std::string IntegerText(int64_t value)
{
    if (value == INT32_MIN)
        return "integer'low";
    if (value == INT32_MAX)
        return "integer'high";
    return value < 0 ? "(" + std::to_string(value) + ")" : std::to_string(value);
}

int64_t Clamp(int64_t value)
{
    return std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
}

// The integers worth trying with a vector of n elements.
std::vector<int64_t> IntegerEdges(Formal formal, int n, Random &random)
{
    std::vector<int64_t> values;
    const int64_t p = int64_t{1} << std::min(n, 40);
    switch (formal) {
    case Formal::NaturalCount:
    case Formal::IntegerCount:
        values = {0, 1, n - 1, n, n + 1, 2 * n, INT32_MAX, Pick(random, 80)};
        if (formal == Formal::IntegerCount)
            values.insert(values.end(), {-1, -n, -(n + 1), INT32_MIN, -Pick(random, 80)});
        break;
    case Formal::NaturalSize:
        values = {0, 1, n - 1, n, n + 1, 2 * n, 31, 32, 33, 64, 70};
        break;
    case Formal::Size:
        values = {INT32_MIN, -1, 0, 1, n - 1, n, n + 1, 2 * n, 31, 32, 33, 40, 70};
        break;
    default:
        values = {0,         1,
                  2,         p / 2 - 1,
                  p / 2,     p - 1,
                  p,         p + 1,
                  INT32_MAX, static_cast<int64_t>(random() % static_cast<unsigned>(Clamp(2 * p)))};
        if (formal == Formal::Integer)
            values.insert(values.end(),
                          {-1, -2, -p / 2, -p / 2 - 1, -p, INT32_MIN,
                           -static_cast<int64_t>(random() % static_cast<unsigned>(Clamp(2 * p)))});
        break;
    }
    std::vector<int64_t> valid;
    for (const int64_t v : values) {
        if (v >= 0 || formal == Formal::Integer || formal == Formal::IntegerCount ||
            formal == Formal::Size)
            valid.push_back(Clamp(v));
    }
    return valid;
}

// One package's pool and the text of its cases.
struct PackageCases {
    CSAccelPackage package;
    bool logic; // numeric_std and std_logic_arith: std_logic elements
    // std_logic_arith: a null operand ends the run (an ending case of its own), and results
    // of one operator are overloaded on their type (qualified in the calls).
    bool arith;
    std::vector<VectorOperand> pool;
    std::string statements;
    std::set<std::pair<int, int>> routines;
};

const char *IdentOf(CSAccelPackage package, int number)
{
    for (const CSAccelRoutine &routine : CSAccelRoutines) {
        if (routine.package == package && routine.number == number)
            return routine.ident;
    }
    return "";
}

std::string OperandName(Formal formal, int k)
{
    switch (formal) {
    case Formal::Unsigned:
        return "u" + std::to_string(k);
    case Formal::Signed:
        return "s" + std::to_string(k);
    case Formal::LogicVector:
        return "l" + std::to_string(k);
    default:
        return "v" + std::to_string(k);
    }
}

bool IsOperatorSymbol(const std::string &designator)
{
    return designator.front() == '"';
}

// The call's text, each actual as given.
std::string CallText(const std::string &designator, const std::vector<std::string> &actuals)
{
    if (!IsOperatorSymbol(designator)) {
        std::string text = designator + "(" + actuals[0];
        for (size_t i = 1; i < actuals.size(); ++i)
            text += ", " + actuals[i];
        return text + ")";
    }
    const std::string op = designator.substr(1, designator.size() - 2);
    if (actuals.size() == 1)
        return op + " " + actuals[0];
    return "(" + actuals[0] + " " + op + " " + actuals[1] + ")";
}

// The image of a result of the given base type.
std::string ImageOf(const std::string &result, const std::string &call, bool logic)
{
    if (result == "boolean")
        return "img(" + call + ")";
    if (result == "integer")
        return "integer'image(" + call + ")";
    return std::string("img(") + (logic ? "std_ulogic_vector(" : "bit_vector(") + result + "'(" +
           call + ")))";
}

class CaseWriter {
public:
    CaseWriter(PackageCases &cases, const NumericFixtureOptions &options, Random &random)
        : m_cases(cases), m_options(options), m_random(random)
    {
    }

    void Declaration(const CSAccelSubprogram &row)
    {
        const std::string ident = IdentOf(row.package, row.number);
        const std::vector<Formal> formals = FormalsOf(row, ident);
        m_cases.routines.insert({row.package, row.number});
        if (formals.size() == 2 && formals[0] == Formal::Logic && formals[1] == Formal::Logic)
            return ScalarPairs(row, ident);
        for (int c = 0; c < m_options.callsPerSubprogram; ++c) {
            std::vector<std::string> actuals;
            if (Actuals(ident, formals, c, actuals))
                Add(row, ident, c, actuals);
        }
    }

private:
    // The actuals of call c: the first calls take null operands and metavalues, then
    // operands are drawn; false when no operand of the pool suits the subprogram.
    bool Actuals(const std::string &ident, const std::vector<Formal> &formals, int c,
                 std::vector<std::string> &actuals)
    {
        const bool logical = IsLogical(ident);
        int first = -1; // the pool index of the first vector operand
        int width = 1 + Pick(m_random, 70);
        for (size_t i = 0; i < formals.size(); ++i) {
            const Formal formal = formals[i];
            if (IsVector(formal)) {
                int k;
                if (logical && first >= 0)
                    k = SameLength(first);
                else if (ident.find("ToInteger") == 0)
                    k = IntegerSized(ident == "ToIntegerS", c);
                else if (ident.find("ConvInteger") == 0)
                    k = ShortEnough();
                else
                    k = Drawn(static_cast<int>(i), c);
                if (first < 0)
                    first = k;
                width = std::max(1, Pool(k).Length());
                actuals.push_back(OperandName(formal, k));
            } else if (formal == Formal::Logic) {
                actuals.push_back(std::string("'") + "UX01ZWLH-"[Pick(m_random, 9)] + "'");
            } else {
                // An integer formal: its edges at the width of the vector operand, or of a
                // drawn width when the call has none (TO_UNSIGNED, TO_SIGNED).
                std::vector<int64_t> edges = IntegerEdges(formal, width, m_random);
                if (formal == Formal::Size && formals[0] == Formal::Logic) // else CSSIM0038
                    std::erase_if(edges, [](int64_t size) { return size < 1; });
                actuals.push_back(IntegerText(
                    edges[static_cast<size_t>(Pick(m_random, static_cast<int>(edges.size())))]));
            }
        }
        return true;
    }
    static bool IsLogical(const std::string &ident)
    {
        for (const char *op : {"And", "Or", "Nand", "Nor", "Xor", "Xnor"}) {
            if (ident == std::string(op) + "U" || ident == std::string(op) + "S")
                return true;
        }
        return false;
    }
    const VectorOperand &Pool(int k) const { return m_cases.pool[static_cast<size_t>(k)]; }
    int PoolSize() const { return static_cast<int>(m_cases.pool.size()); }
    // Call 0 takes a null first operand, call 1 a null second one (not in std_logic_arith),
    // call 2 metavalues (std_logic elements); the others are drawn.
    int Drawn(int position, int c)
    {
        if (c == position && !m_cases.arith)
            return Pick(m_random, 2);
        if (c == 2 && m_cases.logic) {
            for (int tries = 0; tries < 100; ++tries) {
                const int k = Pick(m_random, PoolSize());
                if (Pool(k).HasMetavalue())
                    return k;
            }
        }
        return 2 + Pick(m_random, PoolSize() - 2);
    }
    // A partner of the same length: the logical operators end the run on lengths that
    // differ (that is an ending case of its own).
    int SameLength(int k)
    {
        std::vector<int> partners;
        for (int j = 0; j < PoolSize(); ++j) {
            if (Pool(j).Length() == Pool(k).Length())
                partners.push_back(j);
        }
        return partners[static_cast<size_t>(Pick(m_random, static_cast<int>(partners.size())))];
    }
    // std_logic_arith's CONV_INTEGER of more than 32 elements is a FAILURE (an ending case
    // of its own): an operand of 1 to 32 elements.
    int ShortEnough()
    {
        for (int tries = 0; tries < 1000; ++tries) {
            const int k = 2 + Pick(m_random, PoolSize() - 2);
            if (Pool(k).Length() <= 32)
                return k;
        }
        return 2;
    }
    // TO_INTEGER of a value its result subtype cannot hold ends the run (an ending case of
    // its own): the operand is null, has a metavalue, or its value fits.
    int IntegerSized(bool isSigned, int c)
    {
        for (int tries = 0; tries < 1000; ++tries) {
            const int k = c == 0 ? Pick(m_random, 2) : Pick(m_random, PoolSize());
            const VectorOperand &v = Pool(k);
            if (v.elements.empty() || v.HasMetavalue() || v.FitsInteger(isSigned))
                return k;
        }
        return 0;
    }
    void Add(const CSAccelSubprogram &row, const std::string &ident, int c,
             const std::vector<std::string> &actuals)
    {
        const std::string call = CallText(row.designator, actuals);
        m_cases.statements += "      note(round, \"" + ident + "#" + std::to_string(c) + " " +
                              Escaped(call) + " = \" & " +
                              ImageOf(row.result, call, m_cases.logic) + ");\n";
    }
    // Scalar pairs (STD_MATCH of two std_ulogic): all 81, one string.
    void ScalarPairs(const CSAccelSubprogram &row, const std::string &ident)
    {
        const std::string name = row.designator;
        m_cases.statements += "      text81 := (others => ' ');\n      k := 1;\n"
                              "      for a in std_ulogic loop\n        for b in std_ulogic loop\n"
                              "          text81(k) := ch(" +
                              name +
                              "(a, b));\n          k := k + 1;\n        end loop;\n"
                              "      end loop;\n      note(round, \"" +
                              ident + " \" & text81);\n";
    }
    static std::string Escaped(const std::string &text)
    {
        std::string escaped;
        for (const char c : text) {
            escaped += c;
            if (c == '"')
                escaped += '"';
        }
        return escaped;
    }

    PackageCases &m_cases;
    const NumericFixtureOptions &m_options;
    Random &m_random;
};

std::string Constants(const PackageCases &cases)
{
    std::string text;
    for (size_t k = 0; k < cases.pool.size(); ++k) {
        const VectorOperand &v = cases.pool[k];
        const std::string value = "\"" + v.elements + "\"";
        const std::string range = "(" + RangeText(v) + ")";
        const std::string i = std::to_string(k);
        text += "  constant u" + i + " : unsigned" + range + " := " + value + ";\n";
        text += "  constant s" + i + " : signed" + range + " := " + value + ";\n";
        if (cases.logic) {
            text += "  constant l" + i + " : std_logic_vector" + range + " := " + value + ";\n";
            text += "  constant v" + i + " : std_ulogic_vector" + range + " := " + value + ";\n";
        }
    }
    return text;
}

PackageCases Generate(CSAccelPackage package, const NumericFixtureOptions &options, Random &random)
{
    const bool arith = package == CSAccelStdLogicArith;
    PackageCases cases{package, package != CSAccelNumericBit, arith, {}, {}, {}};
    cases.pool = Pool(options, cases.logic, random);
    CaseWriter writer(cases, options, random);
    for (const CSAccelSubprogram &row : CSAccelSubprograms) {
        if (row.package != package)
            continue;
        if (row.params == std::string("bit")) { // RISING_EDGE and FALLING_EDGE: on a signal
            cases.routines.insert({row.package, row.number});
            continue;
        }
        writer.Declaration(row);
    }
    return cases;
}

// numeric_bit's edge functions on a signal parameter: "TF" on a rise.
const char *const kEdgePairDeclaration = "  function edge_pair(signal s : bit) return string;\n";
const char *const kEdgePair = R"(  function edge_pair(signal s : bit) return string is
  begin
    return ch(rising_edge(s)) & ch(falling_edge(s));
  end function;
)";

std::string CasesPackage(const PackageCases &cases, const std::string &name, const std::string &run)
{
    const char *const package = cases.arith                          ? "std_logic_arith"
                                : cases.package == CSAccelNumericStd ? "numeric_std"
                                                                     : "numeric_bit";
    const std::string uses =
        std::string("library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.") + package + ".all;\n";
    const bool bit = cases.package == CSAccelNumericBit;
    const std::string edgeDeclaration = bit ? kEdgePairDeclaration : "";
    const std::string edges = bit ? kEdgePair : "";
    return uses + "use work.show.all;\npackage " + name + " is\n  function " + run +
           "(rounds : natural) return natural;\n" + edgeDeclaration + "end package " + name +
           ";\n" + uses + "use work.show.all;\npackage body " + name + " is\n" + Constants(cases) +
           edges + "  function " + run + "(rounds : natural) return natural is\n" +
           "    variable text81 : string(1 to 81);\n    variable k : positive;\n  begin\n" +
           "    for round in 1 to rounds loop\n" + cases.statements +
           "    end loop;\n    return rounds;\n  end function;\nend package body " + name + ";\n";
}

// The edge functions of numeric_bit on a BIT signal: no event, a rise, the delta after it,
// a fall, an assignment of the same value.
const char *const kTop = R"(use work.show.all;
use work.nstd_cases.all;
use work.nbit_cases.all;
use work.sla_cases.all;
entity numeric_fixture is
end entity numeric_fixture;
architecture a of numeric_fixture is
  signal clk : bit;
begin
  values : process
  begin
    report "std rounds " & integer'image(run_std(1));
    report "bit rounds " & integer'image(run_bit(1));
    report "sla rounds " & integer'image(run_sla(1));
    wait;
  end process values;
  edges : process
    variable seen : string(1 to 10);
    procedure look(at : positive) is
    begin
      seen(at to at + 1) := edge_pair(clk);
    end procedure;
  begin
    wait for 1 ns;
    look(1);
    clk <= '1';
    wait on clk;
    look(3);
    wait for 0 ns;
    look(5);
    clk <= '0';
    wait on clk;
    look(7);
    clk <= '0';
    wait for 1 ns;
    look(9);
    report "edges " & seen;
    wait;
  end process edges;
end architecture a;
)";

struct Fixture {
    PackageCases std, bit, arith;
};

Fixture MakeFixture(const NumericFixtureOptions &options)
{
    Random random(options.seed);
    PackageCases std = Generate(CSAccelNumericStd, options, random);
    PackageCases bit = Generate(CSAccelNumericBit, options, random);
    PackageCases arith = Generate(CSAccelStdLogicArith, options, random);
    return {std::move(std), std::move(bit), std::move(arith)};
}

} // namespace

std::string NumericFixtureDesign(const NumericFixtureOptions &options)
{
    const Fixture fixture = MakeFixture(options);
    return StdLogicShowPackage() + CasesPackage(fixture.std, "nstd_cases", "run_std") +
           CasesPackage(fixture.bit, "nbit_cases", "run_bit") +
           CasesPackage(fixture.arith, "sla_cases", "run_sla") + kTop;
}

std::set<std::pair<int, int>> NumericFixtureRoutines(const NumericFixtureOptions &options)
{
    const Fixture fixture = MakeFixture(options);
    std::set<std::pair<int, int>> routines = fixture.std.routines;
    routines.insert(fixture.bit.routines.begin(), fixture.bit.routines.end());
    routines.insert(fixture.arith.routines.begin(), fixture.arith.routines.end());
    return routines;
}

std::string UncalledNumericRoutines(const std::set<std::pair<int, int>> &called)
{
    std::string uncalled;
    for (const CSAccelRoutine &routine : CSAccelRoutines) {
        const bool numeric =
            routine.package != CSAccelStdLogic1164 && routine.package != CSAccelVital;
        if (numeric && !called.count({routine.package, routine.number}))
            uncalled +=
                std::string(routine.ident) + " of class " + std::to_string(routine.package) + "\n";
    }
    return uncalled;
}

std::string ReportedLines(const std::string &output)
{
    std::istringstream lines(output);
    std::string reported;
    for (std::string line; std::getline(lines, line);) {
        if (StartsWith(line, "REPORT: ") || StartsWith(line, "ASSERT: "))
            reported += line + "\n";
    }
    return reported;
}

} // namespace korvantest
