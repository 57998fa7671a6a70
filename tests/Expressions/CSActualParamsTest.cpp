// Association elements and lists: printing, staticness, the plain form, copies during a
// duplication, the full archive form with its old association record, and the compact form
// with the choice of its mode and a reader that trusts no count.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ArchiveSupport.h"
#include "Expressions/CSActualParams.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"

namespace {

using treekit::KitInt;
using treekit::KitRef;

// Prints the list at the given indent; a nonzero onePerLine puts each association on its own line.
std::string Printed(const CSActualParams &list, int indent = 0, int onePerLine = 0)
{
    std::ostringstream out;
    list.PrintVhdl(out, indent, onePerLine);
    return out.str();
}

// Prints a single association at indent 0.
std::string Printed(const CSActualParamBase &assoc)
{
    std::ostringstream out;
    assoc.PrintVhdl(out, 0);
    return out.str();
}

// Records the nodes a walk hands it.
class Walk : public CSExprIterHelper {};

class Associations : public treekit::RegionTest {
protected:
    // An interface list over constant parameters a, b, c; the list owns its elements, the
    // region the names.
    void SetUp() override
    {
        // The three formals are declared in order a, b, c, so Formal(i) yields them by position.
        for (const char *name : {"a", "b", "c"}) {
            CSName *formal = Declare(new CSConstantParam(name, FormalType()));
            m_formals.Add(new CSFormalParam(formal));
        }
    }
    // Overridable so the archive tests can declare untyped formals.
    virtual CSType *FormalType() { return std.integer; }
    CSName *Formal(int i) const { return m_formals.GetName(i); }

    CSFormalParams m_formals;
};

TEST_F(Associations, PrintPositionalNamedOpenAndFormalParts)
{
    CSActualParams list(&m_formals);
    // The list holds a positional 1, b left OPEN by a null actual, and c with a formal part that
    // names c.
    list.Add(new CSActualParamBase(nullptr, new KitInt(std.integer, 1)));
    list.Add(new CSActualParamBase(Formal(1), nullptr));
    list.Add(new CSActualParam(Formal(2), new KitRef(Formal(2)), new KitInt(std.integer, 3)));
    EXPECT_EQ(Printed(list), "(1, b=>OPEN, c=>3)");
    // With one association per line and indent 3, each association starts after a newline and the
    // indent, while the separators still end in a space.
    EXPECT_EQ(Printed(list, 3, 1), "(\n\t    1, \n\t    b=>OPEN, \n\t    c=>3)");
    // A list with no interface list and no associations.
    EXPECT_EQ(Printed(CSActualParams(nullptr)), "") << "an empty list prints nothing";

    // A positional association that binding gave its formal prints the formal's name.
    list.GetAt(0)->SetName(Formal(0));
    // Giving a positional association its formal afterwards makes it print in named form.
    EXPECT_EQ(Printed(*list.GetAt(0)), "a=>1");
    // A formal whose name is empty (as those of predefined operators) is left out.
    CSConstantParam unnamed("", std.integer);
    CSActualParamBase anonymous(&unnamed, new KitInt(std.integer, 7));
    EXPECT_EQ(Printed(anonymous), "7");
}

TEST_F(Associations, OpenIsStaticAndTheListAsksEveryAssociation)
{
    CSActualParams list(&m_formals);
    // An empty list is both globally and locally static.
    EXPECT_EQ(list.IsGloballyStatic(), 1);
    EXPECT_EQ(list.IsLocallyStatic(), 1);
    // An OPEN association, which has no actual, counts as static both ways.
    list.Add(new CSActualParamBase(Formal(0), nullptr));
    EXPECT_EQ(list.GetAt(0)->IsGloballyStatic(), 1);
    EXPECT_EQ(list.GetAt(0)->IsLocallyStatic(), 1);
    list.Add(new CSActualParamBase(Formal(1), new KitInt(std.integer, 2)));
    EXPECT_EQ(list.IsLocallyStatic(), 1);
    // A reference to formal a is neither locally nor globally static, and one such association
    // makes the whole list non-static.
    list.Add(new CSActualParamBase(Formal(2), new KitRef(Formal(0))));
    EXPECT_EQ(list.IsGloballyStatic(), 0);
    EXPECT_EQ(list.IsLocallyStatic(), 0);

    // GetAssoc finds an association by its formal; a null formal finds nothing.
    EXPECT_EQ(list.GetAssoc(Formal(1)), list.GetAt(1));
    EXPECT_EQ(list.GetAssoc(Formal(0)), list.GetAt(0));
    EXPECT_EQ(list.GetAssoc(nullptr), nullptr);
}

TEST_F(Associations, TheWalkSeesTheFormalPartBeforeTheActual)
{
    CSActualParams list(&m_formals);
    auto *part = new KitRef(Formal(0));
    auto *actual = new KitInt(std.integer, 4);
    auto *positional = new KitInt(std.integer, 5);
    list.Add(new CSActualParam(Formal(0), part, actual));
    // An unnamed OPEN association gives the walk nothing. Three nodes arrive: the formal part, its
    // actual, then the positional actual.
    list.Add(new CSActualParamBase(nullptr, nullptr));
    list.Add(new CSActualParamBase(nullptr, positional));
    Walk walk;
    list.Iterate(&walk);
    ASSERT_EQ(walk.GetItems()->GetSize(), 3);
    EXPECT_EQ(walk.GetItems()->GetAt(0), part);
    EXPECT_EQ(walk.GetItems()->GetAt(1), actual);
    EXPECT_EQ(walk.GetItems()->GetAt(2), positional);
}

TEST_F(Associations, ThePlainFormKeepsFormalPartsAndIndividualAssociations)
{
    CSActualParams list(&m_formals);
    // Literals with a null type are enough here, since nothing asks for types.
    auto *withPart = new CSActualParam(Formal(0), new KitRef(Formal(0)), new KitInt(nullptr, 1));
    auto *plain = new CSActualParam(Formal(1), nullptr, new KitInt(nullptr, 2));
    auto *sources = new CSActualParams(nullptr);
    sources->Add(new CSActualParamBase(nullptr, new KitInt(nullptr, 3)));
    auto *individual = new CSActualIParam(Formal(2), new KitInt(nullptr, 3), sources);
    list.Add(withPart);
    list.Add(plain);
    list.Add(individual);
    // ConvertToBase keeps the association with a formal part and the individual association as the
    // same objects. It replaces the plain CSActualParam with a CSActualParamBase that carries the
    // same formal and actual.
    list.ConvertToBase();
    EXPECT_EQ(list.GetAt(0), withPart);
    EXPECT_EQ(list.GetAt(2), individual);
    // The runtime class must be exactly the base class, not a class derived from it.
    ASSERT_EQ(list.GetAt(1)->GetRuntimeClass(), RUNTIME_CLASS(CSActualParamBase));
    EXPECT_EQ(list.GetAt(1)->GetName(), Formal(1));
    EXPECT_EQ(Printed(*list.GetAt(1)), "b=>2");
    // The individual association keeps its own source list through the conversion.
    EXPECT_EQ(individual->GetOrigParams(), sources);
    EXPECT_EQ(individual->IsSimpleParam(), 0);
}

// The names and objects behind actuals; conversions and names of objects come with the
// expressions of names.
TEST_F(Associations, TheNameWithinAnActual)
{
    CSActualParamBase open(Formal(0), nullptr);
    KitInt somewhere(nullptr, 0);
    CSExpr *out = &somewhere;
    // An OPEN association has no actual, so neither name is found and the out-parameter is set to
    // null.
    EXPECT_EQ(open.GetActualNameWithin(), nullptr);
    EXPECT_EQ(open.GetActualBaseNameWithin(&out), nullptr);
    EXPECT_EQ(out, nullptr) << "the out-parameter is cleared";

    auto *value = new KitInt(std.integer, 3);
    CSActualParamBase literal(Formal(0), value);
    // For a literal actual, the name within is the literal itself, but no base name stands behind
    // it.
    EXPECT_EQ(literal.GetActualNameWithin(), value);
    EXPECT_EQ(literal.GetActualBaseNameWithin(nullptr), nullptr) << "a literal names nothing";
}

TEST_F(Associations, ACopyDuringADuplicationNamesTheCopiedFormals)
{
    CSActualParams list(&m_formals);
    list.Add(new CSActualParam(Formal(0), new KitRef(Formal(0)), new KitInt(std.integer, 1)));
    auto *sources = new CSActualParams(nullptr);
    sources->Add(new CSActualParamBase(Formal(1), new KitInt(std.integer, 2)));
    list.Add(new CSActualIParam(Formal(1), new KitInt(std.integer, 2), sources));

    // Outside a duplication, the copy keeps the same interface list and formals but holds its own
    // copies of the actuals.
    std::unique_ptr<CSActualParams> shared(list.Dup());
    EXPECT_EQ(shared->GetFormals(), &m_formals);
    EXPECT_EQ(shared->GetAt(0)->GetName(), Formal(0));
    EXPECT_NE(shared->GetAt(0)->GetActual(), list.GetAt(0)->GetActual());
    // The copy prints exactly as the original does.
    EXPECT_EQ(Printed(*shared), Printed(list));

    // Here the list is copied between the region's Dup and DupDone, while the region is being
    // duplicated, and the copy refers to the copied formals instead.
    std::unique_ptr<CSSymTable> copy(m_region.Dup(nullptr, nullptr));
    std::unique_ptr<CSActualParams> mapped(list.Dup());
    CSSymTable::DupDone();
    const CSSymbol *copiedA = copy->LookupHere("a");
    const CSSymbol *copiedB = copy->LookupHere("b");
    ASSERT_NE(copiedA, nullptr);
    EXPECT_EQ(mapped->GetAt(0)->GetName(), copiedA);
    ASSERT_EQ(mapped->GetAt(1)->GetRuntimeClass(), RUNTIME_CLASS(CSActualIParam));
    auto *individual = static_cast<CSActualIParam *>(mapped->GetAt(1));
    EXPECT_EQ(individual->GetName(), copiedB);
    // The mapping also reaches into the individual association's source list and into the formal
    // part's reference.
    EXPECT_EQ(individual->GetOrigParams()->GetAt(0)->GetName(), copiedB);
    EXPECT_EQ(static_cast<const KitRef *>(mapped->GetAt(0)->GetFormal())->GetSymbol(), copiedA);
}

TEST_F(Associations, ProgramChecksOfAPlainAssociation)
{
    // Program exits throw ExitCalled for the duration of this test, and reports are captured for
    // inspection.
    korvantest::ScopedThrowingExit exitThrows;
    symkit::CapturedReports reports;
    CSActualParamBase plain(Formal(0), nullptr);
    KitInt formalPart(std.integer, 1);
    // Replacing the formal part of a plain association, and asking VITAL staticness of one with no
    // actual, both report a program error and exit.
    EXPECT_THROW(plain.ReplaceFormal(&formalPart), korvantest::ExitCalled);
    EXPECT_THROW(plain.IsVitalStatic(), korvantest::ExitCalled);
    EXPECT_NE(reports.Text().find("Bad call"), std::string::npos) << reports.Text();
    EXPECT_NE(reports.Text().find("Actual missing?"), std::string::npos) << reports.Text();
}

// ---------------------------------------------------------------------------------------
// Archive forms

// The formal names are written first and read back as owned objects, as a region owns
// them, so that the associations refer to them; they have no type, which a region would
// own as well.
class AssociationArchives : public Associations {
protected:
    // Returning null here makes SetUp declare untyped formals, which the archive can store on
    // their own.
    CSType *FormalType() override { return nullptr; }

    // What a round trip reads back: the names in stored order, a fresh interface list over them,
    // and the list that load produced.
    struct ReadBack {
        std::vector<std::unique_ptr<CSName>> names;
        std::unique_ptr<CSFormalParams> formals{new CSFormalParams};
        std::unique_ptr<CSActualParams> list;
    };

    // Stores the names, then the list with store; reads them back, the list with load.
    ReadBack RoundTrip(const std::function<void(CSArchive &, CSActualParams &)> &store,
                       CSActualParams &list,
                       const std::function<void(CSArchive &, ReadBack &)> &load)
    {
        ReadBack back;
        symkit::RoundTrip(
            [&](CSArchive &ar) {
                // The names are stored first, so the associations stored after them refer back to
                // objects already in the archive.
                for (int i = 0; i < m_formals.GetSize(); ++i)
                    ar.WriteObject(Formal(i));
                store(ar, list);
            },
            [&](CSArchive &ar) {
                for (int i = 0; i < m_formals.GetSize(); ++i) {
                    CSName *name = nullptr;
                    // Each name read is owned by back and wrapped in a new formal in the same
                    // order, so back.formals matches the stored interface list position by
                    // position.
                    ar >> name;
                    back.names.emplace_back(name);
                    back.formals->Add(new CSFormalParam(name));
                }
                load(ar, back);
            });
        return back;
    }

    // The mode byte that the compact form of list starts with.
    int CompactMode(CSActualParams &list)
    {
        // The names are stored alone first to learn their length. The byte just past that length
        // in the second store is the mode the compact form wrote.
        const std::string plain = symkit::StoredBytes([&](CSArchive &ar) {
            for (int i = 0; i < m_formals.GetSize(); ++i)
                ar.WriteObject(Formal(i));
        });
        const std::string bytes = symkit::StoredBytes([&](CSArchive &ar) {
            for (int i = 0; i < m_formals.GetSize(); ++i)
                ar.WriteObject(Formal(i));
            list.SerializeCompact(ar);
        });
        // This relies on the names being stored as identical bytes in both runs.
        return static_cast<unsigned char>(bytes.at(plain.size()));
    }
};

TEST_F(AssociationArchives, TheFullFormStoresPlainAssociationsAndReadsThemBack)
{
    CSActualParams list(&m_formals);
    list.Add(new CSActualParam(Formal(0), nullptr, new KitInt(nullptr, 1)));
    list.Add(new CSActualParamBase(Formal(1), nullptr));
    list.Add(new CSActualParam(Formal(2), new KitInt(nullptr, 9), new KitInt(nullptr, 3)));
    // The full form stores the list as an object and reads it back with operator>>.
    ReadBack back = RoundTrip([](CSArchive &ar, CSActualParams &l) { ar.WriteObject(&l); }, list,
                              [](CSArchive &ar, ReadBack &b) {
                                  CSActualParams *read = nullptr;
                                  ar >> read;
                                  b.list.reset(read);
                              });
    EXPECT_EQ(list.GetAt(0)->GetRuntimeClass(), RUNTIME_CLASS(CSActualParamBase))
        << "storing converts in memory too";
    ASSERT_NE(back.list, nullptr);
    EXPECT_EQ(back.list->GetFormals(), nullptr) << "the interface list is not archived";
    ASSERT_EQ(back.list->GetSize(), 3);
    EXPECT_EQ(back.list->GetAt(0)->GetRuntimeClass(), RUNTIME_CLASS(CSActualParamBase));
    EXPECT_EQ(back.list->GetAt(1)->GetActual(), nullptr) << "OPEN is a null object";
    EXPECT_EQ(back.list->GetAt(2)->GetRuntimeClass(), RUNTIME_CLASS(CSActualParam));
    // The associations read back refer to the names read back.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.list->GetAt(i)->GetName(), back.names[i].get());
    // The third association prints its formal part 9 in place of a name.
    EXPECT_EQ(Printed(*back.list), "(a=>1, b=>OPEN, 9=>3)");
}

TEST_F(AssociationArchives, AnIndividualAssociationKeepsItsSources)
{
    CSActualParams list(&m_formals);
    auto *sources = new CSActualParams(nullptr);
    sources->Add(new CSActualParamBase(Formal(0), new KitInt(nullptr, 5)));
    list.Add(new CSActualIParam(Formal(0), new KitInt(nullptr, 5), sources));
    ReadBack back = RoundTrip([](CSArchive &ar, CSActualParams &l) { ar.WriteObject(&l); }, list,
                              [](CSArchive &ar, ReadBack &b) {
                                  CSActualParams *read = nullptr;
                                  ar >> read;
                                  b.list.reset(read);
                              });
    ASSERT_EQ(back.list->GetAt(0)->GetRuntimeClass(), RUNTIME_CLASS(CSActualIParam));
    auto *read = static_cast<CSActualIParam *>(back.list->GetAt(0));
    ASSERT_NE(read->GetOrigParams(), nullptr);
    // The source list comes back as well, and the association still prints with its formal a.
    EXPECT_EQ(Printed(*read->GetOrigParams()), "(a=>5)");
    EXPECT_EQ(Printed(*read), "a=>5");
}

// The first association record: a dropped type, a skipped word, the formal name, the
// formal part, then the actual. A writer of it stands in for the old writer.
class FirstAssociationRecord : public CSActualParam {
public:
    FirstAssociationRecord(CSName *formal, CSExpr *formalPart, CSExpr *actual)
        : CSActualParam(formal, formalPart, actual)
    {
    }
    CRuntimeClass *GetRuntimeClass() const override { return RUNTIME_CLASS(CSActualParam); }
    void Serialize(CArchive &archive) override
    {
        // Writes the object header, then the first record's fields in order, with a null symbol in
        // place of the dropped type.
        CSObject::Serialize(archive);
        CSWriteSymbolRef(archive, nullptr);
        archive << static_cast<LONG>(77);
        CSWriteSymbolRef(archive, GetName());
        archive.WriteObject(GetFormal());
        archive.WriteObject(GetActual());
    }
};

TEST_F(AssociationArchives, TheFirstAssociationRecordReadsBack)
{
    FirstAssociationRecord record(Formal(0), new KitInt(nullptr, 8), new KitInt(nullptr, 2));
    const std::string bytes = symkit::StoredBytes([&](CSArchive &ar) {
        ar.WriteObject(Formal(0));
        ar.WriteObject(&record);
    });
    CSName *name = nullptr;
    CSActualParam *read = nullptr;
    // The stored bytes are loaded with CSActualParam's schema set to 1, so they are read as the
    // first record.
    korvantest::LoadFromBytes<CSArchive>(treekit::WithClassSchema(bytes, "CSActualParam", 1),
                                         [&](CSArchive &ar) {
                                             ar >> name >> read;
                                             ar.Close();
                                         });
    std::unique_ptr<CSName> ownedName(name);
    std::unique_ptr<CSActualParam> owned(read);
    ASSERT_NE(read, nullptr);
    // The formal name resolves to the name read just before it, and the formal part 8 prints in
    // the name's place.
    EXPECT_EQ(read->GetName(), name);
    EXPECT_EQ(Printed(*read), "8=>2");
}

TEST_F(AssociationArchives, TheCompactModeFollowsTheList)
{
    // Each case builds three associations and states the expected compact mode. It is 1 when the
    // list is bound, each actual sits at its own formal's position (OPEN allowed) and no formal
    // part appears; otherwise it is 0.
    struct Case {
        const char *what;
        bool formals;
        bool named;
        bool open;
        bool formalPart;
        int mode;
    } cases[] = {
        {"actuals in formal order", true, false, false, false, 1},
        {"one of them OPEN", true, false, true, false, 1},
        {"named for their own formals", true, true, false, false, 1},
        {"a formal part", true, false, false, true, 0},
        {"no interface list", false, false, false, false, 0},
    };
    for (const Case &c : cases) {
        CSActualParams list(c.formals ? &m_formals : nullptr);
        for (int i = 0; i < 3; ++i) {
            // In the OPEN case, the second association has no actual.
            CSExpr *actual = c.open && i == 1 ? nullptr : new KitInt(nullptr, i);
            CSName *formal = c.named ? Formal(i) : nullptr;
            // The third association gets a formal part, which forces the full form.
            if (c.formalPart && i == 2)
                list.Add(new CSActualParam(formal, new KitInt(nullptr, 0), actual));
            else
                list.Add(new CSActualParamBase(formal, actual));
        }
        EXPECT_EQ(CompactMode(list), c.mode) << c.what;
    }
    // A named association in another formal's position, and a count other than the
    // formals', are stored in full.
    CSActualParams swapped(&m_formals);
    swapped.Add(new CSActualParamBase(Formal(1), new KitInt(nullptr, 1)));
    swapped.Add(new CSActualParamBase(Formal(0), new KitInt(nullptr, 0)));
    swapped.Add(new CSActualParamBase(Formal(2), new KitInt(nullptr, 2)));
    EXPECT_EQ(CompactMode(swapped), 0);
    CSActualParams shorter(&m_formals);
    // Only one association against three formals.
    shorter.Add(new CSActualParamBase(nullptr, new KitInt(nullptr, 1)));
    EXPECT_EQ(CompactMode(shorter), 0);
}

// Mode 1 rebuilds each association on the formal of its position; the full form keeps
// what was stored. Either way the owner's binding stays.
TEST_F(AssociationArchives, TheCompactFormRebuildsTheAssociationsOfTheBoundFormals)
{
    // The compact case stores unnamed positional associations and gets mode 1. The full case adds
    // names and a formal part, which forces mode 0.
    for (bool full : {false, true}) {
        CSActualParams list(&m_formals);
        list.Add(new CSActualParamBase(full ? Formal(0) : nullptr, new KitInt(nullptr, 1)));
        list.Add(new CSActualParamBase(full ? Formal(1) : nullptr, nullptr));
        if (full)
            list.Add(new CSActualParam(Formal(2), new KitInt(nullptr, 0), new KitInt(nullptr, 3)));
        else
            list.Add(new CSActualParamBase(nullptr, new KitInt(nullptr, 3)));
        ReadBack back =
            RoundTrip([](CSArchive &ar, CSActualParams &l) { l.SerializeCompact(ar); }, list,
                      [](CSArchive &ar, ReadBack &b) {
                          // The reader binds the list to the read formals before reading, because
                          // the compact form rebuilds the names from them.
                          b.list.reset(new CSActualParams(b.formals.get()));
                          b.list->SerializeCompact(ar);
                      });
        EXPECT_EQ(back.list->GetFormals(), back.formals.get()) << "the binding stays";
        ASSERT_EQ(back.list->GetSize(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(back.list->GetAt(i)->GetName(), back.names[i].get()) << i;
        // Mode 1 gives the positional associations the names a, b, c from the bound formals. The
        // full form keeps the formal part 0 of the third association.
        EXPECT_EQ(Printed(*back.list), full ? "(a=>1, b=>OPEN, 0=>3)" : "(a=>1, b=>OPEN, c=>3)");
    }
}

TEST_F(AssociationArchives, TheCompactReaderTrustsNoModeOrCount)
{
    CSActualParams list(&m_formals);
    for (int i = 0; i < 3; ++i)
        list.Add(new CSActualParamBase(nullptr, new KitInt(nullptr, i)));
    const std::string names = symkit::StoredBytes([&](CSArchive &ar) {
        for (int i = 0; i < 3; ++i)
            ar.WriteObject(Formal(i));
    });
    const std::string bytes = symkit::StoredBytes([&](CSArchive &ar) {
        for (int i = 0; i < 3; ++i)
            ar.WriteObject(Formal(i));
        list.SerializeCompact(ar);
    });
    // The mode byte right after the names must be 1 for this list. Each case overwrites either it
    // or the count byte that follows it.
    ASSERT_EQ(bytes[names.size()], 1);
    struct Case {
        const char *what;
        size_t at;
        char byte;
        // A value of -1 reads with no interface list bound; 3 binds the three names read.
        int formals;
    } cases[] = {
        {"an unknown mode", names.size(), 3, 3},
        {"mode 2 before name expressions exist", names.size(), 2, 3},
        {"more actuals than formals", names.size() + 1, 4, 3},
        {"fewer actuals than formals", names.size() + 1, 2, 3},
        {"no interface list bound", names.size() + 1, 3, -1},
    };
    for (const Case &c : cases) {
        std::string damaged = bytes;
        // Each case changes exactly one byte and leaves the rest of the archive as stored.
        damaged[c.at] = c.byte;
        std::vector<std::unique_ptr<CSName>> read;
        CSFormalParams formals;
        // Every damaged archive must end in a CArchiveException, rather than a list built from the
        // bad mode or count.
        EXPECT_THROW(korvantest::LoadFromBytes<CSArchive>(
                         damaged,
                         [&](CSArchive &ar) {
                             for (int i = 0; i < 3; ++i) {
                                 CSName *name = nullptr;
                                 ar >> name;
                                 read.emplace_back(name);
                                 formals.Add(new CSFormalParam(name));
                             }
                             // The unbound case keeps the true count of 3, but reads into a list
                             // with no formals.
                             CSActualParams back(c.formals < 0 ? nullptr : &formals);
                             back.SerializeCompact(ar);
                         }),
                     CArchiveException)
            << c.what;
    }
}

} // namespace
