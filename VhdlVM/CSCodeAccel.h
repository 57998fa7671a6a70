// The instruction class of the calls of the numeric packages' built-in routines.
#pragma once

#include <utility>
#include <vector>

#include "VhdlVM/CSCode.h"

// A routine call (930-935): the routine number is the extra word, then the result and the
// argument slots. The code generator passes two arguments, the first twice for a routine
// of one; the opcode table checks the layout at emission.
class CSCodeAccelFunc : public CSCode {
public:
    CSCodeAccelFunc(int opcode, int routine, const CSEId &result, std::vector<CSEId> arguments)
        : CSCode(opcode), m_arguments(std::move(arguments))
    {
        SetExtra(routine);
        m_arguments.insert(m_arguments.begin(), result);
    }
    void Emit(CSElabInfo *info, POSITION) override
    {
        EmitHead(info, m_arguments.data(), static_cast<int>(m_arguments.size()));
    }
    const CSEId &GetResult() const { return m_arguments.front(); }
    int GetArgumentCount() const { return static_cast<int>(m_arguments.size()) - 1; }

private:
    std::vector<CSEId> m_arguments; // the result, then the arguments
};
