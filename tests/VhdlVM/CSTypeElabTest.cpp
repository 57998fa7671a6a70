// Elaboration of types and of the frame objects of declared objects, over trees built by
// the test kits: range records and dimension tables, the checks of subtype ranges and
// index constraints at once or by code, initial values and their checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ElabTestKit.h"
#include "Expressions/CSLiteral.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTScalarRange.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace elabtest;
using vmtest::SlotOf;

// Fixture helpers over ElabTest. They read range records from the frame slots of elaborated types
// and build a two-dimensional array type with one non-static dimension.
class CSTypeElabTest : public ElabTest {
public:
    // The range record of a discrete type or of dimension d (from 0) of an array type.
    static CSRTIntRange RangeOf(const CSType *type, int dimension = -1)
    {
        // A discrete type's range record starts at slot 0 of its EId. An array type keeps its
        // number of dimensions in slot 0 and the range of dimension d from slot 1 + 3 * d, so
        // dimension 1 starts at slot 4.
        const DWORD *slots = SlotOf(type->GetEId());
        return CSRTIntRange::Read(dimension < 0 ? slots : slots + 1 + 3 * dimension);
    }
    // A type "grid" of BIT over the literal dimension given and one INTEGER dimension
    // computed from a variable (so the type is not static), the literal one first or not.
    CSCArrayType *Grid(CSType *index, CSRangeExpr *literal, bool literalFirst, int line)
    {
        CSType *integer = CSSymTable::IntegerType;
        // high starts at 3, but as a variable it makes the range 0 to high computed, and that is
        // what keeps the type from being static.
        CSVariable *high = Variable("high", integer, Int(nullptr, 3));
        CSExpr *computed = Range(integer, Int(integer, 0), Ref(high));
        // The index types and the ranges are swapped together, so the literal range stays paired
        // with its own index subtype. With literalFirst false it becomes dimension 1, as the
        // enumeration case reports.
        auto *grid = new CSCArrayType("grid", m_region, nullptr, CSSymTable::BitType,
                                      literalFirst ? treekit::IndexTypes({index, integer})
                                                   : treekit::IndexTypes({integer, index}),
                                      literalFirst ? treekit::Ranges({literal, computed})
                                                   : treekit::Ranges({computed, literal}));
        // The line set here is the one that elaboration reports give for this type.
        grid->SetLineNo(line);
        return grid;
    }
    static std::string Text(const CSRTIntRange &range)
    {
        // Reads as left, direction, right. The direction is 1 for an ascending range and -1 for a
        // descending one, as "9 -1 2" for 9 downto 2 shows.
        return std::to_string(range.left) + " " + std::to_string(range.direction) + " " +
               std::to_string(range.right);
    }
};

TEST_F(CSTypeElabTest, StaticRangesArePooledConstantsWithoutCode)
{
    CSIntegerType *small = IntSubtype("small", CSSymTable::IntegerType, 1, 10);
    CSIntegerType *down = IntSubtype("down", small, 9, 2, CSRangeDownTo);
    CSEnumType *color = EnumType("color", {"red", "green", "blue"});
    auto *ratio = new CSRealType(
        "ratio", m_region, CSSymTable::RealType,
        Range(CSSymTable::RealType, new CSRealLit(nullptr, 0.5), new CSRealLit(nullptr, 2.5)));
    auto *table = new CSCArrayType(
        "table", m_region, nullptr, CSSymTable::IntegerType, treekit::IndexTypes({small, color}),
        treekit::Ranges({IntRange(small, 1, 4), Range(color, new CSEnumLit(color, 2),
                                                      new CSEnumLit(color, 0), CSRangeDownTo)}));
    Elaborate();

    // All five types have literal bounds, so their range records are filled in at elaboration and
    // no prolog code is made.
    EXPECT_EQ(PrologText(), "") << "static ranges need no code";
    EXPECT_EQ(Output(), "");
    for (const CSType *type :
         std::initializer_list<const CSType *>{small, down, color, ratio, table})
        EXPECT_TRUE(CSElabInfo::IsConstant(type->GetEId())) << type->GetNameStr();
    EXPECT_EQ(Text(RangeOf(small)), "1 1 10");
    EXPECT_EQ(Text(RangeOf(down)), "9 -1 2");
    // An enumeration range holds positions, so red to blue is 0 to 2.
    EXPECT_EQ(Text(RangeOf(color)), "0 1 2");
    const auto real = CSRTRealRange::Read(SlotOf(ratio->GetEId()));
    EXPECT_EQ(real.left, 0.5);
    EXPECT_EQ(real.right, 2.5);
    EXPECT_EQ(real.direction, 1);
    EXPECT_EQ(*SlotOf(table->GetEId()), 2u) << "the number of dimensions";
    EXPECT_EQ(Text(RangeOf(table, 0)), "1 1 4");
    // table's second dimension, blue downto red, is stored as the positions 2 and 0 with direction
    // -1.
    EXPECT_EQ(Text(RangeOf(table, 1)), "2 -1 0");
}

// One table of the problems elaboration reports, each with its code and line; the
// declaration after the faulty one is still elaborated.
TEST_F(CSTypeElabTest, ProblemsAreReportedAtTheirLinesAndElaborationGoesOn)
{
    // declare adds the declarations of one case to the fixture. reports lists the expected
    // reports, in order, in the shortened form built below.
    struct Case {
        const char *name;
        std::function<void(CSTypeElabTest &)> declare;
        std::vector<std::string> reports; // "code line text"
    };
    const Case cases[] = {
        {"subtype outside its parent",
         [](CSTypeElabTest &t) {
             CSIntegerType *outer = t.IntSubtype("outer", CSSymTable::IntegerType, 1, 10);
             t.IntSubtype("inner", outer, 0, 5, CSRangeTo, 7);
         },
         {"CSVHE0004 7 Subtype range check failed for 'inner'. 0 is out of 'outer' range of "
          "(1 TO 10)"}},
        {"right bound outside a descending parent",
         [](CSTypeElabTest &t) {
             CSIntegerType *outer =
                 t.IntSubtype("outer", CSSymTable::IntegerType, 10, 1, CSRangeDownTo);
             t.IntSubtype("inner", outer, 2, 11, CSRangeTo, 8);
         },
         {"CSVHE0004 8 Subtype range check failed for 'inner'. 11 is out of 'outer' range of "
          "(10 DOWNTO 1)"}},
        {"null parent range",
         [](CSTypeElabTest &t) {
             // IntSubtype ascends unless told otherwise, so 10 to 1 is a null range. The child
             // then gets two reports: one that the parent is null and one that 0 lies outside it.
             CSIntegerType *outer = t.IntSubtype("outer", CSSymTable::IntegerType, 10, 1);
             t.IntSubtype("inner", outer, 0, 3, CSRangeTo, 9);
         },
         {"CSVHE0005 9 Subtype creation failed for 'inner' because the base type 'outer' is a "
          "NULL range",
          "CSVHE0004 9 Subtype range check failed for 'inner'. 0 is out of 'outer' range of "
          "(10 TO 1)"}},
        {"null index subtype",
         [](CSTypeElabTest &t) {
             CSIntegerType *none = t.IntSubtype("none", CSSymTable::IntegerType, 5, 1);
             // none is 5 to 1, a null range, so dimension 0 built over it is reported, and only
             // that report is expected.
             t.Grid(none, IntRange(none, 1, 2), true, 11);
         },
         {"CSVHE0006 11 Cannot create dimension 0 of array 'grid' because the index subtype is "
          "a NULL range"}},
        {"descending dimension beyond its index subtype",
         [](CSTypeElabTest &t) {
             CSIntegerType *index = t.IntSubtype("index", CSSymTable::IntegerType, 0, 7);
             // Index 9 is the left bound of 9 downto 0 and lies outside index's 0 to 7; the right
             // bound 0 is inside.
             t.Grid(index, IntRange(index, 9, 0, CSRangeDownTo), true, 12);
         },
         {"CSVHE0007 12 Index 9 for dimension 0 does not belong to subtype 'index' with a range "
          "of (0 TO 7)"}},
        {"enumeration index names the literal",
         [](CSTypeElabTest &t) {
             CSEnumType *color = t.EnumType("color", {"red", "green", "blue"});
             auto *warm =
                 new CSEnumType("warm", t.m_region, color,
                                Range(color, new CSEnumLit(color, 0), new CSEnumLit(color, 1)));
             // The literal range red to blue is the second dimension here. blue, at position 2, is
             // reported by its name, since it lies outside warm's red to green.
             t.Grid(warm, Range(color, new CSEnumLit(color, 0), new CSEnumLit(color, 2)), false,
                    13);
         },
         {"CSVHE0007 13 Index blue for dimension 1 does not belong to subtype 'warm' with a "
          "range of (red TO green)"}},
        {"integer constant outside a static range",
         [](CSTypeElabTest &t) {
             CSIntegerType *nibble = t.IntSubtype("nibble", CSSymTable::IntegerType, 0, 15);
             // 20 lies outside nibble's 0 to 15, and the report carries a CSSIM code rather than a
             // CSVHE one, although the range is static.
             t.Constant("c", nibble, OnLine(14, [&] { return Int(nibble, 20); }));
         },
         {"CSSIM0003 14 Value 20 is out of range (0 to 15) for identifier 'c'"}},
        {"enumeration constant outside a static range",
         [](CSTypeElabTest &t) {
             CSEnumType *color = t.EnumType("color", {"red", "green", "blue"});
             auto *warm = new CSEnumType(
                 "warm", t.m_region, color,
                 Range(color, new CSEnumLit(color, 1), new CSEnumLit(color, 0), CSRangeDownTo));
             // warm is green downto red, so blue lies outside. This message writes the direction
             // in lower case, unlike the CSVHE range texts.
             t.Constant("w", warm, OnLine(16, [&] { return new CSEnumLit(color, 2); }));
         },
         {"CSSIM0004 16 Value blue is out of range (green downto red) for identifier 'w'"}},
        {"an alias of a constant is no deferred constant",
         [](CSTypeElabTest &t) {
             CSConstant *width = t.Constant("width", CSSymTable::IntegerType, Int(nullptr, 8));
             t.Declare(width->MakeObjectAlias("w", CSSymTable::IntegerType, Ref(width)), 17);
         },
         {}},
        {"deferred constant without package body",
         [](CSTypeElabTest &t) { t.Constant("d", CSSymTable::IntegerType, nullptr, 15); },
         {"CSSIM0048 15 Deferred constant 'd' must be defined in a package body. No package "
          "body?"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restart gives each case a fresh start, so the declarations of the previous case do not
        // leak into this one.
        Restart();
        c.declare(*this);
        // after is declared behind the faulty declarations. A non-null EId after Elaborate shows
        // that elaboration went on past the report.
        CSConstant *after = Constant("after", CSSymTable::IntegerType, Int(nullptr, 1));
        Elaborate();
        EXPECT_FALSE(after->GetEId().IsNull()) << "elaboration goes on";

        std::vector<std::string> reports;
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) {
            // "Error: CODE: file: (line N): text" without the file.
            const size_t code = line.find("CS");
            const size_t lineAt = line.find("(line ");
            const size_t text = line.find("): ", lineAt);
            std::string lineNo =
                lineAt == std::string::npos ? "0" : line.substr(lineAt + 6, text - lineAt - 6);
            reports.push_back(
                line.substr(code, line.find(':', code) - code) + " " + lineNo + " " +
                line.substr(text == std::string::npos ? line.rfind(": ") + 2 : text + 3));
        }
        EXPECT_EQ(reports, c.reports);
        PrologText();
    }
}

TEST_F(CSTypeElabTest, AComputedSubtypeRangeIsCheckedWhenTheCodeRuns)
{
    CSIntegerType *nibble = IntSubtype("nibble", CSSymTable::IntegerType, 0, 15);
    CSVariable *high = Variable("high", CSSymTable::IntegerType, Int(nullptr, 12));
    // The upper bound high is a variable, so whether 0 to high fits inside nibble can only be
    // known when the prolog runs.
    auto *upto =
        new CSIntegerType("upto", m_region, nibble, Range(nibble, Int(nibble, 0), Ref(high)));
    Elaborate();
    EXPECT_EQ(Output(), "") << "no message at elaboration time";
    EXPECT_FALSE(CSElabInfo::IsConstant(upto->GetEId()));
    const std::string prolog = PrologText();
    // The prolog holds a range check in place of a message at elaboration.
    EXPECT_NE(prolog.find("CheckRangeInt s"), std::string::npos) << prolog;

    // The same declarations run: 12 lies in 0 to 15, 20 does not.
    for (int value : {12, 20}) {
        SCOPED_TRACE(value);
        // Rebuilt from scratch for each value, since high's initial value is part of the
        // declaration tree.
        Restart();
        CSIntegerType *outer = IntSubtype("nibble", CSSymTable::IntegerType, 0, 15);
        CSVariable *bound = Variable("high", CSSymTable::IntegerType, Int(nullptr, value));
        auto *computed =
            new CSIntegerType("upto", m_region, outer, Range(outer, Int(outer, 0), Ref(bound)));
        Elaborate();
        if (value == 12) {
            // At 12 the check passes and the prolog fills the range record with 0 to 12.
            RunProlog();
            EXPECT_EQ(Text(RangeOf(computed)), "0 1 12");
        } else {
            // At 20 the check fails only at run time: the prolog throws, and the output carries
            // CSSIM0000.
            EXPECT_THROW(RunProlog(), CSSimException);
            EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0000")) << Output();
        }
    }
}

TEST_F(CSTypeElabTest, ATwoDimensionalTypeWithOneComputedDimensionHasItsShape)
{
    CSVariable *high = Variable("high", CSSymTable::IntegerType, Int(nullptr, 6));
    auto *grid =
        new CSCArrayType("grid", m_region, nullptr, CSSymTable::IntegerType,
                         treekit::IndexTypes({CSSymTable::IntegerType, CSSymTable::IntegerType}),
                         treekit::Ranges({IntRange(CSSymTable::IntegerType, 3, 0, CSRangeDownTo),
                                          Range(CSSymTable::IntegerType,
                                                Int(CSSymTable::IntegerType, 1), Ref(high))}));
    CSVariable *cells = Variable("cells", grid);
    Elaborate();
    // Dimension 0, 3 downto 0, is literal and written at elaboration; dimension 1 needs high.
    EXPECT_EQ(Text(RangeOf(grid, 0)), "3 -1 0") << "literal bounds are written at once";
    // After the prolog, dimension 1 is 1 to 6, and cells holds 4 * 6 = 24 elements: 4 from 3
    // downto 0 and 6 from 1 to 6.
    RunProlog();
    EXPECT_EQ(*SlotOf(grid->GetEId()), 2u);
    EXPECT_EQ(Text(RangeOf(grid, 1)), "1 1 6");
    const auto *value = CSFrameSlot::GetObject<CSRTArray>(SlotOf(cells->GetEId()));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetDimensions(), 2);
    EXPECT_EQ(value->GetSize(), 4 * 6);
    EXPECT_TRUE(rttest::Contains(Objects(), "cells = "));
}

TEST_F(CSTypeElabTest, UnconstrainedRecordAccessAndFileTypes)
{
    CSIntegerType *small = IntSubtype("small", CSSymTable::IntegerType, 0, 7);
    auto *word = new CSUCArrayType("word", m_region, nullptr, CSSymTable::BitType,
                                   treekit::IndexTypes({small}));
    // cell_ptr points to the incomplete type cell. cell later becomes a record whose field next is
    // a cell_ptr again, so the access type and the record refer to each other.
    auto *incomplete = new CSIncompleteType("cell", m_region);
    auto *cellPtr = new CSAccessType("cell_ptr", m_region, nullptr, incomplete);
    incomplete->AddRef(cellPtr->GetAccessTypeRef());
    incomplete->Invalidate();
    auto *cell = new CSRecordType("cell", m_region, nullptr);
    auto *fields = new CSSymTable(nullptr, nullptr);
    m_region->AddChild(fields);
    cell->AddField(treekit::Declare(fields, new CSRecordField("value", CSSymTable::RealType)));
    cell->AddField(treekit::Declare(fields, new CSRecordField("next", cellPtr)));
    incomplete->SetFinalType(cell);
    auto *numbers = new CSFileType("numbers", m_region, nullptr, CSSymTable::IntegerType);
    Elaborate();

    EXPECT_EQ(Output(), "") << "the access type that its record refers back to elaborates once";
    // word is unconstrained, but its index subtype small is static, so its one dimension is
    // written as 0 to 7.
    EXPECT_EQ(*SlotOf(word->GetEId()), 1u);
    EXPECT_EQ(Text(RangeOf(word, 0)), "0 1 7") << "a static index range is written at once";
    ASSERT_NE(cell->GetRTDesc(), nullptr);
    EXPECT_EQ(cell->GetRTDesc()->GetNumFields(), 2);
    // The file type takes the EId of its element type.
    EXPECT_EQ(numbers->GetEId(), CSSymTable::IntegerType->GetEId());
    EXPECT_TRUE(cellPtr->IsElaborated());
}

// ---------------------------------------------------------------------------------------
// Frame objects

TEST_F(CSTypeElabTest, ScalarObjectsTakeTheirValuesAndChecks)
{
    // prolog is the text that RunPrologShowing gives back; objects is what Objects() then dumps.
    struct Case {
        const char *name;
        std::function<void(CSTypeElabTest &)> declare;
        const char *prolog;
        const char *objects;
    };
    const Case cases[] = {
        {"no value: the left literal bound of the subtype",
         [](CSTypeElabTest &t) {
             // digit's left bound 1 is a literal, so v gets it with a single load.
             t.Variable("v", t.IntSubtype("digit", CSSymTable::IntegerType, 1, 10));
         },
         "LoadOne s4\n", "v = 1\n"},
        {"no value, a computed left bound: a copy at run time",
         [](CSTypeElabTest &t) {
             CSVariable *low = t.Variable("low", CSSymTable::IntegerType, Int(nullptr, 4));
             auto *from = new CSIntegerType(
                 "from", t.m_region, CSSymTable::IntegerType,
                 Range(CSSymTable::IntegerType, Ref(low), Int(CSSymTable::IntegerType, 9)));
             t.Variable("v", from);
         },
         // low := 4; the range record of from (low, up, 9); v from its left bound.
         "Load s1, s2\nLoad s3, s1\nLoadOne s4\nLoad s5, s6\nLoad s8, s3\n", "low = 4\nv = 4\n"},
        {"equal constants share one pooled slot and need no code",
         [](CSTypeElabTest &t) {
             // Two equal literal constants need no prolog at all.
             t.Constant("a", CSSymTable::IntegerType, Int(CSSymTable::IntegerType, 7));
             t.Constant("b", CSSymTable::IntegerType, Int(CSSymTable::IntegerType, 7));
         },
         "", "a = 7\nb = 7\n"},
        {"a value of a computed subtype is checked by code",
         [](CSTypeElabTest &t) {
             CSVariable *high = t.Variable("high", CSSymTable::IntegerType, Int(nullptr, 30));
             auto *upto = new CSIntegerType(
                 "upto", t.m_region, CSSymTable::IntegerType,
                 Range(CSSymTable::IntegerType, Int(CSSymTable::IntegerType, 0), Ref(high)));
             CSVariable *source = t.Variable("source", CSSymTable::IntegerType, Int(nullptr, 5));
             // v is the one object checked: its subtype upto has the computed range 0 to high, so
             // it gets a CheckValue. high and source get none.
             t.Variable("v", upto, Ref(source));
         },
         "Load s1, s2\nLoadZero s3\nLoadOne s4\nLoad s5, s1\nLoad s8, s9\nLoad s11, s8\n"
         "CheckValue s11, s3\n",
         "high = 30\nsource = 5\nv = 5\n"},
        {"predefined types are never checked",
         [](CSTypeElabTest &t) {
             CSVariable *source = t.Variable("source", CSSymTable::IntegerType, Int(nullptr, 5));
             // Objects of INTEGER, REAL and BOOLEAN get their values without any check
             // instruction.
             t.Variable("v", CSSymTable::IntegerType, Ref(source));
             t.Variable("r", CSSymTable::RealType, new CSRealLit(CSSymTable::RealType, 1.5));
             t.Variable("b", CSSymTable::BooleanType, new CSEnumLit(CSSymTable::BooleanType, 1));
         },
         "Load s1, s2\nLoad s4, s1\nMove2 s6, s8\nLoadOne s11\n",
         "source = 5\nv = 5\nr = 1.5\nb = true\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.declare(*this);
        Elaborate();
        EXPECT_EQ(RunPrologShowing(), c.prolog);
        EXPECT_EQ(Objects(), c.objects);
        // No case may report anything.
        EXPECT_EQ(Output(), "");
    }
}

} // namespace
