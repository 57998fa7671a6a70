// The interpreter entry of designs that the VM tests run on the real kernel (a process
// with a program of the test starts at it; the harness's own processes run their C++
// bodies), processes that drive a composite signal, and the levels of std_logic vectors
// as text.
#pragma once

#include <map>
#include <string>

#include "VMTestKit.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRunCode.h"

namespace vmtest {

// The program of each process that runs one, and the harness's entry for the others.
inline std::map<const CSRTProcessBase *, const short *> g_processCode;
inline CSRTCodeRunner g_harnessRunner = nullptr;

inline CSRTStack *RunProcessProgram(const short *code, CSElabInfo *info, CSRTProcessBase *process,
                                    CSRTStack *stack, const short *statement)
{
    const auto program = g_processCode.find(process);
    if (program == g_processCode.end())
        return g_harnessRunner(code, info, process, stack, statement);
    // The test's program stands in for the code the process took from its record.
    const auto *own = dynamic_cast<const CSRTProcess *>(process);
    if (!stack && own && code == own->GetCodeStart())
        code = program->second;
    return CSRunCode(code, info, process, stack, statement);
}

// A process of home whose prolog gives it a driver of every element of the composite
// signal whose value is in the slot whole.
inline CSRTDynProcess *DrivingProcess(CSElabInfo &home, const CSEId &whole)
{
    auto *process = new CSRTDynProcess(&home, static_cast<CSStatement *>(nullptr));
    Program prolog(home);
    prolog.Add<CSCodeNewProcess>(process);
    prolog.Add<CSSingleCode>(CSOp_AddCompositeDrivers, whole);
    prolog.Add<CSMiscCode>(CSOp_End);
    prolog.Run();
    return process;
}

// The std_logic levels of a vector by their literals' characters ('?' for no level).
inline std::string LevelText(const CSRTArray *array)
{
    static const std::string kLiterals = "UX01ZWLH-";
    std::string text;
    const auto *data = static_cast<const unsigned char *>(array->GetData());
    for (int i = 0; i < array->GetSize(); ++i)
        text += data[i] < kLiterals.size() ? kLiterals[data[i]] : '?';
    return text;
}

} // namespace vmtest
