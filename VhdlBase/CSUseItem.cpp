// The use-clause items of a region: ownership, covering and printing.
#include "VhdlBase/CSUseItem.h"

IMPLEMENT_SERIAL(CSUseContext, CSSymbolArray, 1)

CSUseContext::~CSUseContext()
{
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}

CSUseItem *CSUseContext::Lookup(const CSUseItem *item) const
{
    for (int i = GetUpperBound(); i >= 0; --i) {
        CSUseItem *existing = GetAt(i);
        if (existing->GetRuntimeClass() == item->GetRuntimeClass() && existing->IsCoverred(item))
            return existing;
    }
    return nullptr;
}

void CSUseContext::PrintVhdl(std::ostream &out, int indent) const
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->PrintVhdl(out, indent);
}
