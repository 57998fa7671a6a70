// The type base: the run-time subtype check, parent chains and compatibility, user
// resolution, unresolved scalars, printing, copies, signatures and type lists.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ArchiveSupport.h"
#include "Common/CSGlobals.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"

namespace {

using treekit::KitEnum;
using treekit::KitInt;
using treekit::KitOtherType;
using treekit::KitRef;
using treekit::KitScalarType;
using treekit::KitText;

// The value of a type conversion: ranges over the whole of its type's class.
class Conversion : public CSExpr {
public:
    explicit Conversion(const CSType *type) : CSExpr(type) {}
    // NeedSubTypeCheck is expected to check a conversion to count that goes into small_count, but
    // not a conversion to huge_count that goes into huge_count, whose range is the whole 32-bit
    // int range.
    int IsTypeConversion() const override { return 1; }
};

// A region with the STANDARD-like fixture and the subtypes of the tables.
class TypeRules : public treekit::RegionTest {
protected:
    // Declares a scalar subtype of parent in the fixture region, which keeps it for the rest of
    // the test. The new type takes only the low eight bits of the parent's flags, and SetRange
    // then fixes its bounds. Direction is 1 for an ascending range such as 0 to 10 and -1 for a
    // descending one such as 10 downto 0.
    KitScalarType *Subtype(const char *name, CSType *parent, double left, double right,
                           int direction)
    {
        auto *type = static_cast<KitScalarType *>(
            m_region.Add(new KitScalarType(name, parent, parent->GetTypeFlags() & 0xFF)));
        type->SetRange(left, right, direction);
        return type;
    }
    // A value named by a constant of the type: an expression of that type, not a literal.
    CSExpr *ValueOf(CSType *type)
    {
        // The constant is declared in the region and the KitRef naming it is kept in m_owned, so
        // the raw pointer a case stores stays valid until the fixture is destroyed.
        auto *constant = static_cast<CSConstant *>(m_region.Add(new CSConstant("c", type)));
        return m_owned.emplace_back(new KitRef(constant)).get();
    }
    // Takes ownership of an expression built for one case and hands back the raw pointer that the
    // case table stores.
    CSExpr *Own(CSExpr *expr) { return m_owned.emplace_back(expr).get(); }

    // Owns every expression built through ValueOf and Own; the Case tables hold only borrowed
    // pointers into it.
    std::vector<std::unique_ptr<CSExpr>> m_owned;
};

TEST_F(TypeRules, NeedSubTypeCheckTellsWhichValuesAreCheckedBeforeTheyAreStored)
{
    KitScalarType *upTo10 = Subtype("up_to_10", std.integer, 0, 10, 1);
    KitScalarType *downFrom10 = Subtype("down_from_10", std.integer, 10, 0, -1);
    KitScalarType *inner = Subtype("inner", upTo10, 1, 2, 1);
    KitScalarType *narrow = Subtype("narrow", std.integer, 2, 5, 1);
    KitScalarType *narrowDown = Subtype("narrow_down", std.integer, 5, 2, -1);
    KitScalarType *wide = Subtype("wide", std.integer, 0, 100, 1);
    KitScalarType *wideDown = Subtype("wide_down", std.integer, 100, 0, -1);
    // The range 5 to 4 ascends from a larger left bound, so it is a null range: no value lies in
    // it, and even the literal 5 is expected to be checked.
    KitScalarType *nullRange = Subtype("null_range", std.integer, 5, 4, 1);
    // Built without SetRange, this subtype has no folded bounds. The table expects a check for any
    // literal stored into it, even one typed with it, and for its values going into 0 to 10, yet
    // no check for its own values stored into itself.
    auto *unfolded = static_cast<KitScalarType *>(
        m_region.Add(new KitScalarType("unfolded", std.integer, CSType::CSTypeInteger)));
    // A user-declared integer type: its base type is not INTEGER.
    KitScalarType *count = Subtype("count", std.integer, 0, 255, 1);
    // Clearing its parent makes count stand apart from INTEGER, so the chain of small_count ends
    // at count rather than at INTEGER.
    count->SetBaseType(nullptr, nullptr);
    KitScalarType *smallCount = Subtype("small_count", count, 0, 10, 1);
    // The low bound is written as a double expression for the lowest 32-bit int. This range equals
    // the one INTEGER prints with, so a conversion to huge_count is expected to need no check.
    KitScalarType *hugeCount = Subtype("huge_count", std.integer, -2147483647.0 - 1, 2147483647, 1);
    hugeCount->SetBaseType(nullptr, nullptr);
    // Enumeration bounds are positions here: 1 to 1 keeps only the literal the table stores as
    // True, so a False value needs a check.
    KitScalarType *onlyTrue = Subtype("only_true", std.boolean, 1, 1, 1);
    KitScalarType *unit = Subtype("unit_interval", std.real, 0.0, 1.0, 1);
    KitScalarType *quarter = Subtype("quarter", std.real, 0.25, 0.5, 1);
    KitScalarType *shortTime = Subtype("short_time", std.time, 0, 1000, 1);
    KitScalarType *someTime = Subtype("some_time", std.time, 10, 20, 1);

    // Each case names the target subtype, the value to store and the expected answer: 1 when the
    // value must be checked against the target's range, 0 when it cannot fall outside it. Record,
    // array and file values and a missing expression are not checked. A named value needs no check
    // when its subtype's range, in either direction, lies inside the target's, as 5 downto 2 does
    // in 0 to 10. It needs one when that range reaches past the target's, as 0 to 100 does.
    struct Case {
        const char *what;
        const CSType *target;
        const CSExpr *value;
        int check;
    } cases[] = {
        {"no expression", upTo10, nullptr, 0},
        {"a record value", upTo10, ValueOf(std.record), 0},
        {"an array value", upTo10, ValueOf(std.string), 0},
        {"a file value", upTo10, ValueOf(std.text), 0},
        {"literal 5 into 0 to 10", upTo10, Own(new KitInt(std.integer, 5)), 0},
        {"literal 11 into 0 to 10", upTo10, Own(new KitInt(std.integer, 11)), 1},
        {"literal -1 into 0 to 10", upTo10, Own(new KitInt(std.integer, -1)), 1},
        {"literal 5 into 10 downto 0", downFrom10, Own(new KitInt(std.integer, 5)), 0},
        {"literal 11 into 10 downto 0", downFrom10, Own(new KitInt(std.integer, 11)), 1},
        {"literal 0 into 10 downto 0", downFrom10, Own(new KitInt(std.integer, 0)), 0},
        {"literal into a null range", nullRange, Own(new KitInt(std.integer, 5)), 1},
        {"the subtype itself", upTo10, ValueOf(upTo10), 0},
        {"a subtype of it", upTo10, ValueOf(inner), 0},
        {"the subtype itself, unfolded", unfolded, ValueOf(unfolded), 0},
        {"all of INTEGER", upTo10, ValueOf(std.integer), 1},
        {"2 to 5 into 0 to 10", upTo10, ValueOf(narrow), 0},
        {"5 downto 2 into 0 to 10", upTo10, ValueOf(narrowDown), 0},
        {"0 to 100 into 0 to 10", upTo10, ValueOf(wide), 1},
        {"100 downto 0 into 0 to 10", upTo10, ValueOf(wideDown), 1},
        {"100 downto 0 into 10 downto 0", downFrom10, ValueOf(wideDown), 1},
        {"5 downto 2 into 10 downto 0", downFrom10, ValueOf(narrowDown), 0},
        {"literal into an unfolded target", unfolded, Own(new KitInt(std.integer, 5)), 1},
        {"literal typed with its unfolded target", unfolded, Own(new KitInt(unfolded, 9)), 1},
        {"an unfolded value", upTo10, ValueOf(unfolded), 1},
        {"user type: its subtype", smallCount, ValueOf(smallCount), 0},
        {"user type: literal inside", smallCount, Own(new KitInt(count, 5)), 0},
        {"user type: literal outside", smallCount, Own(new KitInt(count, 50)), 1},
        {"user type: all of its type", smallCount, ValueOf(count), 1},
        {"user type: a conversion", smallCount, Own(new Conversion(count)), 1},
        {"user type covering INTEGER: a conversion", hugeCount, Own(new Conversion(hugeCount)), 0},
        {"enumeration: true into true to true", onlyTrue, Own(new KitEnum(std.True)), 0},
        {"enumeration: false into true to true", onlyTrue, Own(new KitEnum(std.False)), 1},
        {"enumeration: all of boolean", onlyTrue, ValueOf(std.boolean), 1},
        {"real: all of REAL", unit, ValueOf(std.real), 1},
        {"real: 0.25 to 0.5 into 0.0 to 1.0", unit, ValueOf(quarter), 0},
        {"physical: all of TIME", shortTime, ValueOf(std.time), 1},
        {"physical: 10 to 20 into 0 to 1000", shortTime, ValueOf(someTime), 0},
    };
    // Streams each case's description so that a failure names the row that differs; EXPECT lets
    // the remaining rows still run.
    for (const Case &c : cases)
        EXPECT_EQ(c.target->NeedSubTypeCheck(c.value), c.check) << c.what;
}

TEST_F(TypeRules, ParentChainsAndTheKindsOfTypes)
{
    // The chain of byte is byte, natural, integer. GetBaseType is expected to give the end of the
    // chain and GetImmediateBaseType the first step, and INTEGER ends at itself.
    KitScalarType *byte = Subtype("byte", std.natural, 0, 255, 1);
    EXPECT_EQ(std.integer->GetBaseType(), std.integer);
    EXPECT_EQ(byte->GetBaseType(), std.integer);
    EXPECT_EQ(byte->GetImmediateBaseType(), std.natural);
    EXPECT_EQ(std.integer->IsSubTypeOf(std.integer), 1);
    EXPECT_EQ(byte->IsSubTypeOf(std.integer), 1);
    EXPECT_EQ(std.integer->IsSubTypeOf(byte), 0);
    EXPECT_EQ(byte->IsSubTypeOf(std.real), 0);
    EXPECT_EQ(byte->IsSimilarType(std.integer), 1);
    EXPECT_EQ(std.time->IsSimilarType(std.integer), 0);
    EXPECT_EQ(std.time->IsIntegerType(), 0) << "a physical type is no integer type";
    EXPECT_EQ(std.time->IsDoubleWordType(), 1);
    EXPECT_EQ(std.boolean->IsDiscreteType(), 1);
    EXPECT_EQ(std.string->IsCompositeType(), 1);
    EXPECT_EQ(std.string->IsConstrained(), 0);
    EXPECT_EQ(std.integer->IsExecuted(), 1) << "a finalized type counts as executed";

    // The structural array match needs the array types; two other types match only as one.
    EXPECT_EQ(CSType::MatchType(byte, byte), 1);
    // byte and natural are distinct non-array types, so MatchType is expected to refuse them even
    // though byte is a subtype of natural.
    EXPECT_EQ(CSType::MatchType(byte, std.natural), 0);
    EXPECT_EQ(CSType::MatchType(std.string, std.integer), 0);

    // An integer type declaration names a subtype of an anonymous type (LRM 93 3.1.2), an
    // enumeration type declaration the type itself.
    EXPECT_EQ(std.integer->GetEntityTag(), CSTagSubtype);
    EXPECT_EQ(std.boolean->GetEntityTag(), CSTagType);
    EXPECT_EQ(byte->GetEntityTag(), CSTagSubtype);
    // A subtype whose name begins with an apostrophe is expected to carry no entity tag, unlike
    // the named subtype byte.
    EXPECT_EQ(Subtype("'anonymous", std.integer, 0, 1, 1)->GetEntityTag(), CSTagNone);
}

TEST_F(TypeRules, UserResolutionIsSetUnlessTheBuiltInResolutionServes)
{
    // The loop below changes the global acceleration switch, so it is saved here and restored
    // after the loop for later tests. The loop uses EXPECT only, so no failure skips the restore.
    const uint32_t savedAccel = CSGlobalAccelOk;
    // Declares a function symbol in the region under the given name and marks it accelerated when
    // asked. Two of them share the name resolved and differ only in that mark.
    auto function = [&](const char *name, bool accelerated) {
        auto *f =
            static_cast<CSFunctionName *>(m_region.Add(new CSFunctionName(name, nullptr, 1, 0)));
        if (accelerated)
            f->MakeAccelerated();
        return f;
    };
    CSFunctionName *builtIn = function("resolved", true);
    CSFunctionName *interpreted = function("resolved", false);
    CSFunctionName *otherBuiltIn = function("wired_or", true);
    // The expected user flag is 0 with no resolution function, and 0 for an accelerated function
    // named resolved while acceleration is on. Any other resolution function counts as user
    // resolution, including that same function with acceleration off.
    struct Case {
        const char *what;
        CSSymbol *resolution;
        uint32_t accel;
        int user;
    } cases[] = {
        {"no resolution", nullptr, 1, 0},
        {"std_logic_1164 resolved, accelerated", builtIn, 1, 0},
        {"std_logic_1164 resolved, acceleration off", builtIn, 0, 1},
        {"an interpreted resolved", interpreted, 1, 1},
        {"another accelerated function", otherBuiltIn, 1, 1},
    };
    for (const Case &c : cases) {
        CSGlobalAccelOk = c.accel;
        // A fresh subtype of BIT for each case keeps one case's resolution function and flag from
        // leaking into the next.
        KitScalarType *resolved = Subtype("r", std.bit, 0, 1, 1);
        resolved->SetResolutionFunc(c.resolution);
        // Called once the resolution function is in place, because the expected flag depends on it
        // and on CSGlobalAccelOk.
        resolved->SetTypeHaveUserResFunc();
        EXPECT_EQ(resolved->DoesTypeHaveUserResFunc(), c.user) << c.what;
        EXPECT_EQ(resolved->IsResolved(), c.resolution ? 1 : 0) << c.what;
        // A subtype of a user-resolved type is user-resolved too, with or without its own.
        KitScalarType *child = Subtype("r2", resolved, 0, 1, 1);
        // The child's own resolution function is cleared, so any user flag it reports can only
        // come from its parent.
        child->SetResolutionFunc(nullptr);
        child->SetTypeHaveUserResFunc();
        EXPECT_EQ(child->DoesTypeHaveUserResFunc(), c.user) << c.what;
    }
    CSGlobalAccelOk = savedAccel;

    // The resolution function of a new subtype is its parent's.
    KitScalarType *parent = Subtype("p", std.bit, 0, 1, 1);
    parent->SetResolutionFunc(builtIn);
    // Subtype passes the parent to the constructor, and the new subtype is expected to report the
    // parent's resolution function without SetResolutionFunc being called on it.
    EXPECT_EQ(Subtype("q", parent, 0, 1, 1)->GetResolutionFunc(), builtIn);
}

TEST_F(TypeRules, UnresolvedScalarsNameThemselves)
{
    KitScalarType *resolved = Subtype("resolved_bit", std.bit, 0, 1, 1);
    // std.True serves only as a non-null symbol here. With any resolution function set,
    // FindNonResolvedScalar is expected to return null, while the unresolved BIT and the file type
    // TEXT return their own names.
    resolved->SetResolutionFunc(std.True);
    EXPECT_STREQ(std.bit->FindNonResolvedScalar(), "bit");
    EXPECT_EQ(resolved->FindNonResolvedScalar(), nullptr);
    EXPECT_STREQ(std.text->FindNonResolvedScalar(), "text");
}

TEST_F(TypeRules, APrintedTypeStartsWithItsKeywordResolutionAndParent)
{
    KitScalarType *resolved = Subtype("rbit", std.bit, 0, 1, 1);
    resolved->SetResolutionFunc(std.True);
    KitScalarType *anonymous = Subtype("'anon", std.integer, 1, 3, 1);
    std::ostringstream out;
    // The indent argument picks the prefix: 2 gives a tab, 1 gives four spaces and 0 gives none.
    // The resolution function's name is printed between IS and the parent, and the bounds 0 and 1
    // of a BIT subtype print as its literals. The apostrophe-named subtype is printed after a
    // comment marker.
    std.integer->PrintVhdl(out, 2);
    resolved->PrintVhdl(out, 1);
    anonymous->PrintVhdl(out, 0);
    EXPECT_EQ(out.str(), "\tTYPE integer IS RANGE -2147483648 TO 2147483647;\n"
                         "    SUBTYPE rbit IS true bit RANGE '0' TO '1';\n"
                         "-- SUBTYPE 'anon IS integer RANGE 1 TO 3;\n");
}

TEST_F(TypeRules, ACopyOfATypeCanBeDeclaredAnew)
{
    // DupType returns a new object owned here. The copy is expected to keep the parent, flags and
    // name, while its id is 0 and it is not external, so it can be declared again.
    std::unique_ptr<CSType> copy(std.natural->DupType());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), 0u);
    EXPECT_EQ(copy->IsExternal(), 0);
    EXPECT_EQ(copy->GetImmediateBaseType(), std.integer);
    EXPECT_EQ(copy->GetTypeFlags(), std.natural->GetTypeFlags());
    EXPECT_STREQ(copy->GetNameStr(), "natural");
}

TEST_F(TypeRules, SignaturesMatchOnBaseTypes)
{
    // Builds a heap CSTypeArray that holds the listed types in order.
    auto types = [](std::initializer_list<CSType *> list) {
        auto *array = new CSTypeArray;
        for (CSType *type : list)
            array->Add(type);
        return array;
    };
    // natural is a subtype of INTEGER, so this signature and sameBases have the same base types
    // and are expected to match. The first stored type is INTEGER itself.
    CSSignature intToBool(types({std.natural, std.bit}), std.boolean);
    CSSignature sameBases(types({std.integer, std.bit}), std.boolean);
    CSSignature otherReturn(types({std.integer, std.bit}), std.bit);
    CSSignature oneParameter(types({std.integer}), std.boolean);
    // A typed null picks the CSTypeArray constructor; a bare nullptr could not choose between it
    // and the CSFormalParams constructor used in the next test.
    CSTypeArray *const noParameters = nullptr;
    CSSignature empty(noParameters, nullptr);
    CSSignature alsoEmpty(noParameters, nullptr);
    CSSignature onlyReturn(noParameters, std.bit);

    EXPECT_EQ(intToBool.GetArgTypes()->GetAt(0), std.integer) << "kept as base types";
    EXPECT_EQ(intToBool.Match(&intToBool), 1);
    EXPECT_EQ(intToBool.Match(&sameBases), 1);
    EXPECT_EQ(intToBool.Match(&otherReturn), 0);
    EXPECT_EQ(intToBool.Match(&oneParameter), 0);
    // Matching against a null signature is expected to answer 0.
    EXPECT_EQ(intToBool.Match(static_cast<const CSSignature *>(nullptr)), 0);
    // Two signatures with neither parameters nor a return type match; a return type alone is
    // enough to tell them apart.
    EXPECT_EQ(empty.Match(&alsoEmpty), 1);
    EXPECT_EQ(empty.Match(&onlyReturn), 0);
    EXPECT_EQ(onlyReturn.Match(&oneParameter), 0);

    std::ostringstream out;
    // Each signature is printed and followed by a bar. The print shows the base types separated by
    // commas, then RETURN and the return type, all in brackets, and the empty signature prints
    // nothing at all.
    for (const CSSignature *signature : {&intToBool, &oneParameter, &empty, &onlyReturn})
        signature->PrintVhdl(out, 0), out << "|";
    // With no return type, only the bracketed parameter list is printed.
    CSSignature parametersOnly(types({std.integer, std.time}), nullptr);
    parametersOnly.PrintVhdl(out, 0);
    EXPECT_EQ(out.str(), "[integer, bit RETURN boolean]|[integer RETURN boolean]||[RETURN bit]|"
                         "[integer, time]");

    // During no duplication a copied signature holds the same types.
    std::unique_ptr<CSSignature> copy(intToBool.Dup());
    EXPECT_EQ(copy->Match(&intToBool), 1);
    // The copy holds a different CSTypeArray object, yet its entries still match the original's.
    EXPECT_NE(copy->GetArgTypes(), intToBool.GetArgTypes());
}

TEST_F(TypeRules, ASignatureMatchesASubprogramByItsFormalsAndResult)
{
    // The two formals are constant parameters of types natural and bit, and each CSFormalParam
    // below wraps one of them.
    auto *l = static_cast<CSName *>(m_region.Add(new CSConstantParam("l", std.natural)));
    auto *r = static_cast<CSName *>(m_region.Add(new CSConstantParam("r", std.bit)));
    // Builds a heap CSFormalParams list in the given order. The function and the procedure take
    // theirs through SetFormals, and the signatures' lists are owned by the unique_ptrs below.
    auto formals = [&](std::initializer_list<CSName *> names) {
        auto *list = new CSFormalParams;
        for (CSName *name : names)
            list->Add(new CSFormalParam(name));
        return list;
    };
    CSFunctionName function("f", nullptr, 1, 0);
    function.SetReturnType(std.boolean);
    function.SetFormals(formals({l, r}));
    CSProcedureName procedure("p", nullptr, 0);
    procedure.SetFormals(formals({l}));
    CSProcedureName bare("q", nullptr, 0);

    std::unique_ptr<CSFormalParams> lr(formals({l, r}));
    std::unique_ptr<CSFormalParams> rl(formals({r, l}));
    std::unique_ptr<CSFormalParams> justL(formals({l}));
    // Formals are compared in order by type, so l, r matches f and r, l does not. The procedure
    // matches only a signature without a return type. A signature with neither formals nor a
    // return type matches q, which has no formals, but not p.
    EXPECT_EQ(CSSignature(lr.get(), std.boolean).Match(&function), 1);
    EXPECT_EQ(CSSignature(rl.get(), std.boolean).Match(&function), 0);
    EXPECT_EQ(CSSignature(justL.get(), nullptr).Match(&procedure), 1);
    EXPECT_EQ(CSSignature(justL.get(), std.integer).Match(&procedure), 0);
    EXPECT_EQ(CSSignature(static_cast<CSTypeArray *>(nullptr), nullptr).Match(&bare), 1);
    EXPECT_EQ(CSSignature(static_cast<CSTypeArray *>(nullptr), nullptr).Match(&procedure), 0);
}

TEST_F(TypeRules, ATypeListCopySharesItsTypesOutsideADuplication)
{
    // Add and AddConst both append, so the list holds INTEGER and then BIT.
    CSTypeArray list;
    list.Add(std.integer);
    list.AddConst(std.bit);
    // Outside a duplication, the copy's entries are the same type objects, and its delete flag is
    // expected to be 0.
    std::unique_ptr<CSTypeArray> copy(list.Dup());
    ASSERT_EQ(copy->GetSize(), 2);
    EXPECT_EQ((*copy)[0], std.integer);
    EXPECT_EQ((*copy)[1], std.bit);
    EXPECT_EQ(copy->GetDeleteFlag(), 0);
    std::ostringstream out;
    // PrintVhdl writes each listed type's full declaration on its own line.
    list.PrintVhdl(out, 0);
    EXPECT_EQ(out.str(), "TYPE integer IS RANGE -2147483648 TO 2147483647;\n"
                         "TYPE bit IS ('0', '1');\n");
}

} // namespace

namespace {

// The type record ends with its flag word.
TEST(CSTypeArchive, ABaseTypeRecordWithKindBitsOrAParentCycleIsRefused)
{
    // A bare CSType made through the runtime class is stored as an object. The read lambda loads
    // one back through the archive operator and deletes it.
    std::unique_ptr<CObject> base(RUNTIME_CLASS(CSType)->CreateObject());
    std::string bytes = symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(base.get()); });
    auto read = [](const std::string &input) {
        korvantest::LoadFromBytes<CSArchive>(input, [](CSArchive &ar) {
            CSType *type = nullptr;
            ar >> type;
            delete type;
        });
    };
    EXPECT_NO_THROW(read(bytes));
    // Overwriting the second-to-last stored byte with CSTypeEnum gives a base type record kind
    // bits. The unchanged bytes read without an exception, while the altered ones must throw
    // CArchiveException.
    bytes[bytes.size() - 2] = CSType::CSTypeEnum;
    EXPECT_THROW(read(bytes), CArchiveException);

    // o's parent p names o: the chain o, p, o ... closes when o is read whole. Before that,
    // r, read as o's resolution function, has o as its parent: a walk from r meets the
    // cycle of types still being read, without coming back to r.
    auto make = [] { return static_cast<CSType *>(RUNTIME_CLASS(CSType)->CreateObject()); };
    std::unique_ptr<CSType> o(make()), p(make()), r(make());
    // SetBaseType takes the parent first and the resolution function second. Here p and r get o as
    // parent, and o gets p as parent and r as resolution function.
    p->SetBaseType(o.get(), nullptr);
    r->SetBaseType(o.get(), nullptr);
    o->SetBaseType(p.get(), r.get());
    // Storing o writes everything reachable from it, the whole cycle included, into one byte
    // string.
    const std::string cycle = symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(o.get()); });
    // The links are cleared once the bytes exist, leaving three separate objects for the
    // unique_ptrs to delete.
    for (CSType *type : {o.get(), p.get(), r.get()})
        type->SetBaseType(nullptr, nullptr);
    // Reading the stored cycle back is expected to throw CArchiveException.
    EXPECT_THROW(read(cycle), CArchiveException);
}

} // namespace
