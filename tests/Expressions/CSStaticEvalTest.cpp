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
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSTypeConversion.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSTTable.h"

namespace {

using callkit::Actuals;
using callkit::CapturedOutput;
using callkit::Positional;
using callkit::Printed;

// A global set to a value for the life of the object.
template <class T> class Setting {
public:
    // The member initialisers run before the body, so m_saved takes the global's prior value
    // before the body overwrites it with the new one.
    Setting(T &global, T value) : m_global(global), m_saved(global) { global = value; }
    // Restores the saved value when the object leaves scope, including when an ASSERT_* failure
    // returns early from the test body, so a changed global does not leak into later tests.
    ~Setting() { m_global = m_saved; }

private:
    T &m_global;
    T m_saved;
};

// Returns the symbol table of a unit of library std, such as "standard" or "textio", and
// dereferences the lookup result directly.
CSSymTable *PackageRegion(const char *name)
{
    return CSLibraries::FindUnit("std", name)->GetSymbolTable();
}

// The callee of a bound call as designator(parameter types) result.
std::string Signature(const CSFunctionCall *call)
{
    // A call counts as bound only when it is finalized and names a callee; an ambiguous or
    // mismatched call yields "unbound", which the tables expect for those cases.
    const CSProcedureName *callee = call->GetSubprogramName();
    if (!call->IsFinalized() || !callee)
        return "unbound";
    // Builds text such as "\"+\"(integer, integer) integer": the designator, the formals' type
    // names separated by ", ", then the result type's name.
    std::string text = std::string(callee->GetNameStr()) + "(";
    const CSFormalParams *formals = callee->GetFormals();
    // When the callee has no formals, the loop does not run and the text gets an empty "()".
    for (int i = 0; formals && i < formals->GetSize(); ++i)
        text += std::string(i ? ", " : "") + formals->GetAt(i)->GetTypeName();
    return text + ") " + CSSymbol::NameOf(callee->GetType());
}

// The node as text with its type: "3 : integer"; "bad" for an erroneous node.
std::string Outcome(const CSExpr *expr)
{
    // An erroneous node prints only "bad", whatever type it still carries, so error cases compare
    // on the reports and not on a half-built value.
    if (expr->IsBad())
        return "bad";
    return Printed(expr) + " : " + CSSymbol::NameOf(expr->GetType());
}

// Expressions over STANDARD's types and operators, as the analyser builds them: abstract
// literals are universal, the others typed. The builders are public for the random trees.
class Folding : public treekit::StdRegionTest {
public:
    // Int builds an abstract (universal) integer literal, while Integer builds one already typed
    // INTEGER; cases such as integer'low use Integer because the mixed real/integer operators
    // accept only universal operands.
    CSExpr *Int(int value) { return Universal(new CSIntegerLit(CSSymTable::IntegerType, value)); }
    CSExpr *Real(double value) { return Universal(new CSRealLit(CSSymTable::RealType, value)); }
    CSExpr *Integer(int value) { return new CSIntegerLit(CSSymTable::IntegerType, value); }
    // A count of TIME's base unit.
    CSExpr *Time(LONGLONG count) { return new CSPhysicalLit(CSSymTable::TimeType, count); }
    CSExpr *Bool(bool value)
    {
        // Chooses STANDARD's True or False enumeration literal symbol instead of storing a number.
        return new CSEnumLit(CSSymTable::BooleanType, value ? CSSymTable::True : CSSymTable::False);
    }
    // The int is passed as BIT's enumeration value: the tables show Bit(0) printing as '0' and
    // Bit(1) as '1'.
    CSExpr *Bit(int value) { return new CSEnumLit(CSSymTable::BitType, value); }
    CSExpr *Bits(const char *text) { return Text(CSSymTable::Bit_vectorType, text); }
    CSExpr *Str(const char *text) { return Text(CSSymTable::StringType, text); }
    // A string literal before typing: the context chooses among the arrays of its characters.
    CSExpr *Untyped(const char *text) { return Text(nullptr, text); }
    // A signal of the type: a name that is not static.
    CSExpr *SignalOf(const char *name, CSType *type)
    {
        // Declare enters the signal into the test's region and KitRef wraps it as a name, so the
        // folder sees an operand without a static value.
        return new treekit::KitRef(Declare(new CSSignal(name, type, CSGuardNone)));
    }

    // A call of the designator's homographs in the region (STANDARD by default), resolved
    // without context.
    CSFunctionCall *Op(const char *designator, std::initializer_list<CSExpr *> operands,
                       const char *package = "standard")
    {
        // The default region is STANDARD; the NULL comparison cases pass "textio" to reach LINE's
        // operators.
        return CallIn(PackageRegion(package), designator, operands);
    }
    // A call of the designator's homographs in the region, resolved without context.
    static CSFunctionCall *CallIn(CSSymTable *region, const char *designator,
                                  std::initializer_list<CSExpr *> operands)
    {
        CSLookupResult found = region->Lookup(designator, 0);
        // Reports a designator that is not found but does not stop the test, so the remaining
        // cases still run.
        EXPECT_TRUE(found) << designator;
        // IsOwned is read before Release because the release hands the symbol over; an owned
        // result is treated as an overloaded set, and a single symbol is wrapped in a new set so
        // Call always gets one.
        const bool owned = found.IsOwned();
        CSSymbol *symbol = found.Release();
        auto *set =
            owned ? static_cast<CSOverloadedSymbol *>(symbol) : new CSOverloadedSymbol(symbol);
        return Call(set, operands);
    }
    static CSFunctionCall *Call(CSOverloadedSymbol *set, std::initializer_list<CSExpr *> operands)
    {
        // Starts from an empty actuals list and appends each operand positionally in the order
        // given, so the first operand is the left one.
        auto *actuals = Actuals({});
        for (CSExpr *operand : operands)
            actuals->Add(Positional(operand));
        auto *call = new CSFunctionCall(set, actuals);
        // Resolution without context can leave a call unfinalized, as with '0' & '1', which
        // matches both the bit_vector and the string "&"; ResolveAndFold finalizes such calls
        // later against the context.
        call->ResolveType();
        return call;
    }

private:
    static CSExpr *Universal(CSExpr *literal)
    {
        // Marks the literal as universal (abstract), which allows it to take part in the mixed
        // universal_integer/universal_real operators.
        literal->SetUniversal(1);
        return literal;
    }
    static CSExpr *Text(const CSType *type, const char *text)
    {
        // The length comes from strlen, so a quote written inside the text counts as one character
        // (c"d has length 3), and empty text gives a zero-length literal.
        return new CSStringLit(type, text, static_cast<int>(std::strlen(text)));
    }
};

// What resolution and folding made of one expression.
struct Folded {
    // The signature of the callee, taken before folding replaces the call node.
    std::string bound;
    // The call's universal flag; in the tables it is 1 for cases such as 2 * 2.5 and time / time.
    int universal = 0;
    // The folded node as text with its type, or "bad".
    std::string result;
    // Every report emitted during finalization and folding, joined as one text.
    std::string reports;
};

// Resolves the call in the context (when it is still unresolved), then folds it in place.
Folded ResolveAndFold(CSFunctionCall *call, CSType *context)
{
    // The capture is created first, so that reports from both FinalizeType and EVALStatic land in
    // folded.reports.
    symkit::CapturedReports reports;
    Folded folded;
    // The call is finalized only when a context is given and it is still open and not bad; a call
    // that is already bound or erroneous is left as it is.
    if (context && !call->IsFinalized() && !call->IsBad())
        call->FinalizeType(context);
    // Signature and universality are read from the call before folding, because EVALStatic may
    // replace the node that expr points to.
    folded.bound = Signature(call);
    folded.universal = call->IsUniversal();
    CSExpr *expr = call;
    // EVALStatic takes the pointer by reference and may swap in a folded literal, so `call` must
    // not be used after this line.
    CSExpr::EVALStatic(expr);
    // Takes ownership of whichever node EVALStatic left in expr, so that the folded node or the
    // unfolded call is freed at the end of the function.
    std::unique_ptr<CSExpr> owned(expr);
    folded.result = Outcome(expr);
    folded.reports = reports.Text();
    return folded;
}

// ---------------------------------------------------------------------------------------
// The table

TEST_F(Folding, ExpressionsOverStandardBindFoldAndReport)
{
    // The expected signature that several cases share, kept in one string whose c_str stays valid
    // for the whole table.
    const std::string integerPlus = "\"+\"(integer, integer) integer";
    // A right operand whose folding divides by zero.
    const auto byZero = [&] { return Op("\">\"", {Op("\"/\"", {Int(5), Int(0)}), Int(1)}); };
    // byZero builds a fresh (5 / 0) > 1 on every call; this report appears only when folding
    // actually evaluates that right operand.
    const char *divisionByZero = "Error: CSMATH0000: Division by zero\n";
    // One row per expression: a builder that makes a fresh tree each time it runs, and the
    // expected signature, universal flag, folded text and reports.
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
             // Two universal literals still bind to INTEGER's "+", and the call's universal flag
             // is 0.
             return Op("\"+\"", {Int(1), Int(2)});
         },
         integerPlus.c_str(), 0, "3 : integer", ""},
        {"2 * 2.5",
         [&] {
             // universal_integer * universal_real binds to the mixed "*" and is itself universal:
             // 2 * 2.5 = 5.0.
             return Op("\"*\"", {Int(2), Real(2.5)});
         },
         "\"*\"(integer, real) real", 1, "5.0 : real", ""},
        {"7.5 / 3",
         [&] {
             return Op("\"/\"", {Real(7.5), Int(3)});
         },
         "\"/\"(real, integer) real", 1, "2.5 : real", ""},
        {"7.5 / 0",
         [&] {
             // The real quotient 7.5 / 0 gives infinity: the division is reported, then the range
             // check of REAL rejects inf, so the case shows two reports and the result is bad.
             return Op("\"/\"", {Real(7.5), Int(0)});
         },
         "\"/\"(real, integer) real", 1, "bad",
         "Error: CSMATH0000: Division by zero\n"
         "Error: CSVHEX0052: Value does not belong to type/subtype 'real'. inf is not between "
         "[-1.797693134862316e+308, 1.797693134862316e+308]\n"},
        {"(-7) mod 3",
         [&] {
             // mod takes the sign of the right operand: -7 = 3 * (-3) + 2, so the result is 2.
             return Op("\"mod\"", {Op("\"-\"", {Int(7)}), Int(3)});
         },
         "\"mod\"(integer, integer) integer", 0, "2 : integer", ""},
        {"7 mod (-3)",
         [&] {
             // 7 = (-3) * (-3) + (-2), so 7 mod (-3) is -2, again with the right operand's sign.
             return Op("\"mod\"", {Int(7), Op("\"-\"", {Int(3)})});
         },
         "\"mod\"(integer, integer) integer", 0, "-2 : integer", ""},
        {"-(7 mod 3)",
         [&] {
             // 7 mod 3 = 1 is folded first, and then negated to -1.
             return Op("\"-\"", {Op("\"mod\"", {Int(7), Int(3)})});
         },
         "\"-\"(integer) integer", 0, "-1 : integer", ""},
        {"(-7) rem 3",
         [&] {
             // rem takes the sign of the left operand: -7 = 3 * (-2) + (-1), so the result is -1.
             return Op("\"rem\"", {Op("\"-\"", {Int(7)}), Int(3)});
         },
         "\"rem\"(integer, integer) integer", 0, "-1 : integer", ""},
        {"integer'low rem -1",
         [&] {
             // integer'low rem -1 folds to 0 with no report, although integer'low / -1 is out of
             // range in a later case.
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
             // The table expects integer division by zero to be reported while still yielding a
             // literal; the FALSE or ... cases below rely on that value comparing greater than 1.
             return Op("\"/\"", {Int(5), Int(0)});
         },
         "\"/\"(integer, integer) integer", 0, "2147483647 : integer",
         "Error: CSMATH0000: Division by zero\n"},
        {"5 mod 0",
         [&] {
             // mod by zero is reported and yields 0, per the table.
             return Op("\"mod\"", {Int(5), Int(0)});
         },
         "\"mod\"(integer, integer) integer", 0, "0 : integer",
         "Error: CSMATH0000: Division by zero\n"},
        // A result past INTEGER is an error of the operation (LRM 93 7.2), never a wrap.
        {"integer'low / -1",
         [&] {
             // -2147483648 / -1 = 2147483648, one past INTEGER'high, so the range check reports
             // CSVHEX0053 and the node is bad.
             return Op("\"/\"", {Integer(INT_MIN), Integer(-1)});
         },
         "\"/\"(integer, integer) integer", 0, "bad",
         "Error: CSVHEX0053: Value does not belong to type/subtype 'integer'. 2147483648 is not "
         "between [-2147483648, 2147483647]\n"},
        {"integer'high + 1",
         [&] {
             // 2147483647 + 1 = 2147483648, which fails the same range check as the quotient
             // above.
             return Op("\"+\"", {Integer(INT_MAX), Int(1)});
         },
         integerPlus.c_str(), 0, "bad",
         "Error: CSVHEX0053: Value does not belong to type/subtype 'integer'. 2147483648 is not "
         "between [-2147483648, 2147483647]\n"},
        {"-integer'low", [&] { return Op("\"-\"", {Integer(INT_MIN)}); }, "\"-\"(integer) integer",
         0, "bad",
         "Error: CSVHEX0053: Value does not belong to type/subtype 'integer'. 2147483648 is not "
         "between [-2147483648, 2147483647]\n"},
        {"integer'low * 2",
         [&] {
             // -2147483648 * 2 = -4294967296, which is below INTEGER'low and fails the range
             // check.
             return Op("\"*\"", {Integer(INT_MIN), Integer(2)});
         },
         "\"*\"(integer, integer) integer", 0, "bad",
         "Error: CSVHEX0053: Value does not belong to type/subtype 'integer'. -4294967296 is not "
         "between [-2147483648, 2147483647]\n"},
        {"integer'low + integer'high",
         [&] {
             // The two extremes sum to -1 inside INTEGER's range, so an intermediate value near
             // the bounds is not an error.
             return Op("\"+\"", {Integer(INT_MIN), Integer(INT_MAX)});
         },
         integerPlus.c_str(), 0, "-1 : integer", ""},
        {"2 ** 10",
         [&] {
             // 2 ** 10 = 1024, with the exponent given as a universal literal.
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
             // The negative exponent is itself the folded call "-"(1); an integer base with a
             // negative exponent is reported as CSMATH0001.
             return Op("\"**\"", {Int(2), Op("\"-\"", {Int(1)})});
         },
         "\"**\"(integer, integer) integer", 0, "bad",
         "Error: CSMATH0001: Negative exponent not allowed on integer\n"},
        {"2.0 ** -1",
         [&] {
             // A real base accepts a negative exponent: 2.0 ** -1 = 0.5.
             return Op("\"**\"", {Real(2.0), Op("\"-\"", {Int(1)})});
         },
         "\"**\"(real, integer) real", 0, "0.5 : real", ""},
        {"1.0 / 0.0",
         [&] {
             // A real divided by real zero is reported like 7.5 / 0: the division report, then the
             // REAL range report of inf.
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
             // 10 fs / 3 = 3.33..., which folds to 3 fs, a whole count of the base unit.
             return Op("\"/\"", {Time(10), Int(3)});
         },
         "\"/\"(time, integer) time", 0, "3 fs : time", ""},
        {"10 fs / 4 fs",
         [&] {
             // time / time yields a universal integer: 10 / 4 gives 2, and the call's universal
             // flag is 1.
             return Op("\"/\"", {Time(10), Time(4)});
         },
         "\"/\"(time, time) integer", 1, "2 : integer", ""},
        {"1 hr / 1 fs",
         [&] {
             // One hour counted in femtoseconds, 3600000000000000000, divided by 1 fs gives a
             // quotient far beyond INTEGER, so the result is bad.
             return Op("\"/\"", {Time(3600000000000000000), Time(1)});
         },
         "\"/\"(time, time) integer", 1, "bad",
         "Error: CSVHEX0053: Value does not belong to type/subtype 'integer'. "
         "3600000000000000000 is not between [-2147483648, 2147483647]\n"},
        {"3 fs * 2.5",
         [&] {
             // 3 * 2.5 = 7.5 fs, which rounds to 8 fs; the next case shows -7.5 rounding to -8 fs,
             // away from zero.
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
             // A FALSE operand decides "and" whatever x holds, so the call folds to false without
             // x having a static value.
             return Op("\"and\"", {SignalOf("x", CSSymTable::BooleanType), Bool(false)});
         },
         "\"and\"(boolean, boolean) boolean", 0, "false : boolean", ""},
        {"x or FALSE",
         [&] {
             // FALSE is the identity of "or", so the call reduces to the signal x alone.
             return Op("\"or\"", {SignalOf("x", CSSymTable::BooleanType), Bool(false)});
         },
         "\"or\"(boolean, boolean) boolean", 0, "x : boolean", ""},
        {"x xor TRUE",
         [&] {
             // xor with TRUE reduces to the negation of the other operand, printed as (not x).
             return Op("\"xor\"", {SignalOf("x", CSSymTable::BooleanType), Bool(true)});
         },
         "\"xor\"(boolean, boolean) boolean", 0, "(not x) : boolean", ""},
        {"b nor '0'",
         [&] {
             // nor with '0' reduces to not b, the same reduction as on BOOLEAN applied to BIT.
             return Op("\"nor\"", {SignalOf("b", CSSymTable::BitType), Bit(0)});
         },
         "\"nor\"(bit, bit) bit", 0, "(not b) : bit", ""},
        // LRM 93 7.2.1: a left operand that decides the result leaves the right one
        // unevaluated; any other evaluates it.
        {"TRUE or 5 / 0 > 1",
         [&] {
             // TRUE decides "or", so byZero is never folded and no division report appears.
             return Op("\"or\"", {Bool(true), byZero()});
         },
         "\"or\"(boolean, boolean) boolean", 0, "true : boolean", ""},
        {"FALSE and 5 / 0 > 1",
         [&] {
             return Op("\"and\"", {Bool(false), byZero()});
         },
         "\"and\"(boolean, boolean) boolean", 0, "false : boolean", ""},
        {"FALSE nand 5 / 0 > 1",
         [&] {
             // FALSE decides nand as true, and TRUE decides nor as false, so both skip the right
             // operand.
             return Op("\"nand\"", {Bool(false), byZero()});
         },
         "\"nand\"(boolean, boolean) boolean", 0, "true : boolean", ""},
        {"TRUE nor 5 / 0 > 1",
         [&] {
             return Op("\"nor\"", {Bool(true), byZero()});
         },
         "\"nor\"(boolean, boolean) boolean", 0, "false : boolean", ""},
        {"(1 = 1) or 5 / 0 > 1",
         [&] {
             // The left operand is itself a call; it is folded to true first, and then it decides
             // the "or".
             return Op("\"or\"", {Op("\"=\"", {Int(1), Int(1)}), byZero()});
         },
         "\"or\"(boolean, boolean) boolean", 0, "true : boolean", ""},
        {"FALSE or 5 / 0 > 1",
         [&] {
             // FALSE does not decide "or", so the right operand is folded: 5 / 0 is reported, its
             // value compares greater than 1, and FALSE or true gives true.
             return Op("\"or\"", {Bool(false), byZero()});
         },
         "\"or\"(boolean, boolean) boolean", 0, "true : boolean", divisionByZero},
        {"TRUE and 5 / 0 > 1",
         [&] {
             // TRUE does not decide "and", so the right operand is evaluated and reported; TRUE
             // and true gives true.
             return Op("\"and\"", {Bool(true), byZero()});
         },
         "\"and\"(boolean, boolean) boolean", 0, "true : boolean", divisionByZero},
        {"TRUE xor 5 / 0 > 1",
         [&] {
             // xor never lets one operand decide, so the right operand is always evaluated; TRUE
             // xor true gives false.
             return Op("\"xor\"", {Bool(true), byZero()});
         },
         "\"xor\"(boolean, boolean) boolean", 0, "false : boolean", divisionByZero},
        {"'1' or b",
         [&] {
             // A deciding left literal folds the call even though the right operand is a signal.
             return Op("\"or\"", {Bit(1), SignalOf("b", CSSymTable::BitType)});
         },
         "\"or\"(bit, bit) bit", 0, "'1' : bit", ""},
        {"x = TRUE",
         [&] {
             // Unlike the logical operators, "=" gets no reduction against a constant operand; the
             // comparison stays unfolded as (x = true).
             return Op("\"=\"", {SignalOf("x", CSSymTable::BooleanType), Bool(true)});
         },
         "\"=\"(boolean, boolean) boolean", 0, "(x = true) : boolean", ""},
        {"\"0011\" and \"0101\"",
         [&] {
             // Bitwise: 0011 and 0101 gives 0001, one position at a time.
             return Op("\"and\"", {Bits("0011"), Bits("0101")});
         },
         "\"and\"(bit_vector, bit_vector) bit_vector", 0, "\"0001\" : bit_vector", ""},
        {"untyped \"0011\" or \"0101\"",
         [&] {
             // The untyped operands take the type of the "or" that matches; the table expects
             // bit_vector, giving 0011 or 0101 = 0111.
             return Op("\"or\"", {Untyped("0011"), Untyped("0101")});
         },
         "\"or\"(bit_vector, bit_vector) bit_vector", 0, "\"0111\" : bit_vector", ""},
        {"untyped \"ab\" < \"b\"",
         [&] {
             // 'a' and 'b' are not BIT literals, so only string "<" matches; "ab" < "b" because
             // 'a' < 'b' at the first position.
             return Op("\"<\"", {Untyped("ab"), Untyped("b")});
         },
         "\"<\"(string, string) boolean", 0, "true : boolean", ""},
        {"\"0011\" xor \"011\"",
         [&] {
             // The logical array operators need equal lengths; 4 against 3 is reported as a size
             // mismatch and the result is bad.
             return Op("\"xor\"", {Bits("0011"), Bits("011")});
         },
         "\"xor\"(bit_vector, bit_vector) bit_vector", 0, "bad",
         "Error: CSVHEX0019: Size mismatch (4 and 3) for binary operator xor\n"},
        {"not \"0110\"", [&] { return Op("\"not\"", {Bits("0110")}); },
         "\"not\"(bit_vector) bit_vector", 0, "\"1001\" : bit_vector", ""},
        {"\"1011\" srl 1",
         [&] {
             // srl shifts right and fills with '0': 1011 becomes 0101.
             return Op("\"srl\"", {Bits("1011"), Int(1)});
         },
         "\"srl\"(bit_vector, integer) bit_vector", 0, "\"0101\" : bit_vector", ""},
        {"\"1011\" sra 1",
         [&] {
             // sra fills with the leftmost element, so 1011 becomes 1101.
             return Op("\"sra\"", {Bits("1011"), Int(1)});
         },
         "\"sra\"(bit_vector, integer) bit_vector", 0, "\"1101\" : bit_vector", ""},
        {"\"1011\" sla 1",
         [&] {
             // sla fills with the rightmost element, so 1011 becomes 0111.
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
             // A shift of 9 is past the length 4, so every element is shifted out and all are '0'.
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
             // A rotation of 5 on 4 elements equals a rotation of 1, giving 0111, the same as rol
             // 1.
             return Op("\"rol\"", {Bits("1011"), Int(5)});
         },
         "\"rol\"(bit_vector, integer) bit_vector", 0, "\"0111\" : bit_vector", ""},
        {"\"1011\" sll -1",
         [&] {
             // A negative shift reverses the direction: sll -1 equals srl 1, giving 0101.
             return Op("\"sll\"", {Bits("1011"), Op("\"-\"", {Int(1)})});
         },
         "\"sll\"(bit_vector, integer) bit_vector", 0, "\"0101\" : bit_vector", ""},
        {"\"1011\" ror -1",
         [&] {
             // ror -1 equals rol 1, giving 0111.
             return Op("\"ror\"", {Bits("1011"), Op("\"-\"", {Int(1)})});
         },
         "\"ror\"(bit_vector, integer) bit_vector", 0, "\"0111\" : bit_vector", ""},
        {"\"1011\" ror integer'low",
         [&] {
             // -2147483648 is a multiple of the length 4, so the rotation leaves 1011 unchanged.
             return Op("\"ror\"", {Bits("1011"), Integer(INT_MIN)});
         },
         "\"ror\"(bit_vector, integer) bit_vector", 0, "\"1011\" : bit_vector", ""},
        {"\"\" sla 2",
         [&] {
             // Shifting an empty vector yields an empty vector, with no report.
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
             // '0' and '1' are both BIT and CHARACTER literals, so without a context "&" stays
             // open; the context given in this row picks bit_vector, and the next row picks
             // string.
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
             // The C string c"d holds one quote; printing doubles it, as VHDL string literals do.
             return Op("\"&\"", {Str("ab"), Str("c\"d")});
         },
         "\"&\"(string, string) string", 0, "\"abc\"\"d\" : string", ""},
        {"\"ab\" > \"a\"",
         [&] {
             // Strings compare element by element, and a proper prefix is smaller, so "ab" > "a".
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
             // The first elements decide: 'b' > 'a', so "b" > "ab" whatever the lengths.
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
             // Unlike xor, equality accepts unequal lengths: arrays of different lengths are
             // simply unequal.
             return Op("\"/=\"", {Bits("0011"), Bits("001")});
         },
         "\"/=\"(bit_vector, bit_vector) boolean", 0, "true : boolean", ""},
        {"NULL = NULL",
         [&] {
             // NULL has no type of its own; it is resolved here among TEXTIO's operators, where
             // the table expects LINE's "=".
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
        // Each builder makes a fresh tree, because ResolveAndFold folds and frees the one it is
        // given; a case with no context passes null.
        const Folded folded = ResolveAndFold(c.build(), c.context ? *c.context : nullptr);
        EXPECT_EQ(folded.bound, c.bound) << c.text;
        EXPECT_EQ(folded.universal, c.universal) << c.text;
        EXPECT_EQ(folded.result, c.result) << c.text;
        EXPECT_EQ(folded.reports, c.reports) << c.text;
    }
}

// LRM 93 7.5: universal_integer * universal_real, its mirror and universal_real /
// universal_integer are the only operators that mix the classes, and only of universal
// operands.
TEST_F(Folding, OnlyTheUniversalProductsAndQuotientMixIntegersAndReals)
{
    // A typed REAL literal, unlike Real(), which is universal.
    const auto typedReal = [] { return new CSRealLit(CSSymTable::RealType, 7.5); };
    const struct Case {
        const char *text;
        std::function<CSFunctionCall *()> build;
        const char *designator;
    } cases[] = {
        {"3 / 1.5",
         [&] {
             // universal_integer / universal_real is not among the mixed operators, so no "/"
             // matches.
             return Op("\"/\"", {Int(3), Real(1.5)});
         },
         "/"},
        {"2 ** 2.5",
         [&] {
             // No "**" takes a real exponent.
             return Op("\"**\"", {Int(2), Real(2.5)});
         },
         "**"},
        {"7.5 /= 3",
         [&] {
             // Relational operators never mix INTEGER and REAL operands.
             return Op("\"/=\"", {Real(7.5), Int(3)});
         },
         "/="},
        {"real'(7.5) / 3",
         [&] {
             // The mixed "/" needs both operands universal; a typed real numerator fails.
             return Op("\"/\"", {typedReal(), Int(3)});
         },
         "/"},
        {"7.5 / integer'(3)",
         [&] {
             // A typed integer divisor fails the mixed "/" in the same way.
             return Op("\"/\"", {Real(7.5), Integer(3)});
         },
         "/"},
        {"integer'(2) * 2.5",
         [&] {
             // The mixed "*" rejects a typed integer operand as well.
             return Op("\"*\"", {Integer(2), Real(2.5)});
         },
         "*"},
    };
    for (const Case &c : cases) {
        symkit::CapturedReports reports;
        // Every case must stay unbound and bad with exactly one profile-mismatch report naming the
        // designator without its quotes.
        std::unique_ptr<CSFunctionCall> call(c.build());
        EXPECT_EQ(Signature(call.get()), "unbound") << c.text;
        EXPECT_EQ(call->IsBad(), 1) << c.text;
        EXPECT_EQ(reports.Text(), std::string("Error: CSVHEX0004: Overloaded Operator '\"") +
                                      c.designator + "\"' does not match its parameter profile\n")
            << c.text;
    }
}

// ---------------------------------------------------------------------------------------
// Aggregate operands

// Aggregates of BIT values, records and the types they are matched to, declared in the
// test's region; calls of the region's own operators.
class AggregateFolding : public Folding {
protected:
    // Declares, in the test region, nibble as a constrained bit_vector indexed 0 to 3, and pair as
    // a record of two INTEGER fields.
    void SetUp() override
    {
        Folding::SetUp();
        nibble = new CSCArrayType(
            "nibble", &m_region, CSSymTable::Bit_vectorType, CSSymTable::BitType,
            treekit::IndexTypes({CSSymTable::NaturalType}),
            treekit::Ranges({treekit::IntegerRange(CSSymTable::NaturalType, 0, 3)}));
        pair = new CSRecordType("pair", &m_region, nullptr);
        // The fields get their own table, hung under the test region with AddChild, and each field
        // is declared in that table before it is added to pair.
        auto *fields = new CSSymTable(nullptr, nullptr);
        m_region.AddChild(fields);
        for (const char *name : {"x", "y"})
            pair->AddField(
                treekit::Declare(fields, new CSRecordField(name, CSSymTable::IntegerType)));
    }

    // An aggregate of these elements, matched to the type when one is given.
    CSAggregateExpr *Agg(std::initializer_list<CSAggElement *> elements, const CSType *type)
    {
        // Copies the list into a vector so that Agg and Vector share Matched.
        return Matched(std::vector<CSAggElement *>(elements), type);
    }
    // A positional aggregate of BIT values, one a character of bits.
    CSAggregateExpr *Vector(const char *bits, const CSType *type = nullptr)
    {
        std::vector<CSAggElement *> elements;
        // Each character becomes one positional BIT element: '1' gives Bit(1), and any other
        // character gives Bit(0).
        for (const char *bit = bits; *bit; ++bit)
            elements.push_back(new CSAggElement(Bit(*bit == '1')));
        return Matched(elements, type);
    }
    static CSAggregateExpr *Matched(const std::vector<CSAggElement *> &elements, const CSType *type)
    {
        // The aggregate starts from a null first element; the real elements are added afterwards
        // in order.
        auto *aggregate = new CSAggregateExpr(static_cast<CSAggElement *>(nullptr));
        for (CSAggElement *element : elements)
            aggregate->Add(element);
        // Without a type, the aggregate stays unmatched and the operator's resolution gives it
        // one; with a type, Match must succeed, or the test records a failure.
        if (type) {
            EXPECT_EQ(aggregate->Match(type, 1), 1);
        }
        return aggregate;
    }
    // A call of the operator of the region's types.
    CSFunctionCall *Local(const char *designator, std::initializer_list<CSExpr *> operands)
    {
        // Looks up in the test region, where the operators for nibble and pair are expected to be
        // found.
        return CallIn(&m_region, designator, operands);
    }

    CSCArrayType *nibble = nullptr; // bit_vector(0 TO 3)
    CSRecordType *pair = nullptr;   // RECORD x, y: integer
};

TEST_F(AggregateFolding, ArrayOperatorsFoldAggregates)
{
    struct Case {
        const char *text;
        std::function<CSFunctionCall *()> build;
        const char *result;
        const char *reports;
    } cases[] = {
        {"('0', '0', '1', '1') and \"0101\"",
         [&] {
             // An untyped positional aggregate, 0011, takes bit_vector from the "and" it is used
             // in, and "0011 and 0101" gives 0001.
             return Op("\"and\"", {Vector("0011"), Bits("0101")});
         },
         "\"0001\" : bit_vector", ""},
        {"nibble'('1', OTHERS => '0') xor nibble'(OTHERS => '1')",
         [&] {
             // nibble'('1', OTHERS => '0') is 1000 and the right operand is 1111, so xor gives
             // 0111.
             return Op("\"xor\"",
                       {Agg({new CSAggElement(Bit(1)), new CSAggElementOthers(Bit(0))}, nibble),
                        Agg({new CSAggElementOthers(Bit(1))}, nibble)});
         },
         "\"0111\" : bit_vector", ""},
        {"not nibble'(2 => '1', OTHERS => '0')",
         [&] {
             // Index 2 is '1' and the rest are '0', giving 0010, which not turns into 1101.
             return Op("\"not\"", {Agg({new CSAggElementChoice(Int(2), Bit(1)),
                                        new CSAggElementOthers(Bit(0))},
                                       nibble)});
         },
         "\"1101\" : bit_vector", ""},
        {"('1', '0', '1', '1') srl 1",
         [&] {
             return Op("\"srl\"", {Vector("1011"), Int(1)});
         },
         "\"0101\" : bit_vector", ""},
        {"('1', '0', '1', '1') rol -1",
         [&] {
             // rol -1 equals ror 1: 1011 becomes 1101.
             return Op("\"rol\"", {Vector("1011"), Op("\"-\"", {Int(1)})});
         },
         "\"1101\" : bit_vector", ""},
        {"bit_vector'('1', '0') & '1'",
         [&] {
             return Op("\"&\"", {Vector("10", CSSymTable::Bit_vectorType), Bit(1)});
         },
         "\"101\" : bit_vector", ""},
        {"('0', '1') < \"1\"",
         [&] {
             // 01 < 1 because '0' < '1' at the first element, before length matters.
             return Op("\"<\"", {Vector("01"), Bits("1")});
         },
         "true : boolean", ""},
        {"('1', '1') = \"11\"",
         [&] {
             return Op("\"=\"", {Vector("11"), Bits("11")});
         },
         "true : boolean", ""},
        {"nibble'(OTHERS => '0') = \"0000\"",
         [&] {
             // OTHERS is expanded to nibble's four elements before it is compared with 0000.
             return Op("\"=\"", {Agg({new CSAggElementOthers(Bit(0))}, nibble), Bits("0000")});
         },
         "true : boolean", ""},
        {"(OTHERS => '0') and \"01\" of an unconstrained type",
         [&] {
             // The aggregate is left unmatched and then given the unconstrained bit_vector
             // directly, so its OTHERS has no bounds; this is reported, and the call stays
             // unfolded.
             CSAggregateExpr *fill = Agg({new CSAggElementOthers(Bit(0))}, nullptr);
             fill->SetType(CSSymTable::Bit_vectorType);
             return Op("\"and\"", {fill, Bits("01")});
         },
         "((OTHERS => '0') and \"01\") : bit_vector",
         "Error: CSVHEX0038: OTHERS not allowed for unconstrained array parameters\n"},
        {"('0', '1') and \"011\"",
         [&] {
             // Two elements against three is reported as a size mismatch, the same rule as for
             // string literals.
             return Op("\"and\"", {Vector("01"), Bits("011")});
         },
         "bad", "Error: CSVHEX0019: Size mismatch (2 and 3) for binary operator and\n"},
    };
    for (const Case &c : cases) {
        const Folded folded = ResolveAndFold(c.build(), nullptr);
        EXPECT_EQ(folded.result, c.result) << c.text;
        EXPECT_EQ(folded.reports, c.reports) << c.text;
    }
}

TEST_F(AggregateFolding, RecordsCompareFieldByField)
{
    // Builds a positional (x, y) aggregate matched to pair; the two values are universal literals.
    auto record = [&](int x, int y) {
        return Agg({new CSAggElement(Int(x)), new CSAggElement(Int(y))}, pair);
    };
    struct Case {
        const char *text;
        std::function<CSFunctionCall *()> build;
        const char *result;
    } cases[] = {
        {"(1, 2) = (1, 2)",
         [&] {
             // The two records are equal only when every field is equal: (1, 2) against (1, 3)
             // differs in y, and (1, 2) against (2, 2) differs in x.
             return Local("\"=\"", {record(1, 2), record(1, 2)});
         },
         "true : boolean"},
        {"(1, 2) = (1, 3)",
         [&] {
             return Local("\"=\"", {record(1, 2), record(1, 3)});
         },
         "false : boolean"},
        {"(1, 2) /= (2, 2)",
         [&] {
             return Local("\"/=\"", {record(1, 2), record(2, 2)});
         },
         "true : boolean"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResolveAndFold(c.build(), nullptr).result, c.result) << c.text;
}

TEST_F(AggregateFolding, ConversionsOfAggregatesTakeTheTargetsBounds)
{
    // Wraps the operand in a conversion to the target, folds it, and returns the outcome, followed
    // by " / " and the reports when there are any.
    auto convert = [&](CSAggregateExpr *operand, const CSType *target) {
        CSExpr *expr = new CSTypeConversion(target, operand);
        symkit::CapturedReports reports;
        CSExpr::EVALStatic(expr);
        std::unique_ptr<CSExpr> owned(expr);
        return Outcome(expr) + (reports.Text().empty() ? "" : " / " + reports.Text());
    };
    // Named associations of an unconstrained type keep their choices; converted, the values
    // go left to right into the target's bounds.
    CSAggregateExpr *named =
        Agg({new CSAggElementChoice(Int(7), Bit(1)), new CSAggElementChoice(Int(4), Bit(1)),
             new CSAggElementChoice(Int(5), Bit(0)), new CSAggElementChoice(Int(6), Bit(1))},
            CSSymTable::Bit_vectorType);
    // The choices 4, 5, 6 and 7 carry 1, 0, 1 and 1 in index order; converted, they fill nibble's
    // 0 to 3 from left to right, giving 1011.
    EXPECT_EQ(convert(named, nibble), "\"1011\" : nibble");
    // OTHERS of a constrained operand is expanded first; a packed operand is unpacked.
    EXPECT_EQ(convert(Agg({new CSAggElementOthers(Bit(1))}, nibble), CSSymTable::Bit_vectorType),
              "\"1111\" : bit_vector");
    // The OTHERS operand expands to four '1' elements, and a matched positional bit_vector
    // converts to itself, keeping its length of 2.
    EXPECT_EQ(convert(Vector("10", CSSymTable::Bit_vectorType), CSSymTable::Bit_vectorType),
              "\"10\" : bit_vector");
    // A length the target cannot take is the match's error, and the conversion stays.
    EXPECT_NE(convert(Vector("10", CSSymTable::Bit_vectorType), nibble).find("CSVHEX0047"),
              std::string::npos);
}

TEST_F(AggregateFolding, ConstantsWithAggregateValuesFoldOnRequest)
{
    // The constant's value, ('1', OTHERS => '0'), is nibble-typed and must count as locally static
    // before folding is tried.
    auto *constant = Declare(new CSConstant("c", nibble));
    constant->SetDefaultValue(
        Agg({new CSAggElement(Bit(1)), new CSAggElementOthers(Bit(0))}, nibble));
    ASSERT_EQ(constant->IsLocallyStatic(), 1);
    for (int expand : {0, 1}) {
        // ExpandAggregates returns the previous setting, which is restored right after folding, so
        // the other tests keep their own setting.
        const int previous = CSNameExpr::ExpandAggregates(expand);
        CSExpr *expr = new CSNameExpr(constant);
        CSExpr::EVALStatic(expr);
        std::unique_ptr<CSExpr> owned(expr);
        CSNameExpr::ExpandAggregates(previous);
        // With expansion off, the name is not replaced by its aggregate value.
        if (!expand) {
            EXPECT_TRUE(expr->IsNameExpr());
            continue;
        }
        ASSERT_TRUE(expr->IsAggregate());
        const auto *value = static_cast<const CSAggregateExpr *>(expr);
        // Expanded, the value has no OTHERS left: indices 1 to 3 become explicit '0' elements, and
        // the type is fixed.
        EXPECT_EQ(value->HasOthers(), 0);
        EXPECT_EQ(value->IsTypeFixed(), 1);
        EXPECT_EQ(Printed(value), "('1', '0', '0', '0')");
        // The constant's own value is untouched.
        EXPECT_EQ(Printed(constant->GetDefaultValue()), "('1', OTHERS => '0')");
    }
    // 'IMAGE folds to a STRING aggregate.
    CSExpr *image =
        new CSAttrExpr(CSSymTable::StringType, CSSymTable::IntegerType, CSAttrImage, Int(12));
    // 12'IMAGE is folded into a STRING aggregate of the characters '1' and '2', which prints as a
    // string literal.
    CSExpr::EVALStatic(image);
    std::unique_ptr<CSExpr> ownedImage(image);
    ASSERT_TRUE(image->IsAggregate());
    EXPECT_EQ(static_cast<const CSAggregateExpr *>(image)->IsCharTypeString(), 1);
    EXPECT_EQ(Printed(image), "\"12\"");
}

} // namespace

// ---------------------------------------------------------------------------------------
// Ambiguity and the hiding of predefined operators

TEST_F(Folding, AnAmbiguousOperatorNamesBothCandidatesAndStaysUnfolded)
{
    // Captures the listing of candidate functions that is printed when overloading is ambiguous.
    CapturedOutput listing;
    // '1' and '0' are literals of BIT and of CHARACTER (LRM 93 10.5).
    const Folded folded = ResolveAndFold(Op("\"/=\"", {Bit(1), Bit(0)}), CSSymTable::BooleanType);
    EXPECT_EQ(folded.bound, "unbound");
    EXPECT_EQ(folded.result, "bad");
    EXPECT_EQ(folded.reports, "Error: CSVHEX0011: Function '\"/=\"': Cannot resolve overloading "
                              "because it is ambiguous\n");
    // The listing names the CHARACTER candidate first, then the BIT one, each marked with "--".
    EXPECT_EQ(listing.Text(), "    -- PURE FUNCTION \"/=\"(anonymous:IN character; anonymous:IN "
                              "character) RETURN boolean\n"
                              "    -- PURE FUNCTION \"/=\"(anonymous:IN bit; anonymous:IN bit) "
                              "RETURN boolean\n");
}

TEST_F(Folding, AUserEqualityHidesThePredefinedOneOnlyWhileDashExplicitIsSet)
{
    // Declares a user "=" on (integer, integer) returning BOOLEAN in the test region; it has the
    // same profile as the predefined one.
    callkit::Declarations decl(&m_region);
    CSFunctionName *userEquals = decl.Function(
        "\"=\"", CSSymTable::BooleanType,
        {decl.In("l", CSSymTable::IntegerType), decl.In("r", CSSymTable::IntegerType)});
    // Each call takes STANDARD's "=" homographs, adds the user function to that set, and calls it
    // with typed 1 and 2, so both homographs compete.
    auto equality = [&] {
        CSLookupResult found = PackageRegion("standard")->Lookup("\"=\"", 0);
        auto *set = static_cast<CSOverloadedSymbol *>(found.Release());
        set->Add(userEquals);
        return Call(set, {Integer(1), Integer(2)});
    };
    {
        // With the option set, the explicit declaration wins, and the call is bound to it and
        // printed with named associations.
        Setting<int> dashExplicit(CSGlobalOptionDashExplicit, 1);
        const Folded folded = ResolveAndFold(equality(), CSSymTable::BooleanType);
        EXPECT_EQ(folded.bound, "\"=\"(integer, integer) boolean");
        // Bound to the explicit function, which is not folded.
        EXPECT_EQ(folded.result, "\"=\"(l=>1, r=>2) : boolean");
        EXPECT_EQ(folded.reports, "");
    }
    // With the option clear, both homographs match the profile, so the call is ambiguous and bad.
    Setting<int> dashExplicit(CSGlobalOptionDashExplicit, 0);
    CapturedOutput listing;
    const Folded folded = ResolveAndFold(equality(), CSSymTable::BooleanType);
    EXPECT_EQ(folded.result, "bad");
    EXPECT_EQ(folded.reports, "Error: CSVHEX0011: Function '\"=\"': Cannot resolve overloading "
                              "because it is ambiguous\n");
    // In the listing, the predefined candidate carries "--" and the user-declared one does not.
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
        // While CSCompiling is set, TIME products and comparisons are not folded; they print as
        // the unfolded calls.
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
             // 3 fs * 2.5 = 7.5, which rounds to 10 fs; the next row gives -7.5, which rounds away
             // from zero to -10 fs.
             return Op("\"*\"", {Time(3), Real(2.5)});
         },
         "10 fs : time"},
        {[&] {
             return Op("\"*\"", {Time(-3), Real(2.5)});
         },
         "-10 fs : time"},
        {[&] {
             // 1.2 * 3 fs = 3.6, which rounds to the nearest multiple of 10, 0 fs.
             return Op("\"*\"", {Real(1.2), Time(3)});
         },
         "0 fs : time"},
        {[&] {
             return Op("\"/\"", {Time(12), Real(2.5)});
         },
         "10 fs : time"},
        {[&] {
             // 35 / 1 = 35, halfway between 30 and 40, which rounds away from zero to 40 fs.
             return Op("\"/\"", {Time(35), Int(1)});
         },
         "40 fs : time"},
        {[&] {
             // An integer product is kept exact: 35 * 1 and 7 * 5 both stay 35 fs, which is not a
             // multiple of 10.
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
    // x nand FALSE is decided by FALSE and folds to true; y and TRUE only reduces to y and is not
    // static.
    CSExpr *known = Op("\"nand\"", {SignalOf("x", CSSymTable::BooleanType), Bool(false)});
    CSExpr *kept = Op("\"and\"", {SignalOf("y", CSSymTable::BooleanType), Bool(true)});
    CSSymTable::CSLexerLineNum = nullptr;

    CSExprArray list;
    list.Add(sum);
    list.Add(known);
    // The array overload folds every element in place and returns 1 only when all of them became
    // static.
    EXPECT_EQ(CSExpr::EVALStatic(&list), 1);
    EXPECT_EQ(Outcome(list[0]), "3 : integer");
    EXPECT_EQ(Outcome(list[1]), "true : boolean");
    // The folded literals carry the line of the call they replaced, 42, rather than no line.
    EXPECT_EQ(list[0]->GetLineNo(), 42);
    EXPECT_EQ(list[1]->GetLineNo(), 42);

    list.Add(kept);
    // A single non-static element makes the array's result 0, while the earlier elements stay
    // folded.
    EXPECT_EQ(CSExpr::EVALStatic(&list), 0);
    EXPECT_EQ(Outcome(list[2]), "y : boolean");
    // A null array and a null expression both count as static.
    EXPECT_EQ(CSExpr::EVALStatic(static_cast<CSExprArray *>(nullptr)), 1);
    CSExpr *none = nullptr;
    EXPECT_EQ(CSExpr::EVALStatic(none), 1);
}

TEST_F(Folding, ModAndRemOfRealOperandsAreReportedAndStay)
{
    callkit::Declarations decl(&m_region);
    for (const char *designator : {"\"mod\"", "\"rem\""}) {
        // Declares a real mod and a real rem in the test region and calls each as a set of one, so
        // folding reaches real operands for these operators.
        CSFunctionName *op = decl.Operator(designator, CSSymTable::RealType, CSSymTable::RealType);
        const Folded folded =
            ResolveAndFold(Call(callkit::Set({op}), {Real(7.5), Real(2.0)}), nullptr);
        EXPECT_EQ(folded.result, "bad") << designator;
        EXPECT_EQ(folded.reports, std::string("Error: CSMATH0002: Operator ") + designator +
                                      " is not defined for REAL operands\n");
    }
}

// ---------------------------------------------------------------------------------------
// Random expression trees

// Well-typed random trees over STANDARD's operators: leaves are literals (extremes
// included) or, when asked, signals; each node is resolved as the analyser resolves it.
class RandomTrees {
public:
    // kKinds is the count of kinds; kCharacter serves only as an operand of "&" for strings and of
    // comparisons.
    enum Kind { kInteger, kReal, kTime, kBoolean, kBit, kBitVector, kString, kCharacter, kKinds };

    // A seeded generator makes the same sequence of trees on every run.
    RandomTrees(Folding &kit, unsigned seed) : m_kit(kit), m_random(seed) {}

    // The signals flag applies to the whole tree and is read by Leaf.
    CSExpr *Tree(Kind kind, int depth, bool signals)
    {
        m_signals = signals;
        return Make(kind, depth);
    }
    // Pick(kKinds - 1) leaves out kCharacter, the last kind before kKinds.
    Kind AnyKind() { return static_cast<Kind>(Pick(kKinds - 1)); } // a character is no root
    static CSType *TypeOf(Kind kind)
    {
        // Indexed by Kind, so this order must match the enum's order.
        CSType *const types[] = {CSSymTable::IntegerType, CSSymTable::RealType,
                                 CSSymTable::TimeType,    CSSymTable::BooleanType,
                                 CSSymTable::BitType,     CSSymTable::Bit_vectorType,
                                 CSSymTable::StringType,  CSSymTable::CharType};
        return types[kind];
    }

private:
    // Takes the generator's output modulo count; count must be positive.
    int Pick(int count) { return static_cast<int>(m_random() % static_cast<unsigned>(count)); }
    template <class T> T OneOf(std::initializer_list<T> values)
    {
        // Picks one value of the list using one draw of the generator.
        return values.begin()[Pick(values.size())];
    }

    CSExpr *Make(Kind kind, int depth)
    {
        // Stops at depth 0, or by a one-in-three chance before that, so trees are often shallower
        // than the depth asked for.
        if (depth == 0 || Pick(3) == 0)
            return Leaf(kind);
        // Decremented once here, so both operands of a node get the same remaining depth.
        --depth;
        switch (kind) {
        case kInteger:
            return Integer(depth);
        case kReal:
            return Real(depth);
        case kTime:
            return Time(depth);
        case kBoolean:
            return Boolean(depth);
        case kBit:
            return Logical(kBit, depth);
        case kBitVector:
            return BitVector(depth);
        case kString:
            return Concat(kString, kCharacter, depth);
        // kCharacter has no operators of its own here, so it always gets a leaf.
        default:
            return Leaf(kind);
        }
    }

    CSExpr *Op(const char *designator, std::initializer_list<CSExpr *> operands)
    {
        return m_kit.Op(designator, operands);
    }
    CSExpr *Binary(const char *designator, Kind left, Kind right, int depth)
    {
        // The left operand is made in its own statement, so the generator is always drawn for the
        // left operand before the right one.
        CSExpr *l = Make(left, depth);
        return Op(designator, {l, Make(right, depth)});
    }

    CSExpr *Integer(int depth)
    {
        switch (Pick(4)) {
        case 0:
            // Integer division and mod or rem by a zero leaf reach the division-by-zero reports.
            return Binary(OneOf({"\"+\"", "\"-\"", "\"*\"", "\"/\"", "\"mod\"", "\"rem\""}),
                          kInteger, kInteger, depth);
        case 1:
            return Op(OneOf({"\"-\"", "\"+\"", "\"abs\""}), {Make(kInteger, depth)});
        case 2: {
            // The base is drawn before the exponent, for the same fixed order of draws.
            CSExpr *base = Make(kInteger, depth);
            // The exponent is a universal literal from -2 to 33: negative values reach the
            // CSMATH0001 report, and large ones can overflow INTEGER.
            return Op("\"**\"", {base, m_kit.Int(Pick(36) - 2)});
        }
        default:
            // time / time yields an integer, as in the table.
            return Binary("\"/\"", kTime, kTime, depth);
        }
    }
    CSExpr *Real(int depth)
    {
        switch (Pick(4)) {
        case 0:
            return Binary(OneOf({"\"+\"", "\"-\"", "\"*\"", "\"/\""}), kReal, kReal, depth);
        case 1:
            return Op(OneOf({"\"-\"", "\"abs\""}), {Make(kReal, depth)});
        case 2: {
            CSExpr *base = Make(kReal, depth);
            // Real exponents run from -3 to 3, so negative powers of a real base are valid.
            return Op("\"**\"", {base, m_kit.Int(Pick(7) - 3)});
        }
        default:
            // Mixes integer and real, which resolves only when both operands are universal
            // literals, as the profile test shows; otherwise the tree reports.
            return Binary("\"*\"", kInteger, kReal, depth);
        }
    }
    CSExpr *Time(int depth)
    {
        switch (Pick(5)) {
        case 0:
            return Binary(OneOf({"\"+\"", "\"-\""}), kTime, kTime, depth);
        case 1:
            return Op(OneOf({"\"-\"", "\"abs\""}), {Make(kTime, depth)});
        case 2:
            // Scales a time by an integer or a real; the scalar stands on the right.
            return Binary(OneOf({"\"*\"", "\"/\""}), kTime, OneOf({kInteger, kReal}), depth);
        default:
            // The scalar stands on the left, and only "*" is drawn.
            return Binary("\"*\"", OneOf({kInteger, kReal}), kTime, depth);
        }
    }
    CSExpr *Boolean(int depth)
    {
        if (Pick(2))
            return Logical(kBoolean, depth);
        // Pick(kKinds) includes kCharacter, so comparisons also take character leaves; both
        // operands share one kind.
        const Kind operands = static_cast<Kind>(Pick(kKinds));
        return Binary(OneOf({"\"=\"", "\"/=\"", "\"<\"", "\"<=\"", "\">\"", "\">=\""}), operands,
                      operands, depth);
    }
    CSExpr *Logical(Kind kind, int depth)
    {
        // One tree in five takes "not"; the others take one of the six binary logical operators.
        if (Pick(5) == 0)
            return Op("\"not\"", {Make(kind, depth)});
        return Binary(OneOf({"\"and\"", "\"or\"", "\"xor\"", "\"nand\"", "\"nor\"", "\"xnor\""}),
                      kind, kind, depth);
    }
    CSExpr *BitVector(int depth)
    {
        switch (Pick(3)) {
        case 0:
            return Logical(kBitVector, depth);
        case 1: {
            // The vector is drawn before the shift amount; the amount may be any integer tree,
            // including the extremes.
            CSExpr *vector = Make(kBitVector, depth);
            return Op(OneOf({"\"sll\"", "\"srl\"", "\"sla\"", "\"sra\"", "\"rol\"", "\"ror\""}),
                      {vector, Make(kInteger, depth)});
        }
        default:
            return Concat(kBitVector, kBit, depth);
        }
    }
    CSExpr *Concat(Kind array, Kind element, int depth)
    {
        // Each side is independently the array or its element, so element & element occurs, which
        // needs the root's context to resolve.
        return Binary("\"&\"", OneOf({array, element}), OneOf({array, element}), depth);
    }

    CSExpr *Leaf(Kind kind)
    {
        // Only BOOLEAN and BIT leaves may become signals, one in four when signals are allowed,
        // named x or b.
        if (m_signals && (kind == kBoolean || kind == kBit) && Pick(4) == 0)
            return m_kit.SignalOf(kind == kBit ? "b" : "x", TypeOf(kind));
        switch (kind) {
        case kInteger: {
            // Includes INTEGER's extremes, and half of the literals are universal, half typed.
            const int value = OneOf({0, 1, -1, 3, -7, 100, INT_MAX, INT_MIN});
            return Pick(2) ? m_kit.Int(value) : m_kit.Integer(value);
        }
        case kReal:
            // 1e300 can overflow REAL in products and powers; -1e-300 comes close to zero.
            return m_kit.Real(OneOf({0.0, 1.5, -2.25, 3.0, 1e300, -1e-300}));
        case kTime:
            // Includes one hour in femtoseconds and the most negative count, so TIME arithmetic
            // can overflow.
            return m_kit.Time(OneOf<LONGLONG>({0, 1, -1, 1000, 3600000000000000000LL, LLONG_MIN}));
        case kBoolean:
            return m_kit.Bool(Pick(2));
        case kBit:
            return m_kit.Bit(Pick(2));
        case kCharacter:
            // Character leaves include a double quote, which exercises the doubling of quotes in
            // printed strings.
            return new CSEnumLit(CSSymTable::CharType, OneOf({'a', 'b', '"', '0'}));
        default:
            return Text(kind);
        }
    }
    CSExpr *Text(Kind kind)
    {
        // The length runs from 0 to 5, so empty vectors and strings occur.
        std::string text(static_cast<size_t>(Pick(6)), '0');
        for (char &c : text)
            c = kind == kBitVector ? OneOf({'0', '1'}) : OneOf({'a', 'b', '"', '0'});
        return kind == kBitVector ? m_kit.Bits(text.c_str()) : m_kit.Str(text.c_str());
    }

    Folding &m_kit;
    std::mt19937 m_random;
    bool m_signals = false;
};

TEST_F(Folding, RandomTreesEachFoldOrReport)
{
    // The fixed seed makes the counts below reproducible from run to run.
    RandomTrees trees(*this, 20261212);
    // Absorbs the candidate listings printed for ambiguous trees.
    CapturedOutput ambiguityListings;
    int folded = 0, reported = 0, partly = 0;
    for (int i = 0; i < 10000; ++i) {
        // Every fourth tree may read signals, and the depth cycles through 1 to 4.
        const bool signals = i % 4 == 0;
        const RandomTrees::Kind kind = trees.AnyKind();
        CSType *type = RandomTrees::TypeOf(kind);
        symkit::CapturedReports reports;
        std::unique_ptr<CSExpr> tree(trees.Tree(kind, 1 + i % 4, signals));
        SCOPED_TRACE(Printed(tree.get()));
        // A root call that resolution left open is finalized against the type of the kind asked
        // for, as a context would do.
        if (tree->IsFunctionCall() && !tree->IsBad() &&
            !static_cast<CSFunctionCall *>(tree.get())->IsFinalized())
            tree->FinalizeType(type);
        // Released so that EVALStatic can replace the node through the pointer; whatever node
        // comes back is owned again.
        CSExpr *expr = tree.release();
        const int isStatic = CSExpr::EVALStatic(expr);
        tree.reset(expr);
        // Only a literal that is not bad counts as folded.
        const bool literal = expr->IsLiteral() && !expr->IsBad();
        // Any report counts the tree as reported, whatever node folding left behind.
        if (!reports.Text().empty()) {
            ++reported;
        } else if (literal) {
            ++folded;
            EXPECT_EQ(isStatic, 1);
            // A folded literal must have the base type of the kind asked for the root.
            EXPECT_EQ(expr->GetBaseType(), type->GetBaseType()) << Outcome(expr);
        } else {
            // Only a tree that reads a signal may stay without a report.
            ASSERT_TRUE(signals) << Outcome(expr);
            EXPECT_EQ(isStatic, 0);
            ++partly;
        }
    }
    // Most trees fold, and every kind of outcome occurs.
    EXPECT_GT(folded, 5000);
    // Each outcome must occur often enough for the check to mean something across the 10000 trees.
    EXPECT_GT(reported, 100);
    EXPECT_GT(partly, 100);
}
