// Symbols: entity tags, indentation, the archive record with its name encodings and
// version masking, symbol references, the elaboration guard and the symbol list.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"

using symkit::TestObject;
using symkit::TestType;
using symkit::TestUnit;

using symkit::CapturedReports;

namespace {

// Builds a byte string from ints, narrowing each value to char, so Bytes({0xFF, 0}) gives the two
// bytes 0xFF and 0 and the tests can spell out expected archive contents exactly.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// Loads an archive whose bytes are given.
void LoadBytes(const std::string &bytes, const std::function<void(CSArchive &)> &load,
               CObject *document = nullptr)
{
    // The bytes go to a file in a temporary directory because the archive reads through a CFile;
    // the directory is removed when the function returns, after load has run.
    korvantest::TempDir dir;
    const std::string path = dir.File("bytes.bin");
    ASSERT_TRUE(korvantest::WriteFile(path, bytes));
    CFile file(path.c_str(), CFile::modeRead);
    CSArchive archive(&file, CArchive::load);
    archive.m_pDocument = document;
    load(archive);
}

// Writes the symbol with WriteObject and reads it back through a second archive; the caller owns
// the returned copy, so the tests hold it in a unique_ptr.
CSSymbol *StoreAndLoadSymbol(const CSSymbol *symbol)
{
    CSSymbol *loaded = nullptr;
    symkit::RoundTrip([&](CSArchive &ar) { ar.WriteObject(symbol); },
                      [&](CSArchive &ar) { ar >> loaded; });
    return loaded;
}

TEST(CSSymbol, EntityTagWords)
{
    EXPECT_STREQ(CSSymbol::EntityTagString(CSTagEntity), "ENTITY");
    EXPECT_STREQ(CSSymbol::EntityTagString(CSTagSignal), "SIGNAL");
    EXPECT_STREQ(CSSymbol::EntityTagString(CSTagGroup), "GROUP");
    // Tags outside the enumeration, both below it and above it, give the fallback word rather than
    // failing.
    for (int outside : {0, -1, 18})
        EXPECT_STREQ(CSSymbol::EntityTagString(static_cast<CSEntityTag>(outside)), "**NONE**");
}

TEST(CSSymbol, IndentationIsTabsPerTwoLevelsAndFourBlanksForOdd)
{
    struct Case {
        int level;
        const char *text;
    } cases[] = {{3, "\t    "}, {2, "\t"}, {1, "    "}, {0, ""}, {-1, ""}, {5, "\t\t    "}};
    for (const Case &c : cases) {
        std::ostringstream out;
        CSSymbol::IndentVhdl(out, c.level);
        EXPECT_EQ(out.str(), c.text) << c.level;
    }
}

TEST(CSSymbol, OverloadableAreNamedLiteralsAndSubprogramsButNoCharacterLiterals)
{
    TestType type("t");
    symkit::TestLiteral red("red", &type);
    symkit::TestLiteral quote("'a'", &type);
    std::unique_ptr<CSFunctionName> f(symkit::MakeFunction("f", &type));
    TestObject v("v", &type, CSTagVariable);
    // Named enumeration literals and subprograms can share a name and so need an overloaded set; a
    // character literal such as 'a' and a variable do not.
    EXPECT_TRUE(red.NeedsOverloadedSymbol());
    EXPECT_TRUE(f->NeedsOverloadedSymbol());
    EXPECT_FALSE(quote.NeedsOverloadedSymbol());
    EXPECT_FALSE(v.NeedsOverloadedSymbol());
}

TEST(CSSymbol, NameLengthEncodingsAroundTheLongForm)
{
    // The length byte holds the length plus one, leaving 0 for an unnamed symbol: 253 characters
    // give the byte 254.
    const std::string name253(253, 'n');
    const std::string name254(254, 'm');
    std::unique_ptr<CSSymbol> s253(CSSymbol::MakeSpecialSymbol(name253.c_str()));
    std::unique_ptr<CSSymbol> s254(CSSymbol::MakeSpecialSymbol(name254.c_str()));

    const std::string bytes253 =
        symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(s253.get()); });
    const size_t at253 = bytes253.find(name253);
    ASSERT_NE(at253, std::string::npos);
    EXPECT_EQ(static_cast<unsigned char>(bytes253[at253 - 1]), 254);

    const std::string bytes254 =
        symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(s254.get()); });
    const size_t at254 = bytes254.find(name254);
    ASSERT_NE(at254, std::string::npos);
    // A 254-character name would need 255 in the byte, so the five bytes before it are 0xFF
    // followed by 255 as a little-endian 32-bit word.
    EXPECT_EQ(bytes254.substr(at254 - 5, 5), Bytes({0xFF, 0xFF, 0, 0, 0}));

    for (const CSSymbol *original : {s253.get(), s254.get()}) {
        std::unique_ptr<CSSymbol> loaded(StoreAndLoadSymbol(original));
        EXPECT_EQ(loaded->GetNameStr(), original->GetNameStr()); // interned: same pointer
    }
}

TEST(CSSymbol, LoadedSymbolsAreExternalWithoutOwnerAndKeepTheirFields)
{
    CSSymTable region(nullptr, nullptr);
    auto *symbol = region.Add(CSSymbol::MakeSpecialSymbol("plain"));
    symbol->SetLineNo(42);
    symbol->MakeInvisible();
    std::unique_ptr<CSSymbol> loaded(StoreAndLoadSymbol(symbol));
    EXPECT_STREQ(loaded->GetNameStr(), "plain");
    // The region's first symbol gets id 2, and the id survives the round trip.
    EXPECT_EQ(loaded->GetId(), 2u);
    EXPECT_EQ(loaded->GetLineNo(), 42);
    // Loading adds the external flag to the stored invisible flag; the owner is not stored, so the
    // loaded symbol has none and its EId is null.
    EXPECT_EQ(loaded->GetFlags(), static_cast<DWORD>(CSSymExternal | CSSymInvisible));
    EXPECT_EQ(loaded->GetSymOwner(), nullptr);
    EXPECT_TRUE(loaded->GetEId().IsNull());
}

TEST(CSSymbol, UnnamedSymbolIsTheSingleLengthByteZero)
{
    std::unique_ptr<CSSymbol> unnamed(CSSymbol::MakeSpecialSymbol(nullptr));
    unnamed->SetId(0x01020304);
    const std::string bytes =
        symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(unnamed.get()); });
    // The length byte 0 stands for no name, and the little-endian id 0x01020304 follows it
    // directly, hence 4, 3, 2, 1.
    EXPECT_NE(bytes.find(Bytes({0, 4, 3, 2, 1})), std::string::npos);
    std::unique_ptr<CSSymbol> loaded(StoreAndLoadSymbol(unnamed.get()));
    EXPECT_EQ(loaded->GetNameStr(), nullptr);
    EXPECT_TRUE(loaded->IsExternal());
}

TEST(CSSymbol, VersionTwoArchivesLoseFlagBits24To31)
{
    std::unique_ptr<CSSymbol> symbol(CSSymbol::MakeSpecialSymbol("v2sym"));
    std::string bytes = symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(symbol.get()); });
    // The flags follow the name and the 32-bit id; the class record of CSSymbol opens the
    // archive with the new-class tag and the 16-bit schema.
    const size_t flagsAt = bytes.find("v2sym") + 5 + 4;
    // The written flags become 0xAB000002 (little-endian), putting a mark in the top byte that the
    // schema 2 load must drop.
    bytes.replace(flagsAt, 4, Bytes({0x02, 0x00, 0x00, 0xAB}));
    // The archive starts with 0xFFFF and the 16-bit schema 3, so byte 2 is the schema the reader
    // will see.
    ASSERT_EQ(bytes.substr(0, 4), Bytes({0xFF, 0xFF, 0x03, 0x00}));

    struct Case {
        int schema;
        DWORD flags;
    } cases[] = {{3, 0xAB000003u}, {2, 0x00000003u}};
    for (const Case &c : cases) {
        bytes[2] = static_cast<char>(c.schema);
        CSSymbol *loaded = nullptr;
        LoadBytes(bytes, [&](CSArchive &ar) { ar >> loaded; });
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetFlags(), c.flags) << "schema " << c.schema;
        delete loaded;
    }
}

TEST(CSSymbol, ReferencesToInternalNullAndExternalSymbols)
{
    TestUnit writer;
    TestUnit other;
    writer.m_externs = {&other};
    CSSymbol *external = other.m_region->Add(CSSymbol::MakeSpecialSymbol("far"));
    other.m_region->MakeExternal();

    // A null reference is three zero bytes.
    EXPECT_EQ(symkit::StoredBytes([&](CSArchive &ar) { CSWriteSymbolRef(ar, nullptr); }),
              Bytes({0, 0, 0}));
    // An external reference starts with 1 where the null form has 0, and then gives the symbol's
    // 32-bit id, 2; the writer unit lists the other unit among its externs so the reference can be
    // written.
    EXPECT_EQ(symkit::StoredBytes([&](CSArchive &ar) { CSWriteSymbolRef(ar, external); }, &writer),
              Bytes({1, 0, 0, 2, 0, 0, 0}));

    CSSymbol *read = nullptr;
    // Reading the same bytes with the writer unit as document gives back the very symbol in the
    // other unit.
    LoadBytes(
        Bytes({1, 0, 0, 2, 0, 0, 0}), [&](CSArchive &ar) { CSReadSymbolRef(ar, read); }, &writer);
    EXPECT_EQ(read, external);

    std::unique_ptr<CSSymbol> internal(CSSymbol::MakeSpecialSymbol("near"));
    CSSymbol *first = nullptr;
    CSSymbol *second = nullptr;
    // The first write stores the symbol's object and the second only refers back to it, so both
    // reads yield one pointer and only second is deleted.
    symkit::RoundTrip(
        [&](CSArchive &ar) {
            CSWriteSymbolRef(ar, internal.get());
            CSWriteSymbolRef(ar, internal.get());
        },
        [&](CSArchive &ar) {
            CSReadSymbolRef(ar, first);
            CSReadOwnedSymbolOf(ar, second, RUNTIME_CLASS(CSSymbol));
        });
    EXPECT_STREQ(first->GetNameStr(), "near");
    EXPECT_EQ(first, second); // the second is a back reference, which takes the symbol over
    delete second;
}

// An owned symbol is stored with the object itself, and has one owner only.
TEST(CSSymbol, OwnedSymbolsAreObjectsNoOtherOwnerHasTaken)
{
    TestUnit writer;
    TestUnit other;
    writer.m_externs = {&other};
    other.m_region->Add(CSSymbol::MakeSpecialSymbol("far"));
    CSSymbol *owned = nullptr;
    // An owned read demands the object itself; a reference into another unit is refused with an
    // archive exception.
    EXPECT_THROW(
        LoadBytes(
            Bytes({1, 0, 0, 2, 0, 0, 0}),
            [&](CSArchive &ar) { CSReadOwnedSymbolOf(ar, owned, RUNTIME_CLASS(CSSymbol)); },
            &writer),
        CArchiveException);
    std::unique_ptr<CSSymbol> internal(CSSymbol::MakeSpecialSymbol("near"));
    CSSymbol *first = nullptr;
    CSSymbol *second = nullptr;
    // The first owned read takes the symbol, so the back reference read as owned the second time
    // throws; first must still be deleted by the test.
    EXPECT_THROW(symkit::RoundTrip(
                     [&](CSArchive &ar) {
                         CSWriteSymbolRef(ar, internal.get());
                         CSWriteSymbolRef(ar, internal.get());
                     },
                     [&](CSArchive &ar) {
                         CSReadOwnedSymbolOf(ar, first, RUNTIME_CLASS(CSSymbol));
                         CSReadOwnedSymbolOf(ar, second, RUNTIME_CLASS(CSSymbol));
                     }),
                 CArchiveException);
    delete first;
    // Null where a symbol is required.
    EXPECT_THROW(
        LoadBytes(Bytes({0, 0, 0}),
                  [&](CSArchive &ar) { CSReadOwnedSymbolOf(ar, owned, RUNTIME_CLASS(CSSymbol)); }),
        CArchiveException);
}

TEST(CSSymbol, ReferenceReadersCheckTheDeclaredClassAndTheUnit)
{
    std::unique_ptr<CSSymbol> plain(CSSymbol::MakeSpecialSymbol("plain"));
    CSType *type = nullptr;
    // The stored object is a plain CSSymbol, not a CSType, so a reader declared for CSType throws
    // rather than handing back a wrongly typed pointer.
    EXPECT_THROW(symkit::RoundTrip([&](CSArchive &ar) { CSWriteSymbolRef(ar, plain.get()); },
                                   [&](CSArchive &ar) { CSReadSymbolRef(ar, type); }),
                 CArchiveException);
    // A reference into another unit outside the archive of a design unit.
    CSSymbol *symbol = nullptr;
    EXPECT_THROW(LoadBytes(Bytes({1, 0, 0, 2, 0, 0, 0}),
                           [&](CSArchive &ar) { CSReadSymbolRef(ar, symbol); }),
                 CArchiveException);
}

TEST(CSSymbol, ElaborateSafeElaboratesOnceExceptSubprogramsAndSliceTypes)
{
    TestType type("t");
    TestObject constant("c", &type, CSTagConstant);
    // The second call does nothing, so exactly one elaboration is counted.
    constant.ElaborateSafe(nullptr);
    constant.ElaborateSafe(nullptr);
    EXPECT_EQ(constant.m_elaborations, 1);
    EXPECT_TRUE(constant.IsElaborated());

    TestObject subprogram("p", nullptr, CSTagProcedure);
    subprogram.MakeSubprogram();
    TestObject slice("s", nullptr, CSTagSubtype);
    slice.MakeSliceType();
    for (TestObject *again : {&subprogram, &slice}) {
        // GetEIdSafe elaborates as well; subprograms and slice types are elaborated anew on each
        // call and never marked elaborated, hence two counts.
        again->GetEIdSafe(nullptr);
        again->GetEIdSafe(nullptr);
        EXPECT_EQ(again->m_elaborations, 2);
        EXPECT_FALSE(again->IsElaborated());
    }
}

TEST(CSSymbol, RecursiveElaborationIsReportedAtTheSymbol)
{
    int line = 7;
    CSSymTable::CSLexerLineNum = &line;
    // The source table maps the source number 3 to "top.vhd"; the region takes its source number
    // when it is made.
    CSUnitServices::InstallSourceTable([] { return 3; },
                                       [](unsigned n) { return n == 3 ? "top.vhd" : "?"; });
    CSSymTable region(nullptr, nullptr);
    // The symbol takes its line from the lexer when it is added, so the report shows 12, not the 7
    // seen when the region was made.
    line = 12;
    auto *constant =
        static_cast<TestObject *>(region.Add(new TestObject("c", nullptr, CSTagConstant)));
    CSSymTable::CSLexerLineNum = nullptr;

    constant->SetEId(CSEId(1, 4)); // being elaborated
    CapturedReports reports;
    constant->ElaborateSafe(nullptr);
    CSUnitServices::InstallSourceTable(nullptr, nullptr);
    EXPECT_EQ(reports.Text(), "Error: CSVHE0003: top.vhd: (line 12): Identifier 'c' causes "
                              "recursive elaboration. Can't handle this\n");
    // The report replaces the elaboration, so nothing is counted and the symbol stays
    // unelaborated.
    EXPECT_EQ(constant->m_elaborations, 0);
    EXPECT_FALSE(constant->IsElaborated());
    EXPECT_EQ(CSError::GetErrCount(), 1);
}

TEST(CSSymbol, InternalErrorsCarryTheSymbolLocation)
{
    // The internal error ends the program; the guard turns that exit into an ExitCalled exception
    // so the test can check the report.
    korvantest::ScopedThrowingExit exitThrows;
    std::unique_ptr<CSSymbol> symbol(CSSymbol::MakeSpecialSymbol("x"));
    symbol->SetLineNo(9);
    CapturedReports reports;
    // Without a region the symbol has no source file, hence no VHDL location.
    EXPECT_THROW(CSError::InternalError(symbol.get(), "Prog.cpp", 5, "broken"),
                 korvantest::ExitCalled);
    EXPECT_EQ(reports.Text(), "Internal Error: Prog.cpp: (line 5): broken\n");
}

TEST(CSSymbolArray, LookupVisitsHomonymsNewestFirst)
{
    CSSymbolArray list;
    list.SetDeleteFlag(1);
    CSSymbol *a1 = CSSymbol::MakeSpecialSymbol("a");
    CSSymbol *b = CSSymbol::MakeSpecialSymbol("b");
    CSSymbol *a2 = CSSymbol::MakeSpecialSymbol("a");
    list.Add(a1);
    list.Add(b);
    list.Add(a2);

    // The position is a cursor that moves backwards: starting past the end it finds a2 at 2, then
    // a1 at 0, then nothing with -1.
    int position = list.GetSize();
    EXPECT_EQ(list.Lookup("a", &position), a2);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(list.Lookup("a", &position), a1);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(list.Lookup("a", &position), nullptr);
    EXPECT_EQ(position, -1);
    // A null cursor still finds a match; looking up a pointer gives its index, or -1 for null.
    EXPECT_EQ(list.Lookup("b", nullptr), b);
    EXPECT_EQ(list.Lookup(b), 1);
    EXPECT_EQ(list.Lookup(static_cast<const CSSymbol *>(nullptr)), -1);
}

TEST(CSSymbolArray, CopyOutsideADuplicationSharesWithoutOwning)
{
    CSSymbolArray owner;
    owner.SetDeleteFlag(1);
    owner.Add(CSSymbol::MakeSpecialSymbol("a"));
    // Dup copies the pointers only; the unique_ptr deletes the copy's list, while the owner
    // deletes the symbol.
    std::unique_ptr<CSSymbolArray> copy(owner.Dup());
    EXPECT_EQ(copy->GetAt(0), owner.GetAt(0));
    EXPECT_EQ(copy->GetDeleteFlag(), 0); // else both lists would delete the symbol
}

TEST(CSSymbolArray, PrintSkipsSubprogramParameters)
{
    TestType type("t");
    CSSymbolArray list;
    list.SetDeleteFlag(1);
    list.Add(new TestObject("x", &type, CSTagVariable));
    auto *parameter = new TestObject("p", &type, CSTagConstant);
    parameter->MakeSubprogParam();
    list.Add(parameter);
    std::ostringstream out;
    // The parameter is left out, so only the variable is printed as a declaration.
    list.PrintVhdl(out, 0);
    EXPECT_EQ(out.str(), "VARIABLE x:t;\n");
}

// The stored delete flag is read but does not decide: the list holds its members by
// reference until its holder adopts them.
TEST(CSSymbolArray, ArchivesMembersAsReferencesAndTheHolderDecidesOwnership)
{
    CSSymbolArray list;
    list.SetDeleteFlag(1);
    list.Add(CSSymbol::MakeSpecialSymbol("a"));
    list.Add(CSSymbol::MakeSpecialSymbol("b"));
    std::string bytes = symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(&list); });
    // The delete flag is the last two bytes, a little-endian 16-bit 1.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), Bytes({1, 0})); // the flag is still written

    CSSymbolArray *loaded = nullptr;
    symkit::RoundTrip([&](CSArchive &ar) { ar.WriteObject(&list); },
                      [&](CSArchive &ar) {
                          ar >> loaded;
                          EXPECT_EQ(loaded->GetDeleteFlag(), 0);
                          // AdoptMembers takes the loaded members over from the archive and sets
                          // the delete flag to 1.
                          loaded->AdoptMembers(ar);
                      });
    ASSERT_EQ(loaded->GetSize(), 2);
    EXPECT_STREQ(loaded->GetAt(1)->GetNameStr(), "b");
    EXPECT_EQ(loaded->GetDeleteFlag(), 1);
    delete loaded; // deletes its members: the sanitizer sees any leak

    // Without an owner for the members the read is refused, and the archive frees them.
    EXPECT_THROW(symkit::RoundTrip([&](CSArchive &ar) { ar.WriteObject(&list); },
                                   [&](CSArchive &ar) {
                                       ar >> loaded;
                                       // The holder frees the list even though Close throws for
                                       // the members nobody adopted.
                                       std::unique_ptr<CSSymbolArray> holder(loaded);
                                       ar.Close();
                                   }),
                 CArchiveException);
    // A list that holds one symbol twice cannot own it.
    CSSymbolArray twice;
    std::unique_ptr<CSSymbol> symbol(CSSymbol::MakeSpecialSymbol("t"));
    // Without a delete flag this list only refers to the symbol, which the unique_ptr deletes.
    twice.Add(symbol.get());
    twice.Add(symbol.get());
    EXPECT_THROW(symkit::RoundTrip([&](CSArchive &ar) { ar.WriteObject(&twice); },
                                   [&](CSArchive &ar) {
                                       ar >> loaded;
                                       std::unique_ptr<CSSymbolArray> holder(loaded);
                                       // Adopting fails because the second entry is a back
                                       // reference to a member already taken.
                                       loaded->AdoptMembers(ar);
                                   }),
                 CArchiveException);
}

} // namespace
