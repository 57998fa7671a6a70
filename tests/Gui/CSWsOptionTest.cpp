// Tool options: the words of each kind, the override rules of option lists, list entries and
// the merging of records read from a workspace file.
#include <gtest/gtest.h>

#include <sstream>

#include "Common/CSError.h"
#include "Gui/CSWsOption.h"
#include "Gui/CSWsParser.h"

namespace {

// Joins the option's command-line words with single spaces; an option that contributes no word
// gives an empty string.
std::string Words(const CSWsOption &option)
{
    CStringArray words;
    option.BuildCommandLine(words);
    std::string text;
    for (const CString &word : words)
        text += (text.empty() ? "" : " ") + word.str();
    return text;
}

// Joins the words the same way for a list. When a parent is given, the words are the parent's list
// as overridden by this one.
std::string Words(const CSWsOptions &options, const CSWsOptions *parent)
{
    CStringArray words;
    options.BuildCommandLine(parent, words);
    std::string text;
    for (const CString &word : words)
        text += (text.empty() ? "" : " ") + word.str();
    return text;
}

// A library's option set.
CSWsOptions LibraryOptions()
{
    // Command lines list options in this order. -autoorder is a dummy and never appears in words;
    // -87 starts off and -nowarn starts empty.
    CSWsOptions options;
    options.Add(std::make_unique<CSWsBoolOption>("-87"));
    options.Add(std::make_unique<CSWsBoolOption>("-s", 1));
    options.Add(std::make_unique<CSWsIntOption>("-maxerrors", 10));
    auto autoOrder = std::make_unique<CSWsBoolOption>("-autoorder", 1);
    autoOrder->SetDummyOption(1);
    options.Add(std::move(autoOrder));
    options.Add(std::make_unique<CSWsMultiStringOption>("-nowarn"));
    return options;
}

TEST(CSWsOption, EachKindMakesItsWords)
{
    // A plain boolean gives its name only when set, and an inverted one (third argument 1) gives
    // it only while its value is 0. An integer always gives name and value, even 0. A string gives
    // nothing while empty. A list repeats the name before each entry, with entries in descending
    // order.
    CSWsBoolOption plain("-s"), inverted("-i", 0, 1);
    CSWsIntOption zero("-maxerrors", 0);
    CSWsStringOption empty("-stdin"), set("-r", "1ps");
    CSWsMultiStringOption list("-nowarn");
    list.SetValueFromStr("b a");
    EXPECT_EQ("", Words(plain));
    EXPECT_EQ("-i", Words(inverted));
    EXPECT_EQ(1, plain.SetValueFromStr("1"));
    // Any nonzero number sets the boolean, so 7 turns the inverted option on and its word goes
    // away.
    EXPECT_EQ(1, inverted.SetValueFromStr("7"));
    EXPECT_EQ("-s", Words(plain));
    EXPECT_EQ("", Words(inverted));
    EXPECT_EQ("-maxerrors 0", Words(zero));
    EXPECT_EQ("", Words(empty));
    EXPECT_EQ("-r 1ps", Words(set));
    EXPECT_EQ("-nowarn b -nowarn a", Words(list));
}

TEST(CSWsOption, SetValueFromStrTellsAChange)
{
    CSWsBoolOption boolean("-s");
    CSWsIntOption integer("-maxerrors", 10);
    CSWsStringOption string("-r", "1ps");
    CSWsMultiStringOption list("-nowarn");
    // Cases run in order, each starting from the value the previous case left. Text that is not a
    // number reads as 0: x leaves the boolean unchanged, and junk changes the integer from 10 to
    // 0. String comparison is case-sensitive. A list splits on spaces, tabs, carriage returns and
    // newlines, sorts descending and drops duplicates, so a c b matches c b a and is no change,
    // while the empty string clears it.
    struct Case {
        CSWsOption &option;
        const char *text;
        int changed;
        const char *words;
    } cases[] = {
        {boolean, "0", 0, ""},
        {boolean, "x", 0, ""},
        {boolean, "-1", 1, "-s"},
        {integer, "10", 0, "-maxerrors 10"},
        {integer, "junk", 1, "-maxerrors 0"},
        {integer, "-3", 1, "-maxerrors -3"},
        {string, "1ps", 0, "-r 1ps"},
        {string, "1PS", 1, "-r 1PS"},
        {list, "b\ta\r\nc  b", 1, "-nowarn c -nowarn b -nowarn a"},
        {list, "a c b", 0, "-nowarn c -nowarn b -nowarn a"},
        {list, "", 1, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.changed, c.option.SetValueFromStr(c.text)) << c.text;
        EXPECT_EQ(c.words, Words(c.option)) << c.text;
    }
}

TEST(CSWsOption, ListEntriesStaySortedDescendingWithoutDuplicatesUnlessSetAsAList)
{
    CSWsMultiStringOption list("-nowarn");
    // Insert keeps descending byte order without duplicates, so uppercase B lands after every
    // lowercase entry and the second a is dropped.
    for (const char *entry : {"b", "a", "c", "a", "B", "bb"})
        list.Insert(entry);
    EXPECT_EQ("-nowarn c -nowarn bb -nowarn b -nowarn a -nowarn B", Words(list));
    CStringArray ordered;
    for (const char *entry : {"b", "a", "b"})
        ordered.Add(entry);
    // SetMultiValue takes the list as given, with order and duplicates kept, and returns 0 when
    // the same list is set again.
    EXPECT_EQ(1, list.SetMultiValue(ordered));
    EXPECT_EQ(0, list.SetMultiValue(ordered));
    EXPECT_EQ("-nowarn b -nowarn a -nowarn b", Words(list));
}

TEST(CSWsOption, EqualityAndCopyFollowTheKinds)
{
    CSWsBoolOption on("-s", 1), onInverted("-s", 1, 1), off("-s");
    CSWsIntOption ten("-maxerrors", 10);
    EXPECT_TRUE(on.IsEqual(onInverted)); // the invert bit is not compared
    EXPECT_FALSE(on.IsEqual(off));
    EXPECT_FALSE(on.IsEqual(ten));
    EXPECT_EQ(0, off.CopyValue(onInverted)); // the invert bits differ
    EXPECT_EQ(0, off.CopyValue(ten));
    EXPECT_EQ(1, off.CopyValue(on));
    EXPECT_EQ("-s", Words(off));
    // Dup copies the value and invert bit and marks the copy, whose GetDupPtr points back to its
    // source; an option that is not a duplicate points to itself.
    std::unique_ptr<CSWsOption> dup = onInverted.Dup();
    EXPECT_TRUE(dup->IsDuped());
    EXPECT_EQ(&onInverted, dup->GetDupPtr());
    EXPECT_FALSE(onInverted.IsDuped());
    EXPECT_EQ(&onInverted, onInverted.GetDupPtr());
    EXPECT_EQ("", Words(*dup)); // value and invert bit both copied
}

TEST(CSWsOptions, AFileOverrideIsAddedOnlyWhileItDiffersFromTheLibrary)
{
    CSWsOptions library = LibraryOptions();
    CSWsOptions file;
    struct Step {
        const char *name;
        const char *text;
        int changed;
        const char *words;
        int overrides;
    } steps[] = {
        {"-s", "1", 0, "-s -maxerrors 10", 0},        {"-s", "0", 1, "-maxerrors 10", 1},
        {"-maxerrors", "3", 1, "-maxerrors 3", 2},    {"-maxerrors", "3", 0, "-maxerrors 3", 2},
        {"-s", "1", 1, "-s -maxerrors 3", 1},         {"-nosuch", "1", 0, "-s -maxerrors 3", 1},
        {"-autoorder", "0", 1, "-s -maxerrors 3", 2},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(step.changed, file.SetOption(&library, step.name, step.text))
            << step.name << " " << step.text;
        EXPECT_EQ(step.words, Words(file, &library)) << step.name << " " << step.text;
        EXPECT_EQ(step.overrides, file.GetSize()) << step.name << " " << step.text;
    }
    // The library's own list is untouched, and keeps its order; a dummy never shows.
    EXPECT_EQ("-s -maxerrors 10", Words(library, nullptr));
    // Clean drops the overrides that have come to equal the library's options.
    library.SetOption(nullptr, "-maxerrors", "3");
    file.Clean();
    EXPECT_EQ(1, file.GetSize());
    EXPECT_EQ("-s -maxerrors 3", Words(file, &library));
}

TEST(CSWsOptions, FindOptionGivesTheLastWord)
{
    CSWsOptions library = LibraryOptions();
    CSWsOptions file;
    // The file overrides -maxerrors with 4, and the library's -nowarn becomes x y, whose words end
    // with x after the descending sort.
    file.SetOption(&library, "-maxerrors", "4");
    library.SetOption(nullptr, "-nowarn", "x y");
    struct Case {
        const char *name;
        int found;
        const char *value;
    } cases[] = {
        {"-maxerrors", 1, "4"},          {"-s", 1, "-s"},   {"-87", 1, ""}, {"-nowarn", 1, "x"},
        {"-autoorder", 1, "-autoorder"}, {"-nosuch", 0, ""}};
    for (const Case &c : cases) {
        CString value;
        EXPECT_EQ(c.found, file.FindOption(&library, c.name, value)) << c.name;
        EXPECT_EQ(c.value, value.str()) << c.name;
    }
    // The file list itself is empty, so with no parent to search -s is not found.
    EXPECT_EQ(nullptr, file.FindOptionPtr(nullptr, "-s"));
}

// Merges the options section in text into options (below parent when given); the messages.
std::string ReadOptions(CSWsOptions &options, const CSWsOptions *parent, const std::string &text)
{
    // CSError messages go to a string stream while parsing, and the stream is removed afterwards;
    // the parser names the text w.zws in each message.
    std::ostringstream messages;
    CSError::InstallStream(&messages);
    std::istringstream in(text);
    CSWsParser parser(in, "w.zws", nullptr);
    options.Read(parser, parent);
    CSError::UnInstallStream();
    return messages.str();
}

TEST(CSWsOptions, RecordsReadAreMergedByNameAndKind)
{
    CSWsOptions library = LibraryOptions();
    // Records are matched by name and kind against the existing list: a kind mismatch or an
    // unknown name is warned about and skipped, and an unknown record kind is an error. In this
    // text -87 becomes set, and -nowarn entries b a c a read back as c b a. A boolean -s with
    // invert 1 counts as a mismatch against the library's -s. -maxerrors ends as -1 after the
    // values x and empty.
    std::string messages = ReadOptions(library, nullptr,
                                       "[intoption]\n name = -s\n value = 0\n[]\n"
                                       "[booloption]\n name = -87\n value = 1\n[]\n"
                                       "[booloption]\n name = -87x\n value = 1\n[]\n"
                                       "[multistringoption]\n name = -nowarn\n value = b\n"
                                       " value = a\n value = c\n value = a\n[]\n"
                                       "[booloption]\n name = -s\n value = 1\n invert = 1\n[]\n"
                                       "[intoption]\n name = -maxerrors\n value = -1\n"
                                       " value = x\n value =\n[]\n"
                                       "[floatoption]\n value = 1\n[]\n"
                                       "[]\n");
    EXPECT_EQ("Warning: CSWS0010: w.zws: (line 4): Type mismatch for option '-s'...ignored\n"
              "Warning: CSWS0009: w.zws: (line 12): Unkwnown option '-87x'...ignored\n"
              "Warning: CSWS0010: w.zws: (line 24): Type mismatch for option '-s'...ignored\n"
              "Error: CSWS0005: w.zws: (line 31): Expecting [booloption] or [intoption] or "
              "[stringoption] or [multistringoption]. Found '[floatoption]' instead\n",
              messages);
    EXPECT_EQ("-87 -s -maxerrors -1 -nowarn c -nowarn b -nowarn a", Words(library, nullptr));

    // Below a parent, a record equal to the parent's option is dropped.
    CSWsOptions file;
    // -s with value 1 and invert 0 equals the library's -s and is dropped, and -maxerrors 5 stays.
    // The string record for boolean -87 is skipped, which leaves one override.
    messages = ReadOptions(file, &library,
                           "[booloption]\n name = -s\n value = 1\n invert = 0\n[]\n"
                           "[intoption]\n name = -maxerrors\n value = 5\n[]\n"
                           "[stringoption]\n name = -87\n value = 1\n[]\n[]\n");
    EXPECT_EQ("Warning: CSWS0010: w.zws: (line 13): Type mismatch for option '-87'...ignored\n",
              messages);
    EXPECT_EQ(1, file.GetSize());
    EXPECT_EQ("-87 -s -maxerrors 5 -nowarn c -nowarn b -nowarn a", Words(file, &library));
}

TEST(CSWsOptions, SdfListsReadBackInFileOrder)
{
    CSWsOptions options;
    options.Add(std::make_unique<CSWsMultiStringOption>("-sdftyp"));
    options.Add(std::make_unique<CSWsMultiStringOption>("-noaccel"));
    // -sdftyp keeps the values in file order along with the duplicate b.sdf, unlike the sorted,
    // duplicate-free -nowarn read earlier.
    ReadOptions(options, nullptr,
                "[multistringoption]\n name = -sdftyp\n value = b.sdf\n value = a.sdf\n"
                " value = b.sdf\n[]\n"
                "[multistringoption]\n name = -noaccel\n value = b\n value = a\n[]\n[]\n");
    EXPECT_EQ("-sdftyp b.sdf -sdftyp a.sdf -sdftyp b.sdf -noaccel b -noaccel a",
              Words(options, nullptr));
}

TEST(CSWsOptions, SaveWritesEachKindsRecord)
{
    CSWsOptions options;
    options.Add(std::make_unique<CSWsBoolOption>("-s", 1, 1));
    options.Add(std::make_unique<CSWsIntOption>("-maxerrors", -2));
    options.Add(std::make_unique<CSWsStringOption>("-stdout", "a \"b\""));
    auto list = std::make_unique<CSWsMultiStringOption>("-nowarn");
    list->SetValueFromStr("x y");
    options.Add(std::move(list));
    std::ostringstream out;
    // Each option is written as its kind's record inside an options block, with a tab before each
    // equals sign. A boolean also writes invert, a string is quoted with its inner quotes escaped,
    // and list entries come out in descending order, y before x.
    options.Save(out);
    EXPECT_EQ("  [options]\n"
              "    [booloption]\n     name\t= -s\n     value\t= 1\n     invert\t= 1\n    []\n"
              "    [intoption]\n     name\t= -maxerrors\n     value\t= -2\n    []\n"
              "    [stringoption]\n     name\t= -stdout\n     value\t= \"a \\\"b\\\"\"\n    []\n"
              "    [multistringoption]\n     name\t= -nowarn\n     value\t= y\n     value\t= x\n"
              "    []\n"
              "  []\n",
              out.str());
}

} // namespace

namespace {

// An option's description is for the user: a value change keeps it, the workspace file does
// not hold it, and an override made by Dup starts without one.
TEST(CSWsOption, ADescriptionIsNeitherSavedNorCarriedIntoAnOverride)
{
    std::vector<std::unique_ptr<CSWsOption>> options;
    options.push_back(std::make_unique<CSWsBoolOption>("-strict"));
    options.push_back(std::make_unique<CSWsIntOption>("-maxerrors", 10));
    options.push_back(std::make_unique<CSWsStringOption>("-r", "1ps"));
    options.push_back(std::make_unique<CSWsMultiStringOption>("-nowarn"));
    for (const std::unique_ptr<CSWsOption> &option : options) {
        SCOPED_TRACE(option->GetName().str());
        EXPECT_TRUE(option->GetDescription().IsEmpty());
        option->SetDescription("Described here");
        option->SetValueFromStr("1");
        std::ostringstream saved;
        option->Save(saved);
        EXPECT_EQ(saved.str().find("Described"), std::string::npos);
        EXPECT_EQ(option->GetDescription().str(), "Described here");
        EXPECT_TRUE(option->Dup()->GetDescription().IsEmpty());
    }
}

} // namespace
