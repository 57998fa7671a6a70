// CSRTImplicitSignalHandler: what an implicit signal ('STABLE, 'QUIET, 'TRANSACTION) or a
// block's GUARD signal does when something happens on a signal it watches.
#pragma once

#include <cstdint>

class CSRTGuardProcess;
class CSRTSignal;

// Listed in the watched (prefix) signal's implicit list, in order of attachment, and
// deleted with it.
class CSRTImplicitSignalHandler {
public:
    // What happened on the prefix signal.
    enum CSSigEventType : int {
        SigActive = 1, // a driving value was computed
        SigEvent = 2,  // the effective value changed
        SigBoth = 3,   // driving and effective value in one step
    };
    // The attributes of the implicit signals.
    enum : int { KindStable = 18, KindQuiet = 19, KindTransaction = 20 };

    CSRTImplicitSignalHandler(CSRTSignal *implicit, CSRTSignal *prefix, int kind, int64_t time)
        : m_kind(kind), m_implicit(implicit), m_prefix(prefix), m_time(time)
    {
    }
    // A guard handler: activity on the prefix schedules the guard's evaluation.
    CSRTImplicitSignalHandler(CSRTSignal *guard, CSRTSignal *prefix, CSRTGuardProcess *process)
        : m_implicit(guard), m_prefix(prefix), m_guardProcess(process)
    {
    }

    // 'STABLE(T) and 'QUIET(T) become FALSE at once and TRUE again after T; 'TRANSACTION
    // toggles once in a cycle in which the prefix is active. LRM 93 14.1
    void UpdateImplicit(int code);

    CSRTSignal *GetImplicit() const { return m_implicit; }
    CSRTSignal *GetPrefix() const { return m_prefix; }
    void SetPrefix(CSRTSignal *prefix) { m_prefix = prefix; }

private:
    // FALSE now (written straight into the implicit signal and its driver), TRUE after T.
    void Pulse();

    int m_kind = 0;                             // the attribute; unused by a guard handler
    CSRTSignal *m_implicit;                     // the implicit or GUARD signal
    CSRTSignal *m_prefix;                       // the watched signal (its mapping once final)
    int64_t m_time = 0;                         // T of 'STABLE and 'QUIET, resolution units
    CSRTGuardProcess *m_guardProcess = nullptr; // a guard handler's process

public:
    // The handler of a duplicated instance: its signals and process replaced by their
    // duplicates (null for a signal without one), the kind and time copied.
    CSRTImplicitSignalHandler *DupElab() const;
};
