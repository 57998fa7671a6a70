// Helpers of the composite instruction tests: a home record and a second unit (whose
// operands force the long forms), declared types, composite values in slots, bit strings
// and a run that returns the kind of the exception it ends with.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "DeclKit.h"
#include "VMTestKit.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSSimException.h"

namespace vmtest {

class CompositeVMTest : public VMTest {
protected:
    CompositeVMTest()
    {
        bit = kit.Enum("bit", {"'0'", "'1'"});
        integer = kit.Integer("integer", -2147483647 - 1, 2147483647);
        natural = kit.Integer("natural", 0, 2147483647);
    }
    ~CompositeVMTest() override { ForgetFailedRun(); }

    // Slot n of the home record, or of the other unit for the long forms.
    CSEId H(int slot) { return At(*home, slot); }
    CSEId O(int slot) { return At(*other, slot); }
    CSEId In(bool longForm, int slot) { return longForm ? O(slot) : H(slot); }

    static void Put(const CSEId &id, CSRTComposite *value)
    {
        CSFrameSlot::SetObject(SlotOf(id), value);
    }
    static CSRTArray *ArrayAt(const CSEId &id)
    {
        return CSFrameSlot::GetObject<CSRTArray>(SlotOf(id));
    }
    static CSRTRecord *RecordAt(const CSEId &id)
    {
        return CSFrameSlot::GetObject<CSRTRecord>(SlotOf(id));
    }
    // Drops the reference of every slot that holds one, and clears it.
    static void Release(std::initializer_list<CSEId> ids)
    {
        for (const CSEId &id : ids) {
            if (CSRTComposite *value = CSFrameSlot::GetObject<CSRTComposite>(SlotOf(id)))
                value->Deref();
            *SlotOf(id) = 0;
        }
    }

    // A bit string ("1011") as an array of bytes 0 and 1 over the range.
    static CSRTByteArray *Bits(const std::string &bits, rttest::R range)
    {
        std::string bytes;
        for (char c : bits)
            bytes.push_back(c == '1' ? 1 : 0);
        return rttest::Bytes(bytes, range);
    }
    static CSRTByteArray *Bits(const std::string &bits)
    {
        return Bits(bits, {0, 1, static_cast<int>(bits.size()) - 1});
    }
    static std::string BitsOf(const CSRTArray *array)
    {
        std::string bits;
        for (int i = 0; i < array->GetSize(); ++i)
            bits.push_back(*static_cast<const unsigned char *>(array->GetElementAt(i)) ? '1' : '0');
        return bits;
    }

    // Runs the program; the kind of the CSSimException it ends with, or -1 for none.
    static int KindOfRun(Program &p)
    {
        try {
            p.Run();
        } catch (const CSSimException &e) {
            ForgetFailedRun();
            return e.GetKind();
        }
        return -1;
    }

    kerneltest::DeclKit kit;
    kerneltest::TestType *bit;
    kerneltest::TestType *integer;
    kerneltest::TestType *natural;
    std::unique_ptr<CSElabInfo> home = MakeRecord("home", 64);
    std::unique_ptr<CSElabInfo> other = MakeRecord("other", 32);
};

} // namespace vmtest
