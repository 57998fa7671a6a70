// Accelerated drivers: the list of scheduled drivers, the queue of a composite driver, and
// its three updates: the whole value at once, the changed elements, every queued element;
// in the kernel, a scheduled driver keeps time and runs before the queue's transactions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KernelTestKit.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTAccelDriver.h"

namespace {

using namespace kerneltest;

enum : int { Std0 = 2, Std1 = 3 };

// A driver that notes when it runs and may schedule itself again.
class NotingDriver : public CSRTAccelDriver {
public:
    NotingDriver(CSRTSignal *signal, std::vector<std::string> &log, std::string name)
        : CSRTAccelDriver(signal, nullptr), m_log(log), m_name(std::move(name))
    {
    }
    CSRTSource *DupElab() const override { return nullptr; }
    void Update(CSRTWaveBase *) override
    {
        m_log.push_back(m_name);
        if (again) {
            again = false;
            Schedule();
        }
    }
    bool again = false;

private:
    std::vector<std::string> &m_log;
    std::string m_name;
};

class CSRTAccelDriverTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        m_design = std::make_unique<Design>(false);
        m_process = new Process("p", [](Process &, int) {});
        TestType *natural = m_kit.Integer("natural", 0, 100);
        m_vector = m_kit.Array("std_logic_vector", m_kit.StdLogic(), {natural}, {{7, -1, 0}});
    }
    void TearDown() override
    {
        m_design.reset();
        KernelTest::TearDown();
    }
    // vec(7 downto 0) of std_logic with its accelerated driver.
    CSRTSignal *Vector(const char *name, CSRTAccelDriverCompMode mode, unsigned usage = 0)
    {
        CSRTSignal *vector =
            m_design->Composite(m_kit.Signal(name, CSMode_None, CSGuard_None, usage), m_vector);
        auto *driver = new CSRTAccelDriverComp(vector, m_process, mode);
        vector->AddDriver(driver);
        return vector;
    }
    // vec(7 downto 0) whose elements the process drives: the net optimisation gives it
    // its accelerated driver.
    CSRTSignal *DrivenVector(const char *name, unsigned usage = 0)
    {
        CSRTSignal *vector =
            m_design->Composite(m_kit.Signal(name, CSMode_None, CSGuard_None, usage), m_vector);
        CSRTSignal **elements = vector->GetArrayValue()->GetSignals();
        for (int i = 0; i < 8; ++i)
            NewDriverOf(elements[i], m_process, 0);
        return vector;
    }
    static CSRTAccelDriverComp *DriverOf(CSRTSignal *composite)
    {
        return static_cast<CSRTAccelDriverComp *>(composite->GetOnlyDriver());
    }
    static CSRTSignal *Element(CSRTSignal *composite, int position)
    {
        return composite->GetArrayValue()->GetSignalAtNative(position);
    }
    // What an accelerated assignment does: driving values written straight, the whole
    // signal queued.
    static void Assign(CSRTSignal *vector, const std::vector<unsigned char> &values)
    {
        std::memcpy(static_cast<CSRTArray *>(vector->GetCompositeDValue())->GetData(),
                    values.data(), values.size());
        DriverOf(vector)->ScheduleCompValue(vector);
    }
    static std::vector<int> Values(CSRTSignal *vector)
    {
        const auto *data = static_cast<const unsigned char *>(vector->GetArrayValue()->GetData());
        return std::vector<int>(data, data + vector->GetArrayValue()->GetSize());
    }

    DeclKit m_kit;
    std::unique_ptr<Design> m_design;
    Process *m_process = nullptr;
    TestType *m_vector = nullptr;
};

TEST_F(CSRTAccelDriverTest, QueueHoldsEachElementOnceAndTheWholeSignalReplacesThem)
{
    CSRTSignal *vector = Vector("v", CSAccel_Partial);
    CSRTAccelDriverComp *driver = DriverOf(vector);
    EXPECT_TRUE(vector->IsSigHasAccelDrv());
    EXPECT_FALSE(driver->IsScheduled());

    driver->ScheduleCompValue(Element(vector, 3));
    driver->ScheduleCompValue(Element(vector, 3));
    EXPECT_EQ(driver->GetNumQueued(), 1);
    EXPECT_TRUE(driver->IsScheduled());
    driver->ScheduleCompValue(Element(vector, 5));
    EXPECT_EQ(driver->GetNumQueued(), 2);
    driver->ScheduleCompValue(vector);
    EXPECT_TRUE(driver->IsWholeArrayScheduled());
    EXPECT_FALSE(Element(vector, 3)->IsSigIsAccelScheduled());
    EXPECT_FALSE(Element(vector, 5)->IsSigIsAccelScheduled());
    driver->ScheduleCompValue(Element(vector, 7));
    EXPECT_TRUE(driver->IsWholeArrayScheduled()) << "nothing is added to the whole signal";
    EXPECT_FALSE(Element(vector, 7)->IsSigIsAccelScheduled());

    CSRTAccelDriver::DoUpdate();
    EXPECT_EQ(driver->GetNumQueued(), 0);
    EXPECT_FALSE(driver->IsScheduled());
    EXPECT_FALSE(vector->IsSigIsAccelScheduled());

    // A slice: its elements at once on an empty queue, and added to a queue in use.
    CSRTSignal **elements = vector->GetArrayValue()->GetSignals();
    driver->ScheduleCompValueChildren(elements + 1, 1);
    EXPECT_EQ(driver->GetNumQueued(), 1);
    driver->ScheduleCompValueChildren(elements, 4);
    EXPECT_EQ(driver->GetNumQueued(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(driver->GetQueued(i), elements[i == 0 ? 1 : i == 1 ? 0 : i]);
    CSRTAccelDriver::DoUpdate();
    driver->ScheduleCompValueChildren(elements + 2, 3);
    EXPECT_EQ(driver->GetNumQueued(), 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(elements[i]->IsSigIsAccelScheduled(), i >= 2 && i < 5) << i;
    CSRTAccelDriver::DoUpdate();
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(elements[i]->IsSigIsAccelScheduled()) << i;
}

TEST_F(CSRTAccelDriverTest, LaterScheduledDriversRunFirstAndRescheduleForTheNextUpdate)
{
    std::vector<std::string> log;
    auto *a = new NotingDriver(Vector("a", CSAccel_Whole), log, "A");
    auto *b = new NotingDriver(Vector("b", CSAccel_Whole), log, "B");
    a->Schedule();
    b->Schedule();
    a->Schedule();
    a->again = true;
    CSRTAccelDriver::DoUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(a->IsScheduled()) << "scheduled again during its update";
    CSRTAccelDriver::DoUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A", "A"}));
    b->Schedule();
    delete b; // leaves the list
    a->Schedule();
    CSRTAccelDriver::DoUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A", "A", "A"}));
    delete a;
}

TEST_F(CSRTAccelDriverTest, WholeUpdateTakesTheValueAtOnceAndPassesItToTheDependents)
{
    CSRTSignal *vector = Vector("v", CSAccel_Whole, CSSignal::CSSigLastValueAttr);
    CSRTSignal *mirror = m_design->Composite(m_kit.Signal("m"), m_vector);
    vector->GetEffDepArray().Add(mirror);
    m_design->Prepare();
    EXPECT_TRUE(vector->DoesSigNeedPrevValue());

    Assign(vector, {Std0, Std0, Std0, Std0, Std0, Std0, Std0, Std1});
    CSRTAccelDriver::DoUpdate();
    EXPECT_EQ(Values(vector), (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 3}));
    EXPECT_EQ(Values(mirror), Values(vector));
    EXPECT_TRUE(vector->IsSigEvent());
    EXPECT_TRUE(mirror->IsSigEvent());
    EXPECT_FALSE(Element(vector, 7)->IsSigEvent()) << "nobody reads the elements";
    CSRTSignal::ClearAllSigActivity();

    // The same value again: no event, nothing copied; the previous value is the current.
    std::memset(mirror->GetArrayValue()->GetData(), 0, 8);
    Assign(vector, {Std0, Std0, Std0, Std0, Std0, Std0, Std0, Std1});
    CSRTAccelDriver::DoUpdate();
    EXPECT_FALSE(vector->IsSigEvent());
    EXPECT_EQ(Values(mirror), std::vector<int>(8, 0));
    const auto *previous = static_cast<const unsigned char *>(
        static_cast<CSRTArray *>(vector->GetCompositePValue())->GetData());
    EXPECT_EQ(previous[7], Std1);

    // A flat record: its block as a whole.
    TestType *integer = m_kit.Integer("integer", -100, 100);
    TestType *pair = m_kit.Record("pair", {{"a", integer}, {"b", integer}});
    CSRTSignal *record = m_design->Composite(
        m_kit.Signal("r", CSMode_None, CSGuard_None, CSSignal::CSSigLastValueAttr), pair);
    auto *recordDriver = new CSRTAccelDriverComp(record, m_process, CSAccel_Whole);
    record->AddDriver(recordDriver);
    auto *driving = static_cast<CSRTRecord *>(record->GetCompositeDValue());
    *driving->GetField(1) = 9;
    recordDriver->ScheduleCompValue(record);
    CSRTAccelDriver::DoUpdate();
    EXPECT_EQ(*record->GetRecordValue()->GetField(1), 9u);
    EXPECT_TRUE(record->IsSigEvent());
    EXPECT_EQ(
        CSFrameSlot::GetInt(static_cast<CSRTRecord *>(record->GetCompositePValue())->GetField(1)),
        -100)
        << "the left bound it started at";
}

// A vector whose elements the elements of a whole mirror follow: the net optimisation
// collapses them into the mirror, and the driver updates the whole value. Elements queued
// one by one, a slice and the whole signal all reach the mirror.
TEST_F(CSRTAccelDriverTest, EveryQueuedFormReachesTheCollapsedMirror)
{
    CSRTSignal *source = DrivenVector("s");
    CSRTSignal *mirror = m_design->Composite(m_kit.Signal("m"), m_vector);
    for (int i = 0; i < 8; ++i)
        Element(source, i)->AddInputConnection(Element(mirror, i));
    m_design->Prepare();
    ASSERT_NE(DriverOf(source), nullptr);
    ASSERT_EQ(DriverOf(source)->GetMode(), CSAccel_Whole);
    ASSERT_EQ(source->GetEffDepArray().GetSize(), 1);
    ASSERT_EQ(source->GetEffDepArray()[0], mirror);

    struct Case {
        const char *name;
        std::function<void()> queue;
        std::vector<int> expected;
    };
    const int32_t one = Std1, zero = Std0;
    CSRTSignal **elements = source->GetArrayValue()->GetSignals();
    const Case cases[] = {
        {"one element",
         [&] { DriverOf(source)->DriveElement(Element(source, 2), &one); },
         {0, 0, 3, 0, 0, 0, 0, 0}},
        {"two elements",
         [&] {
             DriverOf(source)->DriveElement(Element(source, 0), &zero);
             DriverOf(source)->DriveElement(Element(source, 7), &one);
         },
         {2, 0, 3, 0, 0, 0, 0, 3}},
        {"a slice",
         [&] {
             for (int i = 4; i < 7; ++i)
                 *static_cast<unsigned char *>(elements[i]->GetDValueRef()) = Std1;
             DriverOf(source)->ScheduleCompValueChildren(elements + 4, 3);
         },
         {2, 0, 3, 0, 3, 3, 3, 3}},
        {"the whole signal", [&] { Assign(source, std::vector<unsigned char>(8, Std0)); },
         std::vector<int>(8, Std0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSRTSignal::ClearAllSigActivity();
        c.queue();
        CSRTAccelDriver::DoUpdate();
        EXPECT_EQ(Values(source), c.expected);
        EXPECT_EQ(Values(mirror), c.expected);
        EXPECT_TRUE(mirror->IsSigEvent());
    }
}

TEST_F(CSRTAccelDriverTest, PartialUpdatesGiveElementEventsOnlyWhereTheValueChanged)
{
    CSRTSignal *changed = DrivenVector("c");
    CSRTSignal *every = DrivenVector("e", 0x1); // its activity is observed
    CSRTSignal **elements = changed->GetArrayValue()->GetSignals();
    CSRTSignal **others = every->GetArrayValue()->GetSignals();
    auto *reader = new Process("reader", [](Process &, int) {});
    reader->AddSensitivity(elements[6]);
    m_design->Prepare();
    ASSERT_NE(DriverOf(changed), nullptr);
    EXPECT_EQ(DriverOf(changed)->GetMode(), CSAccel_Partial) << "an element is read";
    ASSERT_NE(DriverOf(every), nullptr);
    EXPECT_EQ(DriverOf(every)->GetMode(), CSAccel_PartialIndividual);
    CSRTKernel::SchProcs.Clear();
    CSRTKernel::SchNormalProcs.SetSize(0);

    Assign(changed, {0, 0, 0, 0, 0, 0, Std1, 0});
    Assign(every, {0, 0, 0, 0, 0, 0, 0, 0});
    CSRTAccelDriver::DoUpdate();
    EXPECT_EQ(Values(changed), (std::vector<int>{0, 0, 0, 0, 0, 0, 3, 0}));
    EXPECT_TRUE(elements[6]->IsSigEvent());
    EXPECT_FALSE(elements[5]->IsSigActive()) << "an unchanged element is not asked";
    EXPECT_TRUE(changed->IsSigEvent());
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1) << "the element's reader wakes";
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(others[i]->IsSigActive()) << "every queued element is asked";
    EXPECT_FALSE(every->IsSigEvent());
}

TEST_F(CSRTAccelDriverTest, ScheduledDriverKeepsTimeAndAReaderOfAnElementSwitchesToPartial)
{
    CSRTSignal *vector = DrivenVector("v");
    m_design->Prepare();
    ASSERT_NE(DriverOf(vector), nullptr);
    EXPECT_EQ(DriverOf(vector)->GetMode(), CSAccel_Whole) << "nobody reads the elements";
    CSRTKernel::CurrentTime = ns(5);
    Assign(vector, {Std1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(CSRTWaveBase::NextEventAt(), ns(5));
    EXPECT_TRUE(CSRTWaveBase::HaveEventsForThisTime());
    CSRTKernel::Update(0);
    EXPECT_EQ(Values(vector)[0], Std1) << "the update ran the driver";
    EXPECT_EQ(CSRTWaveBase::NextEventAt(), CSTimeHigh);

    auto *reader = new Process("reader", [](Process &, int) {});
    reader->AddSensitivity(vector->GetArrayValue()->GetSignalAtNative(0));
    EXPECT_EQ(DriverOf(vector)->GetMode(), CSAccel_Partial);
}

// A delayed assignment goes through the element drivers: at maturity the value reaches
// the signal in that same cycle, even where it equals the driver's last value, which the
// assignments without delay passed by.
TEST_F(CSRTAccelDriverTest, MaturedElementTransactionsUpdateTheSignalInTheirCycle)
{
    CSRTSignal *whole = DrivenVector("w");   // nobody reads its elements
    CSRTSignal *partial = DrivenVector("p"); // one of its elements is read
    (new Process("reader", [](Process &, int) {}))->AddSensitivity(Element(partial, 1));
    m_design->Prepare();
    const std::pair<CSRTSignal *, CSRTAccelDriverCompMode> vectors[] = {{whole, CSAccel_Whole},
                                                                        {partial, CSAccel_Partial}};
    for (auto [vector, mode] : vectors) {
        ASSERT_NE(DriverOf(vector), nullptr);
        EXPECT_EQ(DriverOf(vector)->GetMode(), mode);
    }

    CSRTKernel::CurrentTime = ns(1);
    for (auto [vector, mode] : vectors)
        Assign(vector, std::vector<unsigned char>(8, Std1));
    CSRTKernel::Update(0);
    CSRTSignal::ClearAllSigActivity();
    // 'U' (0), the value the element drivers still hold, after 4 ns on two elements.
    for (auto [vector, mode] : vectors) {
        ASSERT_EQ(Values(vector), std::vector<int>(8, Std1));
        for (int i : {1, 2})
            Element(vector, i)->GetOnlyDriver()->AddWave(0, ns(4), ns(4));
    }
    CSRTKernel::CurrentTime = ns(5);
    ASSERT_EQ(CSRTWaveBase::NextEventAt(), ns(5));
    CSRTKernel::Update(1);
    for (auto [vector, mode] : vectors) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Values(vector), (std::vector<int>{Std1, 0, 0, Std1, Std1, Std1, Std1, Std1}));
        EXPECT_TRUE(vector->IsSigEvent());
        EXPECT_FALSE(DriverOf(vector)->IsScheduled()) << "nothing left for the next cycle";
    }
    EXPECT_TRUE(Element(partial, 1)->IsSigEvent());
}

} // namespace

// signal r : record a : integer; b : bit; end record; both fields driven by one process, so
// the record gets an accelerated driver. Zero-delay assignments through each field's own
// driver reach the record in their delta, whoever reads it, also where the driver still
// holds the value that an accelerated assignment has since replaced.
TEST_F(CSRTAccelDriverTest, ZeroDelayFieldAssignmentsThroughTheFieldDriversReachTheRecord)
{
    TestType *integer = m_kit.Integer("integer", -100, 100);
    TestType *bit = m_kit.Enum("bit", {"'0'", "'1'"});
    TestType *pair = m_kit.Record("pair", {{"a", integer}, {"b", bit}});
    for (const char *reader : {"nobody", "the record", "field b"}) {
        SCOPED_TRACE(reader);
        m_design.reset(); // the kernel's clean-up: a fresh design
        m_design = std::make_unique<Design>(false);
        CSRTSignal *record = m_design->Composite(m_kit.Signal("r"), pair);
        CSRTSignal **fields = nullptr;
        ASSERT_EQ(record->GetCompositeValue()->GetNumSignals(fields), 2);
        CSRTRecord *value = record->GetRecordValue();
        std::memset(value->GetField(0), 0, 2 * sizeof(DWORD));
        std::vector<std::pair<int, int>> seen; // (a, b) after each step
        auto *writer = new Process("writer", [&](Process &p, int step) {
            if (step > 0)
                seen.emplace_back(CSFrameSlot::GetInt(value->GetField(0)),
                                  CSFrameSlot::GetInt(value->GetField(1)));
            if (step == 1) {
                p.AssignZero(fields[0], 7);
            } else if (step == 2) {
                // a <= 0 without delay as the instructions do it: past a's driver.
                const int zero = 0;
                CSRTAccelDriverComp::OfElement(fields[0])->DriveElement(fields[0], &zero);
                p.AssignZero(fields[1], 1);
            } else if (step == 3) {
                p.AssignZero(fields[0], 7); // a's driver still holds 7
            }
            if (step < 4)
                p.WaitFor(ns(10), step + 1);
            else
                p.WaitForever();
        });
        for (int i = 0; i < 2; ++i)
            NewDriverOf(fields[i], writer, 0);
        if (std::string(reader) == "the record")
            (new Process("whole", [](Process &, int) {}))->AddSensitivity(record);
        else if (std::string(reader) == "field b")
            (new Process("field", [](Process &, int) {}))->AddSensitivity(fields[1]);
        m_design->Start(ns(50));
        ASSERT_NE(dynamic_cast<CSRTAccelDriverComp *>(record->GetOnlyDriver()), nullptr);
        EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {7, 0}, {0, 1}, {7, 1}}));
    }
}
