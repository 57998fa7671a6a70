// Elaboration ids and the parts of the elaboration state that the symbol model calls.
#include "VhdlVM/CSElabInfo.h"

#include "Common/CSError.h"

const CSEId CSEId::NullId;

void CSElabInfoBase::DeleteEInfo()
{
    CSINTERR("not yet elaborated");
}

CSElabInfo::CSElabInfo(CSSymTable *scope, int, const char *name, int slots)
    : m_scope(scope), m_name(name), m_frameSlots(slots), m_shared(std::make_shared<SharedData>())
{
}

int CSElabInfo::NextPhase()
{
    if (m_shared->phase)
        return 0;
    m_shared->phase = 1;
    return 1;
}

void CSElabInfo::ClearPhase()
{
    m_shared->phase = 0;
}

void CSElabInfo::ConsumePrologCode()
{
    CSINTERR("not yet elaborated");
}

CSEId CSElabInfo::GetNextVarId(int count, const CSName *name)
{
    CSINTERR("not yet elaborated");
    return CSEId::NullId;
}
