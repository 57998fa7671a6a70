// Record descriptors (offsets, size, ids, duplicates) and record values (zeroed blocks,
// copies in place, equality with REAL fields, ordering, hashing, the binary dump).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Common/CSStringHash.h"
#include "RuntimeTestKit.h"

namespace {

using rttest::Bytes;
using rttest::Contains;
using rttest::Descriptor;
using rttest::DumpOf;
using rttest::Ints;
using rttest::SetWide;
using rttest::SetWord;
using rttest::TextOf;

// Fixture with the runtime test kit's setup; it adds nothing of its own.
class CSRTRecordTest : public rttest::RuntimeTest {};

// Stand-ins for record types: descriptors only compare their addresses.
CSRecordType *TypeTag(int n)
{
    // Four static bytes with distinct addresses. They are never read, and n must be 0 to 3.
    static char tags[4];
    return reinterpret_cast<CSRecordType *>(&tags[n]);
}

TEST_F(CSRTRecordTest, DescriptorOffsetsAndSize)
{
    struct Case {
        std::vector<CSRTDataType> kinds;
        std::vector<int> offsets;
        int size;
        // Offsets and sizes are in words. INTEGER takes one word, PHYSICAL and REAL two each, and
        // an array, access, record or file field one. The first case traces as 0, 1 (two words), 3
        // (two words), 5, which gives size 6. The record case has composites and the file case has
        // none.
        int hasComposites;
    } cases[] = {
        {{CSRTData_Int, CSRTData_Physical, CSRTData_Float, CSRTData_Int}, {0, 1, 3, 5}, 6, 0},
        {{CSRTData_Float, CSRTData_Array, CSRTData_Access}, {0, 2, 3}, 4, 1},
        {{CSRTData_Record}, {0}, 1, 1},
        {{CSRTData_File, CSRTData_Int}, {0, 1}, 2, 0},
    };
    for (const Case &c : cases) {
        // The constructor takes the field kinds as a char array, so the enum values are copied
        // into a string.
        std::string kinds(c.kinds.begin(), c.kinds.end());
        CSRTRecDesc descriptor(static_cast<short>(kinds.size()), kinds.data(), TypeTag(0), 0);
        EXPECT_EQ(descriptor.GetSize(), c.size);
        EXPECT_EQ(descriptor.HasComposites(), c.hasComposites);
        EXPECT_EQ(descriptor.GetNumFields(), static_cast<int>(kinds.size()));
        for (size_t i = 0; i < kinds.size(); ++i) {
            EXPECT_EQ(descriptor.GetFieldOffset(static_cast<int>(i)), c.offsets[i]);
            EXPECT_EQ(descriptor.GetFieldType(static_cast<int>(i)), c.kinds[i]);
        }
        // An index below 0 or past the last field gives -1 instead of an offset.
        EXPECT_EQ(descriptor.GetFieldOffset(-1), -1);
        EXPECT_EQ(descriptor.GetFieldOffset(static_cast<int>(kinds.size())), -1);
        EXPECT_EQ(descriptor.GetParseType(), TypeTag(0));
    }
}

TEST_F(CSRTRecordTest, RegisteredDescriptorsAreNumberedInOrderAndDuplicatesKeepTheId)
{
    const char kinds[] = {CSRTData_Int, CSRTData_Float};
    // Earlier tests may already have registered descriptors, so ids are measured from the
    // registry's current size.
    int n = CSRTRecDesc::AllRecDescs.GetSize();
    auto *first = new CSRTRecDesc(2, kinds, TypeTag(1), 1);
    auto *second = new CSRTRecDesc(2, kinds, TypeTag(2), 1);
    EXPECT_EQ(first->GetRecDescId(), n);
    EXPECT_EQ(second->GetRecDescId(), n + 1);
    // Dup keeps the original's id but registers a third entry. The original's size of 3 is 1 word
    // for INTEGER plus 2 for REAL.
    CSRTRecDesc *copy = first->Dup();
    EXPECT_EQ(copy->GetRecDescId(), n);
    EXPECT_EQ(copy->GetSize(), 3);
    EXPECT_EQ(copy->GetParseType(), TypeTag(1));
    ASSERT_EQ(CSRTRecDesc::AllRecDescs.GetSize(), n + 3) << "the registry owns all three";
    EXPECT_EQ(CSRTRecDesc::AllRecDescs[n + 2], copy);
}

TEST_F(CSRTRecordTest, ARecordTooBigForTheLayoutIsAnInternalError)
{
    // 8192 REAL fields of two words each need 16,384 words. That is one more than kMaxSize.
    std::string kinds(8192, static_cast<char>(CSRTData_Float)); // 16,384 words
    // The internal error exits, and the harness turns the exit into ExitCalled.
    EXPECT_THROW(CSRTRecDesc(static_cast<short>(kinds.size()), kinds.data(), nullptr, 0),
                 korvantest::ExitCalled);
    EXPECT_TRUE(Contains(Output(), "record type too big for its run-time layout"));
    kinds.pop_back();
    kinds.push_back(static_cast<char>(CSRTData_Int)); // 16,383 words fit
    CSRTRecDesc largest(static_cast<short>(kinds.size()), kinds.data(), nullptr, 0);
    EXPECT_EQ(largest.GetSize(), CSRTRecDesc::kMaxSize);
}

TEST_F(CSRTRecordTest, ScalarRecordIsOneZeroedBlock)
{
    CSRTRecDesc *descriptor =
        Descriptor({CSRTData_Int, CSRTData_Physical, CSRTData_Float, CSRTData_Int});
    auto *record = new CSRTRecord(descriptor, 0);
    for (int k = 0; k < record->GetSize(); ++k)
        EXPECT_EQ(*record->GetFieldNative(k), 0u) << k;
    EXPECT_EQ(record->GetNumBasicElements(), 4);
    EXPECT_FALSE(record->HasSubComposites());
    EXPECT_FALSE(record->IsArray());
    // GetField counts fields while GetFieldNative counts words. Field 2 (REAL) starts at word 3,
    // after INTEGER's one word and PHYSICAL's two.
    EXPECT_EQ(record->GetField(2), record->GetFieldNative(3));
    CSRTSignal **table = nullptr;
    EXPECT_EQ(record->GetNumSignals(table), 0);

    auto *signalRecord = new CSRTRecord(descriptor, 1);
    EXPECT_EQ(signalRecord->GetNumSignals(table), 4);
    EXPECT_EQ(table, signalRecord->GetAllSignals());
    EXPECT_EQ(signalRecord->GetSignal(3), nullptr);
    signalRecord->Deref();
    // The records are released before the descriptor they refer to is deleted.
    record->Deref();
    delete descriptor;
}

TEST_F(CSRTRecordTest, CopyValuesKeepsTheArrayFieldObject)
{
    CSRTRecDesc *descriptor = Descriptor({CSRTData_Int, CSRTData_Array, CSRTData_Physical});
    auto *destination = new CSRTRecord(descriptor, 0);
    auto *source = new CSRTRecord(descriptor, 0);
    destination->SetCompositeField(1, Bytes("ab"));
    source->SetCompositeField(1, Bytes("xy"));
    SetWord(source, 0, 5);
    SetWide<int64_t>(source, 2, int64_t{1} << 40);
    CSRTComposite *field = destination->GetCompositeField(1);

    // CopyValues copies the array's contents into the destination's existing array object instead
    // of taking the source's object.
    destination->CopyValues(source);
    EXPECT_EQ(destination->GetCompositeField(1), field);
    EXPECT_EQ(TextOf(static_cast<CSRTArray *>(field)), "xy");
    EXPECT_EQ(*destination->GetField(0), 5u);
    // 1 << 40 shifted right by 32 bits is 256. So the second word of the field holds 0x100 and the
    // first word holds 0.
    EXPECT_EQ(destination->GetField(2)[1], 0x100u) << "both words of a 64-bit field";
    EXPECT_TRUE(destination->EqualTo(source));
    // The count of basic elements is 4: one INTEGER, the two array elements and one PHYSICAL.
    EXPECT_EQ(destination->GetNumBasicElements(), 4);

    // MakeVarComposite gives the copy its own array object, which starts with one reference.
    CSRTRecord *copy = source->MakeVarComposite();
    EXPECT_NE(copy->GetCompositeField(1), source->GetCompositeField(1));
    EXPECT_TRUE(copy->EqualTo(source));
    EXPECT_TRUE(copy->HasSingleRefs());
    source->GetCompositeField(1)->Ref();
    // A second reference on a field's array makes HasSingleRefs false. The Deref below puts it
    // back.
    EXPECT_FALSE(source->HasSingleRefs());
    source->GetCompositeField(1)->Deref();

    for (CSRTRecord *r : {destination, source, copy})
        r->Deref();
    delete descriptor;
}

TEST_F(CSRTRecordTest, EqualityComparesRealFieldsAsVhdlRealsDo)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<CSRTDataType> kinds;
        double a, b;
        int equal;
    } cases[] = {
        {{CSRTData_Int, CSRTData_Float}, 0.0, -0.0, 1},
        {{CSRTData_Int, CSRTData_Float}, nan, nan, 0},
        {{CSRTData_Int, CSRTData_Float}, 1.5, 1.5, 1},
        {{CSRTData_Array, CSRTData_Float}, 0.0, -0.0, 1},
        {{CSRTData_Array, CSRTData_Float}, nan, nan, 0},
    };
    for (const Case &c : cases) {
        CSRTRecDesc *descriptor = Descriptor({c.kinds[0], c.kinds[1]});
        CSRTRecord *values[2];
        for (int v = 0; v < 2; ++v) {
            values[v] = new CSRTRecord(descriptor, 0);
            if (c.kinds[0] == CSRTData_Array)
                values[v]->SetCompositeField(0, Bytes("q"));
            SetWide<double>(values[v], 1, v ? c.b : c.a);
        }
        EXPECT_EQ(values[0]->EqualTo(values[1]), c.equal) << c.a << " " << c.b;
        values[0]->Deref();
        values[1]->Deref();
        delete descriptor;
    }
}

TEST_F(CSRTRecordTest, IdentityNeedsTheSameRecordType)
{
    CSRTRecDesc *first = Descriptor({CSRTData_Int}, TypeTag(0));
    CSRTRecDesc *second = Descriptor({CSRTData_Int}, TypeTag(1));
    auto *a = new CSRTRecord(first, 0);
    auto *b = new CSRTRecord(first, 0);
    auto *c = new CSRTRecord(second, 0);
    // IsEqualInternal also needs the same record type. EqualTo compares values only, so records of
    // two types with equal fields still match.
    EXPECT_TRUE(a->IsEqualInternal(b));
    EXPECT_FALSE(a->IsEqualInternal(c));
    EXPECT_TRUE(a->EqualTo(c));
    for (CSRTRecord *r : {a, b, c})
        r->Deref();
    delete first;
    delete second;
}

TEST_F(CSRTRecordTest, CompareFieldByFieldOrAsBytes)
{
    CSRTRecDesc *flat = Descriptor({CSRTData_Int, CSRTData_Int});
    auto *small = new CSRTRecord(flat, 0);
    auto *large = new CSRTRecord(flat, 0);
    SetWord(small, 0, 1);
    SetWord(large, 0, 256); // as bytes: 01 00 ... against 00 01 ...
    // A flat record compares as bytes in memory, so 1 ranks above 256.
    EXPECT_EQ(small->Compare(large), 1);
    EXPECT_EQ(large->Compare(small), -1);
    EXPECT_EQ(small->Compare(small), 0);

    CSRTRecDesc *nested = Descriptor({CSRTData_Physical, CSRTData_Array, CSRTData_Int});
    auto *first = new CSRTRecord(nested, 0);
    auto *second = new CSRTRecord(nested, 0);
    first->SetCompositeField(1, Bytes("ab"));
    second->SetCompositeField(1, Bytes("ac"));
    SetWide<int64_t>(first, 0, -1);
    SetWide<int64_t>(second, 0, -1);
    // The PHYSICAL fields are equal, so "ab" against "ac" decides the result.
    EXPECT_EQ(first->Compare(second), -1) << "the array field decides";
    SetWide<int64_t>(second, 0, -2);
    // A field of -1 against -2 compares as a signed number, so first is greater.
    EXPECT_EQ(first->Compare(second), 1) << "a signed 64-bit field";
    for (CSRTRecord *r : {small, large, first, second})
        r->Deref();
    delete flat;
    delete nested;
}

TEST_F(CSRTRecordTest, HashValuesFoldTheBlockOrTheFields)
{
    CSRTRecDesc *flat = Descriptor({CSRTData_Int});
    auto *record = new CSRTRecord(flat, 0);
    SetWord(record, 0, 0x41);
    unsigned int h1 = 0, h2 = 1;
    // h1 comes out as the size word hashed, then the one-word block, folded with AddToHash from 0.
    // h2 comes out as its own input, 1, XORed with that hash.
    record->GetHashValues(h1, h2);
    const char size[] = {1, 0, 0, 0};
    const char block[] = {0x41, 0, 0, 0};
    unsigned int expected = CSStringHash::AddToHash(CSStringHash::AddToHash(0, size, 4), block, 4);
    EXPECT_EQ(h1, expected);
    EXPECT_EQ(h2, 1u ^ expected);

    CSRTRecDesc *nested = Descriptor({CSRTData_Array, CSRTData_Float});
    auto *a = new CSRTRecord(nested, 0);
    auto *b = new CSRTRecord(nested, 0);
    a->SetCompositeField(0, Bytes("abc"));
    // Same contents under a different range. The hashes still match because only element values
    // enter the hash, never the pointer words.
    b->SetCompositeField(0, Bytes("abc", {7, -1, 5}));
    unsigned int a1, a2, b1, b2;
    a->GetHashValues(a1, a2);
    b->GetHashValues(b1, b2);
    EXPECT_EQ(a1, b1) << "the pointer words never enter the hash";
    EXPECT_EQ(a2, b2);
    for (CSRTRecord *r : {record, a, b})
        r->Deref();
    delete flat;
    delete nested;
}

TEST_F(CSRTRecordTest, DumpWritesFieldsWithoutACount)
{
    CSRTRecDesc *descriptor = Descriptor({CSRTData_Int, CSRTData_Float});
    auto *record = new CSRTRecord(descriptor, 0);
    SetWord(record, 0, 5);
    SetWide<double>(record, 1, 1.0);
    // Twelve bytes in all: four for the INTEGER written most significant byte first, then eight
    // for the REAL. No field count comes in front.
    EXPECT_EQ(DumpOf(record, 16384), "00 00 00 05 00 00 00 00 00 00 f0 3f");

    CSRTRecDesc *nested = Descriptor({CSRTData_Physical, CSRTData_Array});
    auto *outer = new CSRTRecord(nested, 0);
    SetWide<int64_t>(outer, 0, 0x0102030405060708);
    outer->SetCompositeField(1, Ints({{0, 1, 0}}, {-2}));
    // The PHYSICAL field fills eight bytes, most significant first. The one-element array field
    // shows 00 00 00 01 before ff ff ff fe, its element -2.
    EXPECT_EQ(DumpOf(outer, 16384), "01 02 03 04 05 06 07 08 00 00 00 01 ff ff ff fe");
    // With a limit of 1 and two fields, nothing is written at all.
    EXPECT_EQ(DumpOf(outer, 1), "") << "two fields over a limit of one";

    CSRTRecDesc *bad = Descriptor({static_cast<CSRTDataType>(9)});
    auto *odd = new CSRTRecord(bad, 0);
    std::ostringstream out;
    // A field kind the dump does not handle is an internal error, which the harness turns into
    // ExitCalled.
    EXPECT_THROW(odd->WriteToStream(out, -1), korvantest::ExitCalled);
    EXPECT_TRUE(Contains(Output(), "unsupported dump type"));
    for (CSRTRecord *r : {record, outer, odd})
        r->Deref();
    delete descriptor;
    delete nested;
    delete bad;
}

} // namespace
