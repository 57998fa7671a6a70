// The order of the elements of a waveform.
#include "Zorak/CSWaveformOrder.h"

#include "Expressions/CSLiteral.h"
#include "Expressions/CSWaveExpr.h"

int MisorderedWaveIndex(const CSExprArray *waveform)
{
    const int size = waveform ? waveform->GetSize() : 0;
    // The previous element's delay when it is static: none counts as 0.
    bool previousKnown = true;
    long long previous = 0;
    for (int i = 0; i < size; ++i) {
        const auto *element = static_cast<const CSWaveExpr *>(waveform->GetAt(i));
        const CSExpr *delay = element->GetDelay();
        const bool literal = !delay || delay->IsPhysicalLiteral();
        const long long value =
            delay && literal ? static_cast<const CSPhysicalLit *>(delay)->GetValue() : 0;
        if (i > 0 && literal && (value == 0 || (previousKnown && value <= previous)))
            return i;
        previousKnown = literal;
        previous = value;
    }
    return -1;
}
