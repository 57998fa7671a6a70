// Ranges, qualified expressions, type conversions, allocators and waveform elements over
// the real STANDARD and a region of every type kind: typing with its reports, the
// closely-related rule, folding and the archive order of waveform elements.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ArchiveSupport.h"
#include "CallKit.h"
#include "Common/CSObject.h"
#include "Expressions/CSAllocator.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSQualifiedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/CSTypeConversion.h"
#include "Expressions/CSWaveExpr.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"

namespace {

using callkit::Printed;

std::string Outcome(const CSExpr *expr)
{
    if (expr->IsBad())
        return "bad";
    return Printed(expr) + " : " + CSSymbol::NameOf(expr->GetType());
}

// Fixture whose region holds the standard package plus one declared type of every kind, so Type()
// can find names such as word, nibble, matrix, color, distance, small, ratio, tiny, byte and
// cell_ptr.
class Wrappers : public treekit::StdRegionTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it prepares m_region, which BuildEveryTypeKind then
        // fills.
        StdRegionTest::SetUp();
        treekit::BuildEveryTypeKind(&m_region);
    }

    // Looks only in this region; the dynamic_cast yields null when the name is absent or names
    // something that is not a type.
    CSType *Type(const char *name) { return dynamic_cast<CSType *>(m_region.LookupHere(name)); }
    static CSExpr *Int(int value)
    {
        auto *literal = new CSIntegerLit(CSSymTable::IntegerType, value);
        // Marked universal so the literal can still take its type from context, as in small'(5)
        // resolving to "5 : small" instead of being reported as integer.
        literal->SetUniversal(1);
        return literal;
    }
    static CSExpr *Real(double value)
    {
        auto *literal = new CSRealLit(CSSymTable::RealType, value);
        literal->SetUniversal(1);
        return literal;
    }
    // A string literal typed by an array type.
    static CSExpr *Bits(const char *text, const CSType *type)
    {
        // The length is passed explicitly from strlen. The literal starts without a type;
        // FinalizeType then gives it the array type it is to have.
        auto *literal = new CSStringLit(nullptr, text, static_cast<int>(std::strlen(text)));
        literal->FinalizeType(type);
        return literal;
    }
    // type'(text), a qualified string literal.
    static CSExpr *Qualified(const CSType *type, const char *text)
    {
        // The operand is already typed by the same mark, so the qualification only has to check
        // it.
        return new CSQualifiedExpr(type, Bits(text, type));
    }
    // Resolves and folds the node as the analyser does; the outcome and the reports.
    static std::string ResolveAndFold(CSExpr *node, std::string &reports)
    {
        // Created before resolving so that reports from typing, from folding and from deleting the
        // node are all captured; its text is read after the delete for that reason.
        symkit::CapturedReports captured;
        node->ResolveType();
        // Folding may replace the node's contents, e.g. integer(2.7) prints as the plain value 3
        // afterwards.
        CSExpr::EVALStatic(node);
        // Taken before the delete, since the node is freed on the next line.
        std::string outcome = Outcome(node);
        delete node;
        reports = captured.Text();
        return outcome;
    }
};

// ---------------------------------------------------------------------------------------
// Type conversions

TEST_F(Wrappers, ConversionsFoldOrReportWhyTheTypesAreNotCloselyRelated)
{
    CSType *integer = CSSymTable::IntegerType;
    CSType *real = CSSymTable::RealType;
    CSType *bitVector = CSSymTable::Bit_vectorType;
    CSType *word = Type("word");     // ARRAY (small RANGE <>) OF bit
    CSType *matrix = Type("matrix"); // ARRAY (small, color) OF integer
    CSType *color = Type("color");
    CSType *distance = Type("distance");
    CSType *small = Type("small"); // 0 TO 15
    CSType *ratio = Type("ratio"); // 0.0 TO 1.0
    // Indexed by color, not by small as word is, so converting one of its values to word reports
    // mismatching index types.
    auto *byColor = Declare(new CSUCArrayType("by_color", nullptr, nullptr, CSSymTable::BitType,
                                              treekit::IndexTypes({color})));
    CSType *nibble = Type("nibble"); // word(3 DOWNTO 0)
    // Indexed by integer, whose range does not start where bit_vector's index does; the expected
    // outcome keeps the conversion as by_integer("01") instead of folding it away.
    auto *byInteger = Declare(new CSUCArrayType("by_integer", nullptr, nullptr, CSSymTable::BitType,
                                                treekit::IndexTypes({integer})));
    // Constants without values, referenced through KitRef, give operands that have a type but
    // nothing to fold.
    auto *matrixValue = Declare(new CSConstant("m", matrix));
    auto *byColorValue = Declare(new CSConstant("c", byColor));
    // The bare literal symbol, not a typed literal node; CSEnumLit built from it alone has no
    // type, which drives the ambiguous-operand case.
    CSSymbol *red = static_cast<CSEnumType *>(color)->GetEnumLiteral(0);
    // Each rejected array or numeric case reports its specific reason followed by this line naming
    // the target; the out-of-range real and the ambiguous operand report only their own error.
    const std::string conversionTo = "Error: CSVHEX0055: Bad type conversion to ";
    // Each conversion is a factory, so every case builds a fresh node that ResolveAndFold owns and
    // deletes.
    const struct Case {
        const char *what;
        std::function<CSExpr *()> conversion;
        std::string outcome;
        std::string reports;
    } cases[] = {
        {"a real rounds up", [&] { return new CSTypeConversion(integer, Real(2.7)); },
         "3 : integer", ""},
        {"a negative real rounds down", [&] { return new CSTypeConversion(integer, Real(-2.7)); },
         "-3 : integer", ""},
        {"a negative half rounds away from zero",
         [&] { return new CSTypeConversion(integer, Real(-2.5)); }, "-3 : integer", ""},
        {"a half rounds away from zero", [&] { return new CSTypeConversion(integer, Real(0.5)); },
         "1 : integer", ""},
        {"an integer to real", [&] { return new CSTypeConversion(real, Int(3)); }, "3.0 : real",
         ""},
        {"an attribute of another integer type",
         [&] {
             // small'HIGH is 15, a value of another integer type, so integer(small'HIGH) folds to
             // 15 : integer.
             return new CSTypeConversion(integer,
                                         new CSAttrExpr(small, small, CSAttrHigh, nullptr));
         },
         "15 : integer", ""},
        {"an attribute of another floating type",
         [&] {
             // ratio'HIGH is 1.0, so converting it to real folds to 1.0 : real.
             return new CSTypeConversion(real, new CSAttrExpr(ratio, ratio, CSAttrHigh, nullptr));
         },
         "1.0 : real", ""},
        {"a typed integer to another integer type",
         [&] { return new CSTypeConversion(small, new CSIntegerLit(integer, 7)); }, "7 : small",
         ""},
        {"a real beyond integer", [&] { return new CSTypeConversion(integer, Real(3.0e10)); },
         "bad",
         "Error: CSVHEX0053: Value does not belong to type/subtype 'integer'. 30000000000.0 is not "
         "between [-2147483648, 2147483647]\n"},
        {"closely related arrays",
         [&] { return new CSTypeConversion(bitVector, Bits("0101", word)); },
         "\"0101\" : bit_vector", ""},
        {"an array to its own type", [&] { return new CSTypeConversion(word, Bits("01", word)); },
         "\"01\" : word", ""},
        // LRM 93 7.3.5: the bounds of a constrained target subtype, else the operand's
        // (a literal as an operand is qualified).
        {"a literal to a constrained subtype",
         [&] { return new CSTypeConversion(nibble, Qualified(bitVector, "0101")); },
         "\"0101\" : nibble", ""},
        {"a literal of a subtype to its unconstrained base type",
         [&] { return new CSTypeConversion(word, Qualified(nibble, "0101")); }, "\"0101\" : nibble",
         ""},
        {"a literal to a type whose index subtype starts elsewhere",
         [&] { return new CSTypeConversion(byInteger, Qualified(bitVector, "01")); },
         "by_integer(\"01\") : by_integer", ""},
        {"dimensions differ",
         [&] { return new CSTypeConversion(bitVector, new treekit::KitRef(matrixValue)); }, "bad",
         "Error: CSVHEX0058: Cannot convert from type 'matrix' of 2 dimension(s) to type "
         "'bit_vector' of 1 dimensions\n" +
             conversionTo + "'bit_vector'\n"},
        {"element types differ",
         [&] { return new CSTypeConversion(bitVector, Bits("ab", CSSymTable::StringType)); }, "bad",
         "Error: CSVHEX0060: Cannot convert from type 'string' to type 'bit_vector' because "
         "their element types mismatch\n" +
             conversionTo + "'bit_vector'\n"},
        {"index types differ",
         [&] { return new CSTypeConversion(word, new treekit::KitRef(byColorValue)); }, "bad",
         "Error: CSVHEX0059: Cannot convert from type 'by_color' to type 'word' because their "
         "index types mismatch\n" +
             conversionTo + "'word'\n"},
        {"a scalar to an array", [&] { return new CSTypeConversion(word, Int(1)); }, "bad",
         "Error: CSVHEX0057: Operand of type conversion is not a array type.\n" + conversionTo +
             "'word'\n"},
        {"between enumeration types",
         [&] { return new CSTypeConversion(CSSymTable::BooleanType, new CSEnumLit(color, 1)); },
         "bad",
         "Error: CSVHEX0056: Type conversions are only allowed on closely related numeric and "
         "array types\n" +
             conversionTo + "'boolean'\n"},
        {"a physical value to integer",
         [&] { return new CSTypeConversion(integer, new CSPhysicalLit(distance, 5)); }, "bad",
         "Error: CSVHEX0057: Operand of type conversion is not a numeric type.\n" + conversionTo +
             "'integer'\n"},
        {"an integer to a physical type", [&] { return new CSTypeConversion(distance, Int(5)); },
         "bad",
         "Error: CSVHEX0056: Type conversions are only allowed on closely related numeric and "
         "array types\n" +
             conversionTo + "'distance'\n"},
        {"an operand without a type",
         [&] { return new CSTypeConversion(integer, new CSEnumLit(red)); }, "bad",
         "Error: CSVHEX0061: Operand of type conversion has an ambigous type\n"},
    };
    // Outcome and reports are checked separately, each labelled with the case description so a
    // failure names its case.
    for (const Case &c : cases) {
        std::string reports;
        EXPECT_EQ(ResolveAndFold(c.conversion(), reports), c.outcome) << c.what;
        EXPECT_EQ(reports, c.reports) << c.what;
    }
}

TEST_F(Wrappers, QualifiedExpressionsTypeTheirOperand)
{
    CSType *small = Type("small");
    std::string reports;
    // The universal literal 5 takes small from the mark and folds to a plain value of small.
    EXPECT_EQ(ResolveAndFold(new CSQualifiedExpr(small, Int(5)), reports), "5 : small");
    EXPECT_EQ(reports, "");
    // An integer operand cannot be a boolean, so the node is bad and error 0062 names the mark.
    EXPECT_EQ(ResolveAndFold(new CSQualifiedExpr(CSSymTable::BooleanType, Int(5)), reports), "bad");
    EXPECT_EQ(reports, "Error: CSVHEX0062: Qualified expression operand is not of type "
                       "'boolean'\n");
    // Never resolved: printing alone shows the mark'(operand) form.
    CSQualifiedExpr qualified(small, Int(5));
    EXPECT_EQ(Printed(&qualified), "small'(5)");
}

// LRM 93 7.3.4: the operand of a constrained array mark must have the mark's elements; it
// folds away only where its subtype has the mark's bounds already, else code checks it.
TEST_F(Wrappers, AConstrainedArrayMarkFoldsOnlyOverAnOperandWithItsBounds)
{
    // small is 0 TO 15 and serves as the index subtype of every constrained subtype built below.
    CSType *small = Type("small");
    CSType *nibble = Type("nibble"); // word(3 DOWNTO 0)
    // A constant (without value) of a subtype of word with bounds left DOWNTO right.
    const auto constant = [&](const char *name, const char *type, int left, int right) {
        auto *subtype = Declare(new CSCArrayType(
            type, nullptr, Type("word"), CSSymTable::BitType, treekit::IndexTypes({small}),
            treekit::Ranges({treekit::IntegerRange(small, left, right, CSRangeDownTo)})));
        return Declare(new CSConstant(name, subtype));
    };
    // low_bits shares nibble's bounds 3 DOWNTO 0, so the qualification folds away to the operand
    // itself. high_bits (7 DOWNTO 4) has the same length but other bounds, and pair_bits (1 DOWNTO
    // 0) has only two elements; in both the nibble'(...) wrapper stays, with no report.
    const struct Case {
        const char *what;
        CSSymbol *operand;
        const char *outcome;
    } cases[] = {
        {"the same bounds", constant("low", "low_bits", 3, 0), "low : low_bits"},
        {"other bounds of the same length", constant("high", "high_bits", 7, 4),
         "nibble'(high) : nibble"},
        {"another length", constant("pair", "pair_bits", 1, 0), "nibble'(pair) : nibble"},
    };
    for (const Case &c : cases) {
        std::string reports;
        EXPECT_EQ(
            ResolveAndFold(new CSQualifiedExpr(nibble, new treekit::KitRef(c.operand)), reports),
            c.outcome)
            << c.what;
        // None of the three cases reports anything: unequal bounds keep the qualification instead
        // of raising an error.
        EXPECT_EQ(reports, "") << c.what;
    }
}

TEST_F(Wrappers, AllocatorsTakeTheAccessTypeOfTheirContext)
{
    CSType *small = Type("small");
    // small_ptr and tiny_ptr are both declared here; tiny_ptr designates tiny, which the
    // FinalizeType step below treats as having small's base type.
    auto *smallPtr = Declare(new CSAccessType("small_ptr", nullptr, nullptr, small));
    auto *tinyPtr = Declare(new CSAccessType("tiny_ptr", nullptr, nullptr, Type("tiny")));
    CSType *cellPtr = Type("cell_ptr");

    // An allocator built from a type mark alone prints as NEW followed by the mark.
    CSAllocator bare(smallPtr, small);
    EXPECT_EQ(Printed(&bare), "NEW small");
    // Built from a qualified expression, the allocator takes its designated type from the
    // expression's mark, here small.
    CSAllocator valued(smallPtr, new CSQualifiedExpr(small, Int(3)));
    EXPECT_EQ(Printed(&valued), "NEW small'(3)");
    EXPECT_EQ(valued.GetDesignated(), small);

    symkit::CapturedReports reports;
    // Finalizing to another access type whose designated type has the same base type retypes the
    // allocator to that context type without marking it bad.
    valued.FinalizeType(tinyPtr); // the same designated base type
    EXPECT_EQ(valued.GetType(), tinyPtr);
    EXPECT_EQ(valued.IsBad(), 0);
    // cell_ptr designates an unrelated type, so finalizing reports error 0070 naming the
    // allocator's own access type and the context type.
    CSAllocator mismatched(smallPtr, small);
    mismatched.FinalizeType(cellPtr);
    CSAllocator notAccess(smallPtr, small);
    // A context that is not an access type at all reports error 0069 instead. The two reports
    // arrive in the order the calls run, and both allocators end up bad.
    notAccess.FinalizeType(small);
    EXPECT_EQ(reports.Text(),
              "Error: CSVHEX0070: Access type 'small_ptr' is not compatible with 'cell_ptr'\n"
              "Error: CSVHEX0069: Type 'small' is not an access type\n");
    EXPECT_EQ(mismatched.IsBad(), 1);
    EXPECT_EQ(notAccess.IsBad(), 1);
}

TEST(WaveElements, ArchiveTheDelayBeforeTheValue)
{
    // Each constant has four distinct bytes, so its raw four-byte pattern can be found in the
    // archive without matching anything else; printed in decimal they are 287454020 and
    // 1432778632.
    constexpr int kValue = 0x11223344, kDelay = 0x55667788;
    const struct {
        const char *printed;
        bool delayed;
    } cases[] = {{"287454020 AFTER 1432778632", true}, {"287454020", false}};
    for (const auto &c : cases) {
        CSWaveExpr element(new CSIntegerLit(nullptr, kValue),
                           c.delayed ? new CSIntegerLit(nullptr, kDelay) : nullptr);
        EXPECT_EQ(Printed(&element), c.printed);
        const std::string bytes = korvantest::StoreToBytes<CSArchive>(
            [&](CSArchive &archive) { archive.WriteObject(&element); });
        // Finds the value's four bytes in host memory order within the archive; std::string::find
        // returns npos when the pattern is absent.
        const auto at = [&](int value) {
            return bytes.find(std::string(reinterpret_cast<const char *>(&value), 4));
        };
        // Only with a delay: its bytes must come before the value's. If the delay were missing,
        // npos would be the largest position and the check would fail.
        if (c.delayed)
            EXPECT_LT(at(kDelay), at(kValue));
        // The element is read back as a new object; ASSERT_NE stops the case before a null pointer
        // is dereferenced, and unique_ptr frees the object once the checks end.
        CSWaveExpr *read = nullptr;
        korvantest::LoadFromBytes<CSArchive>(bytes, [&](CSArchive &archive) { archive >> read; });
        ASSERT_NE(read, nullptr);
        std::unique_ptr<CSWaveExpr> owned(read);
        EXPECT_EQ(Printed(read), c.printed);
        // Whether a delay exists must also survive the round trip, not only the printed form.
        EXPECT_EQ(read->GetDelay() != nullptr, c.delayed);
    }
}

TEST_F(Wrappers, WaveElementsTakeTheTypeOfTheirValue)
{
    CSType *small = Type("small");
    CSWaveExpr element(Int(3), new CSPhysicalLit(CSSymTable::TimeType, 5));
    // The element takes the type it is finalized to, here small for the value 3, while its delay
    // stays a time.
    element.FinalizeType(small);
    EXPECT_EQ(element.GetType(), small);
    // Both the value and the delay are literals, so the element counts as locally static.
    EXPECT_EQ(element.IsLocallyStatic(), 1);
    // Captures the report from the bad case below so it does not leak; its text is not checked
    // here.
    symkit::CapturedReports reports;
    CSWaveExpr bad(new CSIntegerLit(small, 99), nullptr);
    // The wave's literal is finalized to small although 99 lies outside 0 TO 15; resolving the
    // element afterwards leaves the element bad.
    static_cast<CSIntegerLit *>(bad.GetWave())->FinalizeType(small); // 99 is outside small
    bad.ResolveType();
    EXPECT_EQ(bad.IsBad(), 1);
}

// ---------------------------------------------------------------------------------------
// Ranges

TEST_F(Wrappers, RangesTakeTheTypeOfTheirBounds)
{
    CSType *color = Type("color");
    // Literals before typing: the bare symbols of color's literals.
    auto bare = [&](int position) {
        return new CSEnumLit(static_cast<CSEnumType *>(color)->GetEnumLiteral(position));
    };
    const struct Case {
        const char *what;
        std::function<CSRangeExpr *()> range;
        const char *outcome;
        const char *reports;
    } cases[] = {
        {"integer literals", [&] { return new CSRangeExpr(nullptr, Int(0), Int(7), CSRangeTo); },
         "0 TO 7 : integer", ""},
        {"a universal attribute and a literal",
         [&] {
             // byte'LENGTH folds to 8, a universal value, so together with the universal 0 the
             // range resolves to 0 TO 8 : integer.
             return new CSRangeExpr(
                 nullptr, Int(0),
                 new CSAttrExpr(CSSymTable::IntegerType, Type("byte"), CSAttrLength, nullptr),
                 CSRangeTo);
         },
         "0 TO 8 : integer", ""},
        {"enumeration literals of one type",
         [&] {
             // Both bounds are typed literals of color, so the range takes color.
             return new CSRangeExpr(nullptr, new CSEnumLit(color, 0), new CSEnumLit(color, 2),
                                    CSRangeTo);
         },
         "red TO blue : color", ""},
        {"untyped enumeration literals wait for the context",
         [&] { return new CSRangeExpr(nullptr, bare(0), bare(2), CSRangeTo); },
         "red TO blue : ", ""},
        {"an integer and a real",
         [&] { return new CSRangeExpr(nullptr, Int(1), Real(2.0), CSRangeTo); }, "bad",
         "Error: CSVHEX0016: Bounds of a range must be of the same scalar type\n"},
        {"arrays are no bounds",
         [&] {
             // Bounds must be scalars: two word values give the same error 0016 as an integer
             // mixed with a real.
             return new CSRangeExpr(nullptr, Bits("01", Type("word")), Bits("10", Type("word")),
                                    CSRangeTo);
         },
         "bad", "Error: CSVHEX0016: Bounds of a range must be of the same scalar type\n"},
    };
    // The untyped enumeration case resolves without error, and its type name prints empty after
    // the colon.
    for (const Case &c : cases) {
        std::string reports;
        EXPECT_EQ(ResolveAndFold(c.range(), reports), c.outcome) << c.what;
        EXPECT_EQ(reports, c.reports) << c.what;
    }
}

TEST_F(Wrappers, OnlyTheBoundsOfARangeThatIsNotNullMustLieInTheSubtype)
{
    CSType *small = Type("small"); // 0 TO 15
    const struct Case {
        const char *what;
        int left, right;
        CSRangeDir direction;
        const char *reports;
    } cases[] = {
        {"a null range past the end", 10, 20, CSRangeDownTo, ""},
        {"a null range before the start", 0, -1, CSRangeTo, ""},
        {"a range inside", 3, 5, CSRangeTo, ""},
        {"a range past the end", 14, 16, CSRangeTo,
         "Error: CSVHEX0051: Value does not belong to type/subtype 'small'. 16 is not between "
         "[0, 15]\n"},
    };
    for (const Case &c : cases) {
        symkit::CapturedReports reports;
        // Bounds are untyped integer literals, so MatchType alone gives them small and checks them
        // against 0 TO 15.
        CSRangeExpr range(nullptr, new CSIntegerLit(nullptr, c.left),
                          new CSIntegerLit(nullptr, c.right), c.direction);
        // MatchType returns 1 and types the range as small even when a bound is reported. 10
        // DOWNTO 20 and 0 TO -1 are null ranges, so their bounds 20 and -1 go unchecked; 14 TO 16
        // is not null, and 16 is reported.
        EXPECT_EQ(range.MatchType(small, 1), 1) << c.what;
        EXPECT_EQ(range.GetType(), small) << c.what;
        EXPECT_EQ(reports.Text(), c.reports) << c.what;
    }
    symkit::CapturedReports reports;
    // Bounds of color can never match small.
    CSRangeExpr colors(nullptr, new CSEnumLit(Type("color"), 0), new CSEnumLit(Type("color"), 1),
                       CSRangeTo);
    // With 0 as the second argument a failed match only returns 0; the range is neither marked bad
    // nor reported.
    EXPECT_EQ(colors.MatchType(small, 0), 0);
    EXPECT_EQ(colors.IsBad(), 0);
    // With 1 the same failure marks the range bad and reports error 0017, the only report captured
    // here.
    EXPECT_EQ(colors.MatchType(small, 1), 0);
    EXPECT_EQ(colors.IsBad(), 1);
    EXPECT_EQ(reports.Text(), "Error: CSVHEX0017: Unable to resolve types of the range bounds\n");
}

TEST_F(Wrappers, ChoiceRangesOverlapWhenTheirSpansShareAValue)
{
    // Ranges default to TO; unique_ptr owns each one so the cases are freed after the loop.
    auto range = [](int left, int right, CSRangeDir direction = CSRangeTo) {
        return std::make_unique<CSRangeExpr>(nullptr, Int(left), Int(right), direction);
    };
    // The array holds move-only members and is filled by aggregate initialisation, so each case
    // owns its own expressions.
    const struct Case {
        const char *what;
        std::unique_ptr<CSRangeExpr> one;
        std::unique_ptr<CSExpr> other;
        int overlap;
    } cases[] = {
        {"sharing an end", range(1, 3), range(3, 5), 1},
        {"apart", range(1, 3), range(4, 6), 0},
        {"one inside the other, either direction", range(1, 9), range(5, 4, CSRangeDownTo), 1},
        {"a literal inside", range(1, 3), std::unique_ptr<CSExpr>(Int(2)), 1},
        {"a literal outside", range(1, 3), std::unique_ptr<CSExpr>(Int(7)), 0},
        {"a bound that is no literal", range(1, 3),
         std::make_unique<CSRangeExpr>(
             nullptr, Int(1),
             new CSAttrExpr(CSSymTable::IntegerType, CSSymTable::IntegerType, CSAttrHigh, nullptr),
             CSRangeTo),
         -1},
    };
    // DoesChoiceOverlap answers 1 when the spans share any value, direction aside (1 TO 9 contains
    // 5 DOWNTO 4), 0 when they are apart (1 TO 3 against 4 TO 6), and -1 when a bound such as the
    // unfolded integer'HIGH is no literal.
    for (const Case &c : cases)
        EXPECT_EQ(c.one->DoesChoiceOverlap(c.other.get()), c.overlap) << c.what;
}

} // namespace
