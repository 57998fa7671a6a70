// Folding over the real STANDARD: expressions resolved among STANDARD's operators and folded
// in place, each with its bound operator, universal flag, folded literal and reports; the
// partial folding of logical operators; TIME while analysing and at a coarse resolution;
// and random expression trees that each either fold or report.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CallKit.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlVM/CSTTable.h"

namespace {

using callkit::Actuals;
using callkit::Positional;
using callkit::Printed;

// Standard output for the life of the object.
class CapturedOutput {
public:
    CapturedOutput() : m_saved(std::cout.rdbuf(m_out.rdbuf())) {}
    ~CapturedOutput() { std::cout.rdbuf(m_saved); }
    std::string Text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
    std::streambuf *m_saved;
};

// A global set to a value for the life of the object.
template <class T> class Setting {
public:
    Setting(T &global, T value) : m_global(global), m_saved(global) { global = value; }
    ~Setting() { m_global = m_saved; }

private:
    T &m_global;
    T m_saved;
};

CSSymTable *PackageRegion(const char *name)
{
    return CSLibraries::FindUnit("std", name)->GetSymbolTable();
}

// The callee of a bound call as designator(parameter types) result.
std::string Signature(const CSFunctionCall *call)
{
    const CSProcedureName *callee = call->GetSubprogramName();
    if (!call->IsFinalized() || !callee)
        return "unbound";
    std::string text = std::string(callee->GetNameStr()) + "(";
    const CSFormalParams *formals = callee->GetFormals();
    for (int i = 0; formals && i < formals->GetSize(); ++i)
        text += std::string(i ? ", " : "") + formals->GetAt(i)->GetTypeName();
    return text + ") " + CSSymbol::NameOf(callee->GetType());
}

// The node as text with its type: "3 : integer"; "bad" for an erroneous node.
std::string Outcome(const CSExpr *expr)
{
    if (expr->IsBad())
        return "bad";
    return Printed(expr) + " : " + CSSymbol::NameOf(expr->GetType());
}

// Expressions over STANDARD's types and operators, as the analyser builds them: abstract
// literals are universal, the others typed.
class Folding : public treekit::StdRegionTest {
protected:
    CSExpr *Int(int value) { return Universal(new CSIntegerLit(CSSymTable::IntegerType, value)); }
    CSExpr *Real(double value) { return Universal(new CSRealLit(CSSymTable::RealType, value)); }
    CSExpr *Integer(int value) { return new CSIntegerLit(CSSymTable::IntegerType, value); }
    // A count of TIME's base unit.
    CSExpr *Time(LONGLONG count) { return new CSPhysicalLit(CSSymTable::TimeType, count); }
    CSExpr *Bool(bool value)
    {
        return new CSEnumLit(CSSymTable::BooleanType, value ? CSSymTable::True : CSSymTable::False);
    }
    CSExpr *Bit(int value) { return new CSEnumLit(CSSymTable::BitType, value); }
    CSExpr *Bits(const char *text) { return Text(CSSymTable::Bit_vectorType, text); }
    CSExpr *Str(const char *text) { return Text(CSSymTable::StringType, text); }
    // A signal of the type: a name that is not static.
    CSExpr *SignalOf(const char *name, CSType *type)
    {
        return new treekit::KitRef(Declare(new CSSignal(name, type, CSGuardNone)));
    }

    // A call of the designator's homographs in the region (STANDARD by default), resolved
    // without context.
    CSFunctionCall *Op(const char *designator, std::initializer_list<CSExpr *> operands,
                       const char *package = "standard")
    {
        CSLookupResult found = PackageRegion(package)->Lookup(designator, 0);
        EXPECT_TRUE(found) << designator;
        const bool owned = found.IsOwned();
        CSSymbol *symbol = found.Release();
        auto *set =
            owned ? static_cast<CSOverloadedSymbol *>(symbol) : new CSOverloadedSymbol(symbol);
        return Call(set, operands);
    }
    static CSFunctionCall *Call(CSOverloadedSymbol *set, std::initializer_list<CSExpr *> operands)
    {
        auto *actuals = Actuals({});
        for (CSExpr *operand : operands)
            actuals->Add(Positional(operand));
        auto *call = new CSFunctionCall(set, actuals);
        call->ResolveType();
        return call;
    }

private:
    static CSExpr *Universal(CSExpr *literal)
    {
        literal->SetUniversal(1);
        return literal;
    }
    static CSExpr *Text(CSType *type, const char *text)
    {
        return new CSStringLit(type, text, static_cast<int>(std::strlen(text)));
    }
};

// What resolution and folding made of one expression.
struct Folded {
    std::string bound;
    int universal = 0;
    std::string result;
    std::string reports;
};

// Resolves the call in the context (when it is still unresolved), then folds it in place.
Folded ResolveAndFold(CSFunctionCall *call, CSType *context)
{
    symkit::CapturedReports reports;
    Folded folded;
    if (context && !call->IsFinalized() && !call->IsBad())
        call->FinalizeType(context);
    folded.bound = Signature(call);
    folded.universal = call->IsUniversal();
    CSExpr *expr = call;
    CSExpr::EVALStatic(expr);
    std::unique_ptr<CSExpr> owned(expr);
    folded.result = Outcome(expr);
    folded.reports = reports.Text();
    return folded;
}

// ---------------------------------------------------------------------------------------
// The table

TEST_F(Folding, ExpressionsOverStandardBindFoldAndReport)
{
    const std::string integerPlus = "\"+\"(integer, integer) integer";
    struct Case {
        const char *text;
        std::function<CSFunctionCall *()> build;
        const char *bound;
        int universal;
        const char *result;
        const char *reports;
        CSType *const *context = nullptr; // the type the context expects, when it decides
    } cases[] = {
        {"1 + 2",
         [&] {
             return Op("\"+\"", {Int(1), Int(2)});
         },
         integerPlus.c_str(), 0, "3 : integer", ""},
        {"2 * 2.5",
         [&] {
             return Op("\"*\"", {Int(2), Real(2.5)});
         },
         "\"*\"(integer, real) real", 1, "5.0 : real", ""},
        {"(-7) mod 3",
         [&] {
             return Op("\"mod\"", {Op("\"-\"", {Int(7)}), Int(3)});
         },
         "\"mod\"(integer, integer) integer", 0, "2 : integer", ""},
        {"7 mod (-3)",
         [&] {
             return Op("\"mod\"", {Int(7), Op("\"-\"", {Int(3)})});
         },
         "\"mod\"(integer, integer) integer", 0, "-2 : integer", ""},
        {"-(7 mod 3)",
         [&] {
             return Op("\"-\"", {Op("\"mod\"", {Int(7), Int(3)})});
         },
         "\"-\"(integer) integer", 0, "-1 : integer", ""},
        {"(-7) rem 3",
         [&] {
             return Op("\"rem\"", {Op("\"-\"", {Int(7)}), Int(3)});
         },
         "\"rem\"(integer, integer) integer", 0, "-1 : integer", ""},
        {"integer'low rem -1",
         [&] {
             return Op("\"rem\"", {Integer(INT_MIN), Integer(-1)});
         },
         "\"rem\"(integer, integer) integer", 0, "0 : integer", ""},
        {"integer'low mod -1",
         [&] {
             return Op("\"mod\"", {Integer(INT_MIN), Integer(-1)});
         },
         "\"mod\"(integer, integer) integer", 0, "0 : integer", ""},
        {"5 / 0",
         [&] {
             return Op("\"/\"", {Int(5), Int(0)});
         },
         "\"/\"(integer, integer) integer", 0, "2147483647 : integer",
         "Error: CSMATH0000: Division by zero\n"},
        {"5 mod 0",
         [&] {
             return Op("\"mod\"", {Int(5), Int(0)});
         },
         "\"mod\"(integer, integer) integer", 0, "0 : integer",
         "Error: CSMATH0000: Division by zero\n"},
        {"integer'low / -1",
         [&] {
             return Op("\"/\"", {Integer(INT_MIN), Integer(-1)});
         },
         "\"/\"(integer, integer) integer", 0, "-2147483648 : integer", ""},
        {"integer'high + 1",
         [&] {
             return Op("\"+\"", {Integer(INT_MAX), Int(1)});
         },
         integerPlus.c_str(), 0, "-2147483648 : integer", ""},
        {"-integer'low", [&] { return Op("\"-\"", {Integer(INT_MIN)}); }, "\"-\"(integer) integer",
         0, "-2147483648 : integer", ""},
        {"2 ** 10",
         [&] {
             return Op("\"**\"", {Int(2), Int(10)});
         },
         "\"**\"(integer, integer) integer", 0, "1024 : integer", ""},
        {"2 ** 31",
         [&] {
             return Op("\"**\"", {Int(2), Int(31)});
         },
         "\"**\"(integer, integer) integer", 0, "-2147483648 : integer", ""},
        {"2 ** -1",
         [&] {
             return Op("\"**\"", {Int(2), Op("\"-\"", {Int(1)})});
         },
         "\"**\"(integer, integer) integer", 0, "bad",
         "Error: CSMATH0001: Negative exponent not allowed on integer\n"},
        {"2.0 ** -1",
         [&] {
             return Op("\"**\"", {Real(2.0), Op("\"-\"", {Int(1)})});
         },
         "\"**\"(real, integer) real", 0, "0.5 : real", ""},
        {"1.0 / 0.0",
         [&] {
             return Op("\"/\"", {Real(1.0), Real(0.0)});
         },
         "\"/\"(real, real) real", 0, "bad",
         "Error: CSMATH0000: Division by zero\n"
         "Error: CSVHEX0052: Value does not belong to type/subtype 'real'. inf is not between "
         "[-1.797693134862316e+308, 1.797693134862316e+308]\n"},
        {"abs -2.5", [&] { return Op("\"abs\"", {Op("\"-\"", {Real(2.5)})}); },
         "\"abs\"(real) real", 0, "2.5 : real", ""},
        {"10 fs / 3",
         [&] {
             return Op("\"/\"", {Time(10), Int(3)});
         },
         "\"/\"(time, integer) time", 0, "3 fs : time", ""},
        {"10 fs / 4 fs",
         [&] {
             return Op("\"/\"", {Time(10), Time(4)});
         },
         "\"/\"(time, time) integer", 1, "2 : integer", ""},
        {"1 hr / 1 fs",
         [&] {
             return Op("\"/\"", {Time(3600000000000000000), Time(1)});
         },
         "\"/\"(time, time) integer", 1, "bad",
         "Error: CSVHEX0053: Value does not belong to type/subtype 'integer'. "
         "3600000000000000000 is not between [-2147483648, 2147483647]\n"},
        {"3 fs * 2.5",
         [&] {
             return Op("\"*\"", {Time(3), Real(2.5)});
         },
         "\"*\"(time, real) time", 0, "8 fs : time", ""},
        {"-3 fs * 2.5",
         [&] {
             return Op("\"*\"", {Time(-3), Real(2.5)});
         },
         "\"*\"(time, real) time", 0, "-8 fs : time", ""},
        {"3 < 4",
         [&] {
             return Op("\"<\"", {Int(3), Int(4)});
         },
         "\"<\"(integer, integer) boolean", 0, "true : boolean", ""},
        {"2.5 >= 2.5",
         [&] {
             return Op("\">=\"", {Real(2.5), Real(2.5)});
         },
         "\">=\"(real, real) boolean", 0, "true : boolean", ""},
        {"TRUE xnor FALSE",
         [&] {
             return Op("\"xnor\"", {Bool(true), Bool(false)});
         },
         "\"xnor\"(boolean, boolean) boolean", 0, "false : boolean", ""},
        {"not '0'", [&] { return Op("\"not\"", {Bit(0)}); }, "\"not\"(bit) bit", 0, "'1' : bit",
         ""},
        {"x and FALSE",
         [&] {
             return Op("\"and\"", {SignalOf("x", CSSymTable::BooleanType), Bool(false)});
         },
         "\"and\"(boolean, boolean) boolean", 0, "false : boolean", ""},
        {"x or FALSE",
         [&] {
             return Op("\"or\"", {SignalOf("x", CSSymTable::BooleanType), Bool(false)});
         },
         "\"or\"(boolean, boolean) boolean", 0, "x : boolean", ""},
        {"x xor TRUE",
         [&] {
             return Op("\"xor\"", {SignalOf("x", CSSymTable::BooleanType), Bool(true)});
         },
         "\"xor\"(boolean, boolean) boolean", 0, "(not x) : boolean", ""},
        {"b nor '0'",
         [&] {
             return Op("\"nor\"", {SignalOf("b", CSSymTable::BitType), Bit(0)});
         },
         "\"nor\"(bit, bit) bit", 0, "(not b) : bit", ""},
        {"x = TRUE",
         [&] {
             return Op("\"=\"", {SignalOf("x", CSSymTable::BooleanType), Bool(true)});
         },
         "\"=\"(boolean, boolean) boolean", 0, "(x = true) : boolean", ""},
        {"\"0011\" and \"0101\"",
         [&] {
             return Op("\"and\"", {Bits("0011"), Bits("0101")});
         },
         "\"and\"(bit_vector, bit_vector) bit_vector", 0, "\"0001\" : bit_vector", ""},
        {"\"0011\" xor \"011\"",
         [&] {
             return Op("\"xor\"", {Bits("0011"), Bits("011")});
         },
         "\"xor\"(bit_vector, bit_vector) bit_vector", 0, "bad",
         "Error: CSVHEX0019: Size mismatch (4 and 3) for binary operator xor\n"},
        {"not \"0110\"", [&] { return Op("\"not\"", {Bits("0110")}); },
         "\"not\"(bit_vector) bit_vector", 0, "\"1001\" : bit_vector", ""},
        {"\"1011\" srl 1",
         [&] {
             return Op("\"srl\"", {Bits("1011"), Int(1)});
         },
         "\"srl\"(bit_vector, integer) bit_vector", 0, "\"0101\" : bit_vector", ""},
        {"\"1011\" sra 1",
         [&] {
             return Op("\"sra\"", {Bits("1011"), Int(1)});
         },
         "\"sra\"(bit_vector, integer) bit_vector", 0, "\"1101\" : bit_vector", ""},
        {"\"1011\" sla 1",
         [&] {
             return Op("\"sla\"", {Bits("1011"), Int(1)});
         },
         "\"sla\"(bit_vector, integer) bit_vector", 0, "\"0111\" : bit_vector", ""},
        {"\"1011\" sll 3",
         [&] {
             return Op("\"sll\"", {Bits("1011"), Int(3)});
         },
         "\"sll\"(bit_vector, integer) bit_vector", 0, "\"1000\" : bit_vector", ""},
        {"\"1011\" sll 9",
         [&] {
             return Op("\"sll\"", {Bits("1011"), Int(9)});
         },
         "\"sll\"(bit_vector, integer) bit_vector", 0, "\"0000\" : bit_vector", ""},
        {"\"1011\" rol 1",
         [&] {
             return Op("\"rol\"", {Bits("1011"), Int(1)});
         },
         "\"rol\"(bit_vector, integer) bit_vector", 0, "\"0111\" : bit_vector", ""},
        {"\"1011\" ror 1",
         [&] {
             return Op("\"ror\"", {Bits("1011"), Int(1)});
         },
         "\"ror\"(bit_vector, integer) bit_vector", 0, "\"1101\" : bit_vector", ""},
        {"\"1011\" rol 5",
         [&] {
             return Op("\"rol\"", {Bits("1011"), Int(5)});
         },
         "\"rol\"(bit_vector, integer) bit_vector", 0, "\"0111\" : bit_vector", ""},
        {"\"1011\" sll -1",
         [&] {
             return Op("\"sll\"", {Bits("1011"), Op("\"-\"", {Int(1)})});
         },
         "\"sll\"(bit_vector, integer) bit_vector", 0, "\"0101\" : bit_vector", ""},
        {"\"1011\" ror -1",
         [&] {
             return Op("\"ror\"", {Bits("1011"), Op("\"-\"", {Int(1)})});
         },
         "\"ror\"(bit_vector, integer) bit_vector", 0, "\"0111\" : bit_vector", ""},
        {"\"1011\" ror integer'low",
         [&] {
             return Op("\"ror\"", {Bits("1011"), Integer(INT_MIN)});
         },
         "\"ror\"(bit_vector, integer) bit_vector", 0, "\"1011\" : bit_vector", ""},
        {"\"\" sla 2",
         [&] {
             return Op("\"sla\"", {Bits(""), Int(2)});
         },
         "\"sla\"(bit_vector, integer) bit_vector", 0, "\"\" : bit_vector", ""},
        {"\"10\" & '1'",
         [&] {
             return Op("\"&\"", {Bits("10"), Bit(1)});
         },
         "\"&\"(bit_vector, bit) bit_vector", 0, "\"101\" : bit_vector", ""},
        {"'0' & '1'",
         [&] {
             return Op("\"&\"", {Bit(0), Bit(1)});
         },
         "\"&\"(bit, bit) bit_vector", 0, "\"01\" : bit_vector", "", &CSSymTable::Bit_vectorType},
        {"'0' & '1' as a string",
         [&] {
             return Op("\"&\"", {Bit(0), Bit(1)});
         },
         "\"&\"(character, character) string", 0, "\"01\" : string", "", &CSSymTable::StringType},
        {"\"ab\" & \"c\"\"d\"",
         [&] {
             return Op("\"&\"", {Str("ab"), Str("c\"d")});
         },
         "\"&\"(string, string) string", 0, "\"abc\"\"d\" : string", ""},
        {"\"ab\" > \"a\"",
         [&] {
             return Op("\">\"", {Str("ab"), Str("a")});
         },
         "\">\"(string, string) boolean", 0, "true : boolean", ""},
        {"\"a\" < \"ab\"",
         [&] {
             return Op("\"<\"", {Str("a"), Str("ab")});
         },
         "\"<\"(string, string) boolean", 0, "true : boolean", ""},
        {"\"ab\" <= \"a\"",
         [&] {
             return Op("\"<=\"", {Str("ab"), Str("a")});
         },
         "\"<=\"(string, string) boolean", 0, "false : boolean", ""},
        {"\"b\" > \"ab\"",
         [&] {
             return Op("\">\"", {Str("b"), Str("ab")});
         },
         "\">\"(string, string) boolean", 0, "true : boolean", ""},
        {"\"0011\" = \"0011\"",
         [&] {
             return Op("\"=\"", {Bits("0011"), Bits("0011")});
         },
         "\"=\"(bit_vector, bit_vector) boolean", 0, "true : boolean", ""},
        {"\"0011\" /= \"001\"",
         [&] {
             return Op("\"/=\"", {Bits("0011"), Bits("001")});
         },
         "\"/=\"(bit_vector, bit_vector) boolean", 0, "true : boolean", ""},
        {"NULL = NULL",
         [&] {
             return Op("\"=\"", {new CSNullExpr, new CSNullExpr}, "textio");
         },
         "\"=\"(line, line) boolean", 0, "true : boolean", ""},
        {"NULL /= NULL",
         [&] {
             return Op("\"/=\"", {new CSNullExpr, new CSNullExpr}, "textio");
         },
         "\"/=\"(line, line) boolean", 0, "false : boolean", ""},
    };
    for (const Case &c : cases) {
        const Folded folded = ResolveAndFold(c.build(), c.context ? *c.context : nullptr);
        EXPECT_EQ(folded.bound, c.bound) << c.text;
        EXPECT_EQ(folded.universal, c.universal) << c.text;
        EXPECT_EQ(folded.result, c.result) << c.text;
        EXPECT_EQ(folded.reports, c.reports) << c.text;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Ambiguity and the hiding of predefined operators

TEST_F(Folding, AnAmbiguousOperatorNamesBothCandidatesAndStaysUnfolded)
{
    CapturedOutput listing;
    // '1' and '0' are literals of BIT and of CHARACTER (LRM 93 10.5).
    const Folded folded = ResolveAndFold(Op("\"/=\"", {Bit(1), Bit(0)}), CSSymTable::BooleanType);
    EXPECT_EQ(folded.bound, "unbound");
    EXPECT_EQ(folded.result, "bad");
    EXPECT_EQ(folded.reports, "Error: CSVHEX0011: Function '\"/=\"': Cannot resolve overloading "
                              "because it is ambiguous\n");
    EXPECT_EQ(listing.Text(), "    -- PURE FUNCTION \"/=\"(anonymous:IN character; anonymous:IN "
                              "character) RETURN boolean\n"
                              "    -- PURE FUNCTION \"/=\"(anonymous:IN bit; anonymous:IN bit) "
                              "RETURN boolean\n");
}

TEST_F(Folding, AUserEqualityHidesThePredefinedOneOnlyWhileDashExplicitIsSet)
{
    callkit::Declarations decl(&m_region);
    CSFunctionName *userEquals = decl.Function(
        "\"=\"", CSSymTable::BooleanType,
        {decl.In("l", CSSymTable::IntegerType), decl.In("r", CSSymTable::IntegerType)});
    auto equality = [&] {
        CSLookupResult found = PackageRegion("standard")->Lookup("\"=\"", 0);
        auto *set = static_cast<CSOverloadedSymbol *>(found.Release());
        set->Add(userEquals);
        return Call(set, {Integer(1), Integer(2)});
    };
    {
        Setting<int> dashExplicit(CSGlobalOptionDashExplicit, 1);
        const Folded folded = ResolveAndFold(equality(), CSSymTable::BooleanType);
        EXPECT_EQ(folded.bound, "\"=\"(integer, integer) boolean");
        // Bound to the explicit function, which is not folded.
        EXPECT_EQ(folded.result, "\"=\"(l=>1, r=>2) : boolean");
        EXPECT_EQ(folded.reports, "");
    }
    Setting<int> dashExplicit(CSGlobalOptionDashExplicit, 0);
    CapturedOutput listing;
    const Folded folded = ResolveAndFold(equality(), CSSymTable::BooleanType);
    EXPECT_EQ(folded.result, "bad");
    EXPECT_EQ(folded.reports, "Error: CSVHEX0011: Function '\"=\"': Cannot resolve overloading "
                              "because it is ambiguous\n");
    EXPECT_EQ(listing.Text(),
              "    -- PURE FUNCTION \"=\"(anonymous:IN integer; anonymous:IN "
              "integer) RETURN boolean\n"
              "    PURE FUNCTION \"=\"(l:IN integer; r:IN integer) RETURN boolean\n");
}

// ---------------------------------------------------------------------------------------
// TIME, folded results and lists

TEST_F(Folding, TimeWaitsForTheSimulatorAndThenFollowsItsResolution)
{
    {
        Setting<int> compiling(CSCompiling, 1);
        const Folded folded = ResolveAndFold(Op("\"*\"", {Time(3), Int(2)}), nullptr);
        EXPECT_EQ(folded.result, "(3 fs * 2) : time");
        const Folded comparison = ResolveAndFold(Op("\"<\"", {Time(3), Time(4)}), nullptr);
        EXPECT_EQ(comparison.result, "(3 fs < 4 fs) : boolean");
    }
    // At a resolution of 10 fs products and quotients with a real, and quotients by an
    // integer, are rounded half away from zero to a multiple of 10; integer products are
    // exact.
    Setting<int> coarse(CSResolutionMult, 10);
    const struct {
        std::function<CSFunctionCall *()> build;
        const char *result;
    } cases[] = {
        {[&] {
             return Op("\"*\"", {Time(3), Real(2.5)});
         },
         "10 fs : time"},
        {[&] {
             return Op("\"*\"", {Time(-3), Real(2.5)});
         },
         "-10 fs : time"},
        {[&] {
             return Op("\"*\"", {Real(1.2), Time(3)});
         },
         "0 fs : time"},
        {[&] {
             return Op("\"/\"", {Time(12), Real(2.5)});
         },
         "10 fs : time"},
        {[&] {
             return Op("\"/\"", {Time(35), Int(1)});
         },
         "40 fs : time"},
        {[&] {
             return Op("\"*\"", {Time(35), Int(1)});
         },
         "35 fs : time"},
        {[&] {
             return Op("\"*\"", {Int(7), Time(5)});
         },
         "35 fs : time"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveAndFold(c.build(), nullptr).result, c.result) << c.result;
}

TEST_F(Folding, FoldedValuesTakeTheCallsLineAndStaticnessIsAnswered)
{
    int line = 42;
    CSSymTable::CSLexerLineNum = &line;
    CSExpr *sum = Op("\"+\"", {Int(1), Int(2)});
    CSExpr *known = Op("\"nand\"", {SignalOf("x", CSSymTable::BooleanType), Bool(false)});
    CSExpr *kept = Op("\"and\"", {SignalOf("y", CSSymTable::BooleanType), Bool(true)});
    CSSymTable::CSLexerLineNum = nullptr;

    CSExprArray list;
    list.Add(sum);
    list.Add(known);
    EXPECT_EQ(CSExpr::EVALStatic(&list), 1);
    EXPECT_EQ(Outcome(list[0]), "3 : integer");
    EXPECT_EQ(Outcome(list[1]), "true : boolean");
    EXPECT_EQ(list[0]->GetLineNo(), 42);
    EXPECT_EQ(list[1]->GetLineNo(), 42);

    list.Add(kept);
    EXPECT_EQ(CSExpr::EVALStatic(&list), 0);
    EXPECT_EQ(Outcome(list[2]), "y : boolean");
    EXPECT_EQ(CSExpr::EVALStatic(static_cast<CSExprArray *>(nullptr)), 1);
    CSExpr *none = nullptr;
    EXPECT_EQ(CSExpr::EVALStatic(none), 1);
}

TEST_F(Folding, ModAndRemOfRealOperandsAreReportedAndStay)
{
    callkit::Declarations decl(&m_region);
    for (const char *designator : {"\"mod\"", "\"rem\""}) {
        CSFunctionName *op = decl.Operator(designator, CSSymTable::RealType, CSSymTable::RealType);
        const Folded folded =
            ResolveAndFold(Call(callkit::Set({op}), {Real(7.5), Real(2.0)}), nullptr);
        EXPECT_EQ(folded.result, "bad") << designator;
        EXPECT_EQ(folded.reports, std::string("Error: CSMATH0002: Operator ") + designator +
                                      " is not defined for REAL operands\n");
    }
}
