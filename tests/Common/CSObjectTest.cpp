// Versioned archives: the archive bytes of bit sets pinned by hand, read back in a fresh
// process; class records and stored versions; bad input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "ArchiveSupport.h"
#include "Common/CSBitSet.h"
#include "Common/CSError.h"
#include "Common/CSObject.h"

using korvantest::FromHex;
using korvantest::LoadFromBytes;
using korvantest::RunInChildForText;
using korvantest::StoreToBytes;
using korvantest::ToHex;

namespace {

// A persistent class whose layout depends on its version: version 3 adds a byte.
class Probe : public CSObject {
    DECLARE_SERIAL(Probe)

public:
    Probe() = default;
    Probe(WORD value, BYTE extra) : m_value(value), m_extra(extra) {}
    // Storing writes m_value, and writes m_extra only when the class's current version is 3 or
    // more. Loading takes the version recorded in the archive for Probe, or 1 when class records
    // are not read, and reads m_extra only for version 3 or more.
    void Serialize(CArchive& ar) override
    {
        CSObject::Serialize(ar);
        if (ar.IsStoring()) {
            // Masks off the VERSIONABLE_SCHEMA flag to leave the plain version number.
            UINT current = RUNTIME_CLASS(Probe)->m_wSchema & ~VERSIONABLE_SCHEMA;
            ar << m_value;
            if (current >= 3)
                ar << m_extra;
            return;
        }
        // Loading assumes the archive is a CSArchive. Every load in these tests goes through
        // LoadFromBytes<CSArchive>.
        auto& versioned = static_cast<CSArchive&>(ar);
        m_storedVersion = versioned.IsSchemaReadDisabled()
                              ? 1
                              : versioned.GetArchivedClassSchema(RUNTIME_CLASS(Probe));
        ar >> m_value;
        if (m_storedVersion >= 3)
            ar >> m_extra;
    }

    WORD m_value = 0;
    BYTE m_extra = 0;
    UINT m_storedVersion = 0;
};
// Probe starts at version 3. SetProbeVersion changes that for one run.
IMPLEMENT_SERIAL(Probe, CSObject, VERSIONABLE_SCHEMA | 3)

class DerivedProbe : public Probe {
    DECLARE_SERIAL(DerivedProbe)

public:
    DerivedProbe() = default;
    DerivedProbe(WORD value, BYTE extra) : Probe(value, extra) {}
    // Writes Probe's fields first, then m_tail, so a derived object's bytes are a Probe's bytes
    // followed by one more byte, 77 when the tail keeps its default.
    void Serialize(CArchive& ar) override
    {
        Probe::Serialize(ar);
        if (ar.IsStoring())
            ar << m_tail;
        else
            ar >> m_tail;
    }

    BYTE m_tail = 0x77;
};
// DerivedProbe has its own version 1, but the stored version it reports comes from Probe's record.
// That is why the cases expect "DerivedProbe v3".
IMPLEMENT_SERIAL(DerivedProbe, Probe, VERSIONABLE_SCHEMA | 1)

void SetProbeVersion(UINT version)
{
    // Changes the shared class record of Probe. The tests call this only inside child processes,
    // so later cases start from the default.
    RUNTIME_CLASS(Probe)->m_wSchema = VERSIONABLE_SCHEMA | version;
}

// How a test sees a probe read back: class, stored version, fields of that version.
std::string Describe(const Probe& probe)
{
    // Gives class name, stored version and the value in hex, plus "/" and the extra when the
    // stored version is 3 or more, for example "Probe v3 1111/11".
    std::ostringstream text;
    text << probe.GetRuntimeClass()->m_lpszClassName << " v" << probe.m_storedVersion << " "
         << std::hex << probe.m_value;
    if (probe.m_storedVersion >= 3)
        text << "/" << int(probe.m_extra);
    return text.str();
}

std::string PrintonText(const CSObject* set)
{
    std::ostringstream text;
    // Prints each kind of bit set with its own Printon. Any other object gives empty text.
    if (auto* growing = dynamic_cast<const CSBitSet*>(set))
        growing->Printon(text, '0', '1');
    else if (auto* fixed = dynamic_cast<const CSFBitSet*>(set))
        fixed->Printon(text, '0', '1');
    return text.str();
}

// Gives the cause of the CArchiveException that the action throws, or -1 when it throws none.
// Other exceptions pass through.
int CauseOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

// The archive of [CSBitSet a, CSBitSet b, CSFBitSet c, a again]. Indices count from 1 in
// the order of first appearance, classes and objects alike.
const char* const kBitSetArchive =
    // a: new class "CSBitSet" (1), then a is object 2
    "ff ff 01 00 08 00 43 53 42 69 74 53 65 74"
    // a's class records: CSBitSet seen (0x8000|1); new "CSObject" (3); CObject has none
    "01 80"
    "ff ff 01 00 08 00 43 53 4f 62 6a 65 63 74"
    // a's bytes: count 4, bits 0 and 5
    "04 00 00 00 21 00 00 00"
    // b: CSBitSet seen (object 4); its class records were written with a; empty
    "01 80"
    "00 00 00 00"
    // c: new class "CSFBitSet" (5), object 6; its record (0x8000|5); CSObject known
    "ff ff 01 00 09 00 43 53 46 42 69 74 53 65 74"
    "05 80"
    // c's bytes: count 3 (exact for the fixed set), bit 17
    "03 00 00 00 00 00 02"
    // a again: a back reference to object 2
    "02 00";

// Bits 0 and 5 of a give the byte 0x21. Bit 17 of c is in the third byte, as 0x02. The 20 bits of
// c need exactly 3 bytes, matching the count in the archive.
struct BitSetObjects {
    CSBitSet a{10};
    CSBitSet b{0};
    CSFBitSet c{20};
    BitSetObjects()
    {
        a.Set(0);
        a.Set(5);
        c.Set(17);
    }
};

} // namespace

TEST(CSArchive, BitSetArchiveMatchesTheFormatAndReadsBackInAFreshProcess)
{
    // Stores a, b, c and then a again, so the last entry must come out as a back reference to
    // object 2.
    std::string written = RunInChildForText([] {
        BitSetObjects sets;
        return ToHex(StoreToBytes<CSArchive>(
            [&](CSArchive& ar) { ar << &sets.a << &sets.b << &sets.c << &sets.a; }));
    });
    // The constant also goes through FromHex and ToHex, so both sides are compared in the same hex
    // form.
    ASSERT_EQ(written, ToHex(FromHex(kBitSetArchive)));

    std::string readBack = RunInChildForText([] {
        std::string summary;
        LoadFromBytes<CSArchive>(FromHex(kBitSetArchive), [&](CSArchive& ar) {
            CSObject *a, *b, *c;
            ar >> a >> b >> c;
            // The three new objects are owned here. The back reference is not, since it must be a
            // itself.
            std::unique_ptr<CSObject> ownA(a), ownB(b), ownC(c);
            // Reading the fourth entry must return the pointer already made for a, not a new
            // object.
            CObject* again = ar.ReadObject(RUNTIME_CLASS(CSObject));
            summary = PrintonText(a) + PrintonText(b) + PrintonText(c) +
                      (again == a ? "same object" : "another object");
        });
        return summary;
    });
    // The expected text comes from sets built directly in this process and compared with what the
    // child read.
    BitSetObjects sets;
    EXPECT_EQ(readBack, PrintonText(&sets.a) + PrintonText(&sets.b) + PrintonText(&sets.c) +
                            "same object");
}

TEST(CSArchive, ClassRecordsAndStoredVersions)
{
    struct Case {
        const char* what;
        const char* objects; // P: Probe, D: DerivedProbe, written with values 1111, 2222
        int writerVersion;   // Probe's version when writing; -1: the bytes are hand-made
        UINT readerVersion;  // Probe's version when reading
        bool disableRead;
        const char* hex;
        const char* expected;
    } cases[] = {
        {"two objects of one class: one class record", "PP", 3, 3, false,
         "ff ff 03 00 05 00 50 72 6f 62 65"                    // "Probe" (1), object 2
         "01 80 ff ff 01 00 08 00 43 53 4f 62 6a 65 63 74"     // records: Probe, CSObject
         "11 11 11"                                            // value, extra
         "01 80 22 22 22",                                     // object 4: no records
         "Probe v3 1111/11, Probe v3 2222/22"},
        {"derived after base: only the derived record", "PD", 3, 3, false,
         "ff ff 03 00 05 00 50 72 6f 62 65"
         "01 80 ff ff 01 00 08 00 43 53 4f 62 6a 65 63 74"
         "11 11 11"
         "ff ff 01 00 0c 00 44 65 72 69 76 65 64 50 72 6f 62 65" // "DerivedProbe" (4), obj 5
         "04 80"                                               // its record; Probe known
         "22 22 22 77",
         "Probe v3 1111/11, DerivedProbe v3 2222/22"},
        {"written at version 2, read at version 3", "P", 2, 3, false,
         "ff ff 02 00 05 00 50 72 6f 62 65"
         "01 80 ff ff 01 00 08 00 43 53 4f 62 6a 65 63 74"
         "11 11",
         "Probe v2 1111"},
        {"written at version 3, read at version 3", "P", 3, 3, false,
         "ff ff 03 00 05 00 50 72 6f 62 65"
         "01 80 ff ff 01 00 08 00 43 53 4f 62 6a 65 63 74"
         "11 11 11",
         "Probe v3 1111/11"},
        {"a class at version 1 reads 1 where its record says 0", "P", 0, 1, false,
         "ff ff 00 00 05 00 50 72 6f 62 65"
         "01 80 ff ff 01 00 08 00 43 53 4f 62 6a 65 63 74"
         "11 11",
         "Probe v1 1111"},
        {"switch set: no class records, every class version 1", "", -1, 3, true,
         "ff ff 03 00 05 00 50 72 6f 62 65"                    // the object's own class tag
         "11 11",                                              // then its fields at once
         "Probe v1 1111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases with writer version -1 have hand-made bytes, so only the reading half runs.
        if (c.writerVersion >= 0) {
            std::string written = RunInChildForText([&] {
                SetProbeVersion(static_cast<UINT>(c.writerVersion));
                Probe probe(0x1111, 0x11);
                DerivedProbe derived(0x2222, 0x22);
                Probe second(0x2222, 0x22);
                return ToHex(StoreToBytes<CSArchive>([&](CSArchive& ar) {
                    // The first object is always Probe 1111. The second letter of objects picks a
                    // second Probe 2222 or a DerivedProbe 2222.
                    ar << &probe;
                    if (c.objects[1] == 'P')
                        ar << &second;
                    if (c.objects[1] == 'D')
                        ar << &derived;
                }));
            });
            EXPECT_EQ(written, ToHex(FromHex(c.hex)));
        }
        std::string readBack = RunInChildForText([&] {
            SetProbeVersion(c.readerVersion);
            std::string summary;
            LoadFromBytes<CSArchive>(FromHex(c.hex), [&](CSArchive& ar) {
                // With class records switched off, the bytes hold the class tag and then the
                // fields at once. Probe::Serialize then takes version 1.
                if (c.disableRead)
                    ar.DisableReadSerialize();
                // Two objects are read when objects has two letters, otherwise one. The empty
                // string of the hand-made case reads one.
                for (int i = 0; i < (c.objects[0] && c.objects[1] ? 2 : 1); ++i) {
                    Probe* probe;
                    ar >> probe;
                    // Each object read is owned and deleted here once it has been described.
                    std::unique_ptr<Probe> owned(probe);
                    summary += (i ? ", " : "") + Describe(*probe);
                }
            });
            return summary;
        });
        EXPECT_EQ(readBack, c.expected);
    }
}

TEST(CSArchive, BadInputRaisesTheArchiveExceptionWithItsCause)
{
    struct Case {
        const char* what;
        const char* hex;
        const CRuntimeClass* requested;
        int cause;
    } cases[] = {
        {"unknown class name", "ff ff 01 00 05 00 47 68 6f 73 74", RUNTIME_CLASS(CSObject),
         CArchiveException::badClass},
        {"a class of the wrong base: a fixed set where a growing one is required",
         "ff ff 01 00 09 00 43 53 46 42 69 74 53 65 74 05 80", RUNTIME_CLASS(CSBitSet),
         CArchiveException::badClass},
        {"class records of another class",
         "ff ff 01 00 08 00 43 53 42 69 74 53 65 74"          // CSBitSet object
         "ff ff 01 00 09 00 43 53 46 42 69 74 53 65 74",      // record names CSFBitSet
         RUNTIME_CLASS(CSObject), CArchiveException::badClass},
        {"absurd byte count",
         "ff ff 01 00 08 00 43 53 42 69 74 53 65 74"
         "01 80 ff ff 01 00 08 00 43 53 4f 62 6a 65 63 74"
         "f0 ff ff ff 21 00 00 00",                          // 0xFFFFFFF0 bytes claimed
         RUNTIME_CLASS(CSObject), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadFromBytes<CSArchive>(FromHex(c.hex), [&](CSArchive& ar) {
            // The object is deleted if reading succeeds, so only the cause matters. An absurd byte
            // count must end as endOfFile rather than an attempt to read that many bytes.
            EXPECT_EQ(CauseOf([&] { delete ar.ReadOwnedObject(c.requested); }), c.cause);
        });
    }
}

TEST(CSArchive, EveryTruncationRaisesEndOfFileAndLeaksNothing)
{
    std::string whole = FromHex(kBitSetArchive);
    // Tries every prefix shorter than the whole archive, from empty up to one byte short.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        LoadFromBytes<CSArchive>(whole.substr(0, length), [](CSArchive& ar) {
            std::vector<std::unique_ptr<CObject>> owned;
            // Objects read before the cut stay in owned and are deleted when it goes out of scope.
            // The last entry is a back reference and is not owned.
            EXPECT_EQ(CauseOf([&] {
                          for (int i = 0; i < 3; ++i)
                              owned.emplace_back(ar.ReadOwnedObject(RUNTIME_CLASS(CSObject)));
                          ar.ReadObject(RUNTIME_CLASS(CSObject));
                      }),
                      CArchiveException::endOfFile);
        });
    }
}

TEST(CSObject, SerializingThroughAnArchiveWithoutClassRecordsIsAnInternalError)
{
    // The internal error ends the run through exit, which is made to throw ExitCalled so the test
    // can go on.
    korvantest::ScopedThrowingExit throwingExit;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    CSBitSet set(8);
    // StoreToBytes without CSArchive stores through an archive that has no class records, and
    // serializing a CSBitSet through it must report an internal error.
    EXPECT_THROW(StoreToBytes([&](CArchive& ar) { ar << &set; }), korvantest::ExitCalled);
    CSError::UnInstallStream();
    EXPECT_NE(reports.str().find("Internal Error: "), std::string::npos) << reports.str();
}
