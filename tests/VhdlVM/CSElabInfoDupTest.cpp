// Duplication of an elaborated instance: a record built as elaboration leaves it (a port,
// signals scalar and composite, variables, composites shared and interned, a file, processes
// with drivers and sensitivity, a wire, a sub-instance connected through its ports) is
// duplicated, and the duplicate runs on the real kernel beside the model on objects of its
// own, with the model's code.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Common/CSGlobals.h"
#include "KernelTestKit.h"
#include "TestSupport.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSRTVitalWireProcess.h"
#include "VhdlVM/CSRTWireProcess.h"
#include "VhdlVM/CSVitalObjects.h"

namespace {

using namespace kerneltest;

// What a process of a test record does when it runs: the body sees the process and the
// record whose frame it runs in, so that a duplicate runs the model's code on its own objects.
using RecordBody = std::function<void(CSRTProcessBase &, CSElabInfo &)>;

// Every process body is registered in one function-local map shared by all tests, keyed by the
// process's code start. Because a duplicated process keeps the model's code start, the copy's
// process finds the same body as its model. TearDown empties the map after each test.
std::map<const short *, RecordBody> &Bodies()
{
    static std::map<const short *, RecordBody> bodies;
    return bodies;
}

// Holds the code runner that was installed before a test put RunRecordCode in its place. Code that
// has no registered body is passed on to it.
CSRTCodeRunner HarnessRunner = nullptr;

// Runs the registered body when there is a process and its code is known. Otherwise it delegates
// to the saved runner. After a body runs, the stack is returned unchanged, because the body
// schedules its work only through drivers.
CSRTStack *RunRecordCode(const short *code, CSElabInfo *info, CSRTProcessBase *process,
                         CSRTStack *stack, const short *statement)
{
    auto body = Bodies().find(code);
    if (!process || body == Bodies().end())
        return HarnessRunner(code, info, process, stack, statement);
    // The record handed to the body is the process's own record, not the one it was built in. A
    // duplicated process therefore reads and drives the copy's slots: the same body gives b = 105
    // in the copy and 15 in the model.
    body->second(*process, *process->GetElabInfo());
    return stack;
}

// The slot holds the signal object, and the signal's current value lives in the next slot of the
// frame, as Signal lays them out.
CSRTSignal *SignalAt(const CSElabInfo &record, int slot)
{
    return CSRTSignalInSlot(record.GetFrameData(slot));
}

CSRTComposite *CompositeAt(const CSElabInfo &record, int slot)
{
    return CSFrameSlot::GetObject<CSRTComposite>(record.GetFrameData(slot));
}

// Looks up the process's driver on the signal by process id. NewDriverOf must already have created
// that driver for this process and signal.
void Drive(CSRTProcessBase &process, CSRTSignal *signal, int value)
{
    signal->GetDriverFast(process.GetId())->AddWaveZeroDelay(value);
}

// Builds a record slot by slot as the elaboration of declarations and processes does.
class RecordBuilder {
public:
    // Makes a fresh record and gives it no parent, so it is a top record labelled with the given
    // label. A test may re-parent it afterwards, as the sub-instance and the copy are.
    RecordBuilder(DeclKit &kit, const char *label) : m_kit(kit)
    {
        m_record = new CSElabInfo(nullptr, 1, label, 64);
        m_record->SetHierParent(nullptr, label);
    }

    CSElabInfo *Record() const { return m_record; }

    // A scalar integer signal: the slot of its signal object (its value follows).
    int Signal(const char *name, int initial, int mode = CSMode_None)
    {
        // The id's slot is where the value goes, and the signal object sits one slot before it.
        // The returned slot is the object's slot, so SignalAt(slot) and GetFrameData(slot + 1)
        // name the object and its value.
        const int slot = m_record->GetNextSignalId(1).GetSlot() - 1;
        DWORD *value = m_record->GetFrameData(slot + 1);
        CSFrameSlot::SetInt(value, initial);
        auto *signal = new CSRTSignal(CSRTData_Int, value, nullptr, m_kit.Signal(name, mode),
                                      Integer(), nullptr, -1);
        // value - 1 is the object slot computed above, so the signal sits immediately before the
        // value it points to.
        CSRTSetSignalInSlot(value - 1, signal);
        return slot;
    }
    // A signal of two integer elements.
    int PairSignal(const char *name)
    {
        // The id is marked composite before the composite is built in its value slot.
        // MakeNewComposite makes the signal and one signal per element, so "v" adds three signal
        // objects to the count the first test checks.
        const CSEId id = m_record->GetNextSignalId(1);
        m_record->MarkComposite(id);
        DWORD *value = m_record->GetFrameData(id.GetSlot());
        CSRTSignal *signal = nullptr;
        CSRTArray::MakeNewComposite(Pair(), nullptr, m_kit.Signal(name), value, &signal, nullptr);
        CSRTSetSignalInSlot(value - 1, signal);
        // Returned as the object slot, one before the value slot, matching Signal.
        return id.GetSlot() - 1;
    }
    // An integer variable is stored directly in its slot, with no object behind it.
    int Variable(int value)
    {
        const int slot = m_record->GetNextVarId(1, nullptr).GetSlot();
        CSFrameSlot::SetInt(m_record->GetFrameData(slot), value);
        return slot;
    }
    // A slot holding the composite, with a reference of its own.
    int CompositeVariable(CSRTComposite *value)
    {
        const CSEId id = m_record->GetNextVarId(1, nullptr);
        m_record->MarkComposite(id);
        value->Ref();
        CSFrameSlot::SetObject(m_record->GetFrameData(id.GetSlot()), value);
        return id.GetSlot();
    }
    CSRTArray *NewPair(int fill) const
    {
        // A plain composite value with no signal name and no slot, with every element set to fill.
        return CSRTArray::MakeNewComposite(Pair(), nullptr, nullptr, nullptr, nullptr, &fill);
    }
    int File(const char *path)
    {
        const CSEId id = m_record->GetNextVarId(1, nullptr);
        m_record->MarkFileVar(id);
        // The file is opened for writing at the given path. The duplication test expects the copy
        // to hold a new file object on the same path, opened again.
        CSFrameSlot::SetObject(m_record->GetFrameData(id.GetSlot()),
                               new CSRTFile(path, CSRTFile_Write));
        return id.GetSlot();
    }
    // The slot is marked as an access variable but left at zero. The third test stores 1 in it to
    // make HasAccessValues report it.
    int Access()
    {
        const CSEId id = m_record->GetNextVarId(1, nullptr);
        m_record->MarkAccessVar(id);
        return id.GetSlot();
    }
    // A process with a sensitivity list whose code is its own one-word array.
    CSRTProcess *Process(std::vector<int> sensitivity, RecordBody body)
    {
        auto *process = new CSRTProcess(m_record, static_cast<CSStatement *>(nullptr));
        // The body is registered under this process's code start before the process can run.
        // RunRecordCode finds it there.
        Bodies()[process->GetCodeStart()] = std::move(body);
        for (int slot : sensitivity)
            process->AddSensitivity(SignalAt(*m_record, slot));
        m_record->AddProcess(process);
        return process;
    }

    // The types are built once on first use and cached. They are mutable so that the const
    // accessors can fill them in.
    TestType *Integer() const
    {
        if (!m_integer)
            m_integer = m_kit.Integer("integer", -1000000, 1000000);
        return m_integer;
    }
    TestType *Pair() const
    {
        // An array of two integers, its index running from 0 to 1.
        if (!m_pair)
            m_pair = m_kit.Array("pair", Integer(), {m_kit.Integer("index", 0, 1)}, {{0, 1, 1}});
        return m_pair;
    }

private:
    DeclKit &m_kit;
    CSElabInfo *m_record;
    mutable TestType *m_integer = nullptr;
    mutable TestType *m_pair = nullptr;
};

class CSElabInfoDupTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        CSGlobalOptionNoWireOpt = 1; // the wire stays a process of the record
    }
    void TearDown() override
    {
        // Every record passed to Keep is deleted here, including the inner copy kept in the first
        // test. Emptying Bodies keeps a later test's process from finding a body left over from
        // this one.
        for (CSElabInfo *record : m_records)
            record->DeleteEInfo();
        Bodies().clear();
        CSGlobalOptionNoWireOpt = 0;
        KernelTest::TearDown();
    }
    CSElabInfo *Keep(CSElabInfo *record)
    {
        // Only kept records are cleaned up. A record that a test makes and does not keep is not
        // deleted here.
        m_records.push_back(record);
        return record;
    }

    DeclKit m_kit;
    std::vector<CSElabInfo *> m_records; // deleted after the test
};

// The slots of the cell below.
struct CellSlots {
    int a, offset, b, v, w, u, shared1, shared2, interned, file, access;
    // These are slots of the sub-instance's record, so they index inner and its copy, not the
    // cell.
    int p, q; // of the sub-instance
};

TEST_F(CSElabInfoDupTest, TheDuplicateRunsBesideTheModelOnObjectsOfItsOwn)
{
    Design design(false);
    HarnessRunner = CSRTProcess::CodeRunner;
    // From here on, every process with a registered body runs its lambda instead of compiled code.
    CSRTProcess::CodeRunner = &RunRecordCode;
    korvantest::TempDir directory;
    const std::string path = directory.File("cell.txt");

    RecordBuilder cell(m_kit, "u1");
    CSElabInfo *model = Keep(cell.Record());
    auto *x = new VhdlSignal(m_kit.Signal("x"), cell.Integer(), CSRTData_Int, 0);
    // x is 1 from time 0 and 5 from time 10, so by 30 ns x = 5 drives every result checked at the
    // end.
    Stimulus("stim", x, {{0, 1}, {10, 5}});
    CellSlots s{};
    // Port a (IN) shows x; b <= a + offset; v <= (b, 2 * b); w <= b by a wire; the
    // sub-instance's port p shows b and its port q (OUT) drives u: q <= 3 * p.
    s.a = cell.Signal("a", 0, CSMode_In);
    x->AddInputConnection(SignalAt(*model, s.a));
    s.offset = cell.Variable(10);
    s.b = cell.Signal("b", 0);
    s.v = cell.PairSignal("v");
    s.w = cell.Signal("w", 0);
    s.u = cell.Signal("u", 0);
    CSRTArray *shared = cell.NewPair(7);
    s.shared1 = cell.CompositeVariable(shared);
    s.shared2 = cell.CompositeVariable(shared);
    shared->Deref();
    // The interned pair is the one AddToHash returns. The copy is expected to share it rather than
    // copy it.
    CSRTArray *interned = CSRTKernel::AddToHash(cell.NewPair(9));
    s.interned = cell.CompositeVariable(interned);
    interned->Deref();
    s.file = cell.File(path.c_str());
    s.access = cell.Access();

    CSRTProcess *sum = cell.Process({s.a}, [s](CSRTProcessBase &p, CSElabInfo &r) {
        const int value =
            SignalAt(r, s.a)->GetIntValue() + CSFrameSlot::GetInt(r.GetFrameData(s.offset));
        Drive(p, SignalAt(r, s.b), value);
    });
    // The sum process must own a driver on b before its body can call Drive on b.
    NewDriverOf(SignalAt(*model, s.b), sum, 0);
    CSRTProcess *pair = cell.Process({s.b}, [s](CSRTProcessBase &p, CSElabInfo &r) {
        const int b = SignalAt(r, s.b)->GetIntValue();
        CSRTSignal **elements = SignalAt(r, s.v)->GetArrayValue()->GetSignals();
        Drive(p, elements[0], b);
        Drive(p, elements[1], 2 * b);
    });
    for (int i = 0; i < 2; ++i)
        NewDriverOf(SignalAt(*model, s.v)->GetArrayValue()->GetSignalAtNative(i), pair, 0);
    // A no-delay wire from b to w. Its sensitivity, its place in the record and its driver on w
    // are set up by hand, as done for the other processes.
    CSRTProcessBase *wire = CSRTNewWireProcess(model, nullptr, SignalAt(*model, s.w),
                                               SignalAt(*model, s.b), CSWire_NoDelay, 0);
    wire->AddSensitivity(SignalAt(*model, s.b));
    model->AddProcess(wire);
    NewDriverOf(SignalAt(*model, s.w), wire, 0);

    RecordBuilder sub(m_kit, "sub");
    CSElabInfo *inner = Keep(sub.Record());
    // The sub-instance's parent is the cell. Its copy is expected to have the duplicate as its
    // parent and to keep the label "sub".
    inner->SetHierParent(model, "sub");
    s.p = sub.Signal("p", 0, CSMode_In);
    s.q = sub.Signal("q", 0, CSMode_Out);
    // b feeds port p, so the sub-instance's process sees b's value through p.
    SignalAt(*model, s.b)->AddInputConnection(SignalAt(*inner, s.p));
    auto *connection = new CSRTCompConn(SignalAt(*inner, s.q), SignalAt(*model, s.u), 0);
    // q reaches u through a component connection, registered as u's only source. The copy is
    // checked for the same shape with its own objects.
    SignalAt(*model, s.u)->AddSource(SignalAt(*inner, s.q), connection);
    CSRTProcess *triple = sub.Process({s.p}, [s](CSRTProcessBase &p, CSElabInfo &r) {
        Drive(p, SignalAt(r, s.q), 3 * SignalAt(r, s.p)->GetIntValue());
    });
    NewDriverOf(SignalAt(*inner, s.q), triple, 0);
    // Attaching inner as a component makes DupElab duplicate it together with the cell.
    model->AddComponent(new CSRTComponent(nullptr, inner));

    // Counts the signals made so far. Duplication is expected to add exactly nine: a, b, v and its
    // two elements, w, u, p and q.
    const int signalsBefore = CSRTSignal::GetNumSignals();
    CSElabInfo *copy = Keep(model->DupElab());
    copy->SetHierParent(nullptr, "u2");
    x->AddInputConnection(SignalAt(*copy, s.a)); // as the enclosing instance connects its port
    // A different offset in the copy makes its results differ from the model's, which shows that
    // each one reads its own frame.
    CSFrameSlot::SetInt(copy->GetFrameData(s.offset), 100);

    // Objects of its own, the model's code.
    EXPECT_EQ(CSRTSignal::GetNumSignals() - signalsBefore, 9) << "a b v v(0) v(1) w u, p q";
    for (int slot : {s.a, s.b, s.v, s.w, s.u}) {
        ASSERT_NE(SignalAt(*copy, slot), nullptr);
        EXPECT_NE(SignalAt(*copy, slot), SignalAt(*model, slot)) << "slot " << slot;
        // Each copied signal's value must live in the copy's own frame, right after the signal's
        // slot.
        EXPECT_EQ(SignalAt(*copy, slot)->GetCurValuePtr(), copy->GetFrameData(slot + 1));
    }
    ASSERT_EQ(copy->GetNumProcesses(), model->GetNumProcesses());
    EXPECT_NE(CompositeAt(*copy, s.shared1), shared);
    // Both slots held one composite, so the copy's two slots must hold one new composite too.
    EXPECT_EQ(CompositeAt(*copy, s.shared1), CompositeAt(*copy, s.shared2))
        << "a composite held by two slots is copied once";
    EXPECT_EQ(CompositeAt(*copy, s.interned), interned) << "interned values are shared";
    const auto *file = CSFrameSlot::GetObject<CSRTFile>(copy->GetFrameData(s.file));
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file, CSFrameSlot::GetObject<CSRTFile>(model->GetFrameData(s.file)));
    EXPECT_STREQ(file->GetFileName(), path.c_str());
    EXPECT_TRUE(file->IsValid()) << "the file is opened again";
    ASSERT_EQ(copy->GetNumComponents(), 1);
    // Kept so that TearDown deletes the sub-instance's copy along with the other records.
    CSElabInfo *innerCopy = Keep(copy->GetComponentInfo(0));
    EXPECT_NE(innerCopy, inner);
    EXPECT_EQ(innerCopy->GetHierParent(), copy);
    EXPECT_STREQ(innerCopy->GetLabel(), "sub");
    EXPECT_EQ(SignalAt(*innerCopy, s.p)->GetMapping(), SignalAt(*copy, s.b))
        << "the sub-instance's port shows the duplicate's signal";
    CSRTSignal *uCopy = SignalAt(*copy, s.u);
    ASSERT_EQ(uCopy->GetNumSources(), 1);
    auto *connectionCopy = dynamic_cast<CSRTCompConn *>(uCopy->GetSource(0));
    ASSERT_NE(connectionCopy, nullptr);
    EXPECT_EQ(connectionCopy->GetLower(), SignalAt(*innerCopy, s.q));
    EXPECT_EQ(SignalAt(*innerCopy, s.q)->GetUpperConn(), connectionCopy);

    design.Start(ns(30));
    struct Expected {
        const CSElabInfo *record;
        int b, v0, v1, w, u;
    };
    for (const Expected &e :
         {Expected{model, 15, 15, 30, 15, 45}, Expected{copy, 105, 105, 210, 105, 315}}) {
        SCOPED_TRACE(e.record->GetLabel());
        const CSRTArray *v = SignalAt(*e.record, s.v)->GetArrayValue();
        EXPECT_EQ(SignalAt(*e.record, s.b)->GetIntValue(), e.b);
        EXPECT_EQ(v->GetSignalAtNative(0)->GetIntValue(), e.v0);
        EXPECT_EQ(v->GetSignalAtNative(1)->GetIntValue(), e.v1);
        EXPECT_EQ(SignalAt(*e.record, s.w)->GetIntValue(), e.w);
        EXPECT_EQ(SignalAt(*e.record, s.u)->GetIntValue(), e.u);
    }
}

TEST_F(CSElabInfoDupTest, ProcessesAreCopiedWithNewIdsTheirClassesAndDriversOfTheirOwn)
{
    Design design(false);
    RecordBuilder cell(m_kit, "u1");
    CSElabInfo *model = Keep(cell.Record());
    const int b = cell.Signal("b", 0);
    const int c = cell.Signal("c", 0);
    CSRTProcess *sensitive = cell.Process({b}, [](CSRTProcessBase &, CSElabInfo &) {});
    // Marking the process postponed lets the test check that the copy's process keeps that
    // property under its new id.
    sensitive->SetPostponed();
    // A process of another class that also drives c. Its copy must be of the same class.
    auto *waiting = new CSRTDynProcess(model, static_cast<CSStatement *>(nullptr));
    model->AddProcess(waiting);
    NewDriverOf(SignalAt(*model, c), sensitive, 0);
    NewDriverOf(SignalAt(*model, c), waiting, 0);

    CSElabInfo *copy = Keep(model->DupElab());
    ASSERT_EQ(copy->GetNumProcesses(), 2);
    CSRTSignal *cCopy = SignalAt(*copy, c);
    ASSERT_EQ(cCopy->GetNumSources(), 2) << "each process of the copy drives the copied signal";
    const CSRTProcess *sensitiveCopy = nullptr;
    const CSRTDynProcess *waitingCopy = nullptr;
    for (int i = 0; i < 2; ++i) {
        // Each source of the copied c is a driver. Its process id leads to the copied process,
        // which is then told apart by its exact class.
        const int id = static_cast<CSRTDriver *>(cCopy->GetSource(i))->GetProcessId();
        CSRTProcessBase *process = CSRTProcessBase::GetProcess(id);
        EXPECT_EQ(process->GetElabInfo(), copy);
        if (typeid(*process) == typeid(CSRTDynProcess))
            waitingCopy = static_cast<const CSRTDynProcess *>(process);
        else if (typeid(*process) == typeid(CSRTProcess))
            sensitiveCopy = static_cast<const CSRTProcess *>(process);
    }
    ASSERT_NE(sensitiveCopy, nullptr);
    ASSERT_NE(waitingCopy, nullptr) << "the process with WAIT statements stays one";
    EXPECT_TRUE(CSRTProcessBase::IsDynamicProcess(waitingCopy->GetId()));
    EXPECT_EQ(sensitiveCopy->GetCodeStart(), sensitive->GetCodeStart()) << "the code is shared";
    EXPECT_NE(sensitiveCopy->GetId(), sensitive->GetId());
    EXPECT_TRUE(CSRTProcessBase::IsPostponedProcess(sensitiveCopy->GetId()))
        << "postponed stays postponed";
    ASSERT_EQ(SignalAt(*copy, b)->GetNumFanout(), 1);
    // The copied b has exactly one reader, and it is the copy's process, not the model's.
    EXPECT_EQ(SignalAt(*copy, b)->GetFanout(0), sensitiveCopy->GetId())
        << "it reads the copied signal";
    EXPECT_EQ(SignalAt(*model, b)->GetNumFanout(), 1) << "the model's signal keeps its reader";
    // The map may not exist yet, and that is treated the same as an empty one.
    EXPECT_EQ(CSRTKernel::CSDupElabMap ? CSRTKernel::CSDupElabMap->GetCount() : 0, 0)
        << "the map is empty once the duplication is done";
}

TEST_F(CSElabInfoDupTest, ARecordHoldingAnAccessValueIsNotDuplicated)
{
    RecordBuilder cell(m_kit, "u1");
    CSElabInfo *model = Keep(cell.Record());
    const int access = cell.Access();
    EXPECT_EQ(model->HasAccessValues(), 0);
    // A nonzero access slot makes the record report access values, and duplicating it then ends in
    // an internal error.
    CSFrameSlot::SetInt(model->GetFrameData(access), 1);
    EXPECT_EQ(model->HasAccessValues(), 1);
    // Counts the records before the attempt, so that a record left behind by the failed
    // duplication can be found and removed.
    const size_t records = CSElabInfo::GetAllElabs().size();
    EXPECT_THROW(model->DupElab(), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Bad access duplication"));
    // The slot is reset to zero before TearDown deletes the model.
    CSFrameSlot::SetInt(model->GetFrameData(access), 0);
    // The internal error ends the program; here the half-made duplicate goes by hand.
    if (CSElabInfo::GetAllElabs().size() > records)
        CSElabInfo::GetAllElabs().back()->DeleteEInfo();
}

// A VITAL object that tells which call it stands for and how often it was cloned.
class CallObject : public CSVitalObjectSZ<1> {
public:
    CallObject(int call, int generation) : m_call(call), m_generation(generation) {}
    // Returns a fixed 1, since the tests here only clone these objects and never look at what
    // Execute returns.
    int Execute() override { return 1; }
    int GetSize() const override { return sizeof(*this); }
    // Each clone is one generation later than its source, so a copy made once reports generation
    // 1.
    CSVitalObject *Clone() const override { return new CallObject(m_call, m_generation + 1); }
    int Call() const { return m_call; }
    int Generation() const { return m_generation; }

private:
    int m_call, m_generation;
};

TEST_F(CSElabInfoDupTest, TheVitalObjectsOfADuplicateAreClonesAtTheModelsIndexes)
{
    RecordBuilder cell(m_kit, "u1");
    CSElabInfo *model = Keep(cell.Record());
    for (int call : {10, 20, 30})
        model->AddVitalObject(new CallObject(call, 0));
    // The model's wire process is expected to use the model's object at index 1, and the copied
    // wire the copy's object at the same index.
    auto *wire = new CSRTVitalWireProcess(model, nullptr, 1);
    model->AddProcess(wire);
    RecordBuilder plain(m_kit, "u2");
    CSElabInfo *withoutCalls = Keep(plain.Record());

    CSElabInfo *copy = Keep(model->DupElab());
    ASSERT_EQ(copy->GetVitalObjects().GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto *original = static_cast<const CallObject *>(model->GetVitalObject(i));
        const auto *clone = dynamic_cast<const CallObject *>(copy->GetVitalObject(i));
        ASSERT_NE(clone, nullptr) << i;
        EXPECT_NE(clone, original) << i;
        EXPECT_EQ(clone->Call(), original->Call()) << "the same order";
        EXPECT_EQ(clone->Generation(), 1) << "cloned once";
    }
    // The copied wire process runs the copy's object of the call, the model's its own.
    ASSERT_EQ(copy->GetNumProcesses(), 1);
    CSRTVitalWireProcess *copiedWire = nullptr;
    // Searches every process for the one whose record is the copy. With one copied process there
    // is exactly one match.
    for (int id = 0; id < CSRTProcessBase::GetNumProcesses(); ++id) {
        CSRTProcessBase *process = CSRTProcessBase::GetProcess(id);
        if (process->GetElabInfo() == copy)
            copiedWire = dynamic_cast<CSRTVitalWireProcess *>(process);
    }
    ASSERT_NE(copiedWire, nullptr);
    // The wire's object is checked only after OptimizeWire has run on the copied wire.
    copiedWire->OptimizeWire();
    EXPECT_EQ(copiedWire->GetObject(), copy->GetVitalObject(1));
    EXPECT_EQ(wire->GetObject(), model->GetVitalObject(1));

    CSElabInfo *plainCopy = Keep(withoutCalls->DupElab());
    // Duplicating a record that has no objects gives a copy with none, so index 0 yields null.
    EXPECT_EQ(plainCopy->GetVitalObject(0), nullptr);
}

TEST_F(CSElabInfoDupTest, TheMapOfADuplicationKeepsEveryEntryWhileItGrows)
{
    // Far past four entries a bucket of the first table, so that it is rebuilt twice.
    std::vector<int> originals(20000), copies(20000);
    // Twenty thousand distinct addresses make the map grow many times over. Every entry must still
    // be found after that.
    for (size_t i = 0; i < originals.size(); ++i)
        CSRTKernel::AddDuplicate(&originals[i], &copies[i]);
    for (size_t i = 0; i < originals.size(); ++i)
        ASSERT_EQ(CSRTKernel::FindDuplicate(&originals[i]), &copies[i]) << i;
    int outside = 0;
    // An address that was never added has no duplicate, so the lookup returns the address itself.
    EXPECT_EQ(CSRTKernel::FindDuplicate(&outside), &outside) << "no copy: the object itself";
}

} // namespace
