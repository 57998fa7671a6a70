// CSRunCode: entry to and exits from the interpreter, its globals and the exception
// barrier around a run.
#include "VhdlVM/CSRunCode.h"

#include <cstdlib>
#include <iostream>

#include "Common/CSError.h"
#include "Platform/CException.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSMachine.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTStack.h"

CSRTStack *CSCurrentStack = nullptr;
const short *CSCurrentStatement = nullptr;
CSElabInfo *CSCurrentElabInfo = nullptr;
CSRTProcessBase *CSCurrentProcess = nullptr;

void CSIllegalInstruction(int opcode)
{
    CString text;
    text.Format("Illegal instruction %d", opcode);
    CSINTERR(text);
    std::abort(); // an exit function that returns must not let the run go on
}

namespace {

// The table form measured faster than the switch (bench/VMDispatchBench.cpp).
constexpr csmachine::Dispatch kDispatch = csmachine::Dispatch::Table;

void ClearCurrent()
{
    CSCurrentStack = nullptr;
    CSCurrentStatement = nullptr;
    CSCurrentElabInfo = nullptr;
}

} // namespace

void CSForgetFailedRun()
{
    if (CSCurrentStack)
        CSCurrentStack->DeleteAll();
    ClearCurrent();
    CSCurrentProcess = nullptr;
}

namespace {

// Runs the machine to its end instruction; an exception ends the simulation and passes on.
// The globals keep the failing statement and stack for the reports of the catchers.
[[gnu::always_inline]] inline void RunMachine(csmachine::Machine &m)
{
    try {
        csmachine::Run<kDispatch>(m);
    } catch (const CException &) {
        std::cerr << "Exception occurred. Cannot continue simulation" << std::endl;
        CSRTKernel::SetSimulationEnded();
        throw;
    }
}

} // namespace

void CSRunProcessCode(const short *code, CSElabInfo *info, CSRTProcessBase *process)
{
    // The machine is filled before the frame is installed: nothing of the arguments is
    // needed across the installation's rare call, so that no register is saved for them.
    csmachine::Machine m;
    m.ip = code;
    m.info = info;
    m.frame = info->GetVarData();
    m.process = process;
    CSCurrentStatement = nullptr;
    CSCurrentElabInfo = info;
    CSCurrentStack = nullptr;
    info->InstallFrame();
    m.units = CSElabInfoBase::GetAllElabInfos();
    RunMachine(m);
    ClearCurrent();
}

CSRTStack *CSRunCode(const short *code, CSElabInfo *info, CSRTProcessBase *process,
                     CSRTStack *savedStack, const short *statement)
{
    CSCurrentStatement = statement;
    csmachine::Machine m;
    m.process = process;
    if (savedStack) {
        // The innermost activation goes on where it waited, in its own frame; the items of
        // the calls below it stay for its returns.
        savedStack->RestoreFrames();
        int pending;
        savedStack->Pop(m.ip, m.frame, CSCurrentStatement, m.info, pending);
        if (savedStack->IsEmpty())
            savedStack->QuickDelete();
        else
            m.stack = savedStack;
    } else {
        m.ip = code;
        m.info = info;
        m.frame = info->GetVarData();
    }
#ifndef NDEBUG
    // Short operands reach the unit's owner in the table: it must be the running record
    // (a duplicate installs itself before its code runs).
    if (m.info && CSElabInfoBase::GetElabInfo(m.info->GetCurrentUnit()) != m.info)
        CSINTERR("the running record does not own its unit");
#endif
    CSCurrentElabInfo = m.info;
    CSCurrentStack = m.stack;
    m.units = CSElabInfoBase::GetAllElabInfos();
    RunMachine(m);
    ClearCurrent();
    return m.stack;
}
