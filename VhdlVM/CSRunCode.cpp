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

CSRTStack *CSRunCode(const short *code, CSElabInfo *info, CSRTProcessBase *process,
                     CSRTStack *savedStack, const short *statement)
{
    CSCurrentStatement = statement;
    if (savedStack) {
        // Only a run that stopped inside a subprogram hands a stack back, and no code
        // run here calls one.
        CSINTERR("corrupted stack");
        std::abort();
    }
    CSCurrentElabInfo = info;
    CSCurrentStack = nullptr;
    try {
        csmachine::Run<kDispatch>(code, info->GetVarData(), CSElabInfoBase::GetAllElabInfos());
    } catch (const CException &) {
        std::cerr << "Exception occurred. Cannot continue simulation" << std::endl;
        CSRTKernel::SimulationStarted = -1;
        throw;
    }
    ClearCurrent();
    return nullptr;
}
