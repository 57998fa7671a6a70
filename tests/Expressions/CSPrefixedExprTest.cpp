// Indexed, slice and selected names over a small design of arrays, records, an access type
// and overloaded functions on the real STANDARD: the type each name resolves to, the
// report of each unfit suffix, pruning of an ambiguous call across levels, resolution by
// context, static-ness, sensitivity, copies, printing and archives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CallKit.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using callkit::Actuals;
using callkit::CapturedOutput;
using callkit::Positional;
using callkit::Printed;
using callkit::Set;
using treekit::IndexTypes;
using treekit::IntegerRange;
using treekit::Ranges;

// Slices take a constrained subtype of the prefix's array type named "slice".
class SliceTypes : public CSSliceTypeCreator {
public:
    // Builds a slice's type as a constrained array named "slice". It takes the prefix array's
    // element type and first index type and uses the slice range as its only constraint, so it
    // serves one-dimensional prefixes.
    explicit SliceTypes(CSSymTable *region) : m_region(region) {}
    const CSType *MakeSliceType(const CSUCArrayType *array, CSExpr *range) override
    {
        // const_cast is needed because the constructor takes a non-const base array while the hook
        // receives a const one.
        return new CSCArrayType("slice", m_region, const_cast<CSUCArrayType *>(array),
                                array->GetElementType(), IndexTypes({array->GetRangeType(0)}),
                                Ranges({range}));
    }

private:
    CSSymTable *m_region;
};

class Names : public treekit::StdRegionTest {
protected:
    void SetUp() override
    {
        StdRegionTest::SetUp();
        integer = CSSymTable::IntegerType;
        bit = CSSymTable::BitType;
        boolean = CSSymTable::BooleanType;
        // word is an unconstrained bit array indexed by integer. byte is its constrained subtype 7
        // downto 0, which is why slices of b must run downto.
        word = new CSUCArrayType("word", &m_region, nullptr, bit, IndexTypes({integer}));
        byte = new CSCArrayType("byte", &m_region, word, bit, IndexTypes({integer}),
                                Ranges({IntegerRange(integer, 7, 0, CSRangeDownTo)}));
        // grid has two dimensions, integer then boolean, so a second index of any other type is a
        // mismatch.
        grid =
            new CSUCArrayType("grid", &m_region, nullptr, integer, IndexTypes({integer, boolean}));
        // The four records differ in whether they have fld and what type it has: integer in pair
        // and duo, none in other, bit in flag. This lets the h overloads be pruned by field and
        // chosen by context.
        pair = Record("pair", {{"fld", integer}, {"tag", bit}});
        duo = Record("duo", {{"fld", integer}});
        other = Record("other", {{"tag", bit}});
        flag = Record("flag", {{"fld", bit}});
        pairPtr = new CSAccessType("pair_ptr", &m_region, nullptr, pair);

        a = Declare(new CSSignal("a", bit, CSGuardNone));
        b = Declare(new CSSignal("b", byte, CSGuardNone));
        g = Declare(new CSSignal("g", grid, CSGuardNone));
        k = Declare(new CSConstant("k", integer));
        k->SetDefaultValue(new CSIntegerLit(integer, 3));
        v = Declare(new CSVariable("v", integer));
        x = Declare(new CSVariable("x", integer));
        p = Declare(new CSVariable("p", pairPtr));
        r = Declare(new CSVariable("r", pair));

        // All the overloads share one IN formal "i" of integer, so f(x) and h(x) fit every
        // candidate by their argument and differ only in result type.
        CSName *formal = decl.In("i", integer);
        fWord = decl.Function("f", word, {formal});
        fInt = decl.Function("f", integer, {formal});
        gPair = decl.Function("h", pair, {formal});
        gDuo = decl.Function("h", duo, {formal});
        gOther = decl.Function("h", other, {formal});
        gFlag = decl.Function("h", flag, {formal});
        // The slice-type hook is static and global. SetUp installs this fixture's creator and
        // TearDown clears it, so no other test sees it.
        CSSliceExpr::SliceTypeCreator = &slices;
    }
    void TearDown() override { CSSliceExpr::SliceTypeCreator = nullptr; }

    CSRecordType *Record(const char *name,
                         std::initializer_list<std::pair<const char *, CSType *>> fields)
    {
        // Each record gets its own child symbol table for its fields. That keeps pair.fld and
        // duo.fld distinct symbols even though they share a name.
        auto *record = new CSRecordType(name, &m_region, nullptr);
        auto *scope = new CSSymTable(nullptr, nullptr);
        m_region.AddChild(scope);
        for (const auto &[field, type] : fields)
            record->AddField(treekit::Declare(scope, new CSRecordField(field, type)));
        return record;
    }

    // An unresolved call f(x) over these homographs, resolved without context.
    CSFunctionCall *CallOf(std::initializer_list<CSSymbol *> candidates)
    {
        // The call takes the single actual x by position. Resolving without context leaves every
        // candidate that fits the argument, so the call stays unresolved whenever more than one
        // remains.
        auto *call = new CSFunctionCall(Set(candidates), Actuals({Positional(Ref(x))}));
        call->ResolveType();
        return call;
    }
    static CSNameExpr *Ref(CSName *name) { return new CSNameExpr(name); }
    static CSExpr *Int(int value) { return new CSIntegerLit(nullptr, value); }
    static CSExprArray *Indices(std::initializer_list<CSExpr *> indices)
    {
        auto *list = new CSExprArray;
        for (CSExpr *index : indices)
            list->Add(index);
        return list;
    }
    CSSymbol *Suffix(const char *text)
    {
        // A suffix is an undeclared name carrying only the field's text. The tests expect the
        // selected name to find the record field by that text.
        return treekit::Declare(&m_region, new CSUnknownName(text));
    }

    CSType *integer = nullptr, *bit = nullptr, *boolean = nullptr;
    CSUCArrayType *word = nullptr, *byte = nullptr, *grid = nullptr;
    CSRecordType *pair = nullptr, *duo = nullptr, *other = nullptr, *flag = nullptr;
    CSAccessType *pairPtr = nullptr;
    CSSignal *a = nullptr, *b = nullptr, *g = nullptr;
    CSConstant *k = nullptr;
    CSVariable *v = nullptr, *x = nullptr, *p = nullptr, *r = nullptr;
    CSFunctionName *fWord = nullptr, *fInt = nullptr;
    CSFunctionName *gPair = nullptr, *gDuo = nullptr, *gOther = nullptr, *gFlag = nullptr;
    callkit::Declarations decl{&m_region};
    SliceTypes slices{&m_region};
};

std::string TypeName(const CSExpr *expr)
{
    const CSType *type = expr->GetType();
    // A missing type prints as "-", so a case that fails to resolve can be compared by text.
    return type ? type->GetNameStr() : "-";
}

TEST_F(Names, EachNameResolvesToItsTypeOrReportsItsSuffix)
{
    struct Case {
        const char *what;
        std::function<CSExpr *()> build;
        // A case with a context calls FinalizeType after ResolveType; that is the only way
        // "h(x).fld chooses by context" gets its type.
        const CSType *context; // given to FinalizeType after resolution; null: none
        std::string type;      // the type's name, "-" for none
        std::string report;
        int bad;
    };
    const std::vector<Case> cases = {
        {"b(3) of a constrained array",
         [&] { return new CSIndexedExpr(Ref(b), Indices({Int(3)})); }, nullptr, "bit", "", 0},
        {"f(x)(3) keeps the array overload",
         [&] {
             // Only the word overload of f can be indexed, so the integer one is dropped and the
             // element type is bit.
             return new CSIndexedExpr(CallOf({fWord, fInt}), Indices({Int(3)}));
         },
         nullptr, "bit", "", 0},
        {"g(1, true) of a two-dimensional array",
         [&] {
             return new CSIndexedExpr(Ref(g), Indices({Int(1), new CSEnumLit(CSSymTable::True)}));
         },
         nullptr, "integer", "", 0},
        {"g(1, 2) mismatches in the second dimension",
         [&] {
             // The second index is an integer while grid's second dimension is boolean, so report
             // 0012 names the 2nd dimension.
             return new CSIndexedExpr(Ref(g), Indices({Int(1), Int(2)}));
         },
         nullptr, "-",
         "Error: CSVHEX0012: Index type mismatch at the 2nd dimension. Expecting type 'boolean'\n",
         1},
        {"b(1, 2) has the wrong number of dimensions",
         [&] {
             return new CSIndexedExpr(Ref(b), Indices({Int(1), Int(2)}));
         },
         nullptr, "-",
         "Error: CSVHEX0003: Prefixed name 'b' is not a 2 dimensional array or a function or "
         "contains a bad suffix (index/slice/selected-name)\n",
         1},
        {"k(1) of an integer constant",
         [&] { return new CSIndexedExpr(Ref(k), Indices({Int(1)})); }, nullptr, "-",
         "Error: CSVHEX0003: Prefixed name 'k' is not a 1 dimensional array or a function or "
         "contains a bad suffix (index/slice/selected-name)\n",
         1},
        {"f(x).fld where no overload gives a record",
         [&] {
             // Neither f overload returns a record, so no candidate can have fld and the name is
             // reported and made bad.
             return new CSSelectedExpr(CallOf({fWord, fInt}), Suffix("fld"));
         },
         nullptr, "-",
         "Error: CSVHEX0001: Function 'f' does not return a record with a field named 'fld' of "
         "an appropriate type\n",
         1},
        {"h(x).fld stays ambiguous without context",
         [&] {
             // other lacks fld and drops out. pair and duo both remain with an integer fld, so the
             // type stays unknown, but nothing is reported and the name is not bad.
             return new CSSelectedExpr(CallOf({gPair, gDuo, gOther}), Suffix("fld"));
         },
         nullptr, "-", "", 0},
        {"h(x).fld chooses by context",
         [&] {
             // pair gives fld of integer and flag gives fld of bit, so the bit context picks flag.
             return new CSSelectedExpr(CallOf({gPair, gFlag}), Suffix("fld"));
         },
         CSSymTable::BitType, "bit", "", 0},
        {"r.fld of a record variable", [&] { return new CSSelectedExpr(Ref(r), Suffix("fld")); },
         nullptr, "integer", "", 0},
        {"r.nope of a record variable", [&] { return new CSSelectedExpr(Ref(r), Suffix("nope")); },
         nullptr, "-", "Error: CSVHEX0015: Invalid record field 'nope' for type 'pair'\n", 1},
        {"p.all of an access variable", [&] { return new CSSelectedExpr(Ref(p), CSSymTable::All); },
         nullptr, "pair", "", 0},
        {"p.fld selects through the access value",
         [&] { return new CSSelectedExpr(Ref(p), Suffix("fld")); }, nullptr, "integer", "", 0},
        {"r.all of a record", [&] { return new CSSelectedExpr(Ref(r), CSSymTable::All); }, nullptr,
         "-",
         "Error: CSVHEX0003: Prefixed name 'r' is not an access variable or a function or "
         "contains a bad suffix (index/slice/selected-name)\n",
         1},
        {"b(5 downto 2)",
         [&] {
             // 5 downto 2 runs the same way as byte's 7 downto 0, so the slice takes the type
             // built by SliceTypes and prints as "slice".
             return new CSSliceExpr(Ref(b),
                                    new CSRangeExpr(nullptr, Int(5), Int(2), CSRangeDownTo));
         },
         nullptr, "slice", "", 0},
        {"b(2 to 5) against the prefix's direction",
         [&] {
             return new CSSliceExpr(Ref(b), new CSRangeExpr(nullptr, Int(2), Int(5), CSRangeTo));
         },
         nullptr, "-",
         "Error: CSVHEX0077: Slice range direction differs from the direction of the prefix's "
         "index range\n",
         1},
        {"b(false to true)",
         [&] {
             // Boolean bounds give two reports in order: the bounds do not resolve, then the range
             // is not of byte's index type integer.
             return new CSSliceExpr(Ref(b),
                                    new CSRangeExpr(nullptr, new CSEnumLit(CSSymTable::False),
                                                    new CSEnumLit(CSSymTable::True), CSRangeTo));
         },
         nullptr, "-",
         "Error: CSVHEX0017: Unable to resolve types of the range bounds\n"
         "Error: CSVHEX0013: Range type mismatch. Expecting type 'integer'\n",
         1},
        {"f(x)(1 to 2) keeps the array overload",
         [&] {
             // Only the word overload can be sliced. The result keeps word as its type because
             // SliceTypes is not asked for a type here.
             return new CSSliceExpr(CallOf({fWord, fInt}),
                                    new CSRangeExpr(nullptr, Int(1), Int(2), CSRangeTo));
         },
         nullptr, "word", "", 0},
        {"a library-prefixed name indexed",
         [&] { return new CSIndexedExpr(new CSPrefixedNameExpr(b), Indices({Int(3)})); }, nullptr,
         "bit", "", 0},
        {"an undeclared prefix",
         [&] {
             return new CSIndexedExpr(Ref(treekit::Declare(&m_region, new CSUnknownName("nope"))),
                                      Indices({Int(1)}));
         },
         nullptr, "-",
         "Error: CSVHEX0003: Prefixed name 'nope' is not a 1 dimensional array or a function "
         "or contains a bad suffix (index/slice/selected-name)\n",
         1},
    };
    for (const Case &c : cases) {
        // Each case gets fresh report and output captures, so the expected report text belongs to
        // that case alone.
        symkit::CapturedReports reports;
        CapturedOutput listing;
        std::unique_ptr<CSExpr> name(c.build());
        name->ResolveType();
        if (c.context)
            name->FinalizeType(c.context);
        EXPECT_EQ(TypeName(name.get()), c.type) << c.what;
        EXPECT_EQ(reports.Text(), c.report) << c.what;
        EXPECT_EQ(name->IsBad(), c.bad) << c.what;
    }
}

// Each level keeps one entry per surviving candidate of the call at the base; dropping one
// at the top drops it at every level, and the last one settles the chain and binds the call.
TEST_F(Names, PruningAtTheTopReachesTheCallAtTheBase)
{
    // narrow's fld is a one-dimensional word and wide's fld is the two-dimensional grid. So the
    // selected name keeps two possible types, in candidate order, until it is indexed.
    CSRecordType *narrow = Record("narrow", {{"fld", word}});
    CSRecordType *wide = Record("wide", {{"fld", grid}});
    CSName *formal = decl.In("j", integer);
    CSFunctionName *toNarrow = decl.Function("m", narrow, {formal});
    CSFunctionName *toWide = decl.Function("m", wide, {formal});
    CSFunctionCall *call = CallOf({toNarrow, toWide});
    auto *field = new CSSelectedExpr(call, Suffix("fld"));
    field->ResolveType();
    ASSERT_EQ(field->GetNumPossibleTypes(), 2);
    EXPECT_EQ(field->GetPossibleType(0), word);
    EXPECT_EQ(field->GetPossibleType(1), grid);

    // A single index fits only word. Dropping grid at the top leaves one candidate, which settles
    // field to word, empties its possible types and binds the call to toNarrow.
    CSIndexedExpr name(field, Indices({Int(3)}));
    symkit::CapturedReports reports;
    name.ResolveType();
    EXPECT_EQ(reports.Text(), "");
    EXPECT_EQ(name.GetType(), bit);
    EXPECT_EQ(field->GetType(), word);
    EXPECT_EQ(field->GetNumPossibleTypes(), 0);
    ASSERT_EQ(call->IsFinalized(), 1);
    EXPECT_EQ(call->GetSubprogramName(), toNarrow);
    // The bound call prints its actual by named association with the formal j.
    EXPECT_EQ(Printed(&name), "m(j=>x).fld(3)");
}

TEST_F(Names, AContextThatAdmitsSeveralInterpretationsReportsTheAmbiguousCall)
{
    // Of pair, duo and other, only other lacks fld, so two interpretations survive and the call
    // itself is cut to two candidates.
    CSSelectedExpr name(CallOf({gPair, gDuo, gOther}), Suffix("fld"));
    name.ResolveType();
    EXPECT_EQ(name.GetNumPossibleTypes(), 2) << "the record without fld is gone";
    auto *call = static_cast<CSFunctionCall *>(name.GetPrefix());
    EXPECT_EQ(call->GetSize(), 2);

    // With a second argument of 0, Match only asks whether the type fits and settles nothing: no
    // type is set and nothing is reported.
    EXPECT_EQ(name.Match(boolean, 0), 0) << "no interpretation is boolean";
    EXPECT_EQ(name.Match(integer, 0), 1) << "integer fits without settling";
    EXPECT_EQ(name.GetType(), nullptr);
    symkit::CapturedReports reports;
    CapturedOutput listing;
    // With a second argument of 1, Match must settle. Both pair and duo give integer, so the call
    // is reported as ambiguous, the name stays untyped and it becomes bad.
    EXPECT_EQ(name.Match(integer, 1), 0);
    EXPECT_EQ(reports.Text(),
              "Error: CSVHEX0011: Function 'h': Cannot resolve overloading because it is "
              "ambiguous\n");
    EXPECT_NE(listing.Text().find("h"), std::string::npos);
    EXPECT_EQ(name.GetType(), nullptr);
    EXPECT_EQ(name.IsBad(), 1);
}

// Settling in context drops the other candidates from the call and the name together.
TEST_F(Names, ContextSettlesTheNameAndBindsTheCall)
{
    // other drops out for lacking fld. flag's fld is bit and pair's is integer, so settling on
    // integer leaves only gPair, binds the call to it and clears the possible types.
    CSSelectedExpr name(CallOf({gFlag, gOther, gPair}), Suffix("fld"));
    name.ResolveType();
    auto *call = static_cast<CSFunctionCall *>(name.GetPrefix());
    ASSERT_EQ(name.GetNumPossibleTypes(), 2);
    ASSERT_EQ(call->GetSize(), 2) << "the record without fld is gone";
    EXPECT_EQ(name.Match(integer, 1), 1);
    EXPECT_EQ(name.GetType(), integer);
    EXPECT_EQ(name.GetNumPossibleTypes(), 0);
    ASSERT_EQ(call->IsFinalized(), 1);
    EXPECT_EQ(call->GetSubprogramName(), gPair);
}

TEST_F(Names, StaticnessFollowsPrefixAndSuffix)
{
    struct Case {
        const char *what;
        std::function<CSExpr *()> build;
        int globallyStaticName, locallyStaticName, globallyStatic;
    };
    // Indexing by the constant k, or slicing up to it, keeps the name static, while indexing by
    // the variable v does not. p.all is static in no sense. No value here is globally static, and
    // the loop below also expects none to be locally static.
    const std::vector<Case> cases = {
        {"b(k)", [&] { return new CSIndexedExpr(Ref(b), Indices({Ref(k)})); }, 1, 1, 0},
        {"b(v)", [&] { return new CSIndexedExpr(Ref(b), Indices({Ref(v)})); }, 0, 0, 0},
        {"b(1 to k)",
         [&] {
             return new CSSliceExpr(Ref(b), new CSRangeExpr(nullptr, Int(1), Ref(k), CSRangeTo));
         },
         1, 1, 0},
        {"r.fld", [&] { return new CSSelectedExpr(Ref(r), Suffix("fld")); }, 1, 1, 0},
        {"p.all", [&] { return new CSSelectedExpr(Ref(p), CSSymTable::All); }, 0, 0, 0},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CSExpr> name(c.build());
        name->ResolveType();
        EXPECT_EQ(name->IsGloballyStaticName(), c.globallyStaticName) << c.what;
        EXPECT_EQ(name->IsLocallyStaticName(), c.locallyStaticName) << c.what;
        EXPECT_EQ(name->IsGloballyStatic(), c.globallyStatic) << c.what;
        EXPECT_EQ(name->IsLocallyStatic(), 0) << c.what;
    }
}

TEST_F(Names, ASignalNamedStaticallyContributesItselfElseItsPrefix)
{
    struct Case {
        const char *what;
        std::function<CSExpr *()> build;
        std::string sensitivity;
    };
    // The expected text lists the entries in the order added. b(k) contributes itself whole, b(v)
    // only its prefix b, and g(1, a) its index signal a before g. r.fld names a variable, so it
    // adds nothing.
    const std::vector<Case> cases = {
        {"b(k)", [&] { return new CSIndexedExpr(Ref(b), Indices({Ref(k)})); }, "b(k)"},
        {"b(v)", [&] { return new CSIndexedExpr(Ref(b), Indices({Ref(v)})); }, "b"},
        {"g(1, a = '1')",
         [&] {
             return new CSIndexedExpr(Ref(g), Indices({Int(1), Ref(a)}));
         },
         "a g"},
        {"r.fld", [&] { return new CSSelectedExpr(Ref(r), Suffix("fld")); }, ""},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CSExpr> name(c.build());
        CSExprArray out;
        name->ExtractSensitivity(&out);
        std::string text;
        for (int i = 0; i < out.GetSize(); ++i)
            text += (i ? " " : "") + Printed(out[i]);
        EXPECT_EQ(text, c.sensitivity) << c.what;
    }
}

TEST_F(Names, ReplacingTheBaseNameTwiceRestoresTheName)
{
    // The base name sits at the bottom of the chain b(1).f, under both the selection and the
    // index.
    CSSelectedExpr name(new CSIndexedExpr(Ref(b), Indices({Int(1)})), Suffix("f"));
    // ReplaceBasePrefix swaps the base name and returns the one it replaced. Passing that back
    // restores the chain, as the printed text confirms.
    CSName *previous = name.ReplaceBasePrefix(a);
    EXPECT_EQ(previous, b);
    EXPECT_EQ(name.GetPrefixName(), a);
    EXPECT_EQ(name.ReplaceBasePrefix(previous), a);
    EXPECT_EQ(Printed(&name), "b(1).f");
}

TEST_F(Names, CopiesAndFoldingKeepTheSuffix)
{
    CSIndexedExpr indexed(Ref(b), Indices({Ref(k)}));
    indexed.ResolveType();
    // EvalStatic returns the indexed name itself, but it folds the index k to 3 inside it, and Dup
    // copies the folded index along with the type.
    EXPECT_EQ(indexed.EvalStatic(), &indexed);
    EXPECT_EQ(Printed(&indexed), "b(3)") << "the index folded in place";
    std::unique_ptr<CSExpr> copy(indexed.Dup());
    EXPECT_EQ(Printed(copy.get()), "b(3)");
    EXPECT_EQ(copy->GetType(), bit);

    // Only the bound k folds, leaving 1 DOWNTO 3. This test does not resolve the slice, so its
    // direction is not checked against byte's.
    CSSliceExpr slice(Ref(b), new CSRangeExpr(nullptr, Int(1), Ref(k), CSRangeDownTo));
    slice.EvalStatic();
    std::unique_ptr<CSExpr> sliceCopy(slice.Dup());
    EXPECT_EQ(Printed(sliceCopy.get()), "b(1 DOWNTO 3)");
}

TEST_F(Names, AnIndexConstraintWithABadRangeIsBad)
{
    auto *bad = IntegerRange(integer, 0, 1);
    bad->MakeBad();
    // The constraint is bad when any one of its ranges is bad, here the second of two.
    CSIndexConstraint badOne(Ranges({IntegerRange(integer, 0, 7), bad}));
    badOne.ResolveType();
    EXPECT_EQ(badOne.IsBad(), 1);
    CSIndexConstraint good(Ranges({IntegerRange(integer, 0, 7)}));
    good.ResolveType();
    EXPECT_EQ(good.IsBad(), 0);
    EXPECT_EQ(Printed(&good), "(0 TO 7)");
    // ConsumeIndices hands the index array to the caller and leaves the constraint with none. The
    // caller must delete it, hence the unique_ptr.
    std::unique_ptr<CSExprArray> taken(good.ConsumeIndices());
    EXPECT_EQ(taken->GetSize(), 1);
    EXPECT_EQ(good.GetIndices(), nullptr);
}

} // namespace
