// Bound calls saved in a package by one process and read back by another: a call whose
// associations were written positional, named out of order and OPEN (stored in the
// compact form), and one with a formal part (stored in full).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CallKit.h"
#include "Common/CSGlobals.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSReadIni.h"
#include "VhdlTypes/CSConstant.h"

namespace {

using callkit::Actuals;
using callkit::Named;
using callkit::Positional;
using callkit::Printed;
using callkit::Set;
using treekit::KitInt;
using treekit::KitRef;

// The calls of the package, each with its callee and the interface list its associations
// are bound to.
std::string DescribeCalls(CSSymTable *region)
{
    // For each constant the package holds, prints the call's text, whether it is bound and its
    // callee, then one mark per association. Both names must be in the region, because the lookup
    // result is cast and used without a check.
    std::ostringstream out;
    for (const char *name : {"positional_named_open", "with_formal_part"}) {
        auto *constant = static_cast<CSConstant *>(region->LookupHere(name));
        auto *call = static_cast<CSFunctionCall *>(constant->GetDefaultValue());
        const CSProcedureName *callee = call->GetSubprogramName();
        out << name << ": " << Printed(call) << " bound=" << call->IsFinalized()
            << " callee=" << (callee ? callee->GetNameStr() : "-");
        for (int i = 0; i < call->GetNumParams(); ++i) {
            const CSName *formal = call->GetParam(i)->GetName();
            // own means the association's formal is, by pointer, the callee's formal at that
            // position. After reading back, this shows the formals were bound to the read callee's
            // own list.
            out << " " << i << ":" << (formal == callee->GetFormal(i) ? "own" : "other");
        }
        out << "\n";
    }
    return out.str();
}

CSPackage *MakeCallsPackage(CSLibrary *library)
{
    auto *package = new CSPackage("calls", library);
    auto *region = new CSSymTable(nullptr, nullptr);
    package->SetSymbolTable(region);
    package->SetSource("calls.vhd");
    package->SetTime(1200000000);
    treekit::Standard std(region);
    callkit::Declarations decl(region);
    CSProcedureName *p =
        decl.Procedure("p", {decl.In("a", std.integer), decl.Variable("v", std.integer, CSModeOut),
                             decl.In("c", std.integer, new KitInt(std.integer, 3)),
                             decl.In("d", std.integer, new KitInt(std.integer, 4))});
    // Only a is positional, and d comes before v and c, which have no actual. As the expected text
    // shows, binding puts the associations in the formals' order, prints v as OPEN and gives c its
    // default 3.
    auto *call = new CSFunctionCall(
        Set({p}), Actuals({Positional(new KitInt(std.integer, 1)),
                           Named(region, "d", new KitInt(std.integer, 2)),
                           Named(region, "v", nullptr), Named(region, "c", nullptr)}));
    // Binds the call to p through its one-member homograph set; the expected bound=1 and own marks
    // rest on it.
    call->ResolveType();
    auto *compact = new CSConstant("positional_named_open", std.integer);
    region->Add(compact);
    compact->SetDefaultValue(call);

    CSName *x = decl.In("x", std.integer);
    CSFunctionName *f = decl.Function("f", std.integer, {x, decl.In("y", std.integer)});
    CSFunctionName *conversion = decl.Function("to_int", std.integer, {decl.In("i", std.integer)});
    auto *actuals = Actuals({Positional(new KitInt(std.integer, 5))});
    // This association is built already bound, to y itself, with to_int as its formal part. The
    // call is never resolved, yet it counts as bound.
    actuals->Add(
        new CSActualParam(f->GetFormal(1), new KitRef(conversion), new KitInt(std.integer, 6)));
    auto *full = new CSFunctionCall(f, actuals);
    auto *constant = new CSConstant("with_formal_part", std.integer);
    region->Add(constant);
    constant->SetDefaultValue(full);
    return package;
}

class CallArchive : public libkit::ScratchTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(korvantest::WriteFile(
            Path("korvan.ini"),
            korvantest::ReadFile(std::string(KORVAN_FIXTURES) + "/VhdlBase/korvan.ini")));
    }
};

TEST_F(CallArchive, BoundCallsReadBackInAnotherProcessAsWritten)
{
    // The description is taken before Save. If Save fails the text gets a prefix, so the
    // comparison below fails.
    const std::string saved = Run([] {
        CSCompiling = 1;
        CSReadIni("mylib", nullptr);
        CSPackage *unit = MakeCallsPackage(CSLibraries::FindLibrary("mylib"));
        std::string text = DescribeCalls(unit->GetSymbolTable());
        return unit->Save(0) ? text : "not saved\n" + text;
    });
    EXPECT_EQ(saved,
              "positional_named_open: p(a=>1, v=>OPEN, c=>3, d=>2) bound=1 callee=p 0:own 1:own "
              "2:own 3:own\n"
              "with_formal_part: f(x=>5, to_int=>6) bound=1 callee=f 0:own 1:own\n");
    // A separate run that must find the unit in mylib from what was saved, so equal texts mean the
    // calls, their order, binding and formals came back as written.
    const std::string read = Run([] {
        CSReadIni("mylib", nullptr);
        CSDesignUnit *unit = CSLibraries::FindUnit("mylib", "calls");
        if (!unit)
            return std::string("not read\n");
        return DescribeCalls(unit->GetSymbolTable());
    });
    EXPECT_EQ(read, saved);
}

} // namespace
