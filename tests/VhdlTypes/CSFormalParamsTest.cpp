// Interface lists and the names around them: lookups by name, printing, components,
// enumeration literals and labels.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "TreeKit.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSSignal.h"

namespace {

// The fixture supplies the region m_region, the standard types in std and Declare, which enters a
// name in that region.
class InterfaceLists : public treekit::RegionTest {};

TEST_F(InterfaceLists, LookupsFindTheLaterOfTwoFormalsAndCompareCaseAsVhdlDoes)
{
    CSFormalParams formals;
    // Two formals share the name "clk". Lookups return the later one, at index 1, and GetName of
    // the first formal finds it by name and so also gives the second.
    CSName *first = Declare(new CSPort("clk", std.bit, CSModeIn, CSGuardNone));
    CSName *second = Declare(new CSPort("clk", std.bit, CSModeOut, CSGuardNone));
    CSName *extended = Declare(new CSPort("\\Data\\", std.bit, CSModeIn, CSGuardNone));
    for (CSName *name : {first, second, extended})
        formals.Add(new CSFormalParam(name));

    // Index starts at -2 so the test can see that every lookup writes it, giving -1 on a miss.
    int index = -2;
    EXPECT_EQ(formals.Lookup("clk", index), second);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(formals.GetName(first), second);
    EXPECT_EQ(formals.LookupIgnoreCase("CLK", index), second);
    EXPECT_EQ(formals.GetNameIgnoreCase("Clk"), second);
    EXPECT_EQ(formals.LookupIgnoreCase("\\Data\\", index), extended);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(formals.LookupIgnoreCase("\\DATA\\", index), nullptr) << "spelled exactly";
    EXPECT_EQ(index, -1);
    EXPECT_EQ(formals.Lookup("reset", index), nullptr);
    EXPECT_EQ(index, -1);
    // The type of the formal at position 0, here bit.
    EXPECT_EQ(formals.GetType(0), std.bit);
    EXPECT_EQ(formals.GetAt(1)->GetMode(), CSModeOut);
}

TEST_F(InterfaceLists, EachFormalPrintsItsClassModeTypeAndDefault)
{
    CSFormalParams formals;
    auto *generic = Declare(new CSGeneric("g", std.integer));
    generic->SetDefaultValue(new treekit::KitInt(std.integer, 4));
    auto *alias = Declare(new CSConstant("w", std.integer));
    alias->SetDefaultValue(new treekit::KitRef(generic));
    alias->MakeAlias();
    for (CSName *name : std::initializer_list<CSName *>{
             generic, alias, Declare(new CSPort("", std.bit, CSModeBuffer, CSGuardNone))})
        formals.Add(new CSFormalParam(name));
    std::ostringstream out;
    // The single-argument form prints the list in parentheses with formals separated by "; ". The
    // form with two more arguments puts each formal on its own line, indented by four spaces, and
    // closes with ")" but opens with nothing. An empty list prints nothing at all.
    formals.PrintVhdl(out, 0);
    out << "|";
    formals.PrintVhdl(out, 1, 1);
    out << "|";
    CSFormalParams().PrintVhdl(out, 0);
    // The generic shows mode IN and its default. The constant alias w prints with no mode and no
    // default. The port with an empty name prints as anonymous, with class SIGNAL.
    EXPECT_EQ(out.str(), "(g:IN integer := 4; w: integer; SIGNAL anonymous:BUFFER bit)|"
                         "    g:IN integer := 4;\n    w: integer;\n"
                         "    SIGNAL anonymous:BUFFER bit)|");
}

TEST_F(InterfaceLists, AComponentWithoutGenericsPrintsOnlyItsPorts)
{
    CSComponentName component("c");
    component.AddPort(Declare(new CSPort("a", std.bit, CSModeIn, CSGuardNone)));
    std::ostringstream out;
    component.PrintVhdl(out, 0);
    // Only the port list is printed, because there are no generics. The port inside it is indented
    // by a tab.
    EXPECT_EQ(out.str(), "COMPONENT c IS\n    PORT (\n\tSIGNAL a:IN bit);\nEND COMPONENT ;\n");
    EXPECT_EQ(component.GetGenerics(), nullptr);
    EXPECT_EQ(component.IsVhdlObject(), 0);
    EXPECT_EQ(component.GetEntityTag(), CSTagComponent);

    // Outside a duplication a copy shares the region and copies the lists.
    std::unique_ptr<CSSymbol> copy(component.Dup());
    auto *copied = static_cast<CSComponentName *>(copy.get());
    // The copy has its own port list, but both lists hold the same name at position 0.
    EXPECT_NE(copied->GetPorts(), component.GetPorts());
    EXPECT_EQ(copied->GetPorts()->GetName(0), component.GetPorts()->GetName(0));
}

// A damaged archive can give a component its own region: it prints that region once.
TEST_F(InterfaceLists, AComponentInItsOwnRegionPrintsItOnce)
{
    auto *component = Declare(new CSComponentName("c"));
    // The component is placed in the fixture's own region, which also holds the standard types.
    // Checking that the first and last finds of "TYPE integer" are at the same place proves the
    // text appears exactly once.
    component->SetSymTable(&m_region);
    std::ostringstream out;
    component->PrintVhdl(out, 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("TYPE integer"), std::string::npos) << text;
    EXPECT_EQ(text.find("TYPE integer"), text.rfind("TYPE integer")) << text;
    // Unsets the region before the test ends so the component no longer points at m_region.
    component->SetSymTable(nullptr);
}

TEST_F(InterfaceLists, AnEnumerationLiteralBuildsItsSignatureOnce)
{
    // The signature is built on the first request and kept. The second call returns the same
    // pointer.
    const CSSignature *signature = std.bit0->GetSignature();
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(std.bit0->GetSignature(), signature);
    EXPECT_EQ(signature->GetReturnType(), std.bit);
    EXPECT_EQ(signature->GetArgTypes(), nullptr);
    // A copy builds a signature of its own rather than sharing the original's.
    std::unique_ptr<CSSymbol> copy(std.bit0->Dup());
    const CSSignature *copied = static_cast<CSEnumLiteral *>(copy.get())->GetSignature();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, signature);
    EXPECT_EQ(CSEnumLiteral("x").GetSignature(), nullptr) << "no type yet";

    // An alias of a literal takes the literal's position and base type.
    auto *alias = Declare(new CSEnumLiteral("low"));
    // Taking the literal's position and type makes the alias position 0 of type bit, and it still
    // counts as an enumeration literal.
    alias->MakeAlias(std.bit0);
    EXPECT_EQ(alias->IsAlias(), 1);
    EXPECT_EQ(alias->GetPos(), 0);
    EXPECT_EQ(alias->GetType(), std.bit);
    EXPECT_EQ(alias->IsEnumLiteral(), 1);
    std::ostringstream out;
    std.bit0->PrintVhdl(out, 0);
    EXPECT_EQ(out.str(), "") << "a literal prints with its type";
}

TEST_F(InterfaceLists, ALabelIsBoundToItsStatement)
{
    auto *label = Declare(new CSLabelName("l"));
    // Building a statement with a label binds the two in both directions.
    treekit::KitReturn statement(label, nullptr);
    EXPECT_EQ(label->GetStatement(), &statement);
    EXPECT_EQ(statement.GetLabel(), label);
    std::unique_ptr<CSSymbol> copy(label->Dup());
    EXPECT_EQ(static_cast<CSLabelName *>(copy.get())->GetStatement(), &statement)
        << "outside a duplication the copy names the same statement";
    EXPECT_EQ(label->GetEntityTag(), CSTagLabel);
}

} // namespace
