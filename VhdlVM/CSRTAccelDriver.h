// Accelerated drivers: CSRTAccelDriver, a driver that the signal update runs once per
// cycle from its list of scheduled drivers, and CSRTAccelDriverComp, the one driver of a
// composite signal whose elements one process drives: assignments write the elements'
// driving values straight into the signal and queue the elements on the driver.
#pragma once

#include "Common/CSLWArray.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTSignal.h"

// How a composite driver brings the current values up to date.
enum CSRTAccelDriverCompMode : int32_t {
    CSAccel_Whole = 0,             // the whole value at once; nobody reads the elements
    CSAccel_Partial = 1,           // the driving-value update of every element that changed
    CSAccel_PartialIndividual = 2, // the driving-value update of every queued element
};

// Scheduled drivers form a doubly linked list; the later scheduled run first. The
// scheduled state is the source's scheduled bit.
class CSRTAccelDriver : public CSRTDriver {
    DECLARE_DYNAMIC(CSRTAccelDriver)

public:
    CSRTAccelDriver(CSRTSignal *signal, CSRTProcessBase *process) : CSRTDriver(signal, process) {}
    // Leaves the list of scheduled drivers.
    ~CSRTAccelDriver() override;

    void *GetValueRef() override { return nullptr; }
    // Onto the list of the coming update (once).
    void Schedule();

    // Runs every scheduled driver: the list is emptied first, so a driver that schedules
    // itself again during its update runs at the next one. The event queue calls it at
    // the start of its update, before any transaction of the time matures.
    static void DoUpdate();
    static int HaveScheduled() { return ScheduledDrivers != nullptr; }

    static CSRTAccelDriver *ScheduledDrivers; // head of the list; null when none

private:
    CSRTAccelDriver *m_next = nullptr; // the list of scheduled drivers
    CSRTAccelDriver *m_prev = nullptr;
};

// The element signals queued since the last update, or the driven signal itself in place
// of all of them, carry the queued flag (0x10000) until the update; the queue's block (C
// heap) is kept between updates.
class CSRTAccelDriverComp : public CSRTAccelDriver {
    DECLARE_DYNAMIC(CSRTAccelDriverComp)

public:
    // Marks the signal as having an accelerated driver (0x8000).
    CSRTAccelDriverComp(CSRTSignal *signal, CSRTProcessBase *process, CSRTAccelDriverCompMode mode);
    ~CSRTAccelDriverComp() override { m_queue.Free(); }

    // Not copied for a duplicated instance.
    CSRTSource *DupElab() const override { return nullptr; }
    CSRTAccelDriverCompMode GetMode() const { return m_mode; }
    void SetMode(CSRTAccelDriverCompMode mode) { m_mode = mode; }

    // Queues an element signal, or the whole driven signal, whose driving value was
    // written; the whole signal replaces the queued elements.
    void ScheduleCompValue(CSRTSignal *element);
    // Queues count element signals at once (a slice).
    void ScheduleCompValueChildren(CSRTSignal **elements, unsigned count);
    // Writes a scalar element's driving value (a 32-bit value for enumerations and
    // integers, 64 bits otherwise) and queues the element.
    void DriveElement(CSRTSignal *element, const void *value);
    // The composite driver of an accelerated scalar element, or null. Every update and
    // zero-delay assignment asks: the flag test is inline.
    static CSRTAccelDriverComp *OfElement(CSRTSignal *element)
    {
        return element->IsAnAccelSignalWithParent() ? OfAccelElement(element) : nullptr;
    }
    int IsWholeArrayScheduled() const
    {
        return m_queue.GetSize() == 1 && m_queue[0] == GetSignal();
    }
    int GetNumQueued() const { return m_queue.GetSize(); }
    CSRTSignal *GetQueued(int i) const { return m_queue[i]; }

    // The update of the driver's mode over the queue, which is empty afterwards (wave is
    // always null).
    void Update(CSRTWaveBase *wave) override;

private:
    // OfElement of an element flagged accelerated with a parent.
    static CSRTAccelDriverComp *OfAccelElement(CSRTSignal *element);
    void Enqueue(CSRTSignal *element);
    // The current values take the driving values as a whole; the driven signal and its
    // dependents get one event.
    void UpdateWhole();
    // The driving-value update of each element whose driving value differs (changedOnly),
    // or of each element.
    void UpdatePartial(bool changedOnly);

    CSLWArray<CSRTSignal *, 1> m_queue;
    CSRTAccelDriverCompMode m_mode;
};
