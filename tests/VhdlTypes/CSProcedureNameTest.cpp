// Subprogram names: operator ids, signatures, flags and their archive record.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ArchiveSupport.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"

namespace {

// The fixture also enters the operator designators.
class Subprograms : public treekit::RegionTest {};

TEST_F(Subprograms, AnOperatorFunctionCarriesTheIdOfItsDesignator)
{
    // A quoted operator designator gives that operator's id, for example "and" 0, "=" 6, "+" 18
    // and "not" 27. A plain name or a quoted string that is not an operator gives -1.
    const std::pair<const char *, int> cases[] = {
        {"\"+\"", 18},   {"\"=\"", 6},    {"\"and\"", 0}, {"\"**\"", 25},
        {"\"abs\"", 26}, {"\"not\"", 27}, {"f", -1},      {"\"f\"", -1},
    };
    for (const auto &[name, id] : cases)
        EXPECT_EQ(CSFunctionName(name, nullptr, 1, 0).GetOperator(), id) << name;
    EXPECT_EQ(CSProcedureName("p", nullptr, 0).GetOperator(), -1);
}

TEST_F(Subprograms, SignaturesFollowTheFormalsAndTheReturnType)
{
    CSProcedureName procedure("p", nullptr, 0);
    // An empty formal list and no return type leave a procedure without a signature. A procedure
    // with no list at all has no formal at position 0.
    procedure.SetFormals(new CSFormalParams);
    EXPECT_EQ(procedure.GetSignature(), nullptr) << "no formals, no return type";
    EXPECT_EQ(CSProcedureName("q", nullptr, 0).GetFormal(0), nullptr) << "no list";

    CSFunctionName function("f", nullptr, 1, 0);
    EXPECT_EQ(function.GetSignature(), nullptr);
    // The signature takes the base type of the return type, here integer, while GetReturnType
    // keeps natural. With no formals the signature has no argument types.
    function.SetReturnType(std.natural);
    ASSERT_NE(function.GetSignature(), nullptr);
    EXPECT_EQ(function.GetSignature()->GetArgTypes(), nullptr);
    EXPECT_EQ(function.GetSignature()->GetReturnType(), std.integer);
    EXPECT_EQ(function.GetReturnType(), std.natural);

    auto *formal = static_cast<CSName *>(m_region.Add(new CSConstantParam("x", std.bit)));
    auto *formals = new CSFormalParams;
    formals->Add(new CSFormalParam(formal));
    // Installing the list marks each formal as a subprogram parameter. The signature then prints
    // its argument types before RETURN.
    function.SetFormals(formals);
    EXPECT_EQ(formal->IsSubprogParam(), 1);
    EXPECT_EQ(function.GetFormal(0), formal);
    std::ostringstream out;
    function.GetSignature()->PrintVhdl(out, 0);
    EXPECT_EQ(out.str(), "[bit RETURN integer]");
}

TEST_F(Subprograms, FlagsCounterAndResultLocation)
{
    // A function built with 0 as its third argument is impure. Its counter starts at 1.
    CSFunctionName impure("now", nullptr, 0, 0);
    EXPECT_EQ(impure.IsImpure(), 1);
    EXPECT_EQ(impure.IsImplicit(), 0);
    EXPECT_EQ(impure.GetCount(), 1);
    // Four increments bring the counter from 1 through 5, which is 1 modulo 4.
    for (int i = 0; i < 4; ++i)
        impure.IncCount();
    EXPECT_EQ(impure.GetCount(), 1) << "the counter runs modulo 4";
    // HasWait with an argument sets or clears the mark. Without an argument it reads the mark.
    impure.HasWait(1);
    EXPECT_EQ(impure.HasWait(), 1);
    impure.HasWait(0);
    EXPECT_EQ(impure.HasWait(), 0);
    EXPECT_EQ(impure.GetElabUnit(), -1);

    // With elaboration unit 7, real and time return in slot -2 of that unit, and integer and
    // boolean in slot -1.
    const std::pair<CSType *, int> results[] = {
        {std.real, -2}, {std.time, -2}, {std.integer, -1}, {std.boolean, -1}};
    for (const auto &[type, slot] : results) {
        CSFunctionName function("f", nullptr, 1, 0);
        function.SetElabUnit(7);
        function.SetReturnType(type);
        EXPECT_EQ(function.GetReturnLoc(), CSEId(7, slot)) << type->GetNameStr();
    }
}

TEST_F(Subprograms, APredefinedOperationPrintsAsAComment)
{
    // Built with 1 as its last argument, this equality prints behind "-- ". The impure function
    // prints plainly, indented four spaces for indent 1.
    CSFunctionName equal("\"=\"", nullptr, 1, 1);
    equal.SetReturnType(std.boolean);
    CSFunctionName impure("now", nullptr, 0, 0);
    impure.SetReturnType(std.time);
    std::ostringstream out;
    equal.PrintVhdl(out, 0);
    impure.PrintVhdl(out, 1);
    EXPECT_EQ(out.str(), "-- PURE FUNCTION \"=\" RETURN boolean;\n"
                         "    IMPURE FUNCTION now RETURN time;\n");
}

TEST_F(Subprograms, FlagsAndOperatorSurviveTheArchive)
{
    CSProcedureName procedure("p", nullptr, 1);
    procedure.HasWait(1);
    procedure.MakeOuterReference();
    // One increment brings the counter from 1 to 2, and the record keeps that value.
    procedure.IncCount();
    const std::string bytes =
        symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(&procedure); });
    CSProcedureName *read = nullptr;
    korvantest::LoadFromBytes<CSArchive>(bytes, [&](CSArchive &ar) { ar >> read; });
    std::unique_ptr<CSProcedureName> owned(read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->HasWait(), 1);
    EXPECT_EQ(read->HasOuterReference(), 1);
    EXPECT_EQ(read->IsImplicit(), 1);
    EXPECT_EQ(read->IsImpure(), 0);
    EXPECT_EQ(read->GetCount(), 2);
    EXPECT_EQ(read->GetOperator(), -1);
    EXPECT_EQ(read->IsSubprogram(), 1);

    // The record ends with the flag byte, the operator byte and the null body. An operator
    // id indexes the evaluators of the predefined operators: one past them is refused.
    std::string corrupt = bytes;
    // The operator byte sits 3 bytes from the end. The value 28 must make the read throw.
    corrupt[corrupt.size() - 3] = 28;
    EXPECT_THROW(korvantest::LoadFromBytes<CSArchive>(corrupt,
                                                      [&](CSArchive &ar) {
                                                          CSProcedureName *p = nullptr;
                                                          ar >> p;
                                                          // Deletes whatever a read that does not throw
                                                          // returns, so that case leaks nothing.
                                                          delete p;
                                                      }),
                 CArchiveException);
}

} // namespace
