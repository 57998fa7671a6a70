-- Package VITAL_Primitives_2000 of library IEEE (IEEE 1076.4, 2000 edition): buffers, inverters,
-- n-input gates, multiplexers, decoders, truth and state tables as functions, their
-- concurrent procedures with propagation delays, and the resolution procedure. The bodies
-- below are what runs when the built-in VITAL routines are switched off; the built-in ones
-- compute and print alike. A model analysed with -vital2000, or after a library clause
-- naming vital2000, reads this package as VITAL_Primitives.

library ieee;
use ieee.std_logic_1164.all;
use ieee.vital_timing_2000.all;

package vital_primitives_2000 is

  subtype VitalTruthSymbolType is VitalTableSymbolType range 'X' to 'Z';
  subtype VitalStateSymbolType is VitalTableSymbolType range '/' to 'S';

  type VitalTruthTableType is array (natural range <>, natural range <>) of VitalTruthSymbolType;
  type VitalStateTableType is array (natural range <>, natural range <>) of VitalStateSymbolType;

  -- The delays of a concurrent primitive whose actual leaves them open.
  constant VitalDefDelay01 : VitalDelayType01 := (0 ns, 0 ns);
  constant VitalDefDelay01Z : VitalDelayType01Z := (others => 0 ns);

  -- ---------------------------------------------------------------------------------------
  -- Functions: the value of the primitive, mapped through ResultMap.

  function VitalAND (constant Data : in std_logic_vector;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalOR (constant Data : in std_logic_vector;
                    constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalXOR (constant Data : in std_logic_vector;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalNAND (constant Data : in std_logic_vector;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalNOR (constant Data : in std_logic_vector;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalXNOR (constant Data : in std_logic_vector;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;

  function VitalAND2 (constant a, b : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalOR2 (constant a, b : in std_ulogic;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalXOR2 (constant a, b : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalNAND2 (constant a, b : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalNOR2 (constant a, b : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalXNOR2 (constant a, b : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;

  function VitalAND3 (constant a, b, c : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalOR3 (constant a, b, c : in std_ulogic;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalXOR3 (constant a, b, c : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalNAND3 (constant a, b, c : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalNOR3 (constant a, b, c : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalXNOR3 (constant a, b, c : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;

  function VitalAND4 (constant a, b, c, d : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalOR4 (constant a, b, c, d : in std_ulogic;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalXOR4 (constant a, b, c, d : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalNAND4 (constant a, b, c, d : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalNOR4 (constant a, b, c, d : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalXNOR4 (constant a, b, c, d : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;

  function VitalBUF (constant Data : in std_ulogic;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalBUFIF0 (constant Data, Enable : in std_ulogic;
                        constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap)
    return std_ulogic;
  function VitalBUFIF1 (constant Data, Enable : in std_ulogic;
                        constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap)
    return std_ulogic;
  function VitalIDENT (constant Data : in std_ulogic;
                       constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap)
    return std_ulogic;
  function VitalINV (constant Data : in std_ulogic;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalINVIF0 (constant Data, Enable : in std_ulogic;
                        constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap)
    return std_ulogic;
  function VitalINVIF1 (constant Data, Enable : in std_ulogic;
                        constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap)
    return std_ulogic;

  -- The data element that the select bits choose, the leftmost select bit the most
  -- significant; an unknown select bit merges the two halves it would choose between.
  function VitalMUX (constant Data, dSel : in std_logic_vector;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalMUX2 (constant Data1, Data0 : in std_ulogic;
                      constant dSelect : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalMUX4 (constant Data : in std_logic_vector4;
                      constant dSel : in std_logic_vector2;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;
  function VitalMUX8 (constant Data : in std_logic_vector8;
                      constant dSel : in std_logic_vector3;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic;

  -- One output per value of Data, the output of the value Data holds high while Enable is.
  function VitalDECODER (constant Data : in std_logic_vector;
                         constant Enable : in std_ulogic;
                         constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_logic_vector;
  function VitalDECODER2 (constant Data : in std_ulogic;
                          constant Enable : in std_ulogic;
                          constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_logic_vector2;
  function VitalDECODER4 (constant Data : in std_logic_vector2;
                          constant Enable : in std_ulogic;
                          constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_logic_vector4;
  function VitalDECODER8 (constant Data : in std_logic_vector3;
                          constant Enable : in std_ulogic;
                          constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_logic_vector8;

  -- ---------------------------------------------------------------------------------------
  -- Concurrent procedures: q follows the primitive of its inputs, each change scheduled
  -- (inertial) after the delay of the output's transition through the input that changed
  -- (the smallest when several changed at once).

  procedure VitalAND (signal q : out std_ulogic;
                      signal Data : in std_logic_vector;
                      constant tpd_data_q : in VitalDelayArrayType01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalOR (signal q : out std_ulogic;
                     signal Data : in std_logic_vector;
                     constant tpd_data_q : in VitalDelayArrayType01;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalXOR (signal q : out std_ulogic;
                      signal Data : in std_logic_vector;
                      constant tpd_data_q : in VitalDelayArrayType01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalNAND (signal q : out std_ulogic;
                       signal Data : in std_logic_vector;
                       constant tpd_data_q : in VitalDelayArrayType01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalNOR (signal q : out std_ulogic;
                      signal Data : in std_logic_vector;
                      constant tpd_data_q : in VitalDelayArrayType01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalXNOR (signal q : out std_ulogic;
                       signal Data : in std_logic_vector;
                       constant tpd_data_q : in VitalDelayArrayType01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);

  procedure VitalAND2 (signal q : out std_ulogic;
                       signal a, b : in std_ulogic;
                       constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalOR2 (signal q : out std_ulogic;
                      signal a, b : in std_ulogic;
                      constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalXOR2 (signal q : out std_ulogic;
                       signal a, b : in std_ulogic;
                       constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalNAND2 (signal q : out std_ulogic;
                        signal a, b : in std_ulogic;
                        constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalNOR2 (signal q : out std_ulogic;
                       signal a, b : in std_ulogic;
                       constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalXNOR2 (signal q : out std_ulogic;
                        signal a, b : in std_ulogic;
                        constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);

  procedure VitalAND3 (signal q : out std_ulogic;
                       signal a, b, c : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalOR3 (signal q : out std_ulogic;
                      signal a, b, c : in std_ulogic;
                      constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalXOR3 (signal q : out std_ulogic;
                       signal a, b, c : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalNAND3 (signal q : out std_ulogic;
                        signal a, b, c : in std_ulogic;
                        constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalNOR3 (signal q : out std_ulogic;
                       signal a, b, c : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalXNOR3 (signal q : out std_ulogic;
                        signal a, b, c : in std_ulogic;
                        constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);

  procedure VitalAND4 (signal q : out std_ulogic;
                       signal a, b, c, d : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                         VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalOR4 (signal q : out std_ulogic;
                      signal a, b, c, d : in std_ulogic;
                      constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                        VitalDefDelay01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalXOR4 (signal q : out std_ulogic;
                       signal a, b, c, d : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                         VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalNAND4 (signal q : out std_ulogic;
                        signal a, b, c, d : in std_ulogic;
                        constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                          VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalNOR4 (signal q : out std_ulogic;
                       signal a, b, c, d : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                         VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalXNOR4 (signal q : out std_ulogic;
                        signal a, b, c, d : in std_ulogic;
                        constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                          VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);

  procedure VitalBUF (signal q : out std_ulogic;
                      signal a : in std_ulogic;
                      constant tpd_a_q : in VitalDelayType01 := VitalDefDelay01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalBUFIF0 (signal q : out std_ulogic;
                         signal Data, Enable : in std_ulogic;
                         constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                         constant tpd_enable_q : in VitalDelayType01Z := VitalDefDelay01Z;
                         constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap);
  procedure VitalBUFIF1 (signal q : out std_ulogic;
                         signal Data, Enable : in std_ulogic;
                         constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                         constant tpd_enable_q : in VitalDelayType01Z := VitalDefDelay01Z;
                         constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap);
  procedure VitalIDENT (signal q : out std_ulogic;
                        signal a : in std_ulogic;
                        constant tpd_a_q : in VitalDelayType01Z := VitalDefDelay01Z;
                        constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap);
  procedure VitalINV (signal q : out std_ulogic;
                      signal a : in std_ulogic;
                      constant tpd_a_q : in VitalDelayType01 := VitalDefDelay01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalINVIF0 (signal q : out std_ulogic;
                         signal Data, Enable : in std_ulogic;
                         constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                         constant tpd_enable_q : in VitalDelayType01Z := VitalDefDelay01Z;
                         constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap);
  procedure VitalINVIF1 (signal q : out std_ulogic;
                         signal Data, Enable : in std_ulogic;
                         constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                         constant tpd_enable_q : in VitalDelayType01Z := VitalDefDelay01Z;
                         constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap);

  procedure VitalMUX (signal q : out std_ulogic;
                      signal Data, dSel : in std_logic_vector;
                      constant tpd_data_q : in VitalDelayArrayType01;
                      constant tpd_dsel_q : in VitalDelayArrayType01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalMUX2 (signal q : out std_ulogic;
                       signal d1, d0 : in std_ulogic;
                       signal dSel : in std_ulogic;
                       constant tpd_d1_q, tpd_d0_q : in VitalDelayType01 := VitalDefDelay01;
                       constant tpd_dsel_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalMUX4 (signal q : out std_ulogic;
                       signal Data : in std_logic_vector4;
                       signal dSel : in std_logic_vector2;
                       constant tpd_data_q : in VitalDelayArrayType01;
                       constant tpd_dsel_q : in VitalDelayArrayType01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalMUX8 (signal q : out std_ulogic;
                       signal Data : in std_logic_vector8;
                       signal dSel : in std_logic_vector3;
                       constant tpd_data_q : in VitalDelayArrayType01;
                       constant tpd_dsel_q : in VitalDelayArrayType01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);

  procedure VitalDECODER (signal q : out std_logic_vector;
                          signal Data : in std_logic_vector;
                          signal Enable : in std_ulogic;
                          constant tpd_data_q : in VitalDelayType01;
                          constant tpd_enable_q : in VitalDelayType01;
                          constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalDECODER2 (signal q : out std_logic_vector2;
                           signal Data : in std_ulogic;
                           signal Enable : in std_ulogic;
                           constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                           constant tpd_enable_q : in VitalDelayType01 := VitalDefDelay01;
                           constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalDECODER4 (signal q : out std_logic_vector4;
                           signal Data : in std_logic_vector2;
                           signal Enable : in std_ulogic;
                           constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                           constant tpd_enable_q : in VitalDelayType01 := VitalDefDelay01;
                           constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);
  procedure VitalDECODER8 (signal q : out std_logic_vector8;
                           signal Data : in std_logic_vector3;
                           signal Enable : in std_ulogic;
                           constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                           constant tpd_enable_q : in VitalDelayType01 := VitalDefDelay01;
                           constant ResultMap : in VitalResultMapType := VitalDefaultResultMap);

  -- ---------------------------------------------------------------------------------------
  -- Truth and state tables: the inputs are the leftmost columns, the outputs the rest (of a
  -- state table, the present states come between them).

  function VitalTruthTable (constant TruthTable : in VitalTruthTableType;
                            constant DataIn : in std_logic_vector) return std_logic_vector;
  function VitalTruthTable (constant TruthTable : in VitalTruthTableType;
                            constant DataIn : in std_logic_vector) return std_logic;

  procedure VitalTruthTable (signal Result : out std_logic_vector;
                             constant TruthTable : in VitalTruthTableType;
                             signal DataIn : in std_logic_vector);
  procedure VitalTruthTable (signal Result : out std_logic;
                             constant TruthTable : in VitalTruthTableType;
                             signal DataIn : in std_logic_vector);

  procedure VitalStateTable (variable Result : inout std_logic_vector;
                             variable PreviousDataIn : inout std_logic_vector;
                             constant StateTable : in VitalStateTableType;
                             constant DataIn : in std_logic_vector;
                             constant NumStates : in natural);
  procedure VitalStateTable (variable Result : inout std_logic;
                             variable PreviousDataIn : inout std_logic_vector;
                             constant StateTable : in VitalStateTableType;
                             constant DataIn : in std_logic_vector);

  procedure VitalStateTable (signal Result : inout std_logic_vector;
                             constant StateTable : in VitalStateTableType;
                             signal DataIn : in std_logic_vector;
                             constant NumStates : in natural);
  procedure VitalStateTable (signal Result : inout std_logic;
                             constant StateTable : in VitalStateTableType;
                             signal DataIn : in std_logic_vector);

  -- q gets the IEEE 1164 resolution of Data at once.
  procedure VitalResolve (signal q : out std_ulogic;
                          signal Data : in std_logic_vector);

  -- BEGIN acceleration ids
  attribute \@#\ of VitalAND [std_logic_vector, vitalresultmaptype return std_ulogic] : function is 16#0002_0027#;
  attribute \@#\ of VitalOR [std_logic_vector, vitalresultmaptype return std_ulogic] : function is 16#0002_0028#;
  attribute \@#\ of VitalXOR [std_logic_vector, vitalresultmaptype return std_ulogic] : function is 16#0002_0029#;
  attribute \@#\ of VitalNAND [std_logic_vector, vitalresultmaptype return std_ulogic] : function is 16#0002_002A#;
  attribute \@#\ of VitalNOR [std_logic_vector, vitalresultmaptype return std_ulogic] : function is 16#0002_002B#;
  attribute \@#\ of VitalXNOR [std_logic_vector, vitalresultmaptype return std_ulogic] : function is 16#0002_002C#;
  attribute \@#\ of VitalAND2 [std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_002D#;
  attribute \@#\ of VitalOR2 [std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_002E#;
  attribute \@#\ of VitalXOR2 [std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_002F#;
  attribute \@#\ of VitalNAND2 [std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0030#;
  attribute \@#\ of VitalNOR2 [std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0031#;
  attribute \@#\ of VitalXNOR2 [std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0032#;
  attribute \@#\ of VitalAND3 [std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0033#;
  attribute \@#\ of VitalOR3 [std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0034#;
  attribute \@#\ of VitalXOR3 [std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0035#;
  attribute \@#\ of VitalNAND3 [std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0036#;
  attribute \@#\ of VitalNOR3 [std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0037#;
  attribute \@#\ of VitalXNOR3 [std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0038#;
  attribute \@#\ of VitalAND4 [std_ulogic, std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0039#;
  attribute \@#\ of VitalOR4 [std_ulogic, std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_003A#;
  attribute \@#\ of VitalXOR4 [std_ulogic, std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_003B#;
  attribute \@#\ of VitalNAND4 [std_ulogic, std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_003C#;
  attribute \@#\ of VitalNOR4 [std_ulogic, std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_003D#;
  attribute \@#\ of VitalXNOR4 [std_ulogic, std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_003E#;
  attribute \@#\ of VitalBUF [std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0020#;
  attribute \@#\ of VitalBUFIF0 [std_ulogic, std_ulogic, vitalresultzmaptype return std_ulogic] : function is 16#0002_0021#;
  attribute \@#\ of VitalBUFIF1 [std_ulogic, std_ulogic, vitalresultzmaptype return std_ulogic] : function is 16#0002_0022#;
  attribute \@#\ of VitalIDENT [std_ulogic, vitalresultzmaptype return std_ulogic] : function is 16#0002_0023#;
  attribute \@#\ of VitalINV [std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0024#;
  attribute \@#\ of VitalINVIF0 [std_ulogic, std_ulogic, vitalresultzmaptype return std_ulogic] : function is 16#0002_0025#;
  attribute \@#\ of VitalINVIF1 [std_ulogic, std_ulogic, vitalresultzmaptype return std_ulogic] : function is 16#0002_0026#;
  attribute \@#\ of VitalMUX [std_logic_vector, std_logic_vector, vitalresultmaptype return std_ulogic] : function is 16#0002_003F#;
  attribute \@#\ of VitalMUX2 [std_ulogic, std_ulogic, std_ulogic, vitalresultmaptype return std_ulogic] : function is 16#0002_0040#;
  attribute \@#\ of VitalMUX4 [std_logic_vector, std_logic_vector, vitalresultmaptype return std_ulogic] : function is 16#0002_0041#;
  attribute \@#\ of VitalMUX8 [std_logic_vector, std_logic_vector, vitalresultmaptype return std_ulogic] : function is 16#0002_0042#;
  attribute \@#\ of VitalDECODER [std_logic_vector, std_ulogic, vitalresultmaptype return std_logic_vector] : function is 16#0002_0043#;
  attribute \@#\ of VitalDECODER2 [std_ulogic, std_ulogic, vitalresultmaptype return std_logic_vector] : function is 16#0002_0044#;
  attribute \@#\ of VitalDECODER4 [std_logic_vector, std_ulogic, vitalresultmaptype return std_logic_vector] : function is 16#0002_0045#;
  attribute \@#\ of VitalDECODER8 [std_logic_vector, std_ulogic, vitalresultmaptype return std_logic_vector] : function is 16#0002_0046#;
  attribute \@#\ of VitalTruthTable [vitaltruthtabletype, std_logic_vector return std_logic_vector] : function is 16#0002_0047#;
  attribute \@#\ of VitalTruthTable [vitaltruthtabletype, std_logic_vector return std_ulogic] : function is 16#0002_0048#;
  attribute \@#\ of VitalStateTable [std_logic_vector, std_logic_vector, vitalstatetabletype, std_logic_vector, integer] : procedure is 16#0002_0049#;
  attribute \@#\ of VitalStateTable [std_ulogic, std_logic_vector, vitalstatetabletype, std_logic_vector] : procedure is 16#0002_004A#;
  attribute \@#\ of VitalResolve [std_ulogic, std_logic_vector] : procedure is 16#0002_0088#;
  -- END acceleration ids

end vital_primitives_2000;

package body vital_primitives_2000 is

  -- ---------------------------------------------------------------------------------------
  -- Gates

  -- Data folded from the left with the operator: "and" from '1', the others from '0'.
  type GateKind is (GateAnd, GateOr, GateXor);

  function Fold (Kind : GateKind; Data : std_logic_vector) return UX01 is
    variable v : UX01;
  begin
    if Kind = GateAnd then
      v := '1';
    else
      v := '0';
    end if;
    for i in Data'range loop
      case Kind is
        when GateAnd => v := v and Data(i);
        when GateOr => v := v or Data(i);
        when GateXor => v := v xor Data(i);
      end case;
    end loop;
    return v;
  end;

  function VitalAND (constant Data : in std_logic_vector;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(Fold(GateAnd, Data));
  end;

  function VitalOR (constant Data : in std_logic_vector;
                    constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(Fold(GateOr, Data));
  end;

  function VitalXOR (constant Data : in std_logic_vector;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(Fold(GateXor, Data));
  end;

  function VitalNAND (constant Data : in std_logic_vector;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not Fold(GateAnd, Data));
  end;

  function VitalNOR (constant Data : in std_logic_vector;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not Fold(GateOr, Data));
  end;

  function VitalXNOR (constant Data : in std_logic_vector;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not Fold(GateXor, Data));
  end;

  function VitalAND2 (constant a, b : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(a and b);
  end;

  function VitalOR2 (constant a, b : in std_ulogic;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(a or b);
  end;

  function VitalXOR2 (constant a, b : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(a xor b);
  end;

  function VitalNAND2 (constant a, b : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not (a and b));
  end;

  function VitalNOR2 (constant a, b : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not (a or b));
  end;

  function VitalXNOR2 (constant a, b : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not (a xor b));
  end;

  function VitalAND3 (constant a, b, c : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap((a and b) and c);
  end;

  function VitalOR3 (constant a, b, c : in std_ulogic;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap((a or b) or c);
  end;

  function VitalXOR3 (constant a, b, c : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap((a xor b) xor c);
  end;

  function VitalNAND3 (constant a, b, c : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not ((a and b) and c));
  end;

  function VitalNOR3 (constant a, b, c : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not ((a or b) or c));
  end;

  function VitalXNOR3 (constant a, b, c : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not ((a xor b) xor c));
  end;

  function VitalAND4 (constant a, b, c, d : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(((a and b) and c) and d);
  end;

  function VitalOR4 (constant a, b, c, d : in std_ulogic;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(((a or b) or c) or d);
  end;

  function VitalXOR4 (constant a, b, c, d : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(((a xor b) xor c) xor d);
  end;

  function VitalNAND4 (constant a, b, c, d : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not (((a and b) and c) and d));
  end;

  function VitalNOR4 (constant a, b, c, d : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not (((a or b) or c) or d));
  end;

  function VitalXNOR4 (constant a, b, c, d : in std_ulogic;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(not (((a xor b) xor c) xor d));
  end;

  -- ---------------------------------------------------------------------------------------
  -- Buffers and three-state buffers

  type LogicMap is array (std_ulogic) of std_ulogic;

  -- To_UX01 keeping Z.
  constant IdentMap : LogicMap := ('U', 'X', '0', '1', 'Z', 'X', '0', '1', 'X');
  -- To_UX01 of the complement, U included.
  constant InvertMap : LogicMap := ('X', 'X', '1', '0', 'X', 'X', '1', '0', 'X');

  function VitalBUF (constant Data : in std_ulogic;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(To_UX01(Data));
  end;

  function VitalIDENT (constant Data : in std_ulogic;
                       constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap)
    return std_ulogic is
  begin
    return ResultMap(IdentMap(Data));
  end;

  function VitalINV (constant Data : in std_ulogic;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    return ResultMap(To_UX01(not Data));
  end;

  -- The three-state primitives by their enable: U gives U, the active level passes or
  -- inverts Data, the other level gives Z, any other value X.
  function ThreeState (Data, Enable : std_ulogic; ActiveHigh, Invert : boolean;
                       ResultMap : VitalResultZMapType) return std_ulogic is
    variable Active : boolean;
  begin
    case Enable is
      when 'U' =>
        return ResultMap('U');
      when '0' | 'L' =>
        Active := not ActiveHigh;
      when '1' | 'H' =>
        Active := ActiveHigh;
      when others =>
        return ResultMap('X');
    end case;
    if not Active then
      return ResultMap('Z');
    elsif Invert then
      return ResultMap(InvertMap(Data));
    end if;
    return ResultMap(To_UX01(Data));
  end;

  function VitalBUFIF0 (constant Data, Enable : in std_ulogic;
                        constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap)
    return std_ulogic is
  begin
    return ThreeState(Data, Enable, false, false, ResultMap);
  end;

  function VitalBUFIF1 (constant Data, Enable : in std_ulogic;
                        constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap)
    return std_ulogic is
  begin
    return ThreeState(Data, Enable, true, false, ResultMap);
  end;

  function VitalINVIF0 (constant Data, Enable : in std_ulogic;
                        constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap)
    return std_ulogic is
  begin
    return ThreeState(Data, Enable, false, true, ResultMap);
  end;

  function VitalINVIF1 (constant Data, Enable : in std_ulogic;
                        constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap)
    return std_ulogic is
  begin
    return ThreeState(Data, Enable, true, true, ResultMap);
  end;

  -- ---------------------------------------------------------------------------------------
  -- Multiplexers

  -- x when both read alike through To_UX01, else X.
  function Merge (x, y : std_ulogic) return std_ulogic is
  begin
    if To_UX01(x) = To_UX01(y) then
      return To_UX01(x);
    end if;
    return 'X';
  end;

  -- The element of Data (positions First to First + 2 ** Bits - 1 from the left) that the
  -- select bits Sel(Bit to Bit + Bits - 1) choose, also from the left.
  function Choose (Data : std_logic_vector; First : natural; Sel : std_logic_vector;
                   Bit : natural; Bits : natural) return std_ulogic is
    variable Half : natural;
  begin
    if Bits = 0 then
      return To_UX01(Data(First));
    end if;
    Half := 2 ** (Bits - 1);
    case To_X01(Sel(Bit)) is
      when '1' =>
        return Choose(Data, First, Sel, Bit + 1, Bits - 1);
      when '0' =>
        return Choose(Data, First + Half, Sel, Bit + 1, Bits - 1);
      when others =>
        return Merge(Choose(Data, First, Sel, Bit + 1, Bits - 1),
                     Choose(Data, First + Half, Sel, Bit + 1, Bits - 1));
    end case;
  end;

  function VitalMUX (constant Data, dSel : in std_logic_vector;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
    constant n : natural := dSel'length;
    constant Sel : std_logic_vector(0 to n - 1) := dSel;
    variable Used : std_logic_vector(0 to 2 ** n - 1) := (others => 'X');
    constant Given : std_logic_vector(0 to Data'length - 1) := Data;
  begin
    if n = 0 then
      return ResultMap('X');
    end if;
    -- A shorter Data is extended on the left with X; a longer one gives its rightmost
    -- elements.
    for i in 0 to Used'length - 1 loop
      if Given'length - Used'length + i >= 0 then
        Used(i) := Given(Given'length - Used'length + i);
      end if;
    end loop;
    return ResultMap(Choose(Used, 0, Sel, 0, n));
  end;

  function VitalMUX2 (constant Data1, Data0 : in std_ulogic;
                      constant dSelect : in std_ulogic;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
  begin
    case To_X01(dSelect) is
      when '0' => return ResultMap(To_UX01(Data0));
      when '1' => return ResultMap(To_UX01(Data1));
      when others => return ResultMap(Merge(Data1, Data0));
    end case;
  end;

  function VitalMUX4 (constant Data : in std_logic_vector4;
                      constant dSel : in std_logic_vector2;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
    constant D : std_logic_vector(0 to 3) := Data;
    constant S : std_logic_vector(0 to 1) := dSel;
  begin
    return ResultMap(Choose(D, 0, S, 0, 2));
  end;

  function VitalMUX8 (constant Data : in std_logic_vector8;
                      constant dSel : in std_logic_vector3;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_ulogic is
    constant D : std_logic_vector(0 to 7) := Data;
    constant S : std_logic_vector(0 to 2) := dSel;
  begin
    return ResultMap(Choose(D, 0, S, 0, 3));
  end;

  -- ---------------------------------------------------------------------------------------
  -- Decoders

  -- The outputs of the last three data elements D(First to First + 2), written from the
  -- left of Result at Out: the result map is applied before the enable.
  procedure Decode8 (variable Result : inout std_logic_vector; Out0 : natural;
                     D : std_logic_vector; First : natural; Enable : std_ulogic;
                     ResultMap : VitalResultMapType) is
    variable x2, x1, x0 : std_ulogic;
  begin
    for k in 0 to 7 loop
      if k < 4 then x2 := D(First); else x2 := not D(First); end if;
      if k mod 4 < 2 then x1 := D(First + 1); else x1 := not D(First + 1); end if;
      if k mod 2 = 0 then x0 := D(First + 2); else x0 := not D(First + 2); end if;
      Result(Out0 + k) := Enable and ResultMap((x2 and x1) and x0);
    end loop;
  end;

  -- 2 ** Bits outputs of D(First to First + Bits - 1) from position Out0 of Result, under
  -- the accumulated enable.
  procedure DecodeBlock (variable Result : inout std_logic_vector; Out0 : natural;
                         D : std_logic_vector; First, Bits : natural; Enable : std_ulogic;
                         ResultMap : VitalResultMapType) is
    constant Count : natural := 2 ** Bits;
  begin
    if Enable = '0' or Enable = 'L' then
      for k in 0 to Count - 1 loop
        Result(Out0 + k) := ResultMap('0');
      end loop;
    elsif Bits = 1 then
      Result(Out0) := ResultMap(Enable and D(First));
      Result(Out0 + 1) := ResultMap(Enable and not D(First));
    elsif Bits = 2 then
      Result(Out0) := ResultMap((Enable and D(First)) and D(First + 1));
      Result(Out0 + 1) := ResultMap((Enable and D(First)) and not D(First + 1));
      Result(Out0 + 2) := ResultMap((Enable and not D(First)) and D(First + 1));
      Result(Out0 + 3) := ResultMap((Enable and not D(First)) and not D(First + 1));
    elsif Bits = 3 then
      Decode8(Result, Out0, D, First, Enable, ResultMap);
    else
      DecodeBlock(Result, Out0, D, First + 1, Bits - 1, Enable and D(First), ResultMap);
      DecodeBlock(Result, Out0 + Count / 2, D, First + 1, Bits - 1,
                  Enable and not D(First), ResultMap);
    end if;
  end;

  function VitalDECODER (constant Data : in std_logic_vector;
                         constant Enable : in std_ulogic;
                         constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_logic_vector is
    constant n : natural := Data'length;
    constant D : std_logic_vector(0 to n - 1) := Data;
    variable Outputs : std_logic_vector(0 to 2 ** n - 1);
    variable Result : std_logic_vector(2 ** n - 1 downto 0);
  begin
    if n = 0 then
      Result(0) := 'X';
      return Result;
    end if;
    DecodeBlock(Outputs, 0, D, 0, n, Enable, ResultMap);
    Result := Outputs;
    return Result;
  end;

  function VitalDECODER2 (constant Data : in std_ulogic;
                          constant Enable : in std_ulogic;
                          constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_logic_vector2 is
  begin
    return VitalDECODER((0 => Data), Enable, ResultMap);
  end;

  function VitalDECODER4 (constant Data : in std_logic_vector2;
                          constant Enable : in std_ulogic;
                          constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_logic_vector4 is
  begin
    return VitalDECODER(Data, Enable, ResultMap);
  end;

  function VitalDECODER8 (constant Data : in std_logic_vector3;
                          constant Enable : in std_ulogic;
                          constant ResultMap : in VitalResultMapType := VitalDefaultResultMap)
    return std_logic_vector8 is
  begin
    return VitalDECODER(Data, Enable, ResultMap);
  end;

  -- ---------------------------------------------------------------------------------------
  -- Concurrent procedures

  -- The delay of the output's change from Last to NewValue: the smallest over the inputs
  -- that changed since Seen (every input on the first run).
  function ChangeDelay (Inputs, Seen : std_logic_vector; First : boolean;
                        Delays : VitalDelayArrayType01Z; NewValue, Last : std_ulogic)
    return time is
    variable Dly : time := time'high;
    variable d : time;
  begin
    for i in 0 to Inputs'length - 1 loop
      if First or Inputs(Inputs'left + i) /= Seen(Seen'left + i) then
        d := VitalCalcDelay(NewValue, Last, Delays(Delays'left + i));
        if d < Dly then
          Dly := d;
        end if;
      end if;
    end loop;
    if Dly = time'high then
      return 0 ns;
    end if;
    return Dly;
  end;

  -- The transitions of each delay of 01 filled in for a 01Z table.
  function Filled (Delays : VitalDelayArrayType01) return VitalDelayArrayType01Z is
    variable Result : VitalDelayArrayType01Z(0 to Delays'length - 1);
  begin
    for i in 0 to Delays'length - 1 loop
      Result(i) := VitalExtendToFillDelay(Delays(Delays'left + i));
    end loop;
    return Result;
  end;

  -- What a scalar concurrent primitive keeps between its runs.
  type OutputState is record
    First : boolean;
    Last : std_ulogic;
  end record;

  -- NewValue on q after the delay of the inputs that changed; Seen becomes Inputs.
  procedure Drive (signal q : out std_ulogic; constant NewValue : in std_ulogic;
                   constant Inputs : in std_logic_vector; variable Seen : inout std_logic_vector;
                   constant Delays : in VitalDelayArrayType01Z; variable State : inout OutputState) is
  begin
    q <= NewValue after ChangeDelay(Inputs, Seen, State.First, Delays, NewValue, State.Last);
    State.Last := NewValue;
    State.First := false;
    Seen := Inputs;
  end;

  procedure VitalAND (signal q : out std_ulogic;
                      signal Data : in std_logic_vector;
                      constant tpd_data_q : in VitalDelayArrayType01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(Data'range);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalAND(Data, ResultMap), Data, Seen, Filled(tpd_data_q), State);
      wait on Data;
    end loop;
  end;

  procedure VitalOR (signal q : out std_ulogic;
                     signal Data : in std_logic_vector;
                     constant tpd_data_q : in VitalDelayArrayType01;
                     constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(Data'range);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalOR(Data, ResultMap), Data, Seen, Filled(tpd_data_q), State);
      wait on Data;
    end loop;
  end;

  procedure VitalXOR (signal q : out std_ulogic;
                      signal Data : in std_logic_vector;
                      constant tpd_data_q : in VitalDelayArrayType01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(Data'range);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalXOR(Data, ResultMap), Data, Seen, Filled(tpd_data_q), State);
      wait on Data;
    end loop;
  end;

  procedure VitalNAND (signal q : out std_ulogic;
                       signal Data : in std_logic_vector;
                       constant tpd_data_q : in VitalDelayArrayType01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(Data'range);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalNAND(Data, ResultMap), Data, Seen, Filled(tpd_data_q), State);
      wait on Data;
    end loop;
  end;

  procedure VitalNOR (signal q : out std_ulogic;
                      signal Data : in std_logic_vector;
                      constant tpd_data_q : in VitalDelayArrayType01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(Data'range);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalNOR(Data, ResultMap), Data, Seen, Filled(tpd_data_q), State);
      wait on Data;
    end loop;
  end;

  procedure VitalXNOR (signal q : out std_ulogic;
                       signal Data : in std_logic_vector;
                       constant tpd_data_q : in VitalDelayArrayType01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(Data'range);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalXNOR(Data, ResultMap), Data, Seen, Filled(tpd_data_q), State);
      wait on Data;
    end loop;
  end;

  procedure VitalAND2 (signal q : out std_ulogic;
                       signal a, b : in std_ulogic;
                       constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalAND2(a, b, ResultMap), std_logic_vector'(a, b), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q)), State);
      wait on a, b;
    end loop;
  end;

  procedure VitalOR2 (signal q : out std_ulogic;
                      signal a, b : in std_ulogic;
                      constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalOR2(a, b, ResultMap), std_logic_vector'(a, b), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q)), State);
      wait on a, b;
    end loop;
  end;

  procedure VitalXOR2 (signal q : out std_ulogic;
                       signal a, b : in std_ulogic;
                       constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalXOR2(a, b, ResultMap), std_logic_vector'(a, b), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q)), State);
      wait on a, b;
    end loop;
  end;

  procedure VitalNAND2 (signal q : out std_ulogic;
                        signal a, b : in std_ulogic;
                        constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalNAND2(a, b, ResultMap), std_logic_vector'(a, b), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q)), State);
      wait on a, b;
    end loop;
  end;

  procedure VitalNOR2 (signal q : out std_ulogic;
                       signal a, b : in std_ulogic;
                       constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalNOR2(a, b, ResultMap), std_logic_vector'(a, b), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q)), State);
      wait on a, b;
    end loop;
  end;

  procedure VitalXNOR2 (signal q : out std_ulogic;
                        signal a, b : in std_ulogic;
                        constant tpd_a_q, tpd_b_q : in VitalDelayType01 := VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalXNOR2(a, b, ResultMap), std_logic_vector'(a, b), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q)), State);
      wait on a, b;
    end loop;
  end;

  procedure VitalAND3 (signal q : out std_ulogic;
                       signal a, b, c : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 2);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalAND3(a, b, c, ResultMap), std_logic_vector'(a, b, c), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q)), State);
      wait on a, b, c;
    end loop;
  end;

  procedure VitalOR3 (signal q : out std_ulogic;
                      signal a, b, c : in std_ulogic;
                      constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 2);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalOR3(a, b, c, ResultMap), std_logic_vector'(a, b, c), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q)), State);
      wait on a, b, c;
    end loop;
  end;

  procedure VitalXOR3 (signal q : out std_ulogic;
                       signal a, b, c : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 2);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalXOR3(a, b, c, ResultMap), std_logic_vector'(a, b, c), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q)), State);
      wait on a, b, c;
    end loop;
  end;

  procedure VitalNAND3 (signal q : out std_ulogic;
                        signal a, b, c : in std_ulogic;
                        constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 2);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalNAND3(a, b, c, ResultMap), std_logic_vector'(a, b, c), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q)), State);
      wait on a, b, c;
    end loop;
  end;

  procedure VitalNOR3 (signal q : out std_ulogic;
                       signal a, b, c : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 2);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalNOR3(a, b, c, ResultMap), std_logic_vector'(a, b, c), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q)), State);
      wait on a, b, c;
    end loop;
  end;

  procedure VitalXNOR3 (signal q : out std_ulogic;
                        signal a, b, c : in std_ulogic;
                        constant tpd_a_q, tpd_b_q, tpd_c_q : in VitalDelayType01 := VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 2);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalXNOR3(a, b, c, ResultMap), std_logic_vector'(a, b, c), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q)), State);
      wait on a, b, c;
    end loop;
  end;

  procedure VitalAND4 (signal q : out std_ulogic;
                       signal a, b, c, d : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                         VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 3);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalAND4(a, b, c, d, ResultMap), std_logic_vector'(a, b, c, d), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q)), State);
      wait on a, b, c, d;
    end loop;
  end;

  procedure VitalOR4 (signal q : out std_ulogic;
                      signal a, b, c, d : in std_ulogic;
                      constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                        VitalDefDelay01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 3);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalOR4(a, b, c, d, ResultMap), std_logic_vector'(a, b, c, d), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q)), State);
      wait on a, b, c, d;
    end loop;
  end;

  procedure VitalXOR4 (signal q : out std_ulogic;
                       signal a, b, c, d : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                         VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 3);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalXOR4(a, b, c, d, ResultMap), std_logic_vector'(a, b, c, d), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q)), State);
      wait on a, b, c, d;
    end loop;
  end;

  procedure VitalNAND4 (signal q : out std_ulogic;
                        signal a, b, c, d : in std_ulogic;
                        constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                          VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 3);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalNAND4(a, b, c, d, ResultMap), std_logic_vector'(a, b, c, d), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q)), State);
      wait on a, b, c, d;
    end loop;
  end;

  procedure VitalNOR4 (signal q : out std_ulogic;
                       signal a, b, c, d : in std_ulogic;
                       constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                         VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 3);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalNOR4(a, b, c, d, ResultMap), std_logic_vector'(a, b, c, d), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q)), State);
      wait on a, b, c, d;
    end loop;
  end;

  procedure VitalXNOR4 (signal q : out std_ulogic;
                        signal a, b, c, d : in std_ulogic;
                        constant tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q : in VitalDelayType01 :=
                          VitalDefDelay01;
                        constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 3);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalXNOR4(a, b, c, d, ResultMap), std_logic_vector'(a, b, c, d), Seen,
            Filled(VitalDelayArrayType01'(tpd_a_q, tpd_b_q, tpd_c_q, tpd_d_q)), State);
      wait on a, b, c, d;
    end loop;
  end;

  procedure VitalBUF (signal q : out std_ulogic;
                      signal a : in std_ulogic;
                      constant tpd_a_q : in VitalDelayType01 := VitalDefDelay01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 0);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalBUF(a, ResultMap), std_logic_vector'(0 => a), Seen,
            Filled(VitalDelayArrayType01'(0 => tpd_a_q)), State);
      wait on a;
    end loop;
  end;

  procedure VitalIDENT (signal q : out std_ulogic;
                        signal a : in std_ulogic;
                        constant tpd_a_q : in VitalDelayType01Z := VitalDefDelay01Z;
                        constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap) is
    variable Seen : std_logic_vector(0 to 0);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalIDENT(a, ResultMap), std_logic_vector'(0 => a), Seen,
            VitalDelayArrayType01Z'(0 => tpd_a_q), State);
      wait on a;
    end loop;
  end;

  procedure VitalINV (signal q : out std_ulogic;
                      signal a : in std_ulogic;
                      constant tpd_a_q : in VitalDelayType01 := VitalDefDelay01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 0);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalINV(a, ResultMap), std_logic_vector'(0 => a), Seen,
            Filled(VitalDelayArrayType01'(0 => tpd_a_q)), State);
      wait on a;
    end loop;
  end;

  procedure VitalBUFIF0 (signal q : out std_ulogic;
                         signal Data, Enable : in std_ulogic;
                         constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                         constant tpd_enable_q : in VitalDelayType01Z := VitalDefDelay01Z;
                         constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap) is
    variable Seen : std_logic_vector(0 to 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalBUFIF0(Data, Enable, ResultMap), std_logic_vector'(Data, Enable), Seen,
            VitalDelayArrayType01Z'(VitalExtendToFillDelay(tpd_data_q), tpd_enable_q), State);
      wait on Data, Enable;
    end loop;
  end;

  procedure VitalBUFIF1 (signal q : out std_ulogic;
                         signal Data, Enable : in std_ulogic;
                         constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                         constant tpd_enable_q : in VitalDelayType01Z := VitalDefDelay01Z;
                         constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap) is
    variable Seen : std_logic_vector(0 to 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalBUFIF1(Data, Enable, ResultMap), std_logic_vector'(Data, Enable), Seen,
            VitalDelayArrayType01Z'(VitalExtendToFillDelay(tpd_data_q), tpd_enable_q), State);
      wait on Data, Enable;
    end loop;
  end;

  procedure VitalINVIF0 (signal q : out std_ulogic;
                         signal Data, Enable : in std_ulogic;
                         constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                         constant tpd_enable_q : in VitalDelayType01Z := VitalDefDelay01Z;
                         constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap) is
    variable Seen : std_logic_vector(0 to 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalINVIF0(Data, Enable, ResultMap), std_logic_vector'(Data, Enable), Seen,
            VitalDelayArrayType01Z'(VitalExtendToFillDelay(tpd_data_q), tpd_enable_q), State);
      wait on Data, Enable;
    end loop;
  end;

  procedure VitalINVIF1 (signal q : out std_ulogic;
                         signal Data, Enable : in std_ulogic;
                         constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                         constant tpd_enable_q : in VitalDelayType01Z := VitalDefDelay01Z;
                         constant ResultMap : in VitalResultZMapType := VitalDefaultResultZMap) is
    variable Seen : std_logic_vector(0 to 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalINVIF1(Data, Enable, ResultMap), std_logic_vector'(Data, Enable), Seen,
            VitalDelayArrayType01Z'(VitalExtendToFillDelay(tpd_data_q), tpd_enable_q), State);
      wait on Data, Enable;
    end loop;
  end;

  procedure VitalMUX (signal q : out std_ulogic;
                      signal Data, dSel : in std_logic_vector;
                      constant tpd_data_q : in VitalDelayArrayType01;
                      constant tpd_dsel_q : in VitalDelayArrayType01;
                      constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to Data'length + dSel'length - 1);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalMUX(Data, dSel, ResultMap), Data & dSel, Seen,
            Filled(tpd_data_q & tpd_dsel_q), State);
      wait on Data, dSel;
    end loop;
  end;

  procedure VitalMUX2 (signal q : out std_ulogic;
                       signal d1, d0 : in std_ulogic;
                       signal dSel : in std_ulogic;
                       constant tpd_d1_q, tpd_d0_q : in VitalDelayType01 := VitalDefDelay01;
                       constant tpd_dsel_q : in VitalDelayType01 := VitalDefDelay01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 2);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalMUX2(d1, d0, dSel, ResultMap), std_logic_vector'(d1, d0, dSel), Seen,
            Filled(VitalDelayArrayType01'(tpd_d1_q, tpd_d0_q, tpd_dsel_q)), State);
      wait on d1, d0, dSel;
    end loop;
  end;

  procedure VitalMUX4 (signal q : out std_ulogic;
                       signal Data : in std_logic_vector4;
                       signal dSel : in std_logic_vector2;
                       constant tpd_data_q : in VitalDelayArrayType01;
                       constant tpd_dsel_q : in VitalDelayArrayType01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 5);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalMUX4(Data, dSel, ResultMap), Data & dSel, Seen,
            Filled(tpd_data_q & tpd_dsel_q), State);
      wait on Data, dSel;
    end loop;
  end;

  procedure VitalMUX8 (signal q : out std_ulogic;
                       signal Data : in std_logic_vector8;
                       signal dSel : in std_logic_vector3;
                       constant tpd_data_q : in VitalDelayArrayType01;
                       constant tpd_dsel_q : in VitalDelayArrayType01;
                       constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Seen : std_logic_vector(0 to 10);
    variable State : OutputState := (true, 'U');
  begin
    loop
      Drive(q, VitalMUX8(Data, dSel, ResultMap), Data & dSel, Seen,
            Filled(tpd_data_q & tpd_dsel_q), State);
      wait on Data, dSel;
    end loop;
  end;

  -- Each output of a decoder after the delay of its own transition.
  procedure DriveVector (signal q : out std_logic_vector; constant NewValue : in std_logic_vector;
                         variable Last : inout std_logic_vector;
                         constant Inputs : in std_logic_vector;
                         variable Seen : inout std_logic_vector;
                         constant Delays : in VitalDelayArrayType01Z;
                         variable First : inout boolean) is
    constant V : std_logic_vector(0 to NewValue'length - 1) := NewValue;
  begin
    for k in V'range loop
      q(q'left + k) <= V(k) after ChangeDelay(Inputs, Seen, First, Delays, V(k),
                                              Last(Last'left + k));
    end loop;
    Last := V;
    First := false;
    Seen := Inputs;
  end;

  procedure VitalDECODER (signal q : out std_logic_vector;
                          signal Data : in std_logic_vector;
                          signal Enable : in std_ulogic;
                          constant tpd_data_q : in VitalDelayType01;
                          constant tpd_enable_q : in VitalDelayType01;
                          constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Delays : VitalDelayArrayType01(0 to Data'length);
    variable Last : std_logic_vector(0 to q'length - 1) := (others => 'U');
    variable Seen : std_logic_vector(0 to Data'length);
    variable First : boolean := true;
  begin
    Delays := (others => tpd_data_q);
    Delays(Data'length) := tpd_enable_q;
    loop
      DriveVector(q, VitalDECODER(Data, Enable, ResultMap), Last, Data & Enable, Seen,
                  Filled(Delays), First);
      wait on Data, Enable;
    end loop;
  end;

  procedure VitalDECODER2 (signal q : out std_logic_vector2;
                           signal Data : in std_ulogic;
                           signal Enable : in std_ulogic;
                           constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                           constant tpd_enable_q : in VitalDelayType01 := VitalDefDelay01;
                           constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Last : std_logic_vector(0 to 1) := (others => 'U');
    variable Seen : std_logic_vector(0 to 1);
    variable First : boolean := true;
  begin
    loop
      DriveVector(q, VitalDECODER2(Data, Enable, ResultMap), Last,
                  std_logic_vector'(Data, Enable), Seen,
                  Filled(VitalDelayArrayType01'(tpd_data_q, tpd_enable_q)), First);
      wait on Data, Enable;
    end loop;
  end;

  procedure VitalDECODER4 (signal q : out std_logic_vector4;
                           signal Data : in std_logic_vector2;
                           signal Enable : in std_ulogic;
                           constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                           constant tpd_enable_q : in VitalDelayType01 := VitalDefDelay01;
                           constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Last : std_logic_vector(0 to 3) := (others => 'U');
    variable Seen : std_logic_vector(0 to 2);
    variable First : boolean := true;
  begin
    loop
      DriveVector(q, VitalDECODER4(Data, Enable, ResultMap), Last, Data & Enable, Seen,
                  Filled(VitalDelayArrayType01'(tpd_data_q, tpd_data_q, tpd_enable_q)), First);
      wait on Data, Enable;
    end loop;
  end;

  procedure VitalDECODER8 (signal q : out std_logic_vector8;
                           signal Data : in std_logic_vector3;
                           signal Enable : in std_ulogic;
                           constant tpd_data_q : in VitalDelayType01 := VitalDefDelay01;
                           constant tpd_enable_q : in VitalDelayType01 := VitalDefDelay01;
                           constant ResultMap : in VitalResultMapType := VitalDefaultResultMap) is
    variable Last : std_logic_vector(0 to 7) := (others => 'U');
    variable Seen : std_logic_vector(0 to 3);
    variable First : boolean := true;
  begin
    loop
      DriveVector(q, VitalDECODER8(Data, Enable, ResultMap), Last, Data & Enable, Seen,
                  Filled(VitalDelayArrayType01'(tpd_data_q, tpd_data_q, tpd_data_q,
                                                tpd_enable_q)), First);
      wait on Data, Enable;
    end loop;
  end;

  -- ---------------------------------------------------------------------------------------
  -- Truth and state tables

  constant SymbolChars : string(1 to 23) := "/\PNrfpnRF^vEAD*X01-BZS";

  function SymbolChar (s : VitalTableSymbolType) return string is
  begin
    return (1 => SymbolChars(VitalTableSymbolType'pos(s) + 1));
  end;

  -- The table messages: the routine's name, the message and its extra text.
  procedure TableMessage (constant Routine : in string; constant Number : in natural;
                          constant Extra : in string) is
  begin
    case Number is
      when 1 =>
        assert false
          report Routine & ": Illegal symbol in the input portion of a Truth/State table." & Extra
          severity error;
      when 2 =>
        assert false
          report Routine & ": Illegal symbol in the output portion of a Truth/State table." &
                 Extra
          severity error;
      when 3 =>
        assert false
          report Routine & ": Illegal symbol in the state portion of a State table." & Extra
          severity error;
      when 4 =>
        assert false
          report Routine & ": Vector (array) lengths not equal. " & Extra
          severity error;
      when 5 =>
        assert false
          report Routine & ": Width of the Truth/State table is too small." & Extra
          severity error;
      when 7 =>
        assert false
          report Routine & ": Result of Truth/State table has too many elements." & Extra
          severity warning;
      when others =>
        assert false
          report Routine & ": Result of Truth/State table has too few elements." & Extra
          severity warning;
    end case;
  end;

  -- Whether a truth-table input symbol accepts the value.
  function TruthAccepts (s : VitalTableSymbolType; v : X01) return boolean is
  begin
    case s is
      when 'X' => return v = 'X';
      when '0' => return v = '0';
      when '1' => return v = '1';
      when '-' => return true;
      when 'B' => return v /= 'X';
      when others => return false;
    end case;
  end;

  -- The outputs of the first row of the truth table that matches DataIn (all X when
  -- none does, or when the table is wrong).
  function TruthOutputs (TruthTable : VitalTruthTableType; DataIn : std_logic_vector;
                         Outputs : integer) return std_logic_vector is
    constant w : natural := DataIn'length;
    constant Inputs : std_logic_vector(0 to w - 1) := DataIn;
    variable Result : std_logic_vector(0 to Outputs - 1) := (others => 'X');
    variable Row, Col : integer;
    variable Matches : boolean;
    variable s : VitalTableSymbolType;
  begin
    if Outputs <= 0 then
      TableMessage("VitalTruthTable", 5, "");
      return Result;
    end if;
    for r in 0 to TruthTable'length(1) - 1 loop
      Row := TruthTable'left(1) + r;
      for j in 0 to w - 1 loop
        if TruthTable(Row, TruthTable'left(2) + j) = 'Z' then
          TableMessage("VitalTruthTable", 1, "Z");
          return Result;
        end if;
      end loop;
      Matches := true;
      for j in 0 to w - 1 loop
        if not TruthAccepts(TruthTable(Row, TruthTable'left(2) + j), To_X01(Inputs(j))) then
          Matches := false;
          exit;
        end if;
      end loop;
      if Matches then
        for k in Outputs - 1 downto 0 loop
          Col := TruthTable'left(2) + w + k;
          s := TruthTable(Row, Col);
          case s is
            when 'X' | '-' => Result(k) := 'X';
            when '0' => Result(k) := '0';
            when '1' => Result(k) := '1';
            when 'Z' => Result(k) := 'Z';
            when others =>
              TableMessage("VitalTruthTable", 2, SymbolChar(s));
              Result := (others => 'X');
              return Result;
          end case;
        end loop;
        return Result;
      end if;
    end loop;
    return Result;
  end;

  function VitalTruthTable (constant TruthTable : in VitalTruthTableType;
                            constant DataIn : in std_logic_vector) return std_logic_vector is
    constant Outputs : integer := TruthTable'length(2) - DataIn'length;
    variable Result : std_logic_vector(Outputs - 1 downto 0);
  begin
    Result := TruthOutputs(TruthTable, DataIn, Outputs);
    return Result;
  end;

  function VitalTruthTable (constant TruthTable : in VitalTruthTableType;
                            constant DataIn : in std_logic_vector) return std_logic is
    constant Outputs : integer := TruthTable'length(2) - DataIn'length;
    constant Result : std_logic_vector(0 to Outputs - 1) :=
      TruthOutputs(TruthTable, DataIn, Outputs);
  begin
    if Outputs <= 0 then
      return 'X';
    elsif Outputs > 1 then
      TableMessage("VitalTruthTable", 8, "");
    end if;
    return Result(Outputs - 1);
  end;

  procedure VitalTruthTable (signal Result : out std_logic_vector;
                             constant TruthTable : in VitalTruthTableType;
                             signal DataIn : in std_logic_vector) is
    constant Outputs : integer := TruthTable'length(2) - DataIn'length;
    variable Value : std_logic_vector(Outputs - 1 downto 0);
  begin
    loop
      Value := VitalTruthTable(TruthTable, DataIn);
      Result <= Value;
      wait on DataIn;
    end loop;
  end;

  procedure VitalTruthTable (signal Result : out std_logic;
                             constant TruthTable : in VitalTruthTableType;
                             signal DataIn : in std_logic_vector) is
    variable Value : std_logic;
  begin
    loop
      Value := VitalTruthTable(TruthTable, DataIn);
      Result <= Value;
      wait on DataIn;
    end loop;
  end;

  -- Whether a state-table symbol accepts the change of a value from Was to Becomes.
  function StateAccepts (s : VitalTableSymbolType; Was, Becomes : X01) return boolean is
  begin
    case s is
      when '/' => return Was = '0' and Becomes = '1';
      when '\' => return Was = '1' and Becomes = '0';
      when 'P' => return Becomes = '1' and Was /= '1';
      when 'N' => return Becomes = '0' and Was /= '0';
      when 'r' => return Was = '0' and Becomes = 'X';
      when 'f' => return Was = '1' and Becomes = 'X';
      when 'p' => return Was = '0' and Becomes /= '0';
      when 'n' => return Was = '1' and Becomes /= '1';
      when 'R' => return (Becomes = '1' and Was /= '1') or (Was = '0' and Becomes = 'X');
      when 'F' => return (Becomes = '0' and Was /= '0') or (Was = '1' and Becomes = 'X');
      when '^' => return Was = 'X' and Becomes = '1';
      when 'v' => return Was = 'X' and Becomes = '0';
      when 'E' => return Was = 'X' and Becomes /= 'X';
      when 'A' => return (Was = 'X' and Becomes = '1') or (Was = '0' and Becomes = 'X');
      when 'D' => return (Was = 'X' and Becomes = '0') or (Was = '1' and Becomes = 'X');
      when '*' => return Was /= Becomes;
      when 'X' => return Becomes = 'X';
      when '0' => return Becomes = '0';
      when '1' => return Becomes = '1';
      when '-' => return true;
      when 'B' => return Becomes /= 'X';
      when 'Z' => return false;
      when 'S' => return Was = Becomes and Becomes /= 'X';
    end case;
  end;

  -- Whether the row's input portion holds Z, or its state portion a symbol other than
  -- X, 0, 1, - and B: the message, and false.
  function RowIsLegal (StateTable : VitalStateTableType; Row : integer; w, s : natural)
    return boolean is
    variable Symbol : VitalTableSymbolType;
  begin
    for j in 0 to w + s - 1 loop
      Symbol := StateTable(Row, StateTable'left(2) + j);
      if j < w and Symbol = 'Z' then
        TableMessage("VitalStateTable", 1, "Z");
        return false;
      elsif j >= w and not (Symbol = 'X' or Symbol = '0' or Symbol = '1' or Symbol = '-' or
                            Symbol = 'B') then
        TableMessage("VitalStateTable", 3, SymbolChar(Symbol));
        return false;
      end if;
    end loop;
    return true;
  end;

  -- The new values of Result from the outputs of a matching row, written from the last
  -- column backwards into Result from its end; all X after an illegal output symbol.
  function RowOutputs (StateTable : VitalStateTableType; Row : integer; Present : std_logic_vector;
                       o : natural) return std_logic_vector is
    constant r : natural := Present'length;
    variable Values : std_logic_vector(0 to r - 1) := Present;
    variable Written : natural := o;
    variable Symbol : VitalTableSymbolType;
  begin
    for m in 0 to r - o - 1 loop
      Values(m) := 'X';
    end loop;
    if r < o then
      Written := r;
    end if;
    for m in 0 to Written - 1 loop
      Symbol := StateTable(Row, StateTable'left(2) + StateTable'length(2) - 1 - m);
      case Symbol is
        when 'X' | '-' => Values(r - 1 - m) := 'X';
        when '0' => Values(r - 1 - m) := '0';
        when '1' => Values(r - 1 - m) := '1';
        when 'Z' => Values(r - 1 - m) := 'Z';
        when 'S' => Values(r - 1 - m) := To_X01(Values(r - 1 - m));
        when others =>
          TableMessage("VitalStateTable", 2, SymbolChar(Symbol));
          Values := (others => 'X');
          return Values;
      end case;
    end loop;
    return Values;
  end;

  -- A state table applied to DataIn and the present states (the first NumStates elements
  -- of Result); PreviousDataIn then holds DataIn in its first elements.
  procedure StateTableStep (variable Result : inout std_logic_vector;
                            variable PreviousDataIn : inout std_logic_vector;
                            constant StateTable : in VitalStateTableType;
                            constant DataIn : in std_logic_vector;
                            constant NumStates : in natural) is
    constant w : natural := DataIn'length;
    constant s : natural := NumStates;
    constant r : natural := Result'length;
    constant o : integer := StateTable'length(2) - w - s;
    constant Inputs : std_logic_vector(0 to w - 1) := DataIn;
    constant Present : std_logic_vector(0 to r - 1) := Result;
    variable PrevIn : std_logic_vector(0 to PreviousDataIn'length - 1) := PreviousDataIn;
    variable Values : std_logic_vector(0 to r - 1) := (others => 'X');
    variable Row : integer;
    variable Matches : boolean;
  begin
    if PrevIn'length < w then
      TableMessage("VitalStateTable", 4, "PreviousDataIn<DataIn");
      Result := Values;
      return;
    end if;
    if o <= 0 then
      TableMessage("VitalStateTable", 5, "");
      Result := Values;
      return;
    elsif o < r then
      TableMessage("VitalStateTable", 7, "");
    elsif o > r then
      TableMessage("VitalStateTable", 8, "");
    end if;
    for k in 0 to StateTable'length(1) - 1 loop
      Row := StateTable'left(1) + k;
      exit when not RowIsLegal(StateTable, Row, w, s);
      Matches := true;
      for j in 0 to w + s - 1 loop
        if j < w then
          Matches := StateAccepts(StateTable(Row, StateTable'left(2) + j), To_X01(PrevIn(j)),
                                  To_X01(Inputs(j)));
        else
          Matches := StateAccepts(StateTable(Row, StateTable'left(2) + j), 'X',
                                  To_X01(Present(j - w)));
        end if;
        exit when not Matches;
      end loop;
      if Matches then
        Values := RowOutputs(StateTable, Row, Present, o);
        exit;
      end if;
    end loop;
    Result := Values;
    PrevIn(0 to w - 1) := Inputs;
    PreviousDataIn := PrevIn;
  end;

  procedure VitalStateTable (variable Result : inout std_logic_vector;
                             variable PreviousDataIn : inout std_logic_vector;
                             constant StateTable : in VitalStateTableType;
                             constant DataIn : in std_logic_vector;
                             constant NumStates : in natural) is
  begin
    StateTableStep(Result, PreviousDataIn, StateTable, DataIn, NumStates);
  end;

  procedure VitalStateTable (variable Result : inout std_logic;
                             variable PreviousDataIn : inout std_logic_vector;
                             constant StateTable : in VitalStateTableType;
                             constant DataIn : in std_logic_vector) is
    variable Value : std_logic_vector(0 to 0) := (0 => Result);
  begin
    StateTableStep(Value, PreviousDataIn, StateTable, DataIn, 1);
    Result := Value(0);
  end;

  procedure VitalStateTable (signal Result : inout std_logic_vector;
                             constant StateTable : in VitalStateTableType;
                             signal DataIn : in std_logic_vector;
                             constant NumStates : in natural) is
    variable Value : std_logic_vector(Result'range);
    variable Previous : std_logic_vector(DataIn'range) := (others => 'X');
  begin
    loop
      Value := Result;
      StateTableStep(Value, Previous, StateTable, DataIn, NumStates);
      Result <= Value;
      wait on DataIn;
    end loop;
  end;

  procedure VitalStateTable (signal Result : inout std_logic;
                             constant StateTable : in VitalStateTableType;
                             signal DataIn : in std_logic_vector) is
    variable Value : std_logic_vector(0 to 0);
    variable Previous : std_logic_vector(DataIn'range) := (others => 'X');
  begin
    loop
      Value(0) := Result;
      StateTableStep(Value, Previous, StateTable, DataIn, 1);
      Result <= Value(0);
      wait on DataIn;
    end loop;
  end;

  -- ---------------------------------------------------------------------------------------
  -- Resolution

  procedure VitalResolve (signal q : out std_ulogic;
                          signal Data : in std_logic_vector) is
  begin
    q <= resolved(std_ulogic_vector(Data));
  end;

end vital_primitives_2000;
