// CSRTCompositeIterator, the visitor of the element walks of composite values, and
// CSRTGetElementsSignal, which collects the signals of all scalar elements.
#pragma once

#include "Common/CSLWArray.h"

class CSRTComposite;
class CSRTSignal;

// Each operation returns non-zero to go on and 0 to stop the walk. A visitor overrides
// every operation that the walks it is used with call; the base versions are internal
// errors.
class CSRTCompositeIterator {
public:
    virtual ~CSRTCompositeIterator() = default;

    // A scalar element: the composite that directly holds it, the address of its value
    // and its element signal (null when the container has no signal table).
    virtual int ActOn(CSRTComposite *container, void *value, CSRTSignal *signal);
    virtual int ActOnSignal(CSRTSignal *signal);
    // The address of a scalar element's value. A 64-bit field of a record may lie on
    // any 32-bit word: read it with memcpy.
    virtual int ActOnValue(void *value);
};

// The signals of every scalar element of a signal composite, in walk order.
class CSRTGetElementsSignal : public CSRTCompositeIterator {
public:
    explicit CSRTGetElementsSignal(CSRTComposite *value);
    ~CSRTGetElementsSignal() override { m_signals.Free(); }
    CSRTGetElementsSignal(const CSRTGetElementsSignal &) = delete;
    CSRTGetElementsSignal &operator=(const CSRTGetElementsSignal &) = delete;

    int ActOnSignal(CSRTSignal *signal) override;

    CSLWArray<CSRTSignal *, 0> m_signals; // the collected signals; block on the run-time heap
};
