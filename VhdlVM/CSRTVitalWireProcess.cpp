// The VITAL wire-delay process: its VITAL object found by index in its instance, run on
// input events, prepared before the run and possibly absorbed into the signal net.
#include "VhdlVM/CSRTVitalWireProcess.h"

#include <cstdlib>

#include "Common/CSError.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSVitalDelays.h"
#include "VhdlVM/CSVitalObjects.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTVitalWireProcess, CSRTProcessBase, NON_SERIAL_SCHEMA, nullptr)

CSRTVitalWireProcess::CSRTVitalWireProcess(CSElabInfo *info, CSStatement *statement,
                                           int objectIndex)
    : CSRTProcessBase(info, statement), m_object(nullptr), m_index(objectIndex)
{
    m_object = Object();
}

CSRTVitalWireProcess::CSRTVitalWireProcess(CSElabInfo *info, const CSRTVitalWireProcess *copied)
    : CSRTProcessBase(info, copied), m_object(nullptr), m_index(copied->m_index)
{
    // The copy wakes on the duplicate instance's own inputs.
    DupData(copied);
}

CSRTProcessBase *CSRTVitalWireProcess::DupElab(CSElabInfo *info)
{
    return new CSRTVitalWireProcess(info, this);
}

CSVitalObject *CSRTVitalWireProcess::Object()
{
    if (!m_object && GetElabInfo())
        m_object = GetElabInfo()->GetVitalObjects().GetAt(m_index);
    if (!m_object) {
        CSINTERR("Bad VITAL object index");
        std::abort(); // an exit function that returns must not let the run go on
    }
    return m_object;
}

void CSRTVitalWireProcess::Run()
{
    CSCurrentProcess = this;
    Object()->Execute();
}

int CSRTVitalWireProcess::CollapseWire()
{
    return Object()->AbsorbWire(GetId());
}

void CSRTVitalWireProcess::OptimizeWire()
{
    CSVitalObject *object = Object();
    if (object->IsWireDelay())
        static_cast<CSVitalWireDelayBase *>(object)->Bind(GetId());
}

void CSRTVitalWireProcess::OptimizeWires()
{
    for (int id = GetNumProcesses() - 1; id >= 0; --id) {
        CSRTProcessBase *process = GetProcess(id);
        if (process->IsVitalWire())
            static_cast<CSRTVitalWireProcess *>(process)->OptimizeWire();
    }
}
