// The built-in objects of VITAL_Primitives (IEEE 1076.4): buffers, inverters, gates,
// multiplexers, decoders, truth and state tables, and VitalResolve. Each computes its
// function from the bound slots and writes the result slot (the variables of a state
// table, the driver of VitalResolve's signal); Execute always answers 1.
#pragma once

#include "VhdlVM/CSVitalObjects.h"

// The primitives' one-time tables (three-state rows, state-table output map); the
// factory calls it before the first object.
void CSVitalInitPrimTables();

// ---------------------------------------------------------------------------------------
// Buffers: a, ResultMap, result.

class CSVitalBUF : public CSVitalConcrete<CSVitalBUF, CSVitalObjectSZ<3>> {
public:
    static constexpr char kName[] = "CSVitalBUF";
    static constexpr char kSlots[] = "ccr";
    int Execute() override;
};

// To_UX01 keeping Z, through a VitalResultZMapType.
class CSVitalIDENT : public CSVitalConcrete<CSVitalIDENT, CSVitalBUF> {
public:
    static constexpr char kName[] = "CSVitalIDENT";
    int Execute() override;
};

class CSVitalINV : public CSVitalConcrete<CSVitalINV, CSVitalObjectSZ<3>> {
public:
    static constexpr char kName[] = "CSVitalINV";
    static constexpr char kSlots[] = "ccr";
    int Execute() override;
};

// Three-state buffers and inverters: Data, Enable, ResultMap (Z map), result. Kind 0
// BUFIF0, 1 BUFIF1, 2 INVIF0, 3 INVIF1.
template <int Kind>
class CSVitalThreeState : public CSVitalConcrete<CSVitalThreeState<Kind>, CSVitalObjectSZ<4>> {
public:
    static constexpr const char *kName =
        Kind == 0 ? "CSVitalBUFIF0"
                  : (Kind == 1 ? "CSVitalBUFIF1" : (Kind == 2 ? "CSVitalINVIF0" : "CSVitalINVIF1"));
    static constexpr char kSlots[] = "cccr";
    int Execute() override;
};
using CSVitalBUFIF0 = CSVitalThreeState<0>;
using CSVitalBUFIF1 = CSVitalThreeState<1>;
using CSVitalINVIF0 = CSVitalThreeState<2>;
using CSVitalINVIF1 = CSVitalThreeState<3>;

// ---------------------------------------------------------------------------------------
// Gates: the operator folded over the inputs from the left, the inverted forms inverted
// last. Inputs 0 is the vector form (Data, ResultMap, result); 2, 3 and 4 take that many
// scalar inputs before ResultMap.

enum class CSVitalGateOp { And, Or, Xor, Nand, Nor, Xnor };

template <CSVitalGateOp Op, int Inputs>
class CSVitalGate
    : public CSVitalConcrete<CSVitalGate<Op, Inputs>,
                             CSVitalObjectSZ<(Inputs == 0 ? 1 : Inputs) + 2>> {
    static constexpr const char *kNames[6][4] = {
        {"CSVitalAND", "CSVitalAND2", "CSVitalAND3", "CSVitalAND4"},
        {"CSVitalOR", "CSVitalOR2", "CSVitalOR3", "CSVitalOR4"},
        {"CSVitalXOR", "CSVitalXOR2", "CSVitalXOR3", "CSVitalXOR4"},
        {"CSVitalNAND", "CSVitalNAND2", "CSVitalNAND3", "CSVitalNAND4"},
        {"CSVitalNOR", "CSVitalNOR2", "CSVitalNOR3", "CSVitalNOR4"},
        {"CSVitalXNOR", "CSVitalXNOR2", "CSVitalXNOR3", "CSVitalXNOR4"},
    };
    static constexpr const char *kAllSlots[5] = {"ccr", nullptr, "cccr", "ccccr", "cccccr"};

public:
    static constexpr const char *kName =
        kNames[static_cast<int>(Op)][Inputs == 0 ? 0 : Inputs - 1];
    static constexpr const char *kSlots = kAllSlots[Inputs];
    int Execute() override;
};
using CSVitalAND = CSVitalGate<CSVitalGateOp::And, 0>;
using CSVitalOR = CSVitalGate<CSVitalGateOp::Or, 0>;
using CSVitalXOR = CSVitalGate<CSVitalGateOp::Xor, 0>;
using CSVitalNAND = CSVitalGate<CSVitalGateOp::Nand, 0>;
using CSVitalNOR = CSVitalGate<CSVitalGateOp::Nor, 0>;
using CSVitalXNOR = CSVitalGate<CSVitalGateOp::Xnor, 0>;
using CSVitalAND2 = CSVitalGate<CSVitalGateOp::And, 2>;
using CSVitalOR2 = CSVitalGate<CSVitalGateOp::Or, 2>;
using CSVitalXOR2 = CSVitalGate<CSVitalGateOp::Xor, 2>;
using CSVitalNAND2 = CSVitalGate<CSVitalGateOp::Nand, 2>;
using CSVitalNOR2 = CSVitalGate<CSVitalGateOp::Nor, 2>;
using CSVitalXNOR2 = CSVitalGate<CSVitalGateOp::Xnor, 2>;
using CSVitalAND3 = CSVitalGate<CSVitalGateOp::And, 3>;
using CSVitalOR3 = CSVitalGate<CSVitalGateOp::Or, 3>;
using CSVitalXOR3 = CSVitalGate<CSVitalGateOp::Xor, 3>;
using CSVitalNAND3 = CSVitalGate<CSVitalGateOp::Nand, 3>;
using CSVitalNOR3 = CSVitalGate<CSVitalGateOp::Nor, 3>;
using CSVitalXNOR3 = CSVitalGate<CSVitalGateOp::Xnor, 3>;
using CSVitalAND4 = CSVitalGate<CSVitalGateOp::And, 4>;
using CSVitalOR4 = CSVitalGate<CSVitalGateOp::Or, 4>;
using CSVitalXOR4 = CSVitalGate<CSVitalGateOp::Xor, 4>;
using CSVitalNAND4 = CSVitalGate<CSVitalGateOp::Nand, 4>;
using CSVitalNOR4 = CSVitalGate<CSVitalGateOp::Nor, 4>;
using CSVitalXNOR4 = CSVitalGate<CSVitalGateOp::Xnor, 4>;

// ---------------------------------------------------------------------------------------
// Multiplexers

// Data1, Data0, dSelect, ResultMap, result.
class CSVitalMUX2 : public CSVitalConcrete<CSVitalMUX2, CSVitalObjectSZ<5>> {
public:
    static constexpr char kName[] = "CSVitalMUX2";
    static constexpr char kSlots[] = "ccccr";
    int Execute() override;
};

// Data, dSel, ResultMap, result: 4 data and 2 select elements, 8 and 3, or (Bits 0) any
// lengths, Data then extended on the left with X or cut to its rightmost elements.
template <int Bits>
class CSVitalMUXN : public CSVitalConcrete<CSVitalMUXN<Bits>, CSVitalObjectSZ<4>> {
public:
    static constexpr const char *kName =
        Bits == 2 ? "CSVitalMUX4" : (Bits == 3 ? "CSVitalMUX8" : "CSVitalMUX");
    static constexpr char kSlots[] = "cccr";
    int Execute() override;
};
using CSVitalMUX4 = CSVitalMUXN<2>;
using CSVitalMUX8 = CSVitalMUXN<3>;
using CSVitalMUX = CSVitalMUXN<0>;

// ---------------------------------------------------------------------------------------
// Decoders: Data, Enable, ResultMap, result (a new vector 2 ** n - 1 downto 0 at each
// call). Bits 1 reads a scalar Data; 0 any length.

template <int Bits>
class CSVitalDecoder : public CSVitalConcrete<CSVitalDecoder<Bits>, CSVitalObjectSZ<4>> {
public:
    static constexpr const char *kName =
        Bits == 1 ? "CSVitalDECODER2"
                  : (Bits == 2 ? "CSVitalDECODER4" : (Bits == 3 ? "CSVitalDECODER8" : "CSVitalDECODER"));
    static constexpr char kSlots[] = "cccr";
    int Execute() override;
};
using CSVitalDECODER2 = CSVitalDecoder<1>;
using CSVitalDECODER4 = CSVitalDecoder<2>;
using CSVitalDECODER8 = CSVitalDecoder<3>;
using CSVitalDECODER = CSVitalDecoder<0>;

// ---------------------------------------------------------------------------------------
// Truth and state tables

// TruthTable, DataIn, result: the outputs of the first matching row as a new vector.
class CSVitalTruthTableV : public CSVitalConcrete<CSVitalTruthTableV, CSVitalObjectSZ<3>> {
public:
    static constexpr char kName[] = "CSVitalTruthTableV";
    static constexpr char kSlots[] = "ccr";
    int Execute() override;
};

// The same for a std_ulogic result: the last output column.
class CSVitalTruthTable : public CSVitalConcrete<CSVitalTruthTable, CSVitalObjectSZ<3>> {
public:
    static constexpr char kName[] = "CSVitalTruthTable";
    static constexpr char kSlots[] = "ccr";
    int Execute() override;
};

// Result, PreviousDataIn (variables), StateTable, DataIn, NumStates.
class CSVitalStateTableV : public CSVitalConcrete<CSVitalStateTableV, CSVitalObjectSZ<5>> {
public:
    static constexpr char kName[] = "CSVitalStateTableV";
    static constexpr char kSlots[] = "vvccc";
    int Execute() override;
};

// Result (a std_ulogic variable), PreviousDataIn, StateTable, DataIn: one state.
class CSVitalStateTable : public CSVitalConcrete<CSVitalStateTable, CSVitalObjectSZ<5>> {
public:
    static constexpr char kName[] = "CSVitalStateTable";
    static constexpr char kSlots[] = "vvcc";
    int Execute() override;
};

// ---------------------------------------------------------------------------------------
// Resolution: q (a signal), Data. The IEEE 1164 resolution of Data goes on the calling
// process's driver of q at once; the driver is found on the first call and kept. The 2000
// form reads Data as a signal.

class CSVitalResolveBase : public CSVitalObjectSZ<2> {
public:
    int Execute() override;

protected:
    CSVitalResolveBase() = default;
    // A copy finds the driver of its own instance's signal.
    CSVitalResolveBase(const CSVitalResolveBase &other) : CSVitalObjectSZ<2>(other) {}
    // The resolved value of Data.
    virtual int ResolvedData() const = 0;

private:
    CSRTDriver *m_driver = nullptr; // found on the first call
};

class CSVitalResolve : public CSVitalConcrete<CSVitalResolve, CSVitalResolveBase> {
public:
    static constexpr char kName[] = "CSVitalResolve";
    static constexpr char kSlots[] = "sc";

protected:
    int ResolvedData() const override;
};

class CSVitalResolve2000 : public CSVitalConcrete<CSVitalResolve2000, CSVitalResolveBase> {
public:
    static constexpr char kName[] = "CSVitalResolve2000";
    static constexpr char kSlots[] = "ss";

protected:
    int ResolvedData() const override;
};
