// The forcing drivers of the force command: a driver of the front end's own that a
// forced signal's force wrapper follows, scheduling the force values as its transactions,
// repeating rounds and removing itself when its last force goes; the placement of a force
// over the port connections of a net and the release of a net.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/CArray.h"
#include "VhdlVM/CSCancelForceProcess.h"
#include "VhdlVM/CSRTDriver.h"

class CSRTSignal;

// The forces a forcing driver carries, each with one reference, and the start of each
// repeating force's current round.
class CSForceDriverStorage {
public:
    CSForceDriverStorage() = default;
    CSForceDriverStorage(const CSForceDriverStorage &) = delete;
    CSForceDriverStorage &operator=(const CSForceDriverStorage &) = delete;
    // Drops the references it holds.
    virtual ~CSForceDriverStorage();

    // Adds descr (one more reference); its first round starts at start.
    void AddForce(CSForceWaveDescr *descr, int64_t start);
    int GetNumForces() const { return m_forces.GetSize(); }
    CSForceWaveDescr *GetForceAt(int index) const { return m_forces[index].descr; }
    // Takes descr (null: the latest) off the list and drops its reference; false when it
    // is not there.
    bool TakeForce(CSForceWaveDescr *descr);
    // Drops every force.
    void TakeAllForces();

protected:
    // The update of a forcing driver whose base driver class is Base: the transaction's
    // force type and the signal's forced flag first, so that the signal's update,
    // immediate or in the kernel's pass, takes the value as the force's; then the base
    // update; then, after the last step of a round, the next round of each repeating force
    // whose round ended at that time.
    template <class Base> void UpdateForced(Base *driver, CSRTWaveBase *wave);

private:
    struct Entry {
        CSForceWaveDescr *descr; // one reference
        int64_t roundStart;      // the time of the current round's delay 0
    };
    CArray<Entry> m_forces;
};

// The forcing driver of a signal of 8- or 32-bit values (enumeration, character,
// integer); it keeps the signal's value from before the force.
class CSRTDriverForce4 : public CSRTDriver4, public CSForceDriverStorage {
public:
    CSRTDriverForce4(CSRTSignal *signal, int original);
    int IsForceDriver() const override { return 1; }
    // A force value matured: it takes effect by the transaction's force type; the last
    // step of a repeating force's round schedules the next round.
    void Update(CSRTWaveBase *wave) override;
    // Removes the force (null: the latest); the last one releases the signal and deletes
    // the driver.
    void RemoveForce(CSForceWaveDescr *descr) override;
    int GetOrigValue() const override { return m_original; }

private:
    int32_t m_original;
};

// The same for a physical or real signal.
class CSRTDriverForce8 : public CSRTDriver8, public CSForceDriverStorage {
public:
    CSRTDriverForce8(CSRTSignal *signal, int64_t originalBits);
    int IsForceDriver() const override { return 1; }
    void Update(CSRTWaveBase *wave) override;
    void RemoveForce(CSForceWaveDescr *descr) override;
    double GetOrigValueFloat() const override;
    int64_t GetOrigValuePhysical() const override { return m_original; }

private:
    int64_t m_original; // the real's bits or the physical count
};

// The forcing driver of a forced signal; null when the signal is not forced.
CSRTDriver *CSForceDriverOf(const CSRTSignal *signal);

// Places the force on the net of the named signal: every signal reached through simple
// port connections that has a driver gets it, else the named signal. waves are the
// description's steps in the signal's value form.
void CSPlaceForce(CSRTSignal *named, CSForceWaveDescr *descr);

// Releases every force on the net of the signal (the same visits as the placement).
void CSReleaseNet(CSRTSignal *named);

// 1 while any signal is forced.
bool CSHaveForces();

// Releases every forced signal: the forcing drivers, their transactions and pending
// cancellations go. Called before the kernel is cleaned up.
void CSReleaseAllForces();
