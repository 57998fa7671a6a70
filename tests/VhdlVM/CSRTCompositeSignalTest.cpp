// Composite values of signals: values made from their types with default values from the
// subtypes' left bounds, the element signals of arrays and records with their suffixes,
// copies of a value into a signal value, and the duplicates made for a copied instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KernelTestKit.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTCompositeIter.h"

namespace {

using namespace kerneltest;

// Fills a CString through GetSignalName and copies it into a std::string.
std::string NameOf(const CSRTSignal *signal)
{
    CString name;
    signal->GetSignalName(name);
    return name.c_str();
}

// The names of the direct element signals, in the order GetNumSignals returns them; the call sets
// elements and returns the count.
std::vector<std::string> ElementNames(const CSRTSignal *composite)
{
    CSRTSignal **elements = nullptr;
    const int count = composite->GetCompositeValue()->GetNumSignals(elements);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(NameOf(elements[i]));
    return names;
}

// Builds the shared types bit, integer and natural in a DeclKit that also holds the signal
// declarations the tests name.
class CSRTCompositeSignalTest : public KernelTest {
protected:
    CSRTCompositeSignalTest()
    {
        // bit's left bound, '0', is the default of every bit element made below.
        bit = m_kit.Enum("bit", {"'0'", "'1'"});
        // The low bound is written as -2147483647 - 1 because the literal 2147483648 does not fit
        // in int before it is negated.
        integer = m_kit.Integer("integer", -2147483647 - 1, 2147483647);
        natural = m_kit.Integer("natural", 0, 2147483647);
    }

    TestType *BitVector(int left, int direction, int right)
    {
        // An array of bit indexed by natural, constrained to the given left, direction and right.
        return m_kit.Array("bit_vector", bit, {natural}, {{left, direction, right}});
    }
    // signal v : bit_vector (left to/downto right), its value in a slot of frame.
    CSRTArray *BitVectorSignal(ValueFrame &frame, int left, int direction, int right,
                               CSRTSignal *&signal)
    {
        // Made from its type with no source value and no fill value. The composite signal comes
        // back through signal.
        return CSRTArray::MakeNewComposite(BitVector(left, direction, right), nullptr,
                                           m_kit.Signal("v"), frame.NewSlot(), &signal, nullptr);
    }

    DeclKit m_kit;
    TestType *bit;
    TestType *integer;
    TestType *natural;
};

TEST_F(CSRTCompositeSignalTest, BitVectorSignalGetsEightElementSignalsInElementOrder)
{
    ValueFrame frame;
    DWORD *slot = frame.NewSlot();
    CSRTSignal *signal = nullptr;
    // 7 downto 0 gives eight elements, and names follow element order from the left bound, so v(7)
    // comes first.
    auto *value = CSRTArray::MakeNewComposite(BitVector(7, -1, 0), nullptr, m_kit.Signal("v"), slot,
                                              &signal, nullptr);
    ASSERT_NE(signal, nullptr);
    // MakeNewComposite writes the value into the slot as well as returning it.
    EXPECT_EQ(CSFrameSlot::GetObject<CSRTArray>(slot), value) << "stored through the value slot";
    EXPECT_EQ(signal->GetCompositeValue(), value);
    EXPECT_EQ(value->GetSigOwner(), signal);
    EXPECT_TRUE(value->IsSignal());
    EXPECT_EQ(signal->GetType(), CSRTData_Array);
    EXPECT_EQ(value->GetElementType(), CSRTData_Byte) << "bit is stored in a byte";
    EXPECT_EQ(ElementNames(signal), (std::vector<std::string>{"v(7)", "v(6)", "v(5)", "v(4)",
                                                              "v(3)", "v(2)", "v(1)", "v(0)"}));
    // Native position 0 is the leftmost element, index 7, whose current value is the first element
    // of the array.
    CSRTSignal *first = value->GetSignalAtNative(0);
    EXPECT_EQ(first->GetParent(), signal);
    EXPECT_EQ(first->GetCurValuePtr(), value->GetElementAt(0));
    // The composite's id comes first, so its first element's id is one more.
    EXPECT_EQ(first->GetId(), signal->GetId() + 1) << "the composite signal comes first";
    EXPECT_EQ(first->GetCharValue(), 0) << "the left bound of bit";
}

TEST_F(CSRTCompositeSignalTest, ElementSuffixesNameEveryDimensionsIndex)
{
    TestType *color = m_kit.Enum("color", {"red", "green", "blue"});
    // Each case gives the index types, the constrained ranges, a zero-based row-major position and
    // the suffix expected for it.
    struct Case {
        std::vector<const CSType *> indexes;
        std::vector<CSRTRawDiscreteRange> ranges;
        int position;
        std::string suffix;
    } cases[] = {
        {{natural}, {{7, -1, 0}}, 0, "(7)"},
        {{color}, {{0, 1, 2}}, 2, "(blue)"},
        {{color}, {{0, 1, 1}}, 1, "(green)"},
        {{natural, natural}, {{1, 1, 2}, {0, 1, 2}}, 4, "(2,1)"},
        {{natural, natural}, {{0, 1, 1}, {0, 1, 2}}, 5, "(1,2)"},
        {{natural, natural}, {{1, 1, 3}, {4, -1, 3}}, 5, "(3,3)"},
        {{natural, natural, natural}, {{0, 1, 1}, {0, 1, 2}, {5, -1, 4}}, 9, "(1,1,4)"},
    };
    for (const Case &c : cases) {
        TestType *type = m_kit.Array("a", integer, c.indexes, c.ranges);
        auto *array =
            CSRTArray::MakeNewComposite(type, nullptr, nullptr, nullptr, nullptr, nullptr);
        // Returns a new[] array of per-dimension strides, which FormatSuffix uses to split a
        // position into indexes. The caller deletes it.
        int *strides = array->CalculateOffsets();
        CString name("a");
        // Worked example for the fourth case: 1 to 2 by 0 to 2 has 3 per row, so position 4 is row
        // 1 (index 2) and column 1 (index 1), giving (2,1). For the last case, 2 by 3 by 2: 9 / 6
        // = 1 gives index 1, then 3 / 2 = 1 gives index 1, and 3 % 2 = 1 counts down from 5 to 4.
        array->FormatSuffix(name, c.position, strides, type);
        EXPECT_EQ(std::string(name.c_str()), "a" + c.suffix);
        delete[] strides;
        // No signal was made, so the value is released as soon as its suffix is checked.
        array->Deref();
    }

    // A position beyond an enumeration's literals.
    TestType *wide = m_kit.Array("w", integer, {color}, {{1, 1, 4}});
    ValueFrame frame;
    CSRTSignal *signal = nullptr;
    CSRTArray::MakeNewComposite(wide, nullptr, m_kit.Signal("w"), frame.NewSlot(), &signal,
                                nullptr);
    EXPECT_EQ(ElementNames(signal),
              (std::vector<std::string>{"w(green)", "w(blue)", "w(Huh?)", "w(Huh?)"}));
}

TEST_F(CSRTCompositeSignalTest, RecordFieldsAreNamedAndAnArrayFieldParentsItsElements)
{
    // Field b is itself an array, so its signal is a composite with two element signals.
    TestType *pair = m_kit.Record("pair", {{"a", integer}, {"b", BitVector(0, 1, 1)}});
    ValueFrame frame;
    CSRTSignal *signal = nullptr;
    auto *value =
        CSRTRecord::MakeNewComposite(pair, nullptr, m_kit.Signal("r"), frame.NewSlot(), &signal);
    EXPECT_EQ(signal->GetType(), CSRTData_Record);
    EXPECT_EQ(ElementNames(signal), (std::vector<std::string>{"r.a", "r.b"}));
    CSRTSignal *b = value->GetSignal(1);
    EXPECT_EQ(b->GetType(), CSRTData_Array);
    // b's composite signal owns the record's nested array value, not a copy of it.
    EXPECT_EQ(b->GetCompositeValue(), value->GetCompositeField(1));
    EXPECT_EQ(ElementNames(b), (std::vector<std::string>{"r.b(0)", "r.b(1)"}));
    CSRTSignal **bits = nullptr;
    ASSERT_EQ(b->GetCompositeValue()->GetNumSignals(bits), 2);
    EXPECT_EQ(bits[1]->GetParent(), b);
    // GetParent gives b, while GetRootParent climbs on to the record signal r.
    EXPECT_EQ(bits[1]->GetRootParent(), signal);
    // Each element's driving value is found inside the root's driving value, through the nested
    // field and then the element.
    EXPECT_EQ(bits[1]->GetDValueRef(),
              static_cast<CSRTArray *>(
                  static_cast<CSRTRecord *>(signal->GetCompositeDValue())->GetCompositeField(1))
                  ->GetElementAt(1))
        << "driving values are the elements of the composite's driving value";
}

TEST_F(CSRTCompositeSignalTest, ValuesWithoutSourceStartAtTheSubtypesLeftBound)
{
    // Left bound 3, which becomes the default of s.
    TestType *small = m_kit.Integer("small", 3, 9);
    TestType *real = m_kit.Type("real");
    real->SetKind(CSType::CSTypeReal);
    // A real range 2.5 to 9.5, so r starts at 2.5.
    m_kit.SetRange(real, 2.5, 1, 9.5);
    TestType *time = m_kit.Type("time");
    time->SetKind(CSType::CSTypePhysical);
    // Bounds beyond 32 bits, so the default of t fills both words of its 64-bit field.
    m_kit.SetRange(time, int64_t{-5000000000}, 1, int64_t{5000000000});
    TestType *file = m_kit.Type("file");
    // A file field has no range and starts at 0.
    file->SetKind(CSType::CSTypeFile);
    TestType *mixed = m_kit.Record("mixed", {{"s", small}, {"r", real}, {"t", time}, {"f", file}});

    // No source and no signal: a plain variable value.
    auto *record = CSRTRecord::MakeNewComposite(mixed, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CSFrameSlot::GetInt(record->GetField(0)), 3);
    EXPECT_EQ(CSFrameSlot::GetReal(record->GetField(1)), 2.5);
    EXPECT_EQ(CSFrameSlot::GetBigInt(record->GetField(2)), -5000000000) << "both words";
    EXPECT_EQ(CSFrameSlot::GetInt(record->GetField(3)), 0);
    EXPECT_FALSE(record->IsSignal());

    CSFrameSlot::SetInt(record->GetField(0), 7);
    // With a source, the new record takes the source's field values instead of the defaults.
    auto *copy = CSRTRecord::MakeNewComposite(mixed, record, nullptr, nullptr, nullptr);
    EXPECT_EQ(CSFrameSlot::GetInt(copy->GetField(0)), 7) << "the source's values";
    EXPECT_EQ(CSFrameSlot::GetBigInt(copy->GetField(2)), -5000000000);

    auto *array = CSRTArray::MakeNewComposite(m_kit.Array("smalls", small, {natural}, {{1, 1, 3}}),
                                              nullptr, nullptr, nullptr, nullptr, nullptr);
    // Each element takes small's left bound, 3.
    EXPECT_EQ(rttest::IntsOf(array), (std::vector<int32_t>{3, 3, 3}));
    const int32_t five = 5;
    // The last argument points to a fill value, which replaces the left-bound default for every
    // element.
    auto *filled = CSRTArray::MakeNewComposite(m_kit.Array("smalls", small, {natural}, {{1, 1, 2}}),
                                               nullptr, nullptr, nullptr, nullptr, &five);
    EXPECT_EQ(rttest::IntsOf(filled), (std::vector<int32_t>{5, 5}));
    for (CSRTComposite *value : std::initializer_list<CSRTComposite *>{record, copy, array, filled})
        value->Deref();
}

TEST_F(CSRTCompositeSignalTest, ArrayOfRecordsMadeFromItsTypeNestsTheRecordsSignals)
{
    // An array of two records, each with an integer and a bit.
    TestType *pair = m_kit.Record("pair", {{"a", integer}, {"b", bit}});
    TestType *pairs = m_kit.Array("pairs", pair, {natural}, {{0, 1, 1}});
    ValueFrame frame;
    CSRTSignal *signal = nullptr;
    auto *value = CSRTArray::MakeNewComposite(pairs, nullptr, m_kit.Signal("p"), frame.NewSlot(),
                                              &signal, nullptr);
    EXPECT_EQ(ElementNames(signal), (std::vector<std::string>{"p(0)", "p(1)"}));
    CSRTSignal *second = value->GetSignalAtNative(1);
    // The element names of a record element extend the array element's suffix.
    EXPECT_EQ(ElementNames(second), (std::vector<std::string>{"p(1).a", "p(1).b"}));
    // Collects the four scalar signals: a and b of each record.
    CSRTGetElementsSignal scalars(value);
    EXPECT_EQ(scalars.m_signals.GetSize(), 4);
    EXPECT_EQ(scalars.m_signals[3]->GetType(), CSRTData_Byte)
        << "an enumeration field of a record signal is 8-bit";
}

TEST_F(CSRTCompositeSignalTest, AVariableValueCopiedIntoASignalValueGetsItsSignals)
{
    // b runs 1 downto 0, so its element names start at b(1).
    TestType *pair = m_kit.Record("pair", {{"a", integer}, {"b", BitVector(1, -1, 0)}});
    auto *variable = CSRTRecord::MakeNewComposite(pair, nullptr, nullptr, nullptr, nullptr);
    CSFrameSlot::SetInt(variable->GetField(0), 42);
    // Sets b(1) to 1 and b(0) to 0 in the variable's nested array.
    std::memcpy(static_cast<CSRTArray *>(variable->GetCompositeField(1))->GetData(), "\1\0", 2);

    ValueFrame frame;
    DWORD *slot = frame.NewSlot();
    CSRTSignal *signal = nullptr;
    // Makes a signal value from the variable's contents, stores it in slot and returns the record
    // signal through signal.
    CSRTRecord *copy = variable->MakeSigComposite(m_kit.Signal("s"), pair, slot, &signal);
    EXPECT_EQ(CSFrameSlot::GetObject<CSRTRecord>(slot), copy);
    EXPECT_TRUE(copy->IsSignal());
    EXPECT_TRUE(copy->GetCompositeField(1)->IsSignal());
    // The nested array is made anew for the signal value, not shared with the variable.
    EXPECT_NE(copy->GetCompositeField(1), variable->GetCompositeField(1));
    EXPECT_EQ(CSFrameSlot::GetInt(copy->GetField(0)), 42);
    EXPECT_EQ(ElementNames(signal), (std::vector<std::string>{"s.a", "s.b"}));
    EXPECT_EQ(ElementNames(copy->GetSignal(1)), (std::vector<std::string>{"s.b(1)", "s.b(0)"}));

    TestType *other = m_kit.Record("other", {{"a", integer}, {"b", integer}});
    // A record type whose fields differ from the value's ends in an internal exit with "record
    // type mismatch".
    EXPECT_THROW(variable->MakeSigComposite(m_kit.Signal("t"), other, nullptr, nullptr),
                 korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "record type mismatch"));
    variable->Deref();
}

// The duplication of an instance: the duplicates of the owning signals are known first.
class CSRTCompositeDuplicationTest : public CSRTCompositeSignalTest {
protected:
    // The whole signal of a duplicated instance over slot, entered as the original's
    // duplicate as elaboration does.
    CSRTSignal *DuplicateOwner(CSRTSignal *original, DWORD *slot)
    {
        // A signal with the original's type and parse information over the duplicate's slot.
        auto *copy = new CSRTSignal(original->GetType(), slot, nullptr, original->GetParseName(),
                                    original->GetParseType(), nullptr, -2);
        // Registered before DupElab so that copies of the value can find the owner that stands for
        // the original signal.
        CSRTKernel::AddDuplicate(original, copy);
        return copy;
    }
};

TEST_F(CSRTCompositeDuplicationTest, SignalRecordCopiesEveryWordAndDuplicatesItsFieldSignals)
{
    TestType *time = m_kit.Type("time");
    time->SetKind(CSType::CSTypePhysical);
    TestType *timed =
        m_kit.Record("timed", {{"t", time}, {"v", BitVector(0, 1, 1)}, {"n", integer}});
    ValueFrame frame;
    CSRTSignal *signal = nullptr;
    auto *value =
        CSRTRecord::MakeNewComposite(timed, nullptr, m_kit.Signal("r"), frame.NewSlot(), &signal);
    // This value needs more than 32 bits, so the copy must carry both words of the time field.
    CSFrameSlot::SetBigInt(value->GetField(0), 0x123456789);
    CSFrameSlot::SetInt(value->GetField(2), -4);

    DWORD *copySlot = frame.NewSlot();
    CSRTSignal *owner = DuplicateOwner(signal, copySlot);
    // Copies the value under owner and stores the copy in owner's slot.
    auto *copy = static_cast<CSRTRecord *>(value->DupElab(owner));
    EXPECT_EQ(CSFrameSlot::GetObject<CSRTRecord>(copySlot), copy) << "the owner's value";
    EXPECT_EQ(copy->GetSigOwner(), owner);
    EXPECT_EQ(CSFrameSlot::GetBigInt(copy->GetField(0)), 0x123456789) << "both words";
    EXPECT_EQ(CSFrameSlot::GetInt(copy->GetField(2)), -4);
    // Duplication leaves the original and its nested field's owner unchanged.
    EXPECT_EQ(value->GetSigOwner(), signal) << "the original keeps its owner";
    EXPECT_EQ(static_cast<CSRTArray *>(value->GetCompositeField(1))->GetSigOwner(),
              value->GetSignal(1));

    CSRTSignal *field = copy->GetSignal(1);
    // The field signal is duplicated too and hangs below the new owner.
    EXPECT_NE(field, value->GetSignal(1));
    EXPECT_EQ(field->GetParent(), owner);
    EXPECT_EQ(field->GetCompositeValue(), copy->GetCompositeField(1));
    EXPECT_NE(copy->GetCompositeField(1), value->GetCompositeField(1));
    CSRTSignal **bits = nullptr;
    ASSERT_EQ(field->GetCompositeValue()->GetNumSignals(bits), 2);
    EXPECT_EQ(bits[0]->GetParent(), field) << "nested elements hang below the duplicate";
    EXPECT_EQ(NameOf(bits[1]), "r.v(1)");
    // The duplicate is recorded, so a second request returns the same copy.
    EXPECT_EQ(value->DupElab(owner), copy) << "a second request finds the first duplicate";
    copy->Deref();
}

TEST_F(CSRTCompositeDuplicationTest, ViewOfASignalArrayLiesAtTheSameOffsetInTheParentsDuplicate)
{
    ValueFrame frame;
    CSRTSignal *signal = nullptr;
    CSRTArray *value = BitVectorSignal(frame, 0, 1, 7, signal);
    // Elements 2 to 4 of 0 to 7: three elements starting at offset 2 of the parent.
    CSRTArray *slice = value->MakeSlice(2, 1, 4);
    DWORD *copySlot = frame.NewSlot();
    CSRTSignal *owner = DuplicateOwner(signal, copySlot);
    auto *parentCopy = static_cast<CSRTArray *>(value->DupElab(owner));
    const DWORD ownerWord = *copySlot;

    // A view takes no owner; it is laid over its parent's duplicate at the same offset, both for
    // elements and for signals.
    auto *sliceCopy = static_cast<CSRTArray *>(slice->DupElab(nullptr));
    EXPECT_EQ(sliceCopy->GetElementAt(0), parentCopy->GetElementAt(2));
    EXPECT_EQ(sliceCopy->GetSignals(), parentCopy->GetSignals() + 2);
    EXPECT_EQ(sliceCopy->GetSize(), 3);
    // One reference is the duplicate's own; the other is held by the view.
    EXPECT_EQ(parentCopy->GetRefCnt(), 2) << "the view holds its parent";
    // The owner's slot still holds the parent's copy; the view writes nothing there.
    EXPECT_EQ(*copySlot, ownerWord) << "no signal value written";
    sliceCopy->Deref();
    slice->Deref();
}

TEST_F(CSRTCompositeDuplicationTest, SignalValuesNeedTheirOwnerAndOthersRefuseOne)
{
    ValueFrame frame;
    CSRTSignal *signal = nullptr;
    CSRTArray *array = BitVectorSignal(frame, 0, 1, 1, signal);
    // A signal value duplicated without an owner ends in an internal exit.
    EXPECT_THROW(array->DupElab(nullptr), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Parent signal missing"));

    TestType *pair = m_kit.Record("pair", {{"a", integer}});
    auto *record =
        CSRTRecord::MakeNewComposite(pair, nullptr, m_kit.Signal("r"), frame.NewSlot(), &signal);
    EXPECT_THROW(record->DupElab(nullptr), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Parent signal missing?"));
    auto *variable = CSRTRecord::MakeNewComposite(pair, nullptr, nullptr, nullptr, nullptr);
    // A variable value given an owner is refused as well.
    EXPECT_THROW(variable->DupElab(signal), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Parent for non-signal?"));
    variable->Deref();
}

} // namespace
