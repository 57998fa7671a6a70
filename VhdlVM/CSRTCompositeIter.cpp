// CSRTCompositeIterator's unexpected calls and the element-signal collector.
#include "VhdlVM/CSRTCompositeIter.h"

#include "Common/CSError.h"
#include "VhdlVM/CSRTComposite.h"

int CSRTCompositeIterator::ActOn(CSRTComposite *, void *, CSRTSignal *)
{
    // Reaching a base version means the visitor lacks the override a walk needs. The 0 return
    // stops the walk.
    CSINTERR("ActOn Called");
    return 0;
}

int CSRTCompositeIterator::ActOnSignal(CSRTSignal *)
{
    CSINTERR("ActOnSignal Called");
    return 0;
}

int CSRTCompositeIterator::ActOnValue(void *)
{
    CSINTERR("ActOnValue Called");
    return 0;
}

CSRTGetElementsSignal::CSRTGetElementsSignal(CSRTComposite *value)
{
    // The walk runs inside the constructor, so m_signals is complete once construction ends.
    value->IterateBasicElementsSignal(this);
}

int CSRTGetElementsSignal::ActOnSignal(CSRTSignal *signal)
{
    // Returning 1 keeps the walk going over every element.
    m_signals.Add(signal);
    return 1;
}
