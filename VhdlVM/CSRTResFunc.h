// CSRTResFunc: the binding of a resolution function to a number of sources, with the input
// array the function is called on; and the std_logic resolution table.
#pragma once

#include <cstdint>

#include "Common/CSLWArray.h"
#include "Platform/CArray.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTComposite.h"

class CSName;
class CSRTArray;
class CSRTSignal;
class CSRTSource;
class CSSymbol;
class CSType;

// The resolution table of std_ulogic by positions ('U' 0 ... '-' 8). IEEE Std 1164
extern const int8_t CSStdLogicResolutionTable[9][9];

// One binding per pair of function and number of sources, shared by every signal with
// that pair. The number of sources follows each call and is set back afterwards.
class CSRTResFunc {
public:
    explicit CSRTResFunc(const CSSymbol *function) : m_function(function) {}
    // Releases the input array.
    ~CSRTResFunc();
    CSRTResFunc(const CSRTResFunc &) = delete;
    CSRTResFunc &operator=(const CSRTResFunc &) = delete;

    // The binding of the function for that number of sources, or null.
    static CSRTResFunc *Find(int sources, const CSSymbol *function);
    // On a new binding: an equal binding when there is one (this one is deleted), else
    // this one, set up for the number of sources and listed. The signal's declared
    // object locates CSSIM0029 for a constrained parameter of another length.
    CSRTResFunc *Setup(int sources, const CSName *signalName);
    // Deletes every binding (the end of a design).
    static void DeleteAll();

    const CSSymbol *GetFunction() const { return m_function; }
    int GetNumSources() const { return m_numSources; }
    int IsConstrained() const { return m_constrained; }
    CSRTDataType GetDataType() const { return static_cast<CSRTDataType>(m_dataType); }
    CSRTArray *GetInputArray() const { return m_inputArray; }
    // The function's result type; null when unknown.
    const CSType *GetResultType() const { return m_resultType; }

    // The input array is to hold count values: the array of an unconstrained parameter
    // takes that length, from the left bound in its direction (its block growing when
    // needed); a constrained parameter keeps its length, and with reportAt another count
    // is reported (CSSIM0029) at that signal.
    void SetNumber(int count, const CSRTSignal *reportAt);
    // Stores the value of a source at a position of the input array; positions past a
    // constrained array's length are dropped.
    void SetValue(int position, const CSRTSource *source);
    // Runs the function on the input array, which it receives with one more reference.
    void Call();
    // The function's result in its frame: 32 bits, or 64 for physical and real results.
    int32_t GetIntResult() const;
    int64_t GetBigResult() const;

    static CSLWArray<CSRTResFunc *, 1> AllResFuncs;

private:
    // A new input array of count elements (the old one released).
    void MakeInputArray(int count);
    void SetArrayLength(int count);
    void ReportCount(int expected, int found, const CSName *signalName) const;

    const CSSymbol *m_function;                   // not owned
    const CSType *m_resultType = nullptr;         // not owned
    CSElabInfoBase *m_unit = nullptr;             // the unit the function runs in
    const CSCodeWords *m_code = nullptr; // the function's code; not owned
    int16_t m_resultUnit = -1;
    int16_t m_resultSlot = -1;         // -1, or -2 for a 64-bit result
    CSEId m_parameter;                 // the parameter's frame slot
    CSRTArray *m_inputArray = nullptr; // one reference
    int32_t m_numSources = 0;          // the input array's length now
    uint8_t m_constrained = 0;
    uint8_t m_dataType = CSRTData_Int;
    int32_t m_left = 0;      // the input array's left bound
    int32_t m_direction = 1; // and direction
    int32_t m_capacity = 0;  // elements the input array's block holds
};
