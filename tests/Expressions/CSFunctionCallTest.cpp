// Calls over the test kit's types: the profile fit with each of its reports, pruning of
// the candidates and the hiding of predefined operators, resolution by context, binding
// (formals recorded, defaults, formal order, OPEN, object classes), the universal rules,
// staticness, printing, copies and the acceleration-id cache.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "CallKit.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSNameExpr.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlTypes/CSAttrName.h"
#include "VhdlTypes/CSFormalParams.h"

namespace {

using callkit::Actuals;
using callkit::CapturedOutput;
using callkit::Named;
using callkit::Positional;
using callkit::Printed;
using callkit::ScannerAt;
using callkit::Set;
using treekit::KitEnum;
using treekit::KitInt;
using treekit::KitRef;
using treekit::KitScalarType;
using treekit::KitText;

// Fixture for every test here: it saves the symbol table's boolean type, the three mixing
// operators for universal integers and reals, and the explicit option, so that a test may change
// them freely and the next test starts from the same globals.
class Calls : public treekit::RegionTest {
protected:
    Calls()
        : m_savedBoolean(CSSymTable::BooleanType), m_savedIntReal(CSSymTable::UMultIntReal),
          m_savedRealInt(CSSymTable::UMultRealInt), m_savedDivide(CSSymTable::UDivRealInt),
          m_savedExplicit(CSGlobalOptionDashExplicit)
    {
        // Points the global boolean type at the boolean of the kit's standard types, so any
        // resolution code that reads the global sees the same type the tests declare their
        // operators with.
        CSSymTable::BooleanType = std.boolean;
    }
    // Restores every saved global, including the mixing operators that only one test sets, because
    // each test builds a new fixture and must not see another test's values.
    ~Calls() override
    {
        CSSymTable::BooleanType = m_savedBoolean;
        CSSymTable::UMultIntReal = m_savedIntReal;
        CSSymTable::UMultRealInt = m_savedRealInt;
        CSSymTable::UDivRealInt = m_savedDivide;
        CSGlobalOptionDashExplicit = m_savedExplicit;
    }

    // A call owned by the test.
    CSFunctionCall *Call(CSOverloadedSymbol *set, CSActualParams *actuals)
    {
        // Keeping the call in m_calls ties its lifetime to the fixture: the returned raw pointer
        // stays valid for the whole test body and is deleted after it.
        m_calls.emplace_back(new CSFunctionCall(set, actuals));
        return m_calls.back().get();
    }
    // Binds the fixture's region into callkit::Named, so a test passes only the formal's name and
    // the actual.
    CSActualParamBase *NamedAs(const char *formal, CSExpr *actual)
    {
        return Named(&m_region, formal, actual);
    }
    // A literal of the kit's INTEGER type; it is typed, not universal, unless a test calls
    // SetUniversal(1) on it.
    KitInt *Int(int value) { return new KitInt(std.integer, value); }

    // Declaration helper over m_region: every function, operator, formal and object the tests make
    // is declared in that one region, which the duplication tests copy.
    callkit::Declarations decl{&m_region};
    // Owns each call made through Call; the operand calls built by hand in later tests are not
    // listed here.
    std::vector<std::unique_ptr<CSFunctionCall>> m_calls;

private:
    // Saved copies of the globals the destructor puts back; each is read once in the constructor's
    // initializer list.
    CSType *m_savedBoolean;
    CSFunctionName *m_savedIntReal;
    CSFunctionName *m_savedRealInt;
    CSFunctionName *m_savedDivide;
    int m_savedExplicit;
};

// ---------------------------------------------------------------------------------------
// The profile fit of a single candidate, with its reports

TEST_F(Calls, ASingleCandidateReportsWhyItsProfileDoesNotFit)
{
    // f needs an INTEGER and then a BOOLEAN, so a second integer actual, a misnamed formal or a
    // missing formal each break its profile in a distinct way.
    CSFunctionName *f =
        decl.Function("f", std.integer, {decl.In("a", std.integer), decl.In("b", std.boolean)});
    // g takes exactly one formal, so two positional actuals overflow it.
    CSFunctionName *g = decl.Function("g", std.integer, {decl.In("a", std.integer)});
    // A predefined operator, which the code treats as an implicit subprogram that accepts no named
    // association.
    CSFunctionName *plus = decl.Operator("\"+\"", std.integer, std.integer);
    // One row per misfit: the callee, a builder for its actuals and the exact report expected once
    // the call resolves.
    struct Case {
        const char *what;
        CSFunctionName *callee;
        // The actuals are built by a lambda so each list is made fresh inside the loop, after that
        // case's report capture has begun.
        std::function<CSActualParams *()> actuals;
        const char *report;
    } cases[] = {
        {"too many", g,
         [&] {
             return Actuals({Positional(Int(1)), Positional(Int(2))});
         },
         "CSVHEX0005: Subprogram 'g'. Expecting 1 args, got 2 args"},
        {"positional of another type", f,
         [&] {
             return Actuals({Positional(Int(1)), Positional(Int(2))});
         },
         "CSVHEX0006: Subprogram 'f'. Arg. 2 is not of type 'boolean'"},
        {"named for a predefined operator", plus,
         [&] {
             // The second operand is named "r", which is refused for an implicit subprogram
             // whatever name it carries.
             return Actuals({Positional(Int(1)), NamedAs("r", Int(2))});
         },
         "CSVHEX0007: Subprogram '\"+\"': Named associations not allowed for implicit "
         "subprograms"},
        {"named of another type", f,
         [&] {
             return Actuals({Positional(Int(1)), NamedAs("b", Int(2))});
         },
         "CSVHEX0008: Subprogram 'f'. Type mismatch for formal 'b'"},
        {"no such formal", f,
         [&] {
             return Actuals({Positional(Int(1)), NamedAs("c", Int(2))});
         },
         "CSVHEX0009: Subprogram 'f'. Invalid formal parameter name 'c'"},
        {"a formal left out", f, [&] { return Actuals({Positional(Int(1))}); },
         "CSVHEX0010: Subprogram 'f'. Insufficient number of params"},
        {"a formal twice", f,
         [&] {
             // The positional actual already fills 'a', so naming 'a' again assigns it twice.
             return Actuals({Positional(Int(1)), NamedAs("a", Int(2))});
         },
         "CSVHEX0040: Subprogram 'f'. Formal parameter 'a' is being assigned multiple times"},
    };
    // Each case captures its own reports, so the text holds only the report of that case.
    for (const Case &c : cases) {
        symkit::CapturedReports reports;
        CSFunctionCall *call = Call(Set({c.callee}), c.actuals());
        // With a single candidate the reason for the misfit is reported at once, without waiting
        // for a context type.
        call->ResolveType();
        // The reporter adds the "Error: " prefix and the trailing newline to each message.
        EXPECT_EQ(reports.Text(), std::string("Error: ") + c.report + "\n") << c.what;
        EXPECT_EQ(call->IsBad(), 1) << c.what;
        // A call made bad is also left unbound.
        EXPECT_EQ(call->IsFinalized(), 0) << c.what;
    }
}

TEST_F(Calls, SeveralCandidatesThatDoNotFitReportTheDesignatorOnce)
{
    // The two f candidates take BOOLEAN and BIT, and an integer literal fits neither.
    CSFunctionName *f1 = decl.Function("f", std.integer, {decl.In("a", std.boolean)});
    CSFunctionName *f2 = decl.Function("f", std.integer, {decl.In("a", std.bit)});
    // The operator candidates are of BOOLEAN and BIT, so two integer operands fit neither; the
    // report then calls the designator an Operator rather than a Subprogram.
    CSFunctionName *p1 = decl.Operator("\"+\"", std.boolean, std.boolean);
    CSFunctionName *p2 = decl.Operator("\"+\"", std.bit, std.bit);
    symkit::CapturedReports reports;
    // With more than one candidate only the generic CSVHEX0004 is given, not the reason of each
    // candidate.
    CSFunctionCall *call = Call(Set({f1, f2}), Actuals({Positional(Int(1))}));
    call->ResolveType();
    CSFunctionCall *sum = Call(Set({p1, p2}), Actuals({Positional(Int(1)), Positional(Int(2))}));
    sum->ResolveType();
    EXPECT_EQ(reports.Text(),
              "Error: CSVHEX0004: Overloaded Subprogram 'f' does not match its parameter profile\n"
              "Error: CSVHEX0004: Overloaded Operator '\"+\"' does not match its parameter "
              "profile\n");
    EXPECT_EQ(call->IsBad(), 1);
    // Every candidate was pruned, so none is left.
    EXPECT_EQ(call->GetSize(), 0);
    // Reported once: a later resolution of the erroneous call says nothing.
    call->ResolveType();
    call->FinalizeType(std.integer);
    // The first report line is 82 characters long and the second's code starts at offset 89, so a
    // search from offset 100 finds a CSVHEX0004 only if a third report was added.
    EXPECT_EQ(reports.Text().find("CSVHEX0004", 100), std::string::npos);
}

TEST_F(Calls, AnErroneousActualMakesTheCallErroneousWithoutReport)
{
    CSFunctionName *f = decl.Function("f", std.integer, {decl.In("a", std.integer)});
    KitInt *bad = Int(1);
    // The actual is marked bad before the call is built, as if it had failed on its own.
    bad->MakeBad();
    symkit::CapturedReports reports;
    CSFunctionCall *call = Call(Set({f}), Actuals({Positional(bad)}));
    call->ResolveType();
    EXPECT_EQ(call->IsBad(), 1);
    // The call takes on the actual's badness but adds no report of its own.
    EXPECT_EQ(reports.Text(), "");
}

// ---------------------------------------------------------------------------------------
// Pruning, hiding and context

TEST_F(Calls, TheCandidateWhoseProfileFitsIsBound)
{
    // The two candidates differ in their formal's type and in their result type, so the TRUE
    // actual alone decides between them.
    CSFunctionName *onInteger = decl.Function("f", std.boolean, {decl.In("a", std.integer)});
    CSFunctionName *onBoolean = decl.Function("f", std.integer, {decl.In("a", std.boolean)});
    symkit::CapturedReports reports;
    CSFunctionCall *call =
        Call(Set({onInteger, onBoolean}), Actuals({Positional(new KitEnum(std.True))}));
    // Before resolution both candidates are still held.
    EXPECT_EQ(call->GetSize(), 2);
    call->ResolveType();
    EXPECT_EQ(reports.Text(), "");
    EXPECT_EQ(call->IsFinalized(), 1);
    // Binding moves the chosen candidate into the subprogram name: GetOverloadedSymbol(0) still
    // answers it, while GetSize counts no remaining candidates.
    EXPECT_EQ(call->GetSubprogramName(), onBoolean);
    EXPECT_EQ(call->GetOverloadedSymbol(0), onBoolean);
    EXPECT_EQ(call->GetSize(), 0);
    EXPECT_EQ(call->GetType(), std.integer);
    EXPECT_EQ(call->GetParam(0)->GetName(), onBoolean->GetFormal(0)) << "the formal is recorded";
    // A bound call prints by formal name, using the formal symbol recorded in its parameter.
    EXPECT_EQ(Printed(call), "f(a=>true)");
    // Binding is final.
    call->ResolveType();
    // With 1 as its second argument this call would bind the remaining candidate; on a call
    // already bound it changes nothing.
    call->RemoveFunctionName(0, 1);
    EXPECT_EQ(call->GetSubprogramName(), onBoolean);
}

// Typed operands that are names settle candidates by the base types of their formals
// alone: a subtype's operator still fits, a literal operand still decides by its own
// rules, and when none fits the designator is reported as for any other misfit.
TEST_F(Calls, TypedNameOperandsFitByBaseTypeAndOtherOperandsStillDecide)
{
    KitScalarType *small = treekit::MakeIntegerSubtype(&m_region, "small", std.integer, 0, 9, 1);
    CSFunctionName *plusBit = decl.Operator("\"+\"", std.bit, std.bit);
    CSFunctionName *plusSmall = decl.Operator("\"+\"", small, small);
    CSFunctionName *plusBoolean =
        decl.Function("\"+\"", std.integer, {decl.In("l", std.integer), decl.In("r", std.boolean)});
    CSName *count = decl.Variable("count", std.integer, CSModeIn);
    CSName *flag = decl.Variable("flag", std.boolean, CSModeIn);
    symkit::CapturedReports reports;

    // count is INTEGER: plusBit is refused; plusSmall fits because the base of its formals is
    // INTEGER; plusBoolean is refused because it wants a BOOLEAN second operand and gets the
    // literal 2. So plusSmall is the only candidate left.
    CSFunctionCall *sum = Call(Set({plusBit, plusSmall, plusBoolean}),
                               Actuals({Positional(new KitRef(count)), Positional(Int(2))}));
    sum->ResolveType();
    EXPECT_EQ(sum->GetSubprogramName(), plusSmall);
    // INTEGER and then BOOLEAN fits plusBoolean alone, whatever the order of the set.
    CSFunctionCall *mixed =
        Call(Set({plusBoolean, plusSmall, plusBit}),
             Actuals({Positional(new KitRef(count)), Positional(new KitRef(flag))}));
    mixed->ResolveType();
    EXPECT_EQ(mixed->GetSubprogramName(), plusBoolean);
    EXPECT_EQ(reports.Text(), "");

    // A BOOLEAN first operand is refused by plusSmall, and plusBoolean wants an INTEGER first, so
    // nothing fits.
    CSFunctionCall *none = Call(Set({plusSmall, plusBoolean}),
                                Actuals({Positional(new KitRef(flag)), Positional(Int(2))}));
    none->ResolveType();
    EXPECT_EQ(none->IsBad(), 1);
    EXPECT_EQ(reports.Text(), "Error: CSVHEX0004: Overloaded Operator '\"+\"' does not match "
                              "its parameter profile\n");
}

// Operands that are calls resolved before the operator (leaves first) settle candidates by
// their base types as names do, unless the call is universal: that one converts to any
// type of its class, and a call of a subtype's function fits its base type's operator.
TEST_F(Calls, ResolvedCallOperandsFitByBaseTypeUnlessUniversal)
{
    KitScalarType *small = treekit::MakeIntegerSubtype(&m_region, "small", std.integer, 0, 9, 1);
    // A null base makes count a type of its own, not a subtype of INTEGER, so its operator and
    // INTEGER's are separate candidates.
    KitScalarType *count = treekit::MakeIntegerSubtype(&m_region, "count", nullptr, 0, 99, 1);
    CSFunctionName *plusInteger = decl.Operator("\"+\"", std.integer, std.integer);
    CSFunctionName *plusCount = decl.Operator("\"+\"", count, count);
    CSFunctionName *plusBit = decl.Operator("\"+\"", std.bit, std.bit);
    CSFunctionName *plusSmall = decl.Operator("\"+\"", small, small);
    CSFunctionName *smallOf = decl.Function("f", small, {decl.In("a", std.bit)});
    CSName *tally = decl.Variable("tally", count, CSModeIn);
    CSName *flag = decl.Variable("flag", std.bit, CSModeIn);
    auto universal = [&](int value) {
        KitInt *literal = Int(value);
        literal->SetUniversal(1);
        return literal;
    };
    // An operand call, resolved as the finishing pass does before the operator; the
    // operator's call owns it.
    auto resolved = [](CSOverloadedSymbol *set, CSActualParams *actuals) {
        auto *call = new CSFunctionCall(set, actuals);
        call->ResolveType();
        return call;
    };
    symkit::CapturedReports reports;

    struct Case {
        const char *what;
        CSExpr *left;
        CSExpr *right;
        // A null bound also means the row expects the call to be marked bad.
        CSFunctionName *bound; // null: no candidate fits
    };
    const Case cases[] = {
        {"a universal sum converts to count",
         resolved(Set({plusSmall, plusInteger}),
                  Actuals({Positional(universal(1)), Positional(universal(2))})),
         new KitRef(tally), plusCount},
        {"a call of a subtype fits its base type's operator",
         resolved(Set({smallOf}), Actuals({Positional(new KitRef(flag))})), Int(3), plusInteger},
        {"a typed sum of count fits only count's operator",
         resolved(Set({plusCount, plusInteger}),
                  Actuals({Positional(new KitRef(tally)), Positional(new KitRef(tally))})),
         new KitRef(tally), plusCount},
        {"a call of bit fits no integer operator",
         resolved(Set({plusBit}),
                  Actuals({Positional(new KitRef(flag)), Positional(new KitRef(flag))})),
         Int(3), nullptr},
    };
    // All rows share one report capture, so the single report expected afterwards comes from the
    // last row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSFunctionCall *sum = Call(Set({plusBit, plusCount, plusInteger}),
                                   Actuals({Positional(c.left), Positional(c.right)}));
        sum->ResolveType();
        EXPECT_EQ(sum->GetSubprogramName(), c.bound);
        EXPECT_EQ(sum->IsBad(), c.bound ? 0 : 1);
    }
    EXPECT_EQ(reports.Text(), "Error: CSVHEX0004: Overloaded Operator '\"+\"' does not match "
                              "its parameter profile\n");
}

// A subprogram keeps its leading formals' base types for resolution: they follow a list set
// anew, and a copy made while its region is duplicated has formals of the copied types.
TEST_F(Calls, TheLeadingFormalBasesKeptForResolutionFollowTheList)
{
    CSFunctionName *onInteger = decl.Function("f", std.integer, {decl.In("a", std.integer)});
    CSFunctionName *onBoolean = decl.Function("f", std.integer, {decl.In("a", std.boolean)});
    CSName *count = decl.Variable("count", std.integer, CSModeIn);
    CSName *flag = decl.Variable("flag", std.boolean, CSModeIn);
    symkit::CapturedReports reports;
    // Returns the bound callee, or null when the call stayed unbound because of a misfit or an
    // ambiguity.
    auto bound = [&](CSFunctionName *first, CSFunctionName *second, CSName *operand) {
        CSFunctionCall *call =
            Call(Set({first, second}), Actuals({Positional(new KitRef(operand))}));
        call->ResolveType();
        return call->GetSubprogramName();
    };
    EXPECT_EQ(bound(onInteger, onBoolean, count), onInteger);
    EXPECT_EQ(bound(onInteger, onBoolean, flag), onBoolean);

    // Duplicating the region sets up the mapping that CSMapWhileDuplicating answers from; the
    // lookups must come before DupDone ends the duplication.
    std::unique_ptr<CSSymTable> table(m_region.Dup(nullptr, nullptr));
    auto *integerCopy = CSMapWhileDuplicating(onInteger);
    auto *booleanCopy = CSMapWhileDuplicating(onBoolean);
    auto *countCopy = CSMapWhileDuplicating(count);
    CSSymTable::DupDone();
    ASSERT_NE(integerCopy, onInteger);
    // The copies bind among themselves, so the copied formals carry the copied region's INTEGER.
    EXPECT_EQ(bound(integerCopy, booleanCopy, countCopy), integerCopy);

    EXPECT_EQ(reports.Text(), "");

    // The integer function now takes a BOOLEAN: a count fits neither, a flag both.
    std::unique_ptr<CSFormalParams> integerFormals(onInteger->GetFormals());
    // From here both functions take a BOOLEAN and return INTEGER, so their profiles are the same.
    onInteger->SetFormals(onBoolean->GetFormals()->Dup());
    EXPECT_EQ(bound(onBoolean, onInteger, count), nullptr);
    EXPECT_EQ(reports.Text(), "Error: CSVHEX0004: Overloaded Subprogram 'f' does not match its "
                              "parameter profile\n");
    // Both candidates fit a flag and both return INTEGER, so without a context type the call stays
    // unbound.
    EXPECT_EQ(bound(onInteger, onBoolean, flag), nullptr) << "ambiguous without context";
}

// LRM 93 10.3: a user "=" of a type hides the predefined one of the same profile, unless
// strict rules are asked for.
TEST_F(Calls, AUserOperatorHidesThePredefinedOneUnlessStrict)
{
    // The predefined "=" on BIT returning BOOLEAN has the same profile as the user's "=" on the
    // next line.
    CSFunctionName *predefined = decl.Operator("\"=\"", std.bit, std.boolean);
    CSFunctionName *user =
        decl.Function("\"=\"", std.boolean, {decl.In("l", std.bit), decl.In("r", std.bit)});
    // Refused by its operands' type: the hiding takes place among the candidates that fit.
    CSFunctionName *unfit = decl.Operator("\"=\"", std.integer, std.boolean);
    // Every placement of the three candidates is tried, so the outcome cannot depend on the order
    // of the set.
    const std::vector<std::vector<CSSymbol *>> orders = {
        {predefined, user},        {user, predefined},        {unfit, predefined, user},
        {user, unfit, predefined}, {predefined, unfit, user}, {user, predefined, unfit},
    };
    // With the option at 1 the user operator is expected to be bound; with 0 both candidates stay
    // and the context must settle them.
    for (int dashExplicit : {1, 0}) {
        CSGlobalOptionDashExplicit = dashExplicit;
        for (size_t order = 0; order < orders.size(); ++order) {
            symkit::CapturedReports reports;
            CapturedOutput listing;
            // The set is built from its first member and then extended with Add, which keeps the
            // order given in the row.
            CSOverloadedSymbol *set = Set({orders[order][0]});
            for (size_t i = 1; i < orders[order].size(); ++i)
                set->Add(orders[order][i]);
            CSFunctionCall *call = Call(set, Actuals({Positional(new KitEnum(std.bit0)),
                                                      Positional(new KitEnum(std.bit1))}));
            call->ResolveType();
            if (dashExplicit) {
                EXPECT_EQ(call->GetSubprogramName(), user) << order;
                EXPECT_EQ(Printed(call), "\"=\"(l=>'0', r=>'1')")
                    << "a user operator prints by name";
                EXPECT_EQ(reports.Text(), "");
                continue;
            }
            EXPECT_EQ(call->IsFinalized(), 0) << "two functions wait for the context";
            EXPECT_EQ(call->GetSize(), 2);
            // A second argument of 0 makes Match a trial: it answers without binding and without
            // reporting.
            EXPECT_EQ(call->Match(std.boolean, 0), 0) << "ambiguous in trial";
            EXPECT_EQ(call->IsBad(), 0) << "a trial reports nothing";
            EXPECT_EQ(reports.Text(), "");
            // Finalizing against BOOLEAN still leaves two candidates, so the ambiguity is reported
            // now.
            call->FinalizeType(std.boolean);
            EXPECT_EQ(call->IsBad(), 1);
            EXPECT_EQ(reports.Text(), "Error: CSVHEX0011: Function '\"=\"': Cannot resolve "
                                      "overloading because it is ambiguous\n");
            // Both candidates are named, the predefined one as a comment.
            const std::string listed = listing.Text();
            // In the listing the predefined candidate is marked with the "--" prefix and its
            // formals are anonymous.
            EXPECT_NE(listed.find("-- PURE FUNCTION \"=\"(anonymous:IN bit; anonymous:IN bit) "
                                  "RETURN boolean"),
                      std::string::npos)
                << listed;
            EXPECT_NE(listed.find("    PURE FUNCTION \"=\"(l:IN bit; r:IN bit) RETURN boolean"),
                      std::string::npos)
                << listed;
        }
    }
}

TEST_F(Calls, TheContextChoosesAmongFunctionsOfDifferentResults)
{
    // Both candidates take a BIT and differ only in their result type, so only the context can
    // choose.
    CSFunctionName *toInteger = decl.Function("f", std.integer, {decl.In("a", std.bit)});
    CSFunctionName *toBoolean = decl.Function("f", std.boolean, {decl.In("a", std.bit)});
    CSFunctionCall *call =
        Call(Set({toInteger, toBoolean}), Actuals({Positional(new KitEnum(std.bit1))}));
    call->ResolveType();
    EXPECT_EQ(call->GetSize(), 2);
    // REAL is neither result type, so the trial fails.
    EXPECT_EQ(call->Match(std.real, 0), 0);
    // NATURAL is a subtype of INTEGER, so the INTEGER candidate accepts it.
    EXPECT_EQ(call->Match(std.natural, 0), 1) << "a subtype of a candidate's result";
    EXPECT_EQ(call->IsFinalized(), 0) << "a trial does not bind";
    call->FinalizeType(std.boolean);
    EXPECT_EQ(call->GetSubprogramName(), toBoolean);
    EXPECT_EQ(call->GetType(), std.boolean);
    EXPECT_EQ(call->Match(std.boolean, 1), 1) << "a typed call matches its base type";
    EXPECT_EQ(call->Match(std.integer, 1), 0);
}

TEST_F(Calls, TwoProceduresOfOneProfileAreReportedAtOnce)
{
    // The two procedures differ only in the name of their formal, so one INTEGER actual fits both
    // with the same profile.
    CSProcedureName *p1 = decl.Procedure("p", {decl.In("a", std.integer)});
    CSProcedureName *p2 = decl.Procedure("p", {decl.In("b", std.integer)});
    symkit::CapturedReports reports;
    CapturedOutput listing;
    CSFunctionCall *call;
    {
        ScannerAt scanner(12);
        call = Call(Set({p1, p2}), Actuals({Positional(Int(1))}));
    }
    call->ResolveType();
    EXPECT_EQ(call->IsBad(), 1);
    EXPECT_EQ(reports.Text(),
              "Error: CSVHEX0018: (line 12): Procedure 'p': Multiple matches with same argument "
              "profile\n");
    // Both conflicting procedures are listed after the report.
    EXPECT_EQ(listing.Text(), "    PROCEDURE p(a:IN integer)\n    PROCEDURE p(b:IN integer)\n");
}

TEST_F(Calls, RemovingCandidatesBindsTheLastOne)
{
    CSFunctionName *f1 = decl.Function("f", std.integer, {decl.In("a", std.integer)});
    CSFunctionName *f2 = decl.Function("f", std.boolean, {decl.In("a", std.integer)});
    CSFunctionName *f3 = decl.Function("f", std.bit, {decl.In("a", std.integer)});
    CSFunctionCall *call = Call(Set({f1, f2, f3}), Actuals({Positional(Int(4))}));
    // Removes the candidate at index 1 without binding, leaving two candidates.
    call->RemoveFunctionName(1, 0);
    EXPECT_EQ(call->GetSize(), 2);
    call->RemoveFunctionNames(f1);
    EXPECT_EQ(call->GetSize(), 1);
    EXPECT_EQ(call->IsFinalized(), 0);
    call->RemoveFunctionNames(f1);
    EXPECT_EQ(call->GetSize(), 1) << "nothing else to remove";
    // After the removals one candidate remains; passing 1 binds f1 and records its formal.
    call->RemoveFunctionName(0, 1);
    EXPECT_EQ(call->GetSubprogramName(), f1);
    EXPECT_EQ(call->GetParam(0)->GetName(), f1->GetFormal(0));
    // With one parameter that is not OPEN, HasSingleNonOpenParam answers that parameter's actual.
    EXPECT_EQ(call->HasSingleNonOpenParam(), call->GetParam(0)->GetActual());
}

// ---------------------------------------------------------------------------------------
// Binding

TEST_F(Calls, NamedAssociationsEndInFormalOrderAndDefaultsFillTheRest)
{
    CSName *a = decl.In("a", std.integer);
    // b and d carry defaults of 20 and 40, so a call may leave them out.
    CSName *b = decl.In("b", std.integer, Int(20));
    CSName *c = decl.In("c", std.integer);
    CSName *d = decl.In("d", std.integer, Int(40));
    CSFunctionName *f = decl.Function("f", std.integer, {a, b, c, d});
    CSFunctionCall *call;
    {
        ScannerAt scanner(7);
        // The named actuals are given in the order c, a; binding must reorder them to the order of
        // the formals and add b and d.
        call = Call(Set({f}), Actuals({NamedAs("c", Int(3)), NamedAs("a", Int(1))}));
    }
    call->ResolveType();
    ASSERT_EQ(call->GetSubprogramName(), f);
    ASSERT_EQ(call->GetNumParams(), 4);
    // The actuals are printed in formal order, with the defaults filled in.
    EXPECT_EQ(Printed(call), "f(a=>1, b=>20, c=>3, d=>40)");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(call->GetParam(i)->GetName(), f->GetFormal(i)) << i;
    // A default is a copy, placed at the call.
    EXPECT_NE(call->GetParam(1)->GetActual(), b->GetDefaultValue());
    EXPECT_EQ(call->GetParam(1)->GetActual()->GetLineNo(), 7);

    // Positional, then named in order, then a default at the end.
    CSFunctionCall *inOrder =
        Call(Set({f}), Actuals({Positional(Int(1)), Positional(Int(2)), NamedAs("c", Int(3))}));
    inOrder->ResolveType();
    EXPECT_EQ(Printed(inOrder), "f(a=>1, b=>2, c=>3, d=>40)");
}

TEST_F(Calls, ACallWithoutAssociationsGetsAListOfDefaults)
{
    CSFunctionName *f = decl.Function("f", std.integer, {decl.In("a", std.integer, Int(5))});
    CSFunctionName *none = decl.Function("g", std.integer, {});
    // A null actual list: binding builds the list from the defaults.
    CSFunctionCall *call = Call(Set({f}), nullptr);
    call->ResolveType();
    EXPECT_EQ(Printed(call), "f(a=>5)");
    CSFunctionCall *plain = Call(Set({none}), nullptr);
    plain->ResolveType();
    EXPECT_EQ(plain->GetSubprogramName(), none);
    EXPECT_EQ(plain->GetNumParams(), 0);
    // A call with no parameters prints as its bare name, without parentheses.
    EXPECT_EQ(Printed(plain), "g");
}

TEST_F(Calls, OpenTakesTheDefaultOrIsReportedAtTheScannersLine)
{
    // Every kind of formal that OPEN can meet: with a default, without one, SIGNAL, FILE, scalar
    // OUT and composite INOUT.
    CSName *withDefault = decl.In("d", std.integer, Int(9));
    CSName *noDefault = decl.In("n", std.integer);
    CSName *signal = decl.Signal("s", std.bit);
    CSName *file = decl.File("f", std.text);
    CSName *scalarOut = decl.Variable("v", std.integer, CSModeOut);
    CSName *compositeOut = decl.Variable("w", std.string, CSModeInout);
    CSProcedureName *p =
        decl.Procedure("p", {withDefault, noDefault, signal, file, scalarOut, compositeOut});
    CSSymTable::CSLexerFileName = "t.vhd";
    symkit::CapturedReports reports;
    CSFunctionCall *call =
        Call(Set({p}), Actuals({Positional(nullptr), Positional(nullptr), Positional(nullptr),
                                Positional(nullptr), Positional(nullptr), Positional(nullptr)}));
    {
        ScannerAt scanner(31);
        call->ResolveType();
    }
    CSSymTable::CSLexerFileName = nullptr;
    // Only reports are given: the call is still bound.
    EXPECT_EQ(call->GetSubprogramName(), p) << "the call still binds";
    EXPECT_EQ(reports.Text(),
              "Error: CSVHEX0067: t.vhd: (line 31): Parameter 'n' with no default value cannot "
              "be left OPEN\n"
              "Error: CSVHEX0063: t.vhd: (line 31): SIGNAL class parameter 's' cannot be left "
              "OPEN\n"
              "Error: CSVHEX0063: t.vhd: (line 31): FILE class parameter 'f' cannot be left "
              "OPEN\n"
              "Error: CSVHEX0066: t.vhd: (line 31): Limitation: Non-Composite parameter 'w' of "
              "mode OUT/INOUT cannot be left OPEN\n");
    ASSERT_NE(call->GetParam(0)->GetActual(), nullptr);
    EXPECT_EQ(call->GetParam(0)->GetActual()->GetLineNo(), 31) << "the default at the scanner";
    // The scalar OUT formal is neither reported nor given a value.
    EXPECT_EQ(call->GetParam(4)->GetActual(), nullptr) << "a scalar OUT formal stays OPEN";
    EXPECT_EQ(Printed(call), "p(d=>9, n=>OPEN, s=>OPEN, f=>OPEN, v=>OPEN, w=>OPEN)");
}

// LRM 93 2.1.1.2: an actual of a SIGNAL, FILE or VARIABLE formal is an object of that class.
TEST_F(Calls, AnActualOfAnotherObjectClassIsReportedAndTheCallStillBinds)
{
    CSName *signal = decl.Signal("s", std.bit);
    CSName *file = decl.File("f", std.text);
    CSName *variable = decl.Variable("v", std.integer, CSModeInout);
    CSProcedureName *p = decl.Procedure("p", {signal, file, variable});
    symkit::CapturedReports reports;
    // None of the actuals is an object: a BIT literal, a text literal and an integer literal, so
    // each formal's class is reported.
    CSFunctionCall *call =
        Call(Set({p}), Actuals({Positional(new KitEnum(std.bit1)),
                                Positional(new KitText(std.text, "\"log\"")), Positional(Int(3))}));
    call->ResolveType();
    EXPECT_EQ(call->GetSubprogramName(), p);
    EXPECT_EQ(reports.Text(),
              "Error: CSVHEX0064: SIGNAL class parameter 's' must be associated with a SIGNAL\n"
              "Error: CSVHEX0064: FILE class parameter 'f' must be associated with a FILE\n"
              "Error: CSVHEX0064: VARIABLE class parameter 'v' must be associated with a "
              "VARIABLE\n");
}

// ---------------------------------------------------------------------------------------
// Universal operands (LRM 93 7.3.5)

TEST_F(Calls, PredefinedOperatorsOfUniversalOperandsAreChosen)
{
    KitScalarType *small = treekit::MakeIntegerSubtype(&m_region, "small", std.integer, 0, 9, 1);
    CSFunctionName *plusSmall = decl.Operator("\"+\"", small, small);
    CSFunctionName *plusInteger = decl.Operator("\"+\"", std.integer, std.integer);
    CSFunctionName *userPlus =
        decl.Function("\"+\"", std.integer, {decl.In("l", std.integer), decl.In("r", std.boolean)});
    CSFunctionName *equalInteger = decl.Operator("\"=\"", std.integer, std.boolean);
    CSFunctionName *userEqual =
        decl.Function("\"=\"", std.bit, {decl.In("l", std.integer), decl.In("r", std.integer)});
    auto universal = [&](int value) {
        KitInt *literal = Int(value);
        literal->SetUniversal(1);
        return literal;
    };
    // Two predefined "+" fit (one of them only by its base type): the last of them stays
    // and the result is universal.
    CSFunctionCall *sum = Call(Set({plusSmall, plusInteger, userPlus}),
                               Actuals({Positional(universal(1)), Positional(universal(2))}));
    sum->ResolveType();
    EXPECT_EQ(sum->GetSubprogramName(), plusInteger);
    EXPECT_EQ(sum->IsUniversal(), 1);
    // The universal result takes the context's type: after matching small, the call's type is
    // small.
    EXPECT_EQ(sum->Match(small, 1), 1) << "a universal integer takes any integer type";
    EXPECT_EQ(sum->GetType(), small);
    EXPECT_EQ(Printed(sum), "(1 + 2)");

    // Of relational operators the predefined ones returning BOOLEAN stay, and a declared
    // one returning another type, for the context to choose (b := 1 = 1 with b a BIT).
    CSFunctionCall *equal = Call(Set({userEqual, equalInteger}),
                                 Actuals({Positional(universal(1)), Positional(universal(1))}));
    equal->ResolveType();
    EXPECT_EQ(equal->GetSize(), 2);
    EXPECT_EQ(equal->IsUniversal(), 0);
    // The copy is made before Match, so the original and the copy can each be settled by a
    // different context.
    std::unique_ptr<CSFunctionCall> bitEqual(static_cast<CSFunctionCall *>(equal->Dup()));
    EXPECT_EQ(equal->Match(std.boolean, 1), 1);
    EXPECT_EQ(equal->GetSubprogramName(), equalInteger);
    EXPECT_EQ(bitEqual->Match(std.bit, 1), 1);
    EXPECT_EQ(bitEqual->GetSubprogramName(), userEqual);

    // A declared "+" of another result type stays beside the universal predefined one: the
    // context takes the predefined one for any integer type, the declared one for its own.
    CSFunctionName *tagPlus =
        decl.Function("\"+\"", std.bit, {decl.In("l", std.integer), decl.In("r", std.integer)});
    // Of the two predefined "+" only plusInteger stays, beside tagPlus, which has another result
    // type, so two candidates are left.
    CSFunctionCall *either = Call(Set({plusSmall, tagPlus, plusInteger}),
                                  Actuals({Positional(universal(3)), Positional(universal(4))}));
    either->ResolveType();
    EXPECT_EQ(either->GetSize(), 2);
    EXPECT_EQ(either->IsUniversal(), 1);
    std::unique_ptr<CSFunctionCall> tagged(static_cast<CSFunctionCall *>(either->Dup()));
    EXPECT_EQ(either->Match(small, 1), 1);
    EXPECT_EQ(either->GetSubprogramName(), plusInteger);
    EXPECT_EQ(either->GetType(), small);
    EXPECT_EQ(tagged->Match(std.bit, 1), 1);
    EXPECT_EQ(tagged->GetSubprogramName(), tagPlus);
    // Settled on the declared operator, the call takes that operator's BIT result and is no longer
    // universal.
    EXPECT_EQ(tagged->IsUniversal(), 0);

    // A typed first operand is no case for the rules: both stay for the context.
    CSFunctionCall *typed = Call(Set({plusInteger, plusSmall}),
                                 Actuals({Positional(Int(1)), Positional(universal(2))}));
    typed->ResolveType();
    EXPECT_EQ(typed->GetSize(), 2);
    EXPECT_EQ(typed->IsUniversal(), 0);
}

TEST_F(Calls, UniversalIntegersAndRealsMixThroughStandardsHiddenOperators)
{
    CSFunctionName *intReal =
        decl.Function("\"*\"", std.real, {decl.In("", std.integer), decl.In("", std.real)}, true);
    CSFunctionName *realInt =
        decl.Function("\"*\"", std.real, {decl.In("", std.real), decl.In("", std.integer)}, true);
    CSFunctionName *realByInt =
        decl.Function("\"/\"", std.real, {decl.In("", std.real), decl.In("", std.integer)}, true);
    // Installs the mixing operators that the resolution looks for; the fixture's destructor
    // restores the previous ones.
    CSSymTable::UMultIntReal = intReal;
    CSSymTable::UMultRealInt = realInt;
    CSSymTable::UDivRealInt = realByInt;
    CSFunctionName *timesInteger = decl.Operator("\"*\"", std.integer, std.integer);
    CSFunctionName *timesReal = decl.Operator("\"*\"", std.real, std.real);
    CSFunctionName *divideInteger = decl.Operator("\"/\"", std.integer, std.integer);
    CSFunctionName *divideReal = decl.Operator("\"/\"", std.real, std.real);
    // Marks a literal universal and returns it, so that each lambda call yields a fresh operand.
    auto universal = [](CSExpr *literal) {
        literal->SetUniversal(1);
        return literal;
    };
    auto integer = [&] { return universal(Int(2)); };
    auto real = [&] { return universal(new KitText(std.real, "2.5")); };
    const struct Case {
        const char *what;
        CSFunctionName *ofInteger, *ofReal;
        std::function<CSExpr *()> left, right;
        CSFunctionName *bound;
    } cases[] = {
        {"integer * real", timesInteger, timesReal, integer, real, intReal},
        {"real * integer", timesInteger, timesReal, real, integer, realInt},
        {"real / integer", divideInteger, divideReal, real, integer, realByInt},
        {"integer / real", divideInteger, divideReal, integer, real, nullptr},
    };
    for (const Case &c : cases) {
        symkit::CapturedReports reports;
        CSFunctionCall *call = Call(Set({c.ofInteger, c.ofReal}),
                                    Actuals({Positional(c.left()), Positional(c.right())}));
        call->ResolveType();
        EXPECT_EQ(call->GetSubprogramName(), c.bound) << c.what;
        EXPECT_EQ(call->IsUniversal(), c.bound ? 1 : 0) << c.what;
        // The call reports exactly when it stays unbound.
        EXPECT_EQ(reports.Text().empty(), c.bound != nullptr) << c.what;
    }
}

TEST_F(Calls, APhysicalQuotientOfOneTypeIsAUniversalInteger)
{
    // The predefined "/" takes two TIME operands and gives an INTEGER; the hidden scale operator
    // wants an INTEGER divisor and is refused for a TIME one.
    CSFunctionName *divide = decl.Operator("\"/\"", std.time, std.integer);
    CSFunctionName *scale =
        decl.Function("\"/\"", std.time, {decl.In("", std.time), decl.In("", std.integer)}, true);
    KitText *t1 = new KitText(std.time, "10 ns");
    KitText *t2 = new KitText(std.time, "2 ns");
    CSFunctionCall *ratio = Call(Set({divide, scale}), Actuals({Positional(t1), Positional(t2)}));
    ratio->ResolveType();
    EXPECT_EQ(ratio->GetSubprogramName(), divide);
    // The quotient of two values of the same physical type is a universal integer.
    EXPECT_EQ(ratio->IsUniversal(), 1);
    EXPECT_EQ(Printed(ratio), "(10 ns / 2 ns)");
}

// ---------------------------------------------------------------------------------------
// Staticness, walking, copies

TEST_F(Calls, StaticnessFollowsTheCalleeAndTheActuals)
{
    CSFunctionName *predefined = decl.Operator("\"-\"", std.integer, std.integer, 1);
    CSFunctionName *pure = decl.Function("f", std.integer, {decl.In("a", std.integer)});
    CSFunctionName *impure =
        decl.Function("g", std.integer, {decl.In("a", std.integer)}, false, false);
    // Static when the callee is predefined and its actual is a literal; only globally static for
    // the pure function; not static at all for the impure one, or when the actual names a
    // function.
    struct Case {
        CSFunctionName *callee;
        bool literal;
        int globally;
        int locally;
    } cases[] = {
        {predefined, true, 1, 1},
        {pure, true, 1, 0},
        {impure, true, 0, 0},
        {predefined, false, 0, 0},
    };
    for (const Case &c : cases) {
        // For a non-literal row the actual is a name of the function pure, not a literal.
        CSExpr *actual = c.literal ? static_cast<CSExpr *>(Int(3)) : new KitRef(pure);
        CSFunctionCall *call = Call(Set({c.callee}), Actuals({Positional(actual)}));
        // The name node has no type of its own; setting INTEGER lets it fit the formal.
        if (!c.literal)
            call->GetParam(0)->GetActual()->SetType(std.integer);
        call->ResolveType();
        ASSERT_EQ(call->IsFinalized(), 1);
        EXPECT_EQ(call->IsGloballyStatic(), c.globally) << Printed(call);
        EXPECT_EQ(call->IsLocallyStatic(), c.locally) << Printed(call);
    }
    // An unbound call with two candidates is not globally static.
    CSFunctionCall *unresolved = Call(Set({pure, impure}), nullptr);
    EXPECT_EQ(unresolved->IsGloballyStatic(), 0);
    EXPECT_EQ(Printed(unresolved), "f") << "a set prints its name";
}

TEST_F(Calls, APredefinedOperatorsValueIsRangeCheckedAsItsClass)
{
    // A call of a predefined operator ranges over its class: stored into a subtype of a
    // user integer type it needs a check; a user function's value has its declared type.
    KitScalarType *count = treekit::MakeIntegerSubtype(&m_region, "count", nullptr, 0, 9, 1);
    KitScalarType *digit = treekit::MakeIntegerSubtype(&m_region, "digit", count, 0, 9, 1);
    CSFunctionName *plus = decl.Operator("\"+\"", count, count);
    CSFunctionName *user = decl.Function("next", digit, {decl.In("a", count)});
    CSFunctionCall *sum = Call(
        Set({plus}), Actuals({Positional(new KitInt(count, 1)), Positional(new KitInt(count, 2))}));
    sum->ResolveType();
    CSFunctionCall *next = Call(Set({user}), Actuals({Positional(new KitInt(count, 1))}));
    next->ResolveType();
    // The predefined "+" ranges over the whole of count, so storing its value into digit needs a
    // check; next already returns digit, so it does not.
    EXPECT_EQ(digit->NeedSubTypeCheck(sum), 1);
    EXPECT_EQ(digit->NeedSubTypeCheck(next), 0);
}

TEST_F(Calls, APredefinedModByANonNegativeDivisorIsCheckedOnlyWhereTheTargetMissesARemainder)
{
    // x mod c lies in 0 to c - 1 when c is a positive literal or an object of a subtype of no
    // negative value up to c; any other divisor, REM or a user's "mod" ranges as before.
    KitScalarType *count = treekit::MakeIntegerSubtype(&m_region, "count", nullptr, -99, 99, 1);
    KitScalarType *digit = treekit::MakeIntegerSubtype(&m_region, "digit", count, 0, 9, 1);
    KitScalarType *low = treekit::MakeIntegerSubtype(&m_region, "low", count, 0, 4, 1);
    KitScalarType *high = treekit::MakeIntegerSubtype(&m_region, "high", count, 1, 9, 1);
    KitScalarType *upTo10 = treekit::MakeIntegerSubtype(&m_region, "up_to_10", count, 0, 10, 1);
    KitScalarType *from10 = treekit::MakeIntegerSubtype(&m_region, "from_10", count, 10, 0, -1);
    KitScalarType *signedTen = treekit::MakeIntegerSubtype(&m_region, "signed", count, -1, 9, 1);
    CSFunctionName *mod = decl.Operator("\"mod\"", count, count);
    CSFunctionName *rem = decl.Operator("\"rem\"", count, count);
    CSFunctionName *user =
        decl.Function("\"mod\"", count, {decl.In("a", count), decl.In("b", count)});
    auto literal = [&](int value) { return new KitInt(count, value); };
    // An object divisor: a name of a fresh formal "d" of the given subtype.
    auto object = [&](CSType *type) { return new CSNameExpr(decl.In("d", type)); };
    struct Case {
        const char *what;
        const CSType *target;
        CSFunctionName *op;
        CSExpr *divisor;
        int check;
    } cases[] = {
        {"mod 10 into 0 to 9", digit, mod, literal(10), 0},
        {"mod 5 into 0 to 4", low, mod, literal(5), 0},
        {"mod 1 into 0 to 4", low, mod, literal(1), 0},
        {"mod 10 into 0 to 4", low, mod, literal(10), 1},
        {"mod 5 into 1 to 9", high, mod, literal(5), 1},
        {"mod -3 into 0 to 9", digit, mod, literal(-3), 1},
        {"mod 0 into 0 to 9", digit, mod, literal(0), 1},
        {"mod an object of 1 to 9 into 0 to 9", digit, mod, object(high), 0},
        {"mod an object of 0 to 10 into 0 to 9", digit, mod, object(upTo10), 0},
        {"mod an object of 10 downto 0 into 0 to 9", digit, mod, object(from10), 0},
        {"mod an object of 0 to 10 into 0 to 4", low, mod, object(upTo10), 1},
        {"mod an object of -1 to 9 into 0 to 9", digit, mod, object(signedTen), 1},
        {"mod an object of all of its type", digit, mod, object(count), 1},
        {"rem 10 into 0 to 9", digit, rem, literal(10), 1},
        {"a user's mod 10 into 0 to 9", digit, user, literal(10), 1},
    };
    for (const Case &c : cases) {
        CSFunctionCall *call = Call(
            Set({c.op}), Actuals({Positional(literal(37)), Positional(c.divisor)}));
        call->ResolveType();
        EXPECT_EQ(c.target->NeedSubTypeCheck(call), c.check) << c.what;
    }
}

TEST_F(Calls, ACopyKeepsTheCandidatesOrMapsTheCalleeDuringADuplication)
{
    CSFunctionName *f1 = decl.Function("f", std.integer, {decl.In("a", std.integer)});
    CSFunctionName *f2 = decl.Function("f", std.boolean, {decl.In("a", std.integer)});
    CSFunctionCall *unresolved = Call(Set({f1, f2}), Actuals({Positional(Int(1))}));
    // A copy of an unbound call holds its own copy of the candidate set.
    std::unique_ptr<CSExpr> copy(unresolved->Dup());
    auto *copied = static_cast<CSFunctionCall *>(copy.get());
    EXPECT_EQ(copied->GetSize(), 2);
    EXPECT_NE(copied->GetOverloadedSymbol(0), nullptr);
    unresolved->FinalizeType(std.integer);
    EXPECT_EQ(copied->GetSize(), 2) << "the copy has a set of its own";

    std::unique_ptr<CSSymTable> table(m_region.Dup(nullptr, nullptr));
    // A copy made while the region is being duplicated maps the bound callee, its formal and the
    // result type to their copies in the new region; DupDone must follow the copy.
    std::unique_ptr<CSExpr> mapped(unresolved->Dup());
    CSSymTable::DupDone();
    auto *bound = static_cast<CSFunctionCall *>(mapped.get());
    ASSERT_NE(bound->GetSubprogramName(), nullptr);
    EXPECT_NE(bound->GetSubprogramName(), f1);
    EXPECT_EQ(bound->GetSubprogramName()->GetFormal(0), bound->GetParam(0)->GetName());
    EXPECT_EQ(bound->GetType(), table->LookupHere("integer"));
}

// A bound call leaves its callee alone when it goes: a region deletes its symbols in
// declaration order, so a function whose body calls an earlier one of the region goes after
// its callee (the sanitizers see a read of the freed callee).
TEST_F(Calls, ABoundCallOutlivesItsCallee)
{
    // A callee outside the region, owned by the test.
    auto *callee = new CSFunctionName("g", nullptr, 1, 0);
    callee->SetReturnType(std.integer);
    // This call is built directly on a callee, not on a set of candidates.
    auto *bound = new CSFunctionCall(callee, nullptr);
    CSFunctionName *f = decl.Function("f", std.integer, {decl.In("a", std.integer)});
    auto *resolved = new CSFunctionCall(Set({f}), Actuals({Positional(Int(1))}));
    resolved->ResolveType();
    ASSERT_EQ(resolved->GetSubprogramName(), f);
    std::unique_ptr<CSExpr> copy(resolved->Dup());
    // The callee goes before the call bound to it, so the call's deletion must not read the
    // callee.
    delete callee;
    delete bound;
    delete resolved;
    // The copy still refers to f, which lives on in the region.
    EXPECT_EQ(static_cast<CSFunctionCall *>(copy.get())->GetSubprogramName(), f);
}

// A name node that reads a signal: it contributes itself to a sensitivity list.
class ReadsSignal : public KitRef {
public:
    explicit ReadsSignal(CSSymbol *symbol) : KitRef(symbol) {}
    // Adds a duplicate of itself to the list, so the list's size counts the actuals whose
    // sensitivity was taken.
    void ExtractSensitivity(CSExprArray *out) const override { out->Add(Dup()); }
};

TEST_F(Calls, TheActualsOfOutFormalsAreNotRead)
{
    CSProcedureName *p = decl.Procedure(
        "p", {decl.In("a", std.integer), decl.Variable("b", std.integer, CSModeOut)});
    auto *read = new ReadsSignal(p);
    auto *written = new ReadsSignal(p);
    read->SetType(std.integer);
    written->SetType(std.integer);
    CSFunctionCall *call = Call(Set({p}), Actuals({Positional(read), Positional(written)}));
    CSExprArray sensitivity;
    call->ExtractSensitivity(&sensitivity);
    // Before binding no formal's mode is known, so both actuals are taken.
    EXPECT_EQ(sensitivity.GetSize(), 2) << "before binding no formal is known";
    CSExprArray bound;
    symkit::CapturedReports reports; // the node is no variable
    call->ResolveType();
    // After binding the actual of the OUT formal is skipped, leaving the one actual that is read.
    call->ExtractSensitivity(&bound);
    EXPECT_EQ(bound.GetSize(), 1);
}

// ---------------------------------------------------------------------------------------
// Acceleration ids

TEST_F(Calls, AccelerationIdsComeFromTheBuiltinAttributeAndAreCachedPerSubprogram)
{
    // A builtin attribute of INTEGER type whose value is read as the acceleration id; the global
    // is saved here and put back at the end of this test, not by the fixture.
    auto *builtin = Declare(new CSAttrName("builtin_attr", std.integer));
    CSAttrName *saved = CSSymTable::Builtin;
    CSSymTable::Builtin = builtin;
    CSFunctionName *accelerated = decl.Function("and_table", std.bit, {decl.In("a", std.bit)});
    CSFunctionName *plain = decl.Function("or_table", std.bit, {decl.In("a", std.bit)});
    // Attaches the attribute with the value 0x30005 to accelerated only.
    auto *spec =
        new CSAttrStore(builtin, accelerated, new KitInt(std.integer, 0x30005), CSTagFunction);
    m_region.AddAttr(spec);
    EXPECT_EQ(CSFunctionCall::GetAccelMap(accelerated, CSTagFunction), 0x30005);
    EXPECT_EQ(CSFunctionCall::GetAccelMap(plain, CSTagFunction), -1);
    EXPECT_EQ(CSFunctionCall::GetAccelMap(plain, CSTagFunction), -1) << "-1 is not cached";
    spec->SetTarget(plain);
    // accelerated still answers 0x30005 from the cache, although the spec now targets plain.
    EXPECT_EQ(CSFunctionCall::GetAccelMap(accelerated, CSTagFunction), 0x30005) << "cached";
    CSFunctionCall::ClearAccelMap();
    // The cache is empty after the clear and the spec no longer targets accelerated, so the answer
    // is -1.
    EXPECT_EQ(CSFunctionCall::GetAccelMap(accelerated, CSTagFunction), -1) << "asked again";
    EXPECT_EQ(CSFunctionCall::GetAccelMap(plain, CSTagFunction), 0x30005);

    // A subprogram made later at the address of a freed one does not inherit its id.
    alignas(CSFunctionName) unsigned char storage[sizeof(CSFunctionName)];
    auto *freed = new (storage) CSFunctionName("freed", nullptr, 1, 0);
    freed->SetSymOwner(&m_region);
    spec->SetTarget(freed);
    // This lookup caches the value for the first subprogram at that address.
    EXPECT_EQ(CSFunctionCall::GetAccelMap(freed, CSTagFunction), 0x30005);
    // The spec is moved back to plain before the subprogram it targeted is destroyed.
    spec->SetTarget(plain);
    freed->~CSFunctionName();
    auto *successor = new (storage) CSFunctionName("successor", nullptr, 1, 0);
    successor->SetSymOwner(&m_region);
    // The new subprogram at the same address gets -1, not the value cached for the one before.
    EXPECT_EQ(CSFunctionCall::GetAccelMap(successor, CSTagFunction), -1);
    successor->~CSFunctionName();
    // Clears the cache so that no entry for this stack storage outlives the test.
    CSFunctionCall::ClearAccelMap();
    CSSymTable::Builtin = saved;
}

} // namespace
