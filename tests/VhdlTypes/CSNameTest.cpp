// Declared names: modes, values and object aliases, the static tests of constants,
// generics and parameters, non-object aliases, units of physical types and their archive
// versions, and group templates with their archive record.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveSupport.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlTypes/CSAliasedName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSGroupName.h"
#include "VhdlTypes/CSGroupTemplateName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using symkit::TestIntExpr;
using treekit::KitInt;
using treekit::KitRef;

class Names : public treekit::RegionTest {};

// An object of class T read back from its archive, owned by the caller.
template <class T> std::unique_ptr<T> ReadBack(const std::string &bytes)
{
    T *read = nullptr;
    korvantest::LoadFromBytes<CSArchive>(bytes, [&](CSArchive &ar) { ar >> read; });
    return std::unique_ptr<T>(read);
}

// The bytes that WriteObject stores for the object.
std::string Bytes(const CObject *object)
{
    return symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(object); });
}

TEST(CSPortMode, ModeWords)
{
    const std::pair<int, const char *> cases[] = {
        {0, ""},       {1, "IN"},      {2, "OUT"},      {3, "INOUT"},
        {4, "BUFFER"}, {5, "LINKAGE"}, {6, "??mode??"}, {-1, "??mode??"},
    };
    for (const auto &[mode, word] : cases)
        EXPECT_STREQ(CSPortModeString(static_cast<CSPortMode>(mode)), word) << mode;
}

TEST_F(Names, ValuesAreOwnedAndReplacedAsTheSettersSay)
{
    // Live counts the TestIntExpr objects in existence, so a difference from the starting count
    // shows which values were deleted.
    const int live = TestIntExpr::Live;
    auto *variable = Declare(new CSVariable("v", std.integer));
    EXPECT_EQ(variable->HasDefaultValue(), 0);
    variable->SetDefaultValue(new TestIntExpr(1));
    EXPECT_EQ(variable->HasDefaultValue(), 1);
    variable->SetDefaultValue(new TestIntExpr(2));
    EXPECT_EQ(TestIntExpr::Live, live + 1) << "the replaced value is deleted";
    // Setting 2 deleted 1, leaving one more value alive than at the start. ReplaceDefaultValue
    // installs 3 and returns 2 without deleting it, which brings the total to start plus 2.
    std::unique_ptr<CSExpr> old(variable->ReplaceDefaultValue(new TestIntExpr(3)));
    EXPECT_EQ(static_cast<TestIntExpr *>(old.get())->m_value, 2) << "handed back, not deleted";
    EXPECT_EQ(TestIntExpr::Live, live + 2);
    EXPECT_EQ(variable->GetBaseType(), std.integer);
    // A name of unknown kind has no type, so its base type is null.
    EXPECT_EQ(Declare(new CSUnknownName("u"))->GetBaseType(), nullptr);
}

TEST_F(Names, AnObjectAliasIsACopyNamedByTheAlias)
{
    auto *variable = Declare(new CSVariable("v", std.integer));
    variable->SetDefaultValue(new KitInt(std.integer, 7));
    // The alias is a new CSVariable named "va" with its own type natural and id 0. Its value is
    // the reference to the aliased name, yet HasDefaultValue reports none. The variable itself
    // keeps its value 7 and is not marked as an alias.
    std::unique_ptr<CSName> alias(
        variable->MakeObjectAlias("va", std.natural, new KitRef(variable)));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetRuntimeClass(), RUNTIME_CLASS(CSVariable));
    EXPECT_STREQ(alias->GetNameStr(), "va");
    EXPECT_EQ(alias->GetType(), std.natural);
    EXPECT_EQ(alias->GetId(), 0u);
    EXPECT_EQ(alias->IsAlias(), 1);
    EXPECT_EQ(alias->HasDefaultValue(), 0) << "the value of an alias is the aliased name";
    std::unique_ptr<char[]> aliased(alias->GetDefaultValue()->AsAString());
    EXPECT_STREQ(aliased.get(), "v");
    std::unique_ptr<char[]> own(variable->GetDefaultValue()->AsAString());
    EXPECT_STREQ(own.get(), "7");
    EXPECT_EQ(variable->IsAlias(), 0);
}

// LRM 93 7.4.1 and 7.4.2: which constant-like names are locally and globally static.
TEST_F(Names, TheStaticTestsOfConstantsGenericsAndParameters)
{
    auto *constant = Declare(new CSConstant("c", std.integer));
    constant->SetDefaultValue(new KitInt(std.integer, 5));
    auto *deferred = Declare(new CSConstant("d", std.integer));
    // A scalar type from the test kit that is not locally static. A constant of that type is
    // therefore globally but not locally static, even with a literal value.
    auto *unfolded = Declare(new treekit::KitScalarType("u", std.integer, CSType::CSTypeInteger));
    auto *ofUnfolded = Declare(new CSConstant("cu", unfolded));
    ofUnfolded->SetDefaultValue(new KitInt(unfolded, 5));
    auto *generic = Declare(new CSGeneric("g", std.integer));
    auto *vital = Declare(new CSGeneric("tpd", std.integer));
    vital->SetVitalFlag();
    auto *generate = Declare(new CSGenerateParam("k", std.integer));
    auto *loop = Declare(new CSLoopParam("i", std.integer));
    auto *parameter = Declare(new CSConstantParam("p", std.integer));
    auto *file = Declare(new CSFileName("f", std.text));

    // One row per name: the expected answers of the globally-static, locally-static,
    // deferred-constant and generate-parameter tests, in that order.
    struct Case {
        const char *what;
        const CSName *name;
        int globally, locally, deferred, generateParam;
    };
    auto check = [](const Case &c) {
        EXPECT_EQ(c.name->IsGloballyStatic(), c.globally) << c.what;
        EXPECT_EQ(c.name->IsLocallyStatic(), c.locally) << c.what;
        EXPECT_EQ(c.name->IsDeferredConstant(), c.deferred) << c.what;
        EXPECT_EQ(c.name->IsGenerateParam(), c.generateParam) << c.what;
    };
    // Only the constant with a literal value is locally static before elaboration. Loop
    // parameters, subprogram parameters and files are neither globally nor locally static.
    const Case before[] = {
        {"constant with a literal value", constant, 1, 1, 0, 0},
        {"deferred constant", deferred, 1, 0, 1, 0},
        {"constant of a type that is not locally static", ofUnfolded, 1, 0, 0, 0},
        {"generic", generic, 1, 0, 0, 0},
        {"generate parameter", generate, 1, 0, 0, 1},
        {"loop parameter", loop, 0, 0, 0, 0},
        {"constant parameter", parameter, 0, 0, 0, 0},
        {"file", file, 0, 0, 0, 0},
    };
    for (const Case &c : before)
        check(c);
    // Elaboration makes the generic and the generate parameter locally static. The VITAL generic
    // stays globally static only.
    generic->SetElaborated();
    vital->SetElaborated();
    generate->SetElaborated();
    const Case after[] = {
        {"elaborated generic", generic, 1, 1, 0, 0},
        {"elaborated VITAL generic", vital, 1, 0, 0, 0},
        {"elaborated generate parameter", generate, 1, 1, 0, 0},
    };
    for (const Case &c : after)
        check(c);
    EXPECT_EQ(generic->GetMode(), CSModeIn);
    EXPECT_EQ(parameter->GetMode(), CSModeIn);
    // The plain generic, which has no VITAL mark, answers 1 to the VITAL static test.
    EXPECT_EQ(generic->IsVitalStatic(), 1);
    EXPECT_EQ(file->GetEntityTag(), CSTagFile);
    // A loop parameter carries the constant entity class.
    EXPECT_EQ(loop->GetEntityTag(), CSTagConstant);
}

TEST_F(Names, AGenericReadBackKeepsItsVitalMarkAndLosesItsElaboratedMark)
{
    CSGeneric generic("tpd", nullptr);
    generic.SetVitalFlag();
    generic.SetElaborated();
    CSGenerateParam generate("k", nullptr);
    generate.SetElaborated();
    // The record keeps the VITAL mark but not the elaborated mark, so the generic read back is not
    // locally static. The generate parameter read back is still a generate parameter.
    std::unique_ptr<CSGeneric> read = ReadBack<CSGeneric>(Bytes(&generic));
    EXPECT_EQ(read->IsVitalGeneric(), 1);
    EXPECT_EQ(read->IsLocallyStatic(), 0);
    EXPECT_EQ(ReadBack<CSGenerateParam>(Bytes(&generate))->IsGenerateParam(), 1);
}

TEST_F(Names, AnAliasOfAnAliasNamesTheFirstTarget)
{
    auto *function = Declare(symkit::MakeFunction("f", std.integer));
    auto *alias = Declare(new CSAliasedName("a", nullptr, function));
    auto *second = Declare(new CSAliasedName("b", nullptr, alias));
    // An alias of an alias resolves through to the function itself, not to the first alias.
    EXPECT_EQ(second->GetAliasedName(), function);
    EXPECT_EQ(alias->IsSubprogram(), 1) << "an alias of a subprogram is overloadable";
    EXPECT_EQ(alias->IsAlias(), 1);
    // An alias of a type is not a subprogram, and its static answer is the type's. Its entity
    // class is none.
    auto *ofType = Declare(new CSAliasedName("int", nullptr, std.integer));
    EXPECT_EQ(ofType->IsSubprogram(), 0);
    EXPECT_EQ(ofType->IsGloballyStatic(), 1) << "the aliased type's answer";
    EXPECT_EQ(ofType->GetEntityTag(), CSTagNone);
}

TEST_F(Names, AFileWithoutExternalNamePrintsTheStandardName)
{
    auto *input = Declare(new CSFileName("input", std.text));
    input->SetOpenKind(new treekit::KitEnum(std.readMode));
    // The parameter copy owns a separate copy of the open kind, so the two pointers differ.
    auto *parameter = Declare(new CSFileNameParam(*input));
    EXPECT_EQ(parameter->GetOpenKind() != input->GetOpenKind(), true) << "a deep copy";
    EXPECT_EQ(Declare(new CSFileNameParam("fp", std.text))->IsSubprogParam(), 1);
    std::ostringstream out;
    input->PrintVhdl(out, 0);
    // A file with no external name prints "std_input" as its name.
    EXPECT_EQ(out.str(), "FILE input:text OPEN read_mode IS \"std_input\";\n");
}

TEST(CSUnitName, MultiplierTextAndPosition)
{
    // The multiplier prints in full decimal. Even the most negative 64-bit value gives all of its
    // digits.
    const std::pair<LONGLONG, const char *> cases[] = {
        {1000000000000LL, "1000000000000"},
        {-5, "-5"},
        {INT64_MIN, "-9223372036854775808"},
    };
    for (const auto &[multiplier, text] : cases)
        EXPECT_STREQ(CSUnitName("u", 0, multiplier).GetUnitMultiplierStr(), text);
    // A field not yet placed in a record has position -1.
    EXPECT_EQ(CSRecordField("a", nullptr).GetPos(), -1) << "not yet in a record";
}

TEST(CSUnitName, AUnitOfSchemaOneHasNoPositionUntilItsTypeNumbersIt)
{
    CSUnitName unit("ns", 2, 1000000);
    std::string bytes = Bytes(&unit);
    std::unique_ptr<CSUnitName> current = ReadBack<CSUnitName>(bytes);
    EXPECT_EQ(current->GetUnitPos(), 2);
    EXPECT_EQ(current->GetUnitMultiplier(), 1000000);
    EXPECT_EQ(current->GetEntityTag(), CSTagUnits);

    // Schema 1 ends with the physical type; the position is not stored.
    bytes = treekit::WithClassSchema(bytes, "CSUnitName", 1);
    bytes.resize(bytes.size() - 4);
    std::unique_ptr<CSUnitName> old = ReadBack<CSUnitName>(bytes);
    EXPECT_EQ(old->GetUnitPos(), -1);
    EXPECT_EQ(old->GetUnitMultiplier(), 1000000);
    EXPECT_STREQ(old->GetNameStr(), "ns");
}

TEST(CSGroupTemplateName, ATemplateReadBackKeepsItsClassesInOrderAndItsBox)
{
    const std::vector<CSEntityTag> classes = {CSTagLabel, CSTagConstant, CSTagSignal};
    // Runs once without the box and once with it. The order of the classes must come back
    // unchanged.
    for (bool box : {false, true}) {
        CSGroupTemplateName group("pair", classes, box);
        std::unique_ptr<CSGroupTemplateName> read = ReadBack<CSGroupTemplateName>(Bytes(&group));
        EXPECT_EQ(read->GetClasses(), classes) << box;
        EXPECT_EQ(read->EndsInBox(), box);
        EXPECT_STREQ(read->GetNameStr(), "pair");
        EXPECT_EQ(read->IsGroupTemplateName(), 1);
        EXPECT_EQ(read->IsVhdlObject(), 0);
        std::ostringstream out;
        read->PrintVhdl(out, 0);
        // With the box, " <>" follows the last class inside the parentheses.
        EXPECT_EQ(out.str(), box ? "GROUP pair IS (LABEL, CONSTANT, SIGNAL <>);\n"
                                 : "GROUP pair IS (LABEL, CONSTANT, SIGNAL);\n");
    }
}

TEST(CSGroupTemplateName, AStoredClassCountOrBoxOutOfRangeIsRefused)
{
    CSGroupTemplateName group("pair", {CSTagSignal, CSTagGroup}, true);
    const std::string bytes = Bytes(&group);
    // The record ends with the 16-bit count, one byte per class and the box byte.
    const size_t count = bytes.size() - 5;
    ASSERT_EQ(bytes[count], 2);
    const struct {
        size_t at;
        char value;
    } corruptions[] = {
        {count, 0},                   // no entry
        {count, 3},                   // more entries than the record holds
        {count + 2, 0},               // no class
        {count + 3, CSTagGroup + 1},  // beyond the classes
        {count + 4, 2},               // a box byte other than 0 or 1
    };
    // Each corruption changes one byte of a fresh copy and must make the read throw. The unchanged
    // bytes still read back both classes.
    for (const auto &corruption : corruptions) {
        std::string corrupt = bytes;
        corrupt[corruption.at] = corruption.value;
        EXPECT_THROW(ReadBack<CSGroupTemplateName>(corrupt), CArchiveException) << corruption.at;
    }
    EXPECT_EQ(ReadBack<CSGroupTemplateName>(bytes)->GetClasses().size(), 2u);
}

TEST_F(Names, AGroupReadBackIsANamedEntityOfClassGroupAndOneWithATypeIsRefused)
{
    CSGroupName group("inputs");
    std::unique_ptr<CSGroupName> read = ReadBack<CSGroupName>(Bytes(&group));
    EXPECT_STREQ(read->GetNameStr(), "inputs");
    EXPECT_EQ(read->GetEntityTag(), CSTagGroup);
    EXPECT_EQ(read->IsVhdlObject(), 0);
    EXPECT_EQ(read->GetType(), nullptr);

    // A group is no object: a record that gives it a type is damaged.
    struct TypedGroup : CSGroupName {
        explicit TypedGroup(CSType *type) : CSGroupName("inputs") { SetType(type); }
    } typed(std.integer);
    EXPECT_THROW(ReadBack<CSGroupName>(Bytes(&typed)), CArchiveException);
}

} // namespace
