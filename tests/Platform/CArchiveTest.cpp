// The object archive: value, string and count encodings, object and class tags, big
// tags, ownership of objects read, the persistent arrays, and bad input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ArchiveSupport.h"
#include "Platform/CArchive.h"
#include "Platform/CArray.h"

using korvantest::FromHex;
using korvantest::LoadFromBytes;
using korvantest::StoreToBytes;
using korvantest::ToHex;

namespace {

// Serial, version 1, not versionable.
class Cell : public CObject {
    // Registers the class under its name so that loading can create it; Cell's records therefore
    // carry the class name "Cell" and schema 1.
    DECLARE_SERIAL(Cell)

public:
    Cell() = default;
    explicit Cell(DWORD value) : m_value(value) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }

    DWORD m_value = 0;
};
// Schema 1 is what the class record carries after the 0xFFFF new-class tag, as the "01 00" that
// follows "ff ff" in the expected bytes; the next WORD is the name length.
IMPLEMENT_SERIAL(Cell, CObject, 1)

class CellKid : public Cell {
    DECLARE_SERIAL(CellKid)

public:
    CellKid() = default;
    CellKid(DWORD value, BYTE tail) : Cell(value), m_tail(tail) {}
    void Serialize(CArchive& ar) override
    {
        // The base part goes first, so a CellKid record is the four DWORD bytes and then the one
        // tail byte, as in "33 00 00 00 44".
        Cell::Serialize(ar);
        if (ar.IsStoring())
            ar << m_tail;
        else
            ar >> m_tail;
    }

    BYTE m_tail = 0;
};
// Schema 2 shows up as "02 00" in CellKid's class record, and the name length 7 as "07 00".
IMPLEMENT_SERIAL(CellKid, Cell, 2)

// Versionable at version 2: it loads archives of other versions and sees the stored one.
class VersionedCell : public CObject {
    DECLARE_SERIAL(VersionedCell)

public:
    void Serialize(CArchive& ar) override
    {
        // The versionable schema lets the archive accept a stored schema other than 2, and
        // GetObjectSchema hands that stored number to Serialize. Nothing is stored, so an object
        // of this class takes no bytes after its tag.
        if (ar.IsLoading())
            m_storedSchema = ar.GetObjectSchema();
    }

    UINT m_storedSchema = 0;
};
// With VERSIONABLE_SCHEMA a stored schema of 1 loads. The same mismatch on the non-versionable
// Cell raises badSchema.
IMPLEMENT_SERIAL(VersionedCell, CObject, VERSIONABLE_SCHEMA | 2)

// Owns a child read through the archive; a nonzero flag behind it fails the reading.
class Holder : public CObject {
    DECLARE_SERIAL(Holder)

public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_child.get() << m_flag;
            return;
        }
        Cell* child = nullptr;
        ar >> child;
        // The child is handed to m_child before the flag is read. When the flag throws, deleting
        // the Holder also deletes the child, and nothing else holds it.
        m_child.reset(child);
        ar >> m_flag;
        if (m_flag)
            throw CArchiveException(CArchiveException::genericException);
    }

    std::unique_ptr<Cell> m_child;
    BYTE m_flag = 0;
};
IMPLEMENT_SERIAL(Holder, CObject, 1)

// Owns one object and refers to another that someone else owns.
class Pair : public CObject {
    DECLARE_SERIAL(Pair)

public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // Both pointers are written the same way. Whether a pointer owns or refers is decided
            // only on loading, by which read call takes it.
            ar << m_owned.get() << m_referred;
            return;
        }
        CObject* owned = nullptr;
        ar >> owned;
        m_owned.reset(owned);
        // ReadObject with nullptr accepts any class and gives the caller no ownership, unlike the
        // >> read just above.
        m_referred = ar.ReadObject(nullptr);
    }

    std::unique_ptr<CObject> m_owned;
    CObject* m_referred = nullptr;
};
IMPLEMENT_SERIAL(Pair, CObject, 1)

class NotSerial : public CObject {};

// Gives the m_cause of a CArchiveException thrown by action, or -1 when nothing is thrown.
// Exceptions of any other type pass through uncaught.
int CauseOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

} // namespace

TEST(CArchive, ValuesAreLittleEndianAcrossBufferRefills)
{
    // A 3-byte buffer makes most values straddle a refill on both sides.
    std::string bytes = StoreToBytes(
        [](CArchive& ar) {
            // Each value is 1, 2, 4 or 8 bytes wide. With the 3-byte buffer, a DWORD stored after
            // the 6 bytes before it starts on a buffer boundary and spills into the next fill.
            ar << BYTE(0x01) << 'A' << WORD(0x0203) << short(-2) << DWORD(0x04050607) << -3
               << LONGLONG(0x0102030405060708) << ULONGLONG(0xF000000000000001) << 1.5f
               << -2.5;
        },
        3);
    EXPECT_EQ(ToHex(bytes), ToHex(FromHex("01"                         // BYTE
                                          "41"                         // 'A'
                                          "03 02"                      // WORD 0x0203
                                          "fe ff"                      // short -2
                                          "07 06 05 04"                // DWORD 0x04050607
                                          "fd ff ff ff"                // int -3
                                          "08 07 06 05 04 03 02 01"    // LONGLONG
                                          "01 00 00 00 00 00 00 f0"    // ULONGLONG
                                          "00 00 c0 3f"                // 1.5f = 0x3FC00000
                                          "00 00 00 00 00 00 04 c0"))); // -2.5 = 0xC004...

    // The same 3-byte buffer on loading, so reads also cross refills.
    LoadFromBytes(
        bytes,
        [](CArchive& ar) {
            BYTE b;
            char c;
            WORD w;
            short s;
            DWORD d;
            int i;
            LONGLONG ll;
            ULONGLONG ull;
            float f;
            double x;
            ar >> b >> c >> w >> s >> d >> i >> ll >> ull >> f >> x;
            EXPECT_EQ(b, 0x01);
            EXPECT_EQ(c, 'A');
            EXPECT_EQ(w, 0x0203);
            EXPECT_EQ(s, -2);
            EXPECT_EQ(d, 0x04050607u);
            EXPECT_EQ(i, -3);
            EXPECT_EQ(ll, 0x0102030405060708);
            EXPECT_EQ(ull, 0xF000000000000001u);
            EXPECT_EQ(f, 1.5f);
            EXPECT_EQ(x, -2.5);
            // All bytes have been read, so one more BYTE runs off the end of the file.
            EXPECT_EQ(CauseOf([&] { ar >> b; }), CArchiveException::endOfFile);
        },
        3);
}

// A length below 255 takes one byte. Otherwise 0xFF is followed by a WORD, and a length too large
// for the WORD form is followed by 0xFFFF and a DWORD. The WORD form stops at 0xFFFD, so 0xFFFE
// already needs the DWORD.
TEST(CArchive, StringLengthEncodings)
{
    struct Case {
        int length;
        const char* prefix;
    } cases[] = {
        {0, "00"},
        {254, "fe"},
        {255, "ff ff 00"},                 // 0xFF escape, WORD 255
        {0xFFFD, "ff fd ff"},              // the largest WORD length
        {0xFFFE, "ff ff ff fe ff 00 00"},  // 0xFF, 0xFFFF escape, DWORD 0xFFFE
        {0xFFFF, "ff ff ff ff ff 00 00"},  // DWORD 0xFFFF
        {0x10000, "ff ff ff 00 00 01 00"}, // DWORD 0x10000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The string is built from a std::string of c.length 'x' characters, so only the prefix
        // bytes depend on the encoding.
        CString text(std::string(static_cast<size_t>(c.length), 'x'));
        std::string bytes = StoreToBytes([&](CArchive& ar) { ar << text; });
        std::string prefix = FromHex(c.prefix);
        // The size must be exactly prefix plus characters. For 255 that is 3 + 255 = 258 bytes.
        ASSERT_EQ(bytes.size(), prefix.size() + static_cast<size_t>(c.length));
        EXPECT_EQ(ToHex(bytes.substr(0, prefix.size())), ToHex(prefix));
        LoadFromBytes(bytes, [&](CArchive& ar) {
            CString back;
            ar >> back;
            EXPECT_EQ(back, text);
        });
    }
}

// A count is a WORD unless it is 0xFFFF or more. Then the WORD is 0xFFFF and a DWORD follows, as
// 0x12345 gives "ff ff 45 23 01 00".
TEST(CArchive, CountEncodings)
{
    struct Case {
        DWORD count;
        const char* hex;
    } cases[] = {
        {0, "00 00"},
        {0xFFFE, "fe ff"},
        {0xFFFF, "ff ff ff ff 00 00"}, // escape, then DWORD
        {0x12345, "ff ff 45 23 01 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // WriteCount writes only the count, so the whole archive is the encoding.
        std::string bytes = StoreToBytes([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(ToHex(bytes), ToHex(FromHex(c.hex)));
        // A count is only believed when the file holds that many more bytes.
        LoadFromBytes(bytes + std::string(c.count, '\0'),
                      [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }
}

// Indices start at 1 and are handed out in order to every new class and every new object. A WORD
// with the top bit set (0x8000 | index) names a known class, and a plain WORD index refers back to
// an object already written.
TEST(CArchive, ObjectAndClassTagsShareOneIndexSpace)
{
    Cell first(0x11), second(0x22);
    CellKid kid(0x33, 0x44);
    std::string bytes = StoreToBytes([&](CArchive& ar) {
        // The null pointer comes first and takes no index. Its tag is "00 00".
        ar << static_cast<CObject*>(nullptr) << &first << &second << &first << &kid << &kid;
    });
    EXPECT_EQ(ToHex(bytes),
              ToHex(FromHex("00 00"                             // null object
                            "ff ff 01 00 04 00 43 65 6c 6c"     // new class "Cell" (1)
                            "11 00 00 00"                       // first (2)
                            "01 80 22 00 00 00"                 // Cell seen; second (3)
                            "02 00"                             // back to first
                            "ff ff 02 00 07 00 43 65 6c 6c 4b 69 64" // "CellKid" (4)
                            "33 00 00 00 44"                    // kid (5)
                            "05 00")));                         // back to kid

    // Only the three new objects go into owned. The back references return pointers already in
    // owned, and adding them again would delete twice.
    LoadFromBytes(bytes, [](CArchive& ar) {
        std::vector<std::unique_ptr<CObject>> owned;
        // A null tag loads as nullptr, whatever class is asked for.
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(Cell)), nullptr);
        Cell *a, *b;
        ar >> a >> b;
        owned.emplace_back(a);
        owned.emplace_back(b);
        EXPECT_EQ(a->m_value, 0x11u);
        EXPECT_EQ(b->m_value, 0x22u);
        // The back reference "02 00" returns the same pointer as the first read, not a copy.
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(Cell)), a);
        CellKid* k;
        ar >> k;
        owned.emplace_back(k);
        // The class is rebuilt from its name in the archive, not from the pointer type asked for,
        // so k really is a CellKid.
        EXPECT_EQ(k->GetRuntimeClass(), RUNTIME_CLASS(CellKid));
        EXPECT_EQ(k->m_tail, 0x44);
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CellKid)), k);
    });
}

// A WORD tag has 15 bits for an index, and 0x7FFF is the escape to a DWORD tag. So index 0x7FFF
// and every higher one is written as "ff 7f" and a DWORD, with bit 31 marking a class.
TEST(CArchive, IndicesFrom0x7FFFUseBigTags)
{
    // Cell is index 1; 0x7FFD cells take 2 to 0x7FFE; CellKid becomes 0x7FFF.
    constexpr int kCells = 0x7FFD;
    // Each default cell is a distinct address, so each one is a new object with its own index.
    // 0x7FFD of them after the class at 1 end at 2 + 0x7FFD - 1 = 0x7FFE.
    std::vector<Cell> cells(kCells);
    CellKid kid1(1, 2), kid2(3, 4);
    std::string bytes = StoreToBytes([&](CArchive& ar) {
        for (const Cell& cell : cells)
            ar << &cell;
        // kid2 reuses the CellKid class at 0x7FFF, and its class tag needs the big form. The back
        // references to kid1 (0x8000) and to the first cell (2) show both forms of object tag.
        ar << &kid1 << &kid2 << &kid1 << &cells[0];
    });
    // Only the tail is checked; the bytes before it are the 0x7FFD small cell records.
    std::string tail = FromHex("ff ff 02 00 07 00 43 65 6c 6c 4b 69 64" // CellKid (0x7FFF)
                               "01 00 00 00 02"                        // kid1 (0x8000)
                               "ff 7f ff 7f 00 80"                     // class 0x80000000|0x7FFF
                               "03 00 00 00 04"                        // kid2 (0x8001)
                               "ff 7f 00 80 00 00"                     // back to 0x8000
                               "02 00");                               // back to the first cell
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(ToHex(bytes.substr(bytes.size() - tail.size())), ToHex(tail));

    LoadFromBytes(bytes, [&](CArchive& ar) {
        std::vector<std::unique_ptr<CObject>> owned;
        // ReadOwnedObject takes ownership of each cell at once, so the vector frees them all.
        for (int i = 0; i < kCells; ++i)
            owned.emplace_back(ar.ReadOwnedObject(RUNTIME_CLASS(Cell)));
        CellKid *k1, *k2;
        ar >> k1 >> k2;
        owned.emplace_back(k1);
        owned.emplace_back(k2);
        EXPECT_EQ(k2->m_tail, 4);
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CellKid)), k1);
        // A small back-reference tag, read after big ones, still finds the object at index 2.
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(Cell)), owned[0].get());
    });
}

// The class record stores schema 1 ("01 00") and a name length of 13 ("0d 00"). The second object
// refers to class 1 by tag and still reports schema 1, so the stored schema is remembered per
// class, not per record.
TEST(CArchive, VersionableClassLoadsOtherVersionsAndReportsTheStoredOne)
{
    // "VersionedCell" recorded at version 1; the class is at version 2.
    std::string bytes = FromHex("ff ff 01 00 0d 00 56 65 72 73 69 6f 6e 65 64 43 65 6c 6c"
                                "01 80"); // a second object of the known class
    LoadFromBytes(bytes, [](CArchive& ar) {
        VersionedCell *first, *second;
        // Both reads give new objects that nobody else holds, hence the two unique_ptrs right
        // after.
        ar >> first >> second;
        std::unique_ptr<CObject> owned1(first), owned2(second);
        EXPECT_EQ(first->m_storedSchema, 1u);
        EXPECT_EQ(second->m_storedSchema, 1u);
        EXPECT_EQ(ar.GetObjectSchema(), static_cast<UINT>(-1)); // reset by reading it
    });
}

// Every case loads its own bytes in a fresh archive. The expected cause tells which check refused
// the input.
TEST(CArchive, BadInputRaisesTheArchiveException)
{
    // Read alone, this is class 1 "Cell" and object 2 with value 0x11. The cases below append tags
    // that then refer to index 1 or 2.
    const std::string cellRecord = "ff ff 01 00 04 00 43 65 6c 6c 11 00 00 00 "; // Cell (1), obj 2
    struct Case {
        const char* what;
        std::string hex;
        std::function<void(CArchive&)> read;
        int cause;
    } cases[] = {
        {"truncated value", "01 02 03", [](CArchive& ar) { DWORD d; ar >> d; },
         CArchiveException::endOfFile},
        {"string longer than the file", "ff ff ff ff ff ff ff 61 62 63",
         [](CArchive& ar) { CString s; ar >> s; }, CArchiveException::endOfFile},
        {"count beyond the file", "ff ff ff ff ff 7f 00",
         [](CArchive& ar) { ar.ReadCount(); }, CArchiveException::endOfFile},
        {"unknown class name", "ff ff 01 00 05 00 47 68 6f 73 74",
         [](CArchive& ar) { ar.ReadObject(nullptr); }, CArchiveException::badClass},
        {"class name with a NUL after a known name", "ff ff 01 00 05 00 43 65 6c 6c 00",
         [](CArchive& ar) { ar.ReadObject(nullptr); }, CArchiveException::badClass},
        {"class of the wrong base", cellRecord,
         [](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(CellKid)); },
         CArchiveException::badClass},
        {"class without a factory", "ff ff ff ff 07 00 43 4f 62 6a 65 63 74", // "CObject"
         [](CArchive& ar) { ar.ReadObject(nullptr); }, CArchiveException::badClass},
        {"non-versionable class at another version", "ff ff 09 00 04 00 43 65 6c 6c",
         [](CArchive& ar) { ar.ReadObject(nullptr); }, CArchiveException::badSchema},
        {"object index never given", "05 00", [](CArchive& ar) { ar.ReadObject(nullptr); },
         CArchiveException::badIndex},
        {"object tag naming a class", cellRecord + "01 00",
         [](CArchive& ar) {
             // The cell is owned here so it is freed when the next read throws. The following "01
             // 00" is an object tag whose index 1 is the class.
             std::unique_ptr<CObject> cell(ar.ReadOwnedObject(nullptr));
             ar.ReadObject(nullptr);
         },
         CArchiveException::badIndex},
        {"class tag naming an object", cellRecord + "02 80",
         [](CArchive& ar) {
             // "02 80" is a class tag whose index 2 is the cell object.
             std::unique_ptr<CObject> cell(ar.ReadOwnedObject(nullptr));
             ar.ReadObject(nullptr);
         },
         CArchiveException::badIndex},
        {"class tag 0", "00 80", [](CArchive& ar) { ar.ReadObject(nullptr); },
         CArchiveException::badIndex},
        {"object where only a class may stand", cellRecord + "02 00",
         [](CArchive& ar) {
             // ReadClass meets "02 00", a plain object tag, where only a class record or a class
             // tag is accepted.
             std::unique_ptr<CObject> cell(ar.ReadOwnedObject(nullptr));
             ar.ReadClass(RUNTIME_CLASS(Cell));
         },
         CArchiveException::badIndex},
        {"writing into a loading archive", "", [](CArchive& ar) { ar << BYTE(1); },
         CArchiveException::readOnly},
    };
    // The string-length case claims 0xFFFFFFFF characters with three present. The count case
    // claims 0x007FFFFF after the "ff ff" escape with none present. The non-versionable case
    // stores schema 9 for the name bytes of cellRecord, whose class is at 1. The no-factory case
    // stores schema 0xFFFF, which equals CObject's, so only the missing factory is left to fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadFromBytes(FromHex(c.hex), [&](CArchive& ar) {
            EXPECT_EQ(CauseOf([&] { c.read(ar); }), c.cause);
        });
    }
}

TEST(CArchive, ReadingFromAStoringArchiveOrWritingANonSerialClassFails)
{
    StoreToBytes([](CArchive& ar) {
        // A storing archive refuses reads with writeOnly.
        EXPECT_EQ(CauseOf([&] { BYTE b; ar >> b; }), CArchiveException::writeOnly);
        NotSerial plain;
        // A class without serial support throws CNotSupportedException, not a CArchiveException,
        // so CauseOf would not catch it.
        EXPECT_THROW(ar.WriteObject(&plain), CNotSupportedException);
    });
}

TEST(CArchive, FailedObjectIsDeletedWithWhatItOwnsAndCannotBeReferenced)
{
    Holder good, bad;
    good.m_child.reset(new Cell(5));
    bad.m_child.reset(new Cell(6));
    bad.m_flag = 1;
    // Holder becomes class 1 and good becomes object 2, with Cell as class 3 and good's child as
    // object 4. bad is object 5 with child 6, and the third write is only the back reference "05
    // 00".
    std::string bytes = StoreToBytes([&](CArchive& ar) { ar << &good << &bad << &bad; });
    LoadFromBytes(bytes, [](CArchive& ar) {
        Holder* loaded;
        ar >> loaded;
        // Only the good holder is owned by the test. The archive gave no other pointer.
        std::unique_ptr<Holder> owned(loaded);
        EXPECT_EQ(loaded->m_child->m_value, 5u);
        // The failing holder and its child are freed (the leak checker watches); the
        // back reference to it must not hand out the freed object.
        EXPECT_EQ(CauseOf([&] { ar >> loaded; }), CArchiveException::genericException);
        // Index 5 belonged to the holder that failed, so a reference to it is refused rather than
        // resolved.
        EXPECT_EQ(CauseOf([&] { ar >> loaded; }), CArchiveException::badIndex);
    });
}

// Every object read gets one owner: a second owner, an owner read inside the object it
// would own, or no owner at all is refused, and whatever was read is freed exactly once
// (the leak checker and the address checker watch).
TEST(CArchive, EveryObjectReadHasExactlyOneOwner)
{
    // Every case starts with the new class Pair at 1 and pair 2. A pair reads its owned object
    // through >> and then its referred one through ReadObject.
    const std::string pairClass = "ff ff 01 00 04 00 50 61 69 72 "; // "Pair" (1)
    const std::string cellClass = "ff ff 01 00 04 00 43 65 6c 6c "; // "Cell" (new class)
    struct Case {
        const char* what;
        std::string hex;
        int pairs;    // pairs to read
        // Close is included because ownership of referred objects is checked there. An object only
        // referred to fails at Close, not at the read.
        int cause;    // of reading them and closing; -1: none
    } cases[] = {
        // Pair 2 owns cell 4 and refers to it; pair 5 owns cell 4 too.
        {"a second owner", pairClass + cellClass + "11 00 00 00 04 00" + "01 80 04 00 00 00", 2,
         CArchiveException::badIndex},
        // Pair 2 would own itself while it is being read.
        {"an owner read inside what it owns", pairClass + "02 00 00 00", 1,
         CArchiveException::badIndex},
        // Pair 2 refers to cell 4 that nobody owns.
        {"an object without owner", pairClass + "00 00" + cellClass + "11 00 00 00", 1,
         CArchiveException::badIndex},
        // Pair 2 refers to cell 4 first; pair 5 then owns it.
        {"a reference met before its owner", pairClass + "00 00" + cellClass + "11 00 00 00" +
                                                 "01 80 04 00 00 00",
         2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadFromBytes(FromHex(c.hex), [&](CArchive& ar) {
            // Each pair read whole goes here. A pair whose read throws never gets here.
            std::vector<std::unique_ptr<Pair>> pairs;
            EXPECT_EQ(CauseOf([&] {
                          for (int i = 0; i < c.pairs; ++i) {
                              Pair* pair = nullptr;
                              ar >> pair;
                              pairs.emplace_back(pair);
                          }
                          // Close is where an object that was read but never owned is refused, as
                          // in the third case.
                          ar.Close();
                      }),
                      c.cause);
        });
    }
}

// Pairs each owning the next, as deep as the archive allows and one deeper.
TEST(CArchive, ObjectsNestToAFixedDepth)
{
    // Only the depth differs between the two runs. At kMaxObjectNesting the read succeeds; one
    // more level raises genericException.
    for (UINT depth : {CArchive::kMaxObjectNesting, CArchive::kMaxObjectNesting + 1}) {
        SCOPED_TRACE(depth);
        // The first pair is created by the class record. Each later one is the owned object of the
        // pair before it.
        std::string bytes = FromHex("ff ff 01 00 04 00 50 61 69 72"); // "Pair" (1), pair 2
        for (UINT i = 1; i < depth; ++i)
            bytes += FromHex("01 80"); // the next pair, owned by the one before
        // The innermost pair's owned slot is null, ending the chain.
        bytes += FromHex("00 00");     // the last pair owns nothing
        // The referred slots are read as the nested reads return, innermost first, so there is one
        // null tag per pair after all the owned ones.
        for (UINT i = 0; i < depth; ++i)
            bytes += FromHex("00 00"); // and no pair refers to anything
        LoadFromBytes(bytes, [&](CArchive& ar) {
            std::unique_ptr<Pair> first;
            EXPECT_EQ(CauseOf([&] {
                          Pair* pair = nullptr;
                          ar >> pair;
                          first.reset(pair);
                      }),
                      depth > CArchive::kMaxObjectNesting ? CArchiveException::genericException
                                                          : -1);
            // Deleted one by one: a chain this deep would overflow a recursive delete.
            while (first) {
                // Releasing m_owned before first is replaced means each Pair is destroyed with an
                // empty m_owned, so no destructor recurses into the next.
                std::unique_ptr<Pair> next(static_cast<Pair*>(first->m_owned.release()));
                first = std::move(next);
            }
        });
    }
}

// outside was written by a storing archive, and the cell this archive reads is a new object at
// another address.
TEST(CArchive, OnlyUnownedObjectsOfThisArchiveCanBeClaimed)
{
    Cell outside(1);
    std::string bytes = StoreToBytes([&](CArchive& ar) { ar << &outside << &outside; });
    LoadFromBytes(bytes, [&](CArchive& ar) {
        // A pointer this archive never read is not claimable, and claiming it anyway is refused
        // with badIndex.
        EXPECT_FALSE(ar.IsClaimable(&outside));
        EXPECT_EQ(CauseOf([&] { ar.Claim(&outside); }), CArchiveException::badIndex);
        // ReadObject leaves the cell unowned, which is what makes it claimable.
        CObject* read = ar.ReadObject(RUNTIME_CLASS(Cell));
        EXPECT_TRUE(ar.IsClaimable(read));
        // After Claim the archive counts the object as owned, so a later owning read of it is a
        // second owner.
        ar.Claim(read);
        std::unique_ptr<CObject> owned(read);
        EXPECT_FALSE(ar.IsClaimable(read));
        // The bytes hold a back reference to the claimed cell, and reading it as owned is refused.
        EXPECT_EQ(CauseOf([&] { ar.ReadOwnedObject(RUNTIME_CLASS(Cell)); }),
                  CArchiveException::badIndex);
        // Claiming nullptr raises nothing.
        ar.Claim(nullptr);
        // Close succeeds because the only object read has been claimed.
        ar.Close();
    });
}

// HasWritten tracks only pointers actually written to this storing archive, and HasRead only
// objects this loading archive created; neither counts null.
TEST(CArchive, ArchivesKnowTheObjectsTheyWroteAndRead)
{
    Cell first(1);
    Cell second(2);
    std::string bytes = StoreToBytes([&](CArchive& ar) {
        EXPECT_FALSE(ar.HasWritten(&first));
        ar << &first;
        EXPECT_TRUE(ar.HasWritten(&first));
        EXPECT_FALSE(ar.HasWritten(&second));
        EXPECT_FALSE(ar.HasWritten(nullptr));
    });
    LoadFromBytes(bytes, [&](CArchive& ar) {
        std::unique_ptr<CObject> read(ar.ReadOwnedObject(RUNTIME_CLASS(Cell)));
        EXPECT_TRUE(ar.HasRead(read.get()));
        EXPECT_FALSE(ar.HasRead(&first));
        EXPECT_FALSE(ar.HasRead(nullptr));
        ar.Close();
    });
}

TEST(CArchive, ObjectArraysHoldReferencesAndByteArraysTheirBytes)
{
    Cell cell(0x11);
    CObArray objects;
    objects.Add(&cell);
    objects.Add(nullptr);
    objects.Add(&cell);
    CByteArray bytes;
    for (BYTE b : {0xAB, 0x00, 0xCD})
        bytes.Add(b);
    // The arrays follow the cell, so their elements can refer back to it by index 2. Each array
    // class has schema 0, shown as "00 00".
    std::string archived = StoreToBytes([&](CArchive& ar) { ar << &cell << &objects << &bytes; });
    // The object array writes a WORD count of 3 and then one object tag per element: back
    // reference 2, null, back reference 2. The byte array writes its count and then its raw bytes.
    EXPECT_EQ(ToHex(archived),
              ToHex(FromHex("ff ff 01 00 04 00 43 65 6c 6c 11 00 00 00"          // cell (2)
                            "ff ff 00 00 08 00 43 4f 62 41 72 72 61 79"          // "CObArray"
                            "03 00 02 00 00 00 02 00"                            // count, elements
                            "ff ff 00 00 0a 00 43 42 79 74 65 41 72 72 61 79"    // "CByteArray"
                            "03 00 ab 00 cd")));                                 // count, bytes
    LoadFromBytes(archived, [](CArchive& ar) {
        Cell* cell = nullptr;
        CObArray* objects = nullptr;
        CByteArray* bytes = nullptr;
        // The cell is read as owned before the array refers to it twice, so Close finds it owned.
        ar >> cell >> objects >> bytes;
        std::unique_ptr<CObject> ownCell(cell), ownObjects(objects), ownBytes(bytes);
        ar.Close();
        ASSERT_EQ(objects->GetSize(), 3);
        // Both references in the array are the cell read first, not new copies.
        EXPECT_EQ(objects->GetAt(0), cell);
        EXPECT_EQ(objects->GetAt(1), nullptr);
        EXPECT_EQ(objects->GetAt(2), cell);
        ASSERT_EQ(bytes->GetSize(), 3);
        EXPECT_EQ(bytes->GetAt(2), 0xCD);
    });
    // A byte count beyond the file.
    LoadFromBytes(FromHex("ff ff 00 00 0a 00 43 42 79 74 65 41 72 72 61 79 05 00 ab"),
                  [](CArchive& ar) {
                      // The byte array claims 5 bytes and only one follows.
                      EXPECT_EQ(CauseOf([&] { ar.ReadOwnedObject(nullptr); }),
                                CArchiveException::endOfFile);
                  });
}

TEST(CArchive, StringArraysHoldTheirStringsAndRefuseACountBeyondTheFile)
{
    CStringArray labels;
    labels.Add("u1");
    labels.Add("");
    // copy is a separate array, so adding to it leaves labels with its two strings.
    CStringArray copy(labels);
    copy.Add("u3");
    EXPECT_EQ(labels.GetSize(), 2);
    std::string archived = StoreToBytes([&](CArchive& ar) { ar << &copy; });
    // The count comes first, then each string in the string encoding: a length byte 2 with its
    // characters, 0 for the empty one, and 2 again.
    EXPECT_EQ(ToHex(archived),
              ToHex(FromHex("ff ff 00 00 0c 00 43 53 74 72 69 6e 67 41 72 72 61 79" // "CStringArray"
                            "03 00 02 75 31 00 02 75 33")));                      // count, strings
    LoadFromBytes(archived, [](CArchive& ar) {
        CStringArray* read = nullptr;
        ar >> read;
        std::unique_ptr<CObject> owned(read);
        ar.Close();
        ASSERT_EQ(read->GetSize(), 3);
        EXPECT_EQ(read->GetAt(0), CString("u1"));
        // An empty string round-trips as the single length byte 0.
        EXPECT_TRUE(read->GetAt(1).IsEmpty());
        EXPECT_EQ(read->GetAt(2), CString("u3"));
    });
    // A count of 0xFFFFFFFF strings with one present: the file ends first.
    LoadFromBytes(FromHex("ff ff 00 00 0c 00 43 53 74 72 69 6e 67 41 72 72 61 79"
                          "ff ff ff ff ff ff 01 61"),
                  [](CArchive& ar) {
                      // The count is the 0xFFFF escape followed by DWORD 0xFFFFFFFF, and one
                      // one-character string is present.
                      EXPECT_EQ(CauseOf([&] { ar.ReadOwnedObject(nullptr); }),
                                CArchiveException::endOfFile);
                  });
}

TEST(CArchive, CloseHandsTheFileBackAtTheFirstUnreadByte)
{
    korvantest::TempDir dir;
    std::string path = dir.File("data");
    korvantest::WriteFile(path, FromHex("01 02 03 04 05"));
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    BYTE first;
    // The archive may buffer more than one byte from the file, and Close seeks the file back to
    // the one byte consumed.
    ar >> first;
    ar.Close();
    EXPECT_EQ(file.GetPosition(), 1u);
    // A closed archive refuses further reads with genericException, not endOfFile.
    EXPECT_EQ(CauseOf([&] { ar >> first; }), CArchiveException::genericException);
}

TEST(CArchive, UnclosedStoringArchiveWritesItsBufferWhenDestroyed)
{
    korvantest::TempDir dir;
    std::string path = dir.File("data");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        // The archive is destroyed while still open, before the file. Its buffered DWORD reaches
        // the file then, in little-endian order.
        CArchive ar(&file, CArchive::store);
        ar << DWORD(0xCAFEF00D);
    }
    EXPECT_EQ(ToHex(korvantest::ReadFile(path)), "0d f0 fe ca");
}

// A loading archive refuses every write with readOnly. A storing archive that was closed or
// aborted refuses with genericException. Close keeps the byte written before it, and Abort drops
// it.
TEST(CArchive, ValuesWrittenToALoadingOrDetachedArchiveAreRefusedAndReachNoFile)
{
    // Each way of writing a value, after each way an archive stops taking them.
    const std::vector<std::function<void(CArchive&)>> writes = {
        [](CArchive& ar) { ar << BYTE(1); },      [](CArchive& ar) { ar << 'c'; },
        [](CArchive& ar) { ar << WORD(2); },      [](CArchive& ar) { ar << short(-2); },
        [](CArchive& ar) { ar << DWORD(3); },     [](CArchive& ar) { ar << -3; },
        [](CArchive& ar) { ar << LONGLONG(-4); }, [](CArchive& ar) { ar << ULONGLONG(4); },
        [](CArchive& ar) { ar << 1.5f; },         [](CArchive& ar) { ar << 2.5; },
        [](CArchive& ar) { ar.Write("ab", 2); },  [](CArchive& ar) { ar.Write("", 0); },
        [](CArchive& ar) { ar << CString("text"); },
    };
    korvantest::TempDir dir;
    const std::string path = dir.File("data");
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        {
            // Each loop rewrites the file, because the storing runs below truncate it.
            korvantest::WriteFile(path, FromHex("01 02"));
            CFile file(path.c_str(), CFile::modeRead);
            CArchive ar(&file, CArchive::load);
            // Even the zero-length Write is refused on a loading archive.
            EXPECT_EQ(CauseOf([&] { writes[i](ar); }), CArchiveException::readOnly);
        }
        for (const bool closed : {true, false}) {
            SCOPED_TRACE(closed ? "closed" : "aborted");
            {
                CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
                CArchive ar(&file, CArchive::store);
                // One byte is buffered before the archive stops. Only Close flushes it.
                ar << BYTE(0xAA);
                if (closed)
                    ar.Close();
                else
                    ar.Abort();
                EXPECT_EQ(CauseOf([&] { writes[i](ar); }), CArchiveException::genericException);
            }
            // The refused write adds nothing in either case: closed gives the one flushed byte,
            // aborted gives the empty file made by modeCreate.
            EXPECT_EQ(ToHex(korvantest::ReadFile(path)), closed ? "aa" : "");
        }
    }
}
