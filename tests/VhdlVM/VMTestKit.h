// Helpers of the virtual machine's tests: records whose frames lie in units of their own,
// a program builder over the real instruction classes, slot inspection, and the program's
// disassembly for failure messages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RuntimeTestKit.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTScalarRange.h"
#include "VhdlVM/CSRTStack.h"
#include "VhdlVM/CSRunCode.h"

namespace vmtest {

// A record with slots variable slots taken and a stack item of stack slots below slot 0,
// owning a unit of its own and installed as its owner.
inline std::unique_ptr<CSElabInfo> MakeRecord(const char *name, int slots, int stack = 8)
{
    auto record = std::make_unique<CSElabInfo>(nullptr, 0, name, slots);
    record->GetNextVarId(slots, nullptr);
    if (stack > 0)
        record->GetNextStackId(stack);
    return record;
}

// Slot slot of the record's frame as an operand.
inline CSEId At(const CSElabInfo &record, int slot)
{
    return CSEId(record.GetCurrentUnit(), slot);
}

inline DWORD *SlotOf(const CSEId &id)
{
    return CSElabInfoBase::GetData(id);
}
inline int32_t Int(const CSEId &id)
{
    return CSFrameSlot::GetInt(SlotOf(id));
}
inline void SetInt(const CSEId &id, int32_t value)
{
    CSFrameSlot::SetInt(SlotOf(id), value);
}
inline int64_t BigInt(const CSEId &id)
{
    return CSFrameSlot::GetBigInt(SlotOf(id));
}
inline void SetBigInt(const CSEId &id, int64_t value)
{
    CSFrameSlot::SetBigInt(SlotOf(id), value);
}
inline double Real(const CSEId &id)
{
    return CSFrameSlot::GetReal(SlotOf(id));
}
inline void SetReal(const CSEId &id, double value)
{
    CSFrameSlot::SetReal(SlotOf(id), value);
}
// A range record (left, direction, right) in three slots from id.
inline void SetRange(const CSEId &id, int32_t left, int32_t direction, int32_t right)
{
    CSRTIntRange{left, right, direction}.Write(SlotOf(id));
}

// A code stream generated into the body section of its home record: instructions are
// the real classes, added in order; labels are made first and placed later. With
// ownStream the instructions go into the record's own body stream, which Generate
// combines as a subprogram's code (the entry of its calls), registering its statement
// markers in the debug line table.
class Program {
public:
    explicit Program(CSElabInfo &home, bool ownStream = false)
        : m_home(home), m_ownStream(ownStream)
    {
        m_home.SetCurCodeSection(1);
        m_target = ownStream ? m_home.GetCodeStream() : &m_stream;
    }
    CSElabInfo &Home() { return m_home; }

    template <class T, class... Args> T *Add(Args &&...args)
    {
        T *code = new T(std::forward<Args>(args)...);
        m_target->InsertCode(code);
        return code;
    }
    // A label that the program owns until it is placed.
    CSCodeLabel *NewLabel()
    {
        m_labels.push_back(std::make_unique<CSCodeLabel>());
        return m_labels.back().get();
    }
    void Place(CSCodeLabel *label)
    {
        for (auto &owned : m_labels) {
            if (owned.get() == label)
                m_target->InsertCode(owned.release());
        }
    }
    CSCodeLabel *PlaceNew()
    {
        CSCodeLabel *label = NewLabel();
        Place(label);
        return label;
    }

    // Generates the code, optimised unless optimize is 0; the words (the sentinel
    // included) stay in the home record.
    void Generate(int optimize = 1)
    {
        m_home.SetCurCodeSection(1);
        if (m_ownStream) {
            m_home.CombineCode();
        } else {
            m_home.GetCodeForCurSection()->RemoveAll();
            m_stream.Generate(&m_home, 0, optimize);
        }
        m_generated = true;
    }
    const short *Code() { return m_home.GetCodeForCurSection()->GetData(); }
    int Words() { return m_home.GetCodeForCurSection()->GetSize(); }
    std::vector<short> CodeWords() { return std::vector<short>(Code(), Code() + Words()); }
    // Generates (once) and runs the code in the home record's frame.
    void Run()
    {
        if (!m_generated)
            Generate();
        CSRunCode(Code(), &m_home, nullptr, nullptr, nullptr);
    }
    std::string Disassembly()
    {
        std::ostringstream out;
        CSDisassemble(out, Code(), Words());
        return out.str();
    }

private:
    CSElabInfo &m_home;
    bool m_ownStream;
    CSCodeStream m_stream;
    CSCodeStream *m_target;                             // m_stream, or the record's own
    std::vector<std::unique_ptr<CSCodeLabel>> m_labels; // made, not yet placed
    bool m_generated = false;
};

// The instructions of code as (index, opcode, length) walked by the opcode table's
// lengths; fails unless the walk ends exactly on the sentinel.
struct Walked {
    int index, opcode, length;
};
inline ::testing::AssertionResult WalkByTable(const short *code, int words,
                                              std::vector<Walked> *walked = nullptr)
{
    int at = 0;
    while (at < words && code[at] != CSOp_Sentinel) {
        const int length = CSInstructionLength(code + at);
        if (length <= 0)
            return ::testing::AssertionFailure() << "no instruction at word " << at;
        if (walked)
            walked->push_back({at, code[at], length});
        at += length;
    }
    if (at != words - 1)
        return ::testing::AssertionFailure() << "the sentinel is not the last word";
    return ::testing::AssertionSuccess();
}

// The opcodes of a generated program, in order.
inline std::vector<int> Opcodes(Program &p)
{
    std::vector<Walked> walked;
    EXPECT_TRUE(WalkByTable(p.Code(), p.Words(), &walked)) << p.Disassembly();
    std::vector<int> opcodes;
    for (const Walked &w : walked)
        opcodes.push_back(w.opcode);
    return opcodes;
}

// What the catcher of a failed run does: the call stack the interpreter left goes, with
// the globals that named the failing code, and the simulation counts as not started.
inline void ForgetFailedRun()
{
    if (CSCurrentStack)
        CSCurrentStack->DeleteAll();
    CSCurrentStack = nullptr;
    CSCurrentStatement = nullptr;
    CSCurrentElabInfo = nullptr;
    CSRTKernel::SimulationStarted = 0;
}

// Reports go to Output(); an internal error throws korvantest::ExitCalled; the run-time
// heap's live count, less the call stacks kept for reuse, is back at its start after
// every test.
class VMTest : public rttest::RuntimeTest {
protected:
    long CachedHeapBlocks() const override { return CSRTStack::GetFreeBlocks(); }
};

} // namespace vmtest
