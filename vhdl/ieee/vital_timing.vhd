-- Package VITAL_Timing of library IEEE (IEEE 1076.4, 1995 edition): the delay types, the
-- transition-dependent delay choice, path delay with glitch handling, wire and signal
-- delay, and the timing checks with their messages. The bodies below are what runs when
-- the built-in VITAL routines are switched off; the built-in ones print and schedule alike.

library ieee;
use ieee.std_logic_1164.all;

package vital_timing is

  type VitalTransitionType is (tr01, tr10, tr0z, trz1, tr1z, trz0,
                               tr0X, trx1, tr1x, trx0, trxz, trzx);

  subtype VitalDelayType is time;
  type VitalDelayType01 is array (VitalTransitionType range tr01 to tr10) of time;
  type VitalDelayType01Z is array (VitalTransitionType range tr01 to trz0) of time;
  type VitalDelayType01ZX is array (VitalTransitionType range tr01 to trzx) of time;

  type VitalDelayArrayType is array (natural range <>) of VitalDelayType;
  type VitalDelayArrayType01 is array (natural range <>) of VitalDelayType01;
  type VitalDelayArrayType01Z is array (natural range <>) of VitalDelayType01Z;
  type VitalDelayArrayType01ZX is array (natural range <>) of VitalDelayType01ZX;

  constant VitalZeroDelay : VitalDelayType := 0 ns;
  constant VitalZeroDelay01 : VitalDelayType01 := (0 ns, 0 ns);
  constant VitalZeroDelay01Z : VitalDelayType01Z := (others => 0 ns);
  constant VitalZeroDelay01ZX : VitalDelayType01ZX := (others => 0 ns);

  -- TRUE on a model that keeps the rules of that level.
  attribute VITAL_Level0 : boolean;
  attribute VITAL_Level1 : boolean;

  subtype std_logic_vector2 is std_logic_vector(1 downto 0);
  subtype std_logic_vector3 is std_logic_vector(2 downto 0);
  subtype std_logic_vector4 is std_logic_vector(3 downto 0);
  subtype std_logic_vector8 is std_logic_vector(7 downto 0);

  -- Strength maps of outputs.
  type VitalOutputMapType is array (std_ulogic) of std_ulogic;
  type VitalResultMapType is array (UX01) of std_ulogic;
  type VitalResultZMapType is array (UX01Z) of std_ulogic;

  constant VitalDefaultOutputMap : VitalOutputMapType := "UX01ZWLH-";
  constant VitalDefaultResultMap : VitalResultMapType := ('U', 'X', '0', '1');
  constant VitalDefaultResultZMap : VitalResultZMapType := ('U', 'X', '0', '1', 'Z');

  -- The state of the timing checks.
  type VitalTimeArrayT is array (integer range <>) of time;
  type VitalTimeArrayPT is access VitalTimeArrayT;
  type VitalBoolArrayT is array (integer range <>) of boolean;
  type VitalBoolArrayPT is access VitalBoolArrayT;
  type VitalLogicArrayPT is access std_logic_vector;

  type VitalTimingDataType is record
    NotFirstFlag : boolean;
    RefLast : X01;
    RefTime : time;
    HoldEn : boolean;
    TestLast : std_ulogic;
    TestTime : time;
    SetupEn : boolean;
    TestLastA : VitalLogicArrayPT;
    TestTimeA : VitalTimeArrayPT;
    HoldEnA : VitalBoolArrayPT;
    SetupEnA : VitalBoolArrayPT;
  end record;

  function VitalTimingDataInit return VitalTimingDataType;

  type VitalPeriodDataType is record
    Last : X01;
    Rise : time;
    Fall : time;
    NotFirstFlag : boolean;
  end record;
  constant VitalPeriodDataInit : VitalPeriodDataType := ('X', 0 ns, 0 ns, false);

  -- How a path delay treats a new value that comes while another one is pending.
  type VitalGlitchKindType is (OnEvent, OnDetect, VitalInertial, VitalTransport);

  type VitalGlitchDataType is record
    SchedTime : time;
    GlitchTime : time;
    SchedValue : std_ulogic;
    LastValue : std_ulogic;
  end record;
  type VitalGlitchDataArrayType is array (natural range <>) of VitalGlitchDataType;

  -- One path to an output: how long ago its input changed ('LAST_EVENT of the input),
  -- its delay and whether it is enabled.
  type VitalPathType is record
    InputChangeTime : time;
    PathDelay : VitalDelayType;
    PathCondition : boolean;
  end record;
  type VitalPath01Type is record
    InputChangeTime : time;
    PathDelay : VitalDelayType01;
    PathCondition : boolean;
  end record;
  type VitalPath01ZType is record
    InputChangeTime : time;
    PathDelay : VitalDelayType01Z;
    PathCondition : boolean;
  end record;

  type VitalPathArrayType is array (natural range <>) of VitalPathType;
  type VitalPathArray01Type is array (natural range <>) of VitalPath01Type;
  type VitalPathArray01ZType is array (natural range <>) of VitalPath01ZType;

  -- The symbols of truth and state tables; the first sixteen are edges.
  type VitalTableSymbolType is (
    '/',  -- 0 -> 1
    '\',  -- 1 -> 0
    'P',  -- any edge to 1
    'N',  -- any edge to 0
    'r',  -- 0 -> X
    'f',  -- 1 -> X
    'p',  -- any edge from 0
    'n',  -- any edge from 1
    'R',  -- any rising edge
    'F',  -- any falling edge
    '^',  -- X -> 1
    'v',  -- X -> 0
    'E',  -- any edge from X
    'A',  -- a rising edge to or from X
    'D',  -- a falling edge to or from X
    '*',  -- any edge
    'X',  -- unknown level
    '0',  -- low level
    '1',  -- high level
    '-',  -- any level
    'B',  -- 0 or 1
    'Z',  -- high impedance
    'S'   -- steady value
  );

  subtype VitalEdgeSymbolType is VitalTableSymbolType range '/' to '*';

  -- ---------------------------------------------------------------------------------------
  -- Delay values

  -- A delay of every transition of VitalDelayType01Z.
  function VitalExtendToFillDelay (constant Delay : in VitalDelayType) return VitalDelayType01Z;
  function VitalExtendToFillDelay (constant Delay : in VitalDelayType01) return VitalDelayType01Z;
  function VitalExtendToFillDelay (constant Delay : in VitalDelayType01Z) return VitalDelayType01Z;

  -- The delay of the transition from OldVal to NewVal.
  function VitalCalcDelay (constant NewVal : in std_ulogic := 'X';
                           constant OldVal : in std_ulogic := 'X';
                           constant Delay : in VitalDelayType) return VitalDelayType;
  function VitalCalcDelay (constant NewVal : in std_ulogic := 'X';
                           constant OldVal : in std_ulogic := 'X';
                           constant Delay : in VitalDelayType01) return VitalDelayType;
  function VitalCalcDelay (constant NewVal : in std_ulogic := 'X';
                           constant OldVal : in std_ulogic := 'X';
                           constant Delay : in VitalDelayType01Z) return VitalDelayType;

  -- ---------------------------------------------------------------------------------------
  -- Path delay: OutTemp scheduled on OutSignal after the delay of the path whose input
  -- changed last, with glitch handling by Mode.

  procedure VitalPathDelay (signal OutSignal : out std_logic;
                            variable GlitchData : inout VitalGlitchDataType;
                            constant OutSignalName : in string;
                            constant OutTemp : in std_logic;
                            constant Paths : in VitalPathArrayType;
                            constant DefaultDelay : in VitalDelayType := VitalZeroDelay;
                            constant Mode : in VitalGlitchKindType := OnEvent;
                            constant XOn : in boolean := true;
                            constant MsgOn : in boolean := true;
                            constant MsgSeverity : in severity_level := warning);

  procedure VitalPathDelay01 (signal OutSignal : out std_logic;
                              variable GlitchData : inout VitalGlitchDataType;
                              constant OutSignalName : in string;
                              constant OutTemp : in std_logic;
                              constant Paths : in VitalPathArray01Type;
                              constant DefaultDelay : in VitalDelayType01 := VitalZeroDelay01;
                              constant Mode : in VitalGlitchKindType := OnEvent;
                              constant XOn : in boolean := true;
                              constant MsgOn : in boolean := true;
                              constant MsgSeverity : in severity_level := warning);

  procedure VitalPathDelay01Z (signal OutSignal : out std_logic;
                               variable GlitchData : inout VitalGlitchDataType;
                               constant OutSignalName : in string;
                               constant OutTemp : in std_logic;
                               constant Paths : in VitalPathArray01ZType;
                               constant DefaultDelay : in VitalDelayType01Z := VitalZeroDelay01Z;
                               constant Mode : in VitalGlitchKindType := OnEvent;
                               constant XOn : in boolean := true;
                               constant MsgOn : in boolean := true;
                               constant MsgSeverity : in severity_level := warning;
                               constant OutputMap : in VitalOutputMapType :=
                                 VitalDefaultOutputMap);

  -- ---------------------------------------------------------------------------------------
  -- Interconnect delay of an input port: InSig on OutSig after the wire delay (transport).

  procedure VitalWireDelay (signal OutSig : out std_ulogic;
                            signal InSig : in std_ulogic;
                            constant twire : in VitalDelayType);
  procedure VitalWireDelay (signal OutSig : out std_ulogic;
                            signal InSig : in std_ulogic;
                            constant twire : in VitalDelayType01);
  procedure VitalWireDelay (signal OutSig : out std_ulogic;
                            signal InSig : in std_ulogic;
                            constant twire : in VitalDelayType01Z);

  procedure VitalSignalDelay (signal OutSig : out std_ulogic;
                              signal InSig : in std_ulogic;
                              constant dly : in time);

  -- ---------------------------------------------------------------------------------------
  -- Timing checks: Violation is 'X' when XOn and the check fails; a message is reported
  -- when MsgOn.

  procedure VitalSetupHoldCheck (variable Violation : out X01;
                                 variable TimingData : inout VitalTimingDataType;
                                 signal TestSignal : in std_ulogic;
                                 constant TestSignalName : in string := "";
                                 constant TestDelay : in time := 0 ns;
                                 signal RefSignal : in std_ulogic;
                                 constant RefSignalName : in string := "";
                                 constant RefDelay : in time := 0 ns;
                                 constant SetupHigh : in time := 0 ns;
                                 constant SetupLow : in time := 0 ns;
                                 constant HoldHigh : in time := 0 ns;
                                 constant HoldLow : in time := 0 ns;
                                 constant CheckEnabled : in boolean := true;
                                 constant RefTransition : in VitalEdgeSymbolType;
                                 constant HeaderMsg : in string := " ";
                                 constant XOn : in boolean := true;
                                 constant MsgOn : in boolean := true;
                                 constant MsgSeverity : in severity_level := warning);

  procedure VitalSetupHoldCheck (variable Violation : out X01;
                                 variable TimingData : inout VitalTimingDataType;
                                 signal TestSignal : in std_logic_vector;
                                 constant TestSignalName : in string := "";
                                 constant TestDelay : in time := 0 ns;
                                 signal RefSignal : in std_ulogic;
                                 constant RefSignalName : in string := "";
                                 constant RefDelay : in time := 0 ns;
                                 constant SetupHigh : in time := 0 ns;
                                 constant SetupLow : in time := 0 ns;
                                 constant HoldHigh : in time := 0 ns;
                                 constant HoldLow : in time := 0 ns;
                                 constant CheckEnabled : in boolean := true;
                                 constant RefTransition : in VitalEdgeSymbolType;
                                 constant HeaderMsg : in string := " ";
                                 constant XOn : in boolean := true;
                                 constant MsgOn : in boolean := true;
                                 constant MsgSeverity : in severity_level := warning);

  procedure VitalRecoveryRemovalCheck (variable Violation : out X01;
                                       variable TimingData : inout VitalTimingDataType;
                                       signal TestSignal : in std_ulogic;
                                       constant TestSignalName : in string := "";
                                       constant TestDelay : in time := 0 ns;
                                       signal RefSignal : in std_ulogic;
                                       constant RefSignalName : in string := "";
                                       constant RefDelay : in time := 0 ns;
                                       constant Recovery : in time := 0 ns;
                                       constant Removal : in time := 0 ns;
                                       constant ActiveLow : in boolean := true;
                                       constant CheckEnabled : in boolean := true;
                                       constant RefTransition : in VitalEdgeSymbolType;
                                       constant HeaderMsg : in string := " ";
                                       constant XOn : in boolean := true;
                                       constant MsgOn : in boolean := true;
                                       constant MsgSeverity : in severity_level := warning);

  procedure VitalPeriodPulseCheck (variable Violation : out X01;
                                   variable PeriodData : inout VitalPeriodDataType;
                                   signal TestSignal : in std_ulogic;
                                   constant TestSignalName : in string := "";
                                   constant TestDelay : in time := 0 ns;
                                   constant Period : in time := 0 ns;
                                   constant PulseWidthHigh : in time := 0 ns;
                                   constant PulseWidthLow : in time := 0 ns;
                                   constant CheckEnabled : in boolean := true;
                                   constant HeaderMsg : in string := " ";
                                   constant XOn : in boolean := true;
                                   constant MsgOn : in boolean := true;
                                   constant MsgSeverity : in severity_level := warning);

  -- BEGIN acceleration ids
  attribute \@#\ of VitalTimingDataInit [return vitaltimingdatatype] : function is 16#0002_0011#;
  attribute \@#\ of VitalExtendToFillDelay [time return vitaldelaytype01z] : function is 16#0002_0000#;
  attribute \@#\ of VitalExtendToFillDelay [vitaldelaytype01 return vitaldelaytype01z] : function is 16#0002_0001#;
  attribute \@#\ of VitalExtendToFillDelay [vitaldelaytype01z return vitaldelaytype01z] : function is 16#0002_0002#;
  attribute \@#\ of VitalCalcDelay [std_ulogic, std_ulogic, time return time] : function is 16#0002_0003#;
  attribute \@#\ of VitalCalcDelay [std_ulogic, std_ulogic, vitaldelaytype01 return time] : function is 16#0002_0004#;
  attribute \@#\ of VitalCalcDelay [std_ulogic, std_ulogic, vitaldelaytype01z return time] : function is 16#0002_0005#;
  attribute \@#\ of VitalPathDelay [std_ulogic, vitalglitchdatatype, string, std_ulogic, vitalpatharraytype, time, vitalglitchkindtype, boolean, boolean, severity_level] : procedure is 16#0002_0009#;
  attribute \@#\ of VitalPathDelay01 [std_ulogic, vitalglitchdatatype, string, std_ulogic, vitalpatharray01type, vitaldelaytype01, vitalglitchkindtype, boolean, boolean, severity_level] : procedure is 16#0002_000A#;
  attribute \@#\ of VitalPathDelay01Z [std_ulogic, vitalglitchdatatype, string, std_ulogic, vitalpatharray01ztype, vitaldelaytype01z, vitalglitchkindtype, boolean, boolean, severity_level, vitaloutputmaptype] : procedure is 16#0002_000B#;
  attribute \@#\ of VitalWireDelay [std_ulogic, std_ulogic, time] : procedure is 16#0002_0006#;
  attribute \@#\ of VitalWireDelay [std_ulogic, std_ulogic, vitaldelaytype01] : procedure is 16#0002_0007#;
  attribute \@#\ of VitalWireDelay [std_ulogic, std_ulogic, vitaldelaytype01z] : procedure is 16#0002_0008#;
  attribute \@#\ of VitalSignalDelay [std_ulogic, std_ulogic, time] : procedure is 16#0002_000C#;
  attribute \@#\ of VitalSetupHoldCheck [std_ulogic, vitaltimingdatatype, std_ulogic, string, time, std_ulogic, string, time, time, time, time, time, boolean, vitaltablesymboltype, string, boolean, boolean, severity_level] : procedure is 16#0002_000D#;
  attribute \@#\ of VitalSetupHoldCheck [std_ulogic, vitaltimingdatatype, std_logic_vector, string, time, std_ulogic, string, time, time, time, time, time, boolean, vitaltablesymboltype, string, boolean, boolean, severity_level] : procedure is 16#0002_000E#;
  attribute \@#\ of VitalRecoveryRemovalCheck [std_ulogic, vitaltimingdatatype, std_ulogic, string, time, std_ulogic, string, time, time, time, boolean, boolean, vitaltablesymboltype, string, boolean, boolean, severity_level] : procedure is 16#0002_000F#;
  attribute \@#\ of VitalPeriodPulseCheck [std_ulogic, vitalperioddatatype, std_ulogic, string, time, time, time, time, boolean, string, boolean, boolean, severity_level] : procedure is 16#0002_0010#;
  -- END acceleration ids

end vital_timing;

package body vital_timing is

  -- ---------------------------------------------------------------------------------------
  -- Message texts

  constant LogicChars : string(1 to 9) := "UX01ZWLH-";

  function ValueChar (v : std_ulogic) return character is
  begin
    return LogicChars(std_ulogic'pos(v) + 1);
  end;

  function DigitChar (d : integer) return character is
  begin
    return character'val(character'pos('0') + d);
  end;

  -- The exact decimal image of t in unit (a power of ten of the resolution), a blank and
  -- the unit's name: 1.5 ns, -3 ns, 0.001 ns.
  function ImageIn (t : time; unit : time; name : string) return string is
    variable text : string(1 to 48);
    variable n : natural := 0;
    variable m : time;
    variable p, w : time;
    variable d : integer;
  begin
    if t < 0 ns then
      n := 1;
      text(1) := '-';
      if t = time'low then
        m := time'high;
      else
        m := -t;
      end if;
    else
      m := t;
    end if;
    p := unit;
    while p <= m / 10 loop
      p := p * 10;
    end loop;
    loop
      d := m / p;
      n := n + 1;
      text(n) := DigitChar(d);
      m := m - p * d;
      exit when p = unit;
      p := p / 10;
    end loop;
    if m > 0 ns then
      n := n + 1;
      text(n) := '.';
      w := unit / 10;
      while m > 0 ns and w > 0 ns loop
        d := m / w;
        if d > 9 then
          d := 9;
        end if;
        n := n + 1;
        text(n) := DigitChar(d);
        m := m - w * d;
        w := w / 10;
      end loop;
    end if;
    return text(1 to n) & " " & name;
  end;

  -- Times in messages are written in ns, or in the resolution's unit when it is coarser.
  function TimeText (t : time) return string is
  begin
    if 1 ns /= 0 ns then
      return ImageIn(t, 1 ns, "ns");
    elsif 1 us /= 0 ns then
      return ImageIn(t, 1 us, "us");
    elsif 1 ms /= 0 ns then
      return ImageIn(t, 1 ms, "ms");
    end if;
    return ImageIn(t, 1 sec, "sec");
  end;

  -- ---------------------------------------------------------------------------------------
  -- Delay values

  function Maximum (a, b : time) return time is
  begin
    if a > b then
      return a;
    end if;
    return b;
  end;

  function Minimum (a, b : time) return time is
  begin
    if a < b then
      return a;
    end if;
    return b;
  end;

  function VitalExtendToFillDelay (constant Delay : in VitalDelayType) return VitalDelayType01Z is
  begin
    return (others => Delay);
  end;

  function VitalExtendToFillDelay (constant Delay : in VitalDelayType01) return VitalDelayType01Z is
  begin
    return (Delay(tr01), Delay(tr10), Delay(tr01), Delay(tr01), Delay(tr10), Delay(tr10));
  end;

  function VitalExtendToFillDelay (constant Delay : in VitalDelayType01Z) return VitalDelayType01Z is
  begin
    return Delay;
  end;

  function VitalCalcDelay (constant NewVal : in std_ulogic := 'X';
                           constant OldVal : in std_ulogic := 'X';
                           constant Delay : in VitalDelayType) return VitalDelayType is
  begin
    return Delay;
  end;

  -- By the new value; towards Z or an unknown value by the old one.
  function VitalCalcDelay (constant NewVal : in std_ulogic := 'X';
                           constant OldVal : in std_ulogic := 'X';
                           constant Delay : in VitalDelayType01) return VitalDelayType is
  begin
    case NewVal is
      when '0' | 'L' =>
        return Delay(tr10);
      when '1' | 'H' =>
        return Delay(tr01);
      when 'Z' =>
        case OldVal is
          when '0' | 'L' => return Delay(tr01);
          when '1' | 'H' => return Delay(tr10);
          when others => return Maximum(Delay(tr01), Delay(tr10));
        end case;
      when others =>
        case OldVal is
          when '0' | 'L' => return Delay(tr01);
          when '1' | 'H' => return Delay(tr10);
          when 'Z' => return Minimum(Delay(tr01), Delay(tr10));
          when others => return Maximum(Delay(tr01), Delay(tr10));
        end case;
    end case;
  end;

  -- By the old value, then the new one; unknown values take the bounds of the
  -- transitions they may stand for.
  function VitalCalcDelay (constant NewVal : in std_ulogic := 'X';
                           constant OldVal : in std_ulogic := 'X';
                           constant Delay : in VitalDelayType01Z) return VitalDelayType is
  begin
    case OldVal is
      when '0' | 'L' =>
        case NewVal is
          when '0' | 'L' => return Delay(tr10);
          when '1' | 'H' => return Delay(tr01);
          when 'Z' => return Delay(tr0z);
          when others => return Minimum(Delay(tr01), Delay(tr0z));
        end case;
      when '1' | 'H' =>
        case NewVal is
          when '0' | 'L' => return Delay(tr10);
          when '1' | 'H' => return Delay(tr01);
          when 'Z' => return Delay(tr1z);
          when others => return Minimum(Delay(tr10), Delay(tr1z));
        end case;
      when 'Z' =>
        case NewVal is
          when '0' | 'L' => return Delay(trz0);
          when '1' | 'H' => return Delay(trz1);
          when 'Z' => return Maximum(Delay(tr0z), Delay(tr1z));
          when others => return Minimum(Delay(trz0), Delay(trz1));
        end case;
      when others =>
        case NewVal is
          when '0' | 'L' => return Maximum(Delay(tr10), Delay(trz0));
          when '1' | 'H' => return Maximum(Delay(tr01), Delay(trz1));
          when 'Z' => return Maximum(Delay(tr0z), Delay(tr1z));
          when others => return Maximum(Delay(tr01), Delay(tr10));
        end case;
    end case;
  end;

  -- ---------------------------------------------------------------------------------------
  -- Path delay

  -- The propagation delay from the paths: among the enabled paths whose input changed
  -- last (the smallest age), the smallest delay; the default delay when no path is
  -- enabled or the last change is older than that delay; else what is left of it.
  procedure ChooseDelay (variable PropDelay : inout time; variable InputAge : inout time;
                         constant Age : in time; constant Delay : in time) is
  begin
    if Age < InputAge then
      PropDelay := Delay;
    elsif Delay < PropDelay then
      PropDelay := Delay;
    end if;
    InputAge := Age;
  end;

  function Remaining (PropDelay, InputAge, DefaultDelay : time) return time is
  begin
    if PropDelay = time'high or InputAge > PropDelay then
      return DefaultDelay;
    end if;
    return PropDelay - InputAge;
  end;

  function SelectDelay (Paths : VitalPathArrayType; DefaultDelay : time) return time is
    variable PropDelay, InputAge : time := time'high;
  begin
    for i in Paths'range loop
      if Paths(i).PathCondition and Paths(i).InputChangeTime <= InputAge then
        ChooseDelay(PropDelay, InputAge, Paths(i).InputChangeTime, Paths(i).PathDelay);
      end if;
    end loop;
    return Remaining(PropDelay, InputAge, DefaultDelay);
  end;

  function SelectDelay (Paths : VitalPathArray01Type; DefaultDelay : VitalDelayType01;
                        NewVal, OldVal : std_ulogic) return time is
    variable PropDelay, InputAge : time := time'high;
  begin
    for i in Paths'range loop
      if Paths(i).PathCondition and Paths(i).InputChangeTime <= InputAge then
        ChooseDelay(PropDelay, InputAge, Paths(i).InputChangeTime,
                    VitalCalcDelay(NewVal, OldVal, Paths(i).PathDelay));
      end if;
    end loop;
    return Remaining(PropDelay, InputAge, VitalCalcDelay(NewVal, OldVal, DefaultDelay));
  end;

  function SelectDelay (Paths : VitalPathArray01ZType; DefaultDelay : VitalDelayType01Z;
                        NewVal, OldVal : std_ulogic) return time is
    variable PropDelay, InputAge : time := time'high;
  begin
    for i in Paths'range loop
      if Paths(i).PathCondition and Paths(i).InputChangeTime <= InputAge then
        ChooseDelay(PropDelay, InputAge, Paths(i).InputChangeTime,
                    VitalCalcDelay(NewVal, OldVal, Paths(i).PathDelay));
      end if;
    end loop;
    return Remaining(PropDelay, InputAge, VitalCalcDelay(NewVal, OldVal, DefaultDelay));
  end;

  procedure ReportGlitch (constant Routine : in string; constant OutSignalName : in string;
                          constant PreemptedTime : in time; constant PreemptedValue : in std_ulogic;
                          constant NewTime : in time; constant NewValue : in std_ulogic;
                          constant MsgSeverity : in severity_level) is
  begin
    -- A value preempted from beyond the new one: this edition reports nothing.
    if PreemptedTime > NewTime then
      return;
    end if;
    assert false
      report Routine & ": GLITCH Detected on port " & OutSignalName & " " &
             "; Preempted Future Value := " & ValueChar(PreemptedValue) & " @ " &
             TimeText(PreemptedTime) & "; Newly Scheduled Value := " & ValueChar(NewValue) &
             " @ " & TimeText(NewTime) & ";"
      severity MsgSeverity;
  end;

  -- NewValue on OutSignal after Delay while another value may be pending.
  procedure Glitch (signal OutSignal : out std_logic;
                    variable GlitchData : inout VitalGlitchDataType;
                    constant OutSignalName : in string;
                    constant Delay : in time;
                    constant NewValue : in std_ulogic;
                    constant Mode : in VitalGlitchKindType;
                    constant XOn : in boolean;
                    constant MsgOn : in boolean;
                    constant MsgSeverity : in severity_level) is
    variable D : time := Delay;
    variable T : time := NOW + Delay;
  begin
    if Delay < 0 ns then
      assert NewValue = GlitchData.SchedValue
        report "VitalGlitch: Negative delay. New output value not scheduled. Output signal is: " &
               OutSignalName
        severity warning;
      return;
    end if;
    if Mode = VitalInertial then
      OutSignal <= NewValue after D;
    elsif Mode = VitalTransport then
      OutSignal <= transport NewValue after D;
    elsif GlitchData.SchedTime <= NOW then
      -- Nothing pending.
      if NewValue = GlitchData.SchedValue then
        return;
      end if;
      GlitchData.GlitchTime := T;
      OutSignal <= NewValue after D;
    elsif T <= GlitchData.GlitchTime and T <= GlitchData.SchedTime then
      -- The new value comes no later than the pending one.
      GlitchData.GlitchTime := T;
      OutSignal <= NewValue after D;
    elsif GlitchData.GlitchTime <= NOW then
      if NewValue = GlitchData.SchedValue then
        D := Minimum(Delay, GlitchData.SchedTime - NOW);
        T := NOW + D;
      end if;
      OutSignal <= NewValue after D;
    elsif NewValue = GlitchData.SchedValue and
          GlitchData.SchedTime = GlitchData.GlitchTime then
      D := Minimum(Delay, GlitchData.SchedTime - NOW);
      T := NOW + D;
      GlitchData.GlitchTime := T;
      OutSignal <= NewValue after D;
    else
      -- A glitch.
      if MsgOn then
        ReportGlitch("VitalGlitch", OutSignalName, GlitchData.GlitchTime,
                     GlitchData.SchedValue, T, NewValue, MsgSeverity);
      end if;
      if Mode = OnEvent then
        GlitchData.GlitchTime := NOW;
      end if;
      if XOn then
        OutSignal <= 'X' after GlitchData.GlitchTime - NOW;
        OutSignal <= transport NewValue after D;
      else
        OutSignal <= NewValue after D;
      end if;
    end if;
    GlitchData.SchedValue := NewValue;
    GlitchData.SchedTime := T;
  end;

  -- The common part of the path delays: V scheduled after the selected delay D.
  procedure ScheduleOutput (signal OutSignal : out std_logic;
                            variable GlitchData : inout VitalGlitchDataType;
                            constant OutSignalName : in string;
                            constant V : in std_ulogic;
                            constant D : in time;
                            constant Idle : in boolean;
                            constant Mode : in VitalGlitchKindType;
                            constant XOn : in boolean;
                            constant MsgOn : in boolean;
                            constant MsgSeverity : in severity_level) is
  begin
    GlitchData.LastValue := V;
    if D < 0 ns then
      Glitch(OutSignal, GlitchData, OutSignalName, D, V, Mode, XOn, MsgOn, MsgSeverity);
      return;
    end if;
    if Idle and D = 0 ns then
      OutSignal <= V;
    elsif Mode = VitalTransport then
      OutSignal <= transport V after D;
    elsif Idle or Mode = VitalInertial then
      OutSignal <= V after D;
    else
      Glitch(OutSignal, GlitchData, OutSignalName, D, V, Mode, XOn, MsgOn, MsgSeverity);
      return;
    end if;
    GlitchData.SchedTime := NOW + D;
    GlitchData.GlitchTime := NOW + D;
    GlitchData.SchedValue := V;
  end;

  -- Whether the new value needs scheduling, and whether the output is idle (nothing else
  -- pending).
  procedure Classify (constant V : in std_ulogic; constant GlitchData : in VitalGlitchDataType;
                      variable Needed : out boolean; variable Idle : out boolean) is
  begin
    Idle := GlitchData.SchedTime <= NOW;
    Needed := not (V = GlitchData.SchedValue and GlitchData.SchedTime <= NOW);
    if V = GlitchData.SchedValue then
      Idle := false;
    end if;
  end;

  procedure VitalPathDelay (signal OutSignal : out std_logic;
                            variable GlitchData : inout VitalGlitchDataType;
                            constant OutSignalName : in string;
                            constant OutTemp : in std_logic;
                            constant Paths : in VitalPathArrayType;
                            constant DefaultDelay : in VitalDelayType := VitalZeroDelay;
                            constant Mode : in VitalGlitchKindType := OnEvent;
                            constant XOn : in boolean := true;
                            constant MsgOn : in boolean := true;
                            constant MsgSeverity : in severity_level := warning) is
    variable Needed, Idle : boolean;
  begin
    Classify(OutTemp, GlitchData, Needed, Idle);
    if Needed then
      ScheduleOutput(OutSignal, GlitchData, OutSignalName, OutTemp,
                     SelectDelay(Paths, DefaultDelay), Idle, Mode, XOn, MsgOn, MsgSeverity);
    end if;
  end;

  procedure VitalPathDelay01 (signal OutSignal : out std_logic;
                              variable GlitchData : inout VitalGlitchDataType;
                              constant OutSignalName : in string;
                              constant OutTemp : in std_logic;
                              constant Paths : in VitalPathArray01Type;
                              constant DefaultDelay : in VitalDelayType01 := VitalZeroDelay01;
                              constant Mode : in VitalGlitchKindType := OnEvent;
                              constant XOn : in boolean := true;
                              constant MsgOn : in boolean := true;
                              constant MsgSeverity : in severity_level := warning) is
    variable Needed, Idle : boolean;
  begin
    Classify(OutTemp, GlitchData, Needed, Idle);
    if Needed then
      ScheduleOutput(OutSignal, GlitchData, OutSignalName, OutTemp,
                     SelectDelay(Paths, DefaultDelay, OutTemp, GlitchData.LastValue), Idle,
                     Mode, XOn, MsgOn, MsgSeverity);
    end if;
  end;

  procedure VitalPathDelay01Z (signal OutSignal : out std_logic;
                               variable GlitchData : inout VitalGlitchDataType;
                               constant OutSignalName : in string;
                               constant OutTemp : in std_logic;
                               constant Paths : in VitalPathArray01ZType;
                               constant DefaultDelay : in VitalDelayType01Z := VitalZeroDelay01Z;
                               constant Mode : in VitalGlitchKindType := OnEvent;
                               constant XOn : in boolean := true;
                               constant MsgOn : in boolean := true;
                               constant MsgSeverity : in severity_level := warning;
                               constant OutputMap : in VitalOutputMapType :=
                                 VitalDefaultOutputMap) is
    variable Needed, Idle : boolean;
    constant V : std_ulogic := OutputMap(OutTemp);
  begin
    Classify(V, GlitchData, Needed, Idle);
    if Needed then
      ScheduleOutput(OutSignal, GlitchData, OutSignalName, V,
                     SelectDelay(Paths, DefaultDelay, OutTemp, GlitchData.LastValue), Idle,
                     Mode, XOn, MsgOn, MsgSeverity);
    end if;
  end;

  -- ---------------------------------------------------------------------------------------
  -- Wire and signal delay

  procedure VitalWireDelay (signal OutSig : out std_ulogic;
                            signal InSig : in std_ulogic;
                            constant twire : in VitalDelayType) is
  begin
    OutSig <= transport InSig after twire;
  end;

  procedure VitalWireDelay (signal OutSig : out std_ulogic;
                            signal InSig : in std_ulogic;
                            constant twire : in VitalDelayType01) is
  begin
    OutSig <= transport InSig after VitalCalcDelay(InSig, InSig'last_value, twire);
  end;

  procedure VitalWireDelay (signal OutSig : out std_ulogic;
                            signal InSig : in std_ulogic;
                            constant twire : in VitalDelayType01Z) is
  begin
    OutSig <= transport InSig after VitalCalcDelay(InSig, InSig'last_value, twire);
  end;

  procedure VitalSignalDelay (signal OutSig : out std_ulogic;
                              signal InSig : in std_ulogic;
                              constant dly : in time) is
  begin
    OutSig <= transport InSig after dly;
  end;

  -- ---------------------------------------------------------------------------------------
  -- Timing checks

  type CheckKindType is (KindSetup, KindHold, KindRecovery, KindRemoval, KindPulseWidth, KindPeriod);

  type CheckInfoType is record
    Violation : boolean;
    CheckKind : CheckKindType;
    State : X01;
    ObsTime : time;
    ExpTime : time;
    DetTime : time;
  end record;

  function NoViolation return CheckInfoType is
  begin
    return (false, KindSetup, 'X', time'low, time'low, time'low);
  end;

  -- Whether the change from Was to Becomes is an edge of the symbol.
  function EdgeMatches (Was, Becomes : X01; Symbol : VitalEdgeSymbolType) return boolean is
  begin
    if Was = Becomes then
      return false;
    end if;
    case Symbol is
      when '/' => return Was = '0' and Becomes = '1';
      when '\' => return Was = '1' and Becomes = '0';
      when 'P' => return Becomes = '1';
      when 'N' => return Becomes = '0';
      when 'r' => return Was = '0' and Becomes = 'X';
      when 'f' => return Was = '1' and Becomes = 'X';
      when 'p' => return Was = '0';
      when 'n' => return Was = '1';
      when 'R' => return Becomes = '1' or (Was = '0' and Becomes = 'X');
      when 'F' => return Becomes = '0' or (Was = '1' and Becomes = 'X');
      when '^' => return Was = 'X' and Becomes = '1';
      when 'v' => return Was = 'X' and Becomes = '0';
      when 'E' => return Was = 'X';
      when 'A' => return (Was = 'X' and Becomes = '1') or (Was = '0' and Becomes = 'X');
      when 'D' => return (Was = 'X' and Becomes = '0') or (Was = '1' and Becomes = 'X');
      when '*' => return true;
    end case;
  end;

  function KindText (Kind : CheckKindType) return string is
  begin
    case Kind is
      when KindSetup => return " SETUP ";
      when KindHold => return " HOLD ";
      when KindRecovery => return " RECOVERY ";
      when KindRemoval => return " REMOVAL ";
      when KindPulseWidth => return " PULSE WIDTH ";
      when KindPeriod => return " PERIOD ";
    end case;
  end;

  function StateText (State : X01) return string is
  begin
    case State is
      when '0' => return " Low";
      when '1' => return "High";
      when others => return " X ";
    end case;
  end;

  procedure ReportViolation (constant TestSignalName : in string;
                             constant RefSignalName : in string;
                             constant HeaderMsg : in string;
                             constant Info : in CheckInfoType;
                             constant MsgSeverity : in severity_level;
                             constant Suffix : in string) is
  begin
    if RefSignalName'length = 0 then
      assert false
        report HeaderMsg & KindText(Info.CheckKind) & StateText(Info.State) & " VIOLATION ON " &
               TestSignalName & Suffix & ";" & LF & "  Expected := " & TimeText(Info.ExpTime) &
               "; Observed := " & TimeText(Info.ObsTime) & "; At : " & TimeText(Info.DetTime)
        severity MsgSeverity;
    else
      assert false
        report HeaderMsg & KindText(Info.CheckKind) & StateText(Info.State) & " VIOLATION ON " &
               TestSignalName & Suffix & " WITH RESPECT TO " & RefSignalName & ";" & LF &
               "  Expected := " & TimeText(Info.ExpTime) & "; Observed := " &
               TimeText(Info.ObsTime) & "; At : " & TimeText(Info.DetTime)
        severity MsgSeverity;
    end if;
  end;

  -- The sum, held at TIME'HIGH instead of overflowing.
  function SaturatedSum (a, b : time) return time is
  begin
    if b > 0 ns and a > time'high - b then
      return time'high;
    end if;
    return a + b;
  end;

  -- The separation of the test value's last change (TestTime) and the reference edge
  -- (RefTime) against the limits SH, SL (setup, by the test value) and HH, HL (hold). A
  -- violation found with MsgOn gets the times it is reported with, biased by the delays
  -- of the two signals inside the model.
  procedure InternalTimingCheck (constant TestValue : in X01;
                                 constant RefEdge : in boolean;
                                 constant TestEvent : in boolean;
                                 variable SetupEn : inout boolean;
                                 variable HoldEn : inout boolean;
                                 constant RefTime : in time;
                                 constant TestTime : in time;
                                 constant SH, SL, HH, HL : in time;
                                 constant TestDelay, RefDelay : in time;
                                 constant MsgOn : in boolean;
                                 variable Info : inout CheckInfoType) is
    variable TD, RD, Bias : time;
  begin
    if RefEdge then
      if not SetupEn then
        return;
      end if;
      Info.ObsTime := RefTime - TestTime;
      Info.State := TestValue;
      case TestValue is
        when '0' => Info.ExpTime := SL;
        when '1' => Info.ExpTime := SH;
        when others => Info.ExpTime := Maximum(SH, SL);
      end case;
      Info.Violation := Info.ObsTime < Info.ExpTime;
      SetupEn := false;
    elsif TestEvent then
      if not HoldEn then
        return;
      end if;
      Info.ObsTime := TestTime - RefTime;
      Info.State := TestValue;
      case TestValue is
        when '0' => Info.ExpTime := HH;
        when '1' => Info.ExpTime := HL;
        when others => Info.ExpTime := Maximum(HH, HL);
      end case;
      Info.Violation := Info.ObsTime < Info.ExpTime;
      HoldEn := not Info.Violation;
    else
      return;
    end if;
    if not (Info.Violation and MsgOn) then
      return;
    end if;
    TD := Maximum(TestDelay, 0 ns);
    RD := Maximum(RefDelay, 0 ns);
    Bias := TD - RD;
    if TestTime - RefTime <= Bias then
      Info.CheckKind := KindSetup;
      Info.ObsTime := SaturatedSum(Info.ObsTime, Bias);
      Info.ExpTime := SaturatedSum(Info.ExpTime, Bias);
      Info.DetTime := RefTime - RD;
    else
      Info.CheckKind := KindHold;
      Info.ObsTime := Info.ObsTime - Bias;
      if Info.ExpTime >= 0 ns then
        Info.ExpTime := Info.ExpTime - Bias;
      end if;
      Info.DetTime := TestTime - TD;
    end if;
  end;

  -- The index of the element at position i (0 from the left) of a vector.
  function IndexOf (Left : integer; Ascending : boolean; i : natural) return integer is
  begin
    if Ascending then
      return Left + i;
    end if;
    return Left - i;
  end;

  -- Every element of the vector changed at the time of the last change.
  function ChangedAtOnce (Times : VitalTimeArrayT; Last : time) return boolean is
  begin
    for i in Times'range loop
      if Times(i) /= Last then
        return false;
      end if;
    end loop;
    return true;
  end;

  function VitalTimingDataInit return VitalTimingDataType is
  begin
    return (NotFirstFlag => false, RefLast => 'X', RefTime => 0 ns, HoldEn => false,
            TestLast => 'X', TestTime => 0 ns, SetupEn => false, TestLastA => null,
            TestTimeA => null, HoldEnA => null, SetupEnA => null);
  end;

  -- The reference edge and the test change of this call, with the state they move.
  procedure TrackScalar (variable TimingData : inout VitalTimingDataType;
                         constant TestValue : in std_ulogic;
                         constant RefValue : in std_ulogic;
                         constant RefTransition : in VitalEdgeSymbolType;
                         variable RefEdge : out boolean;
                         variable TestEvent : out boolean) is
    variable Edge, Event : boolean;
  begin
    if not TimingData.NotFirstFlag then
      TimingData.TestLast := To_X01(TestValue);
      TimingData.RefLast := To_X01(RefValue);
      TimingData.NotFirstFlag := true;
    end if;
    Edge := EdgeMatches(TimingData.RefLast, To_X01(RefValue), RefTransition);
    TimingData.RefLast := To_X01(RefValue);
    if Edge then
      TimingData.RefTime := NOW;
      TimingData.HoldEn := true;
    end if;
    Event := TimingData.TestLast /= To_X01Z(TestValue);
    if Event then
      TimingData.TestLast := To_X01Z(TestValue);
      TimingData.TestTime := NOW;
      TimingData.SetupEn := true;
    end if;
    RefEdge := Edge;
    TestEvent := Event;
  end;

  procedure VitalSetupHoldCheck (variable Violation : out X01;
                                 variable TimingData : inout VitalTimingDataType;
                                 signal TestSignal : in std_ulogic;
                                 constant TestSignalName : in string := "";
                                 constant TestDelay : in time := 0 ns;
                                 signal RefSignal : in std_ulogic;
                                 constant RefSignalName : in string := "";
                                 constant RefDelay : in time := 0 ns;
                                 constant SetupHigh : in time := 0 ns;
                                 constant SetupLow : in time := 0 ns;
                                 constant HoldHigh : in time := 0 ns;
                                 constant HoldLow : in time := 0 ns;
                                 constant CheckEnabled : in boolean := true;
                                 constant RefTransition : in VitalEdgeSymbolType;
                                 constant HeaderMsg : in string := " ";
                                 constant XOn : in boolean := true;
                                 constant MsgOn : in boolean := true;
                                 constant MsgSeverity : in severity_level := warning) is
    variable RefEdge, TestEvent : boolean;
    variable Info : CheckInfoType := NoViolation;
  begin
    TrackScalar(TimingData, TestSignal, RefSignal, RefTransition, RefEdge, TestEvent);
    Violation := '0';
    if not CheckEnabled then
      return;
    end if;
    InternalTimingCheck(To_X01(TestSignal), RefEdge, TestEvent, TimingData.SetupEn,
                        TimingData.HoldEn, TimingData.RefTime, TimingData.TestTime,
                        SetupHigh, SetupLow, HoldHigh, HoldLow, TestDelay, RefDelay, MsgOn, Info);
    if Info.Violation then
      if MsgOn then
        ReportViolation(TestSignalName, RefSignalName, HeaderMsg, Info, MsgSeverity, "");
      end if;
      if XOn then
        Violation := 'X';
      end if;
    end if;
  end;

  procedure VitalSetupHoldCheck (variable Violation : out X01;
                                 variable TimingData : inout VitalTimingDataType;
                                 signal TestSignal : in std_logic_vector;
                                 constant TestSignalName : in string := "";
                                 constant TestDelay : in time := 0 ns;
                                 signal RefSignal : in std_ulogic;
                                 constant RefSignalName : in string := "";
                                 constant RefDelay : in time := 0 ns;
                                 constant SetupHigh : in time := 0 ns;
                                 constant SetupLow : in time := 0 ns;
                                 constant HoldHigh : in time := 0 ns;
                                 constant HoldLow : in time := 0 ns;
                                 constant CheckEnabled : in boolean := true;
                                 constant RefTransition : in VitalEdgeSymbolType;
                                 constant HeaderMsg : in string := " ";
                                 constant XOn : in boolean := true;
                                 constant MsgOn : in boolean := true;
                                 constant MsgSeverity : in severity_level := warning) is
    constant Values : std_logic_vector(0 to TestSignal'length - 1) := TestSignal;
    variable Events : VitalBoolArrayT(0 to TestSignal'length - 1) := (others => false);
    variable RefEdge : boolean;
    variable Info : CheckInfoType;
    variable Reported, AllAtOnce : boolean := false;
    variable k : integer;
  begin
    if not TimingData.NotFirstFlag then
      TimingData.TestLastA := new std_logic_vector(TestSignal'range);
      TimingData.TestTimeA := new VitalTimeArrayT(TestSignal'range);
      TimingData.HoldEnA := new VitalBoolArrayT(TestSignal'range);
      TimingData.SetupEnA := new VitalBoolArrayT(TestSignal'range);
      for i in Values'range loop
        k := IndexOf(TestSignal'left, TestSignal'ascending, i);
        TimingData.TestLastA(k) := To_X01(Values(i));
        TimingData.TestTimeA(k) := time'low;
        TimingData.HoldEnA(k) := false;
        TimingData.SetupEnA(k) := false;
      end loop;
      TimingData.RefLast := To_X01(RefSignal);
      TimingData.NotFirstFlag := true;
    end if;
    RefEdge := EdgeMatches(TimingData.RefLast, To_X01(RefSignal), RefTransition);
    TimingData.RefLast := To_X01(RefSignal);
    if RefEdge then
      TimingData.RefTime := NOW;
      for i in Values'range loop
        TimingData.HoldEnA(IndexOf(TestSignal'left, TestSignal'ascending, i)) := true;
      end loop;
    end if;
    for i in Values'range loop
      k := IndexOf(TestSignal'left, TestSignal'ascending, i);
      if TimingData.TestLastA(k) /= To_X01Z(Values(i)) then
        TimingData.TestLastA(k) := To_X01Z(Values(i));
        Events(i) := true;
        TimingData.TestTimeA(k) := NOW;
        TimingData.SetupEnA(k) := true;
        TimingData.TestTime := NOW;
      end if;
    end loop;
    Violation := '0';
    if not CheckEnabled then
      return;
    end if;
    for i in Values'range loop
      k := IndexOf(TestSignal'left, TestSignal'ascending, i);
      Info := NoViolation;
      InternalTimingCheck(To_X01(Values(i)), RefEdge, Events(i), TimingData.SetupEnA(k),
                          TimingData.HoldEnA(k), TimingData.RefTime, TimingData.TestTimeA(k),
                          SetupHigh, SetupLow, HoldHigh, HoldLow, TestDelay, RefDelay, MsgOn,
                          Info);
      if Info.Violation then
        if MsgOn then
          -- Elements that all changed at once are reported once, for the first of them
          -- that violates.
          if not Reported then
            AllAtOnce := ChangedAtOnce(TimingData.TestTimeA.all, TimingData.TestTime);
            if AllAtOnce then
              ReportViolation(TestSignalName, RefSignalName, HeaderMsg, Info, MsgSeverity,
                              "(...)");
            end if;
          end if;
          if not AllAtOnce then
            ReportViolation(TestSignalName, RefSignalName, HeaderMsg, Info, MsgSeverity,
                            "(" & integer'image(i) & ")");
          end if;
          Reported := true;
        end if;
        if XOn then
          Violation := 'X';
        end if;
      end if;
    end loop;
  end;

  procedure VitalRecoveryRemovalCheck (variable Violation : out X01;
                                       variable TimingData : inout VitalTimingDataType;
                                       signal TestSignal : in std_ulogic;
                                       constant TestSignalName : in string := "";
                                       constant TestDelay : in time := 0 ns;
                                       signal RefSignal : in std_ulogic;
                                       constant RefSignalName : in string := "";
                                       constant RefDelay : in time := 0 ns;
                                       constant Recovery : in time := 0 ns;
                                       constant Removal : in time := 0 ns;
                                       constant ActiveLow : in boolean := true;
                                       constant CheckEnabled : in boolean := true;
                                       constant RefTransition : in VitalEdgeSymbolType;
                                       constant HeaderMsg : in string := " ";
                                       constant XOn : in boolean := true;
                                       constant MsgOn : in boolean := true;
                                       constant MsgSeverity : in severity_level := warning) is
    variable RefEdge, TestEvent : boolean;
    variable Info : CheckInfoType := NoViolation;
  begin
    TrackScalar(TimingData, TestSignal, RefSignal, RefTransition, RefEdge, TestEvent);
    Violation := '0';
    if not CheckEnabled then
      return;
    end if;
    if ActiveLow then
      InternalTimingCheck(To_X01(TestSignal), RefEdge, TestEvent, TimingData.SetupEn,
                          TimingData.HoldEn, TimingData.RefTime, TimingData.TestTime,
                          Recovery, 0 ns, 0 ns, Removal, TestDelay, RefDelay, MsgOn, Info);
    else
      InternalTimingCheck(To_X01(TestSignal), RefEdge, TestEvent, TimingData.SetupEn,
                          TimingData.HoldEn, TimingData.RefTime, TimingData.TestTime,
                          0 ns, Recovery, Removal, 0 ns, TestDelay, RefDelay, MsgOn, Info);
    end if;
    if Info.Violation then
      if Info.CheckKind = KindSetup then
        Info.CheckKind := KindRecovery;
      else
        Info.CheckKind := KindRemoval;
      end if;
      if MsgOn then
        ReportViolation(TestSignalName, RefSignalName, HeaderMsg, Info, MsgSeverity, "");
      end if;
      if XOn then
        Violation := 'X';
      end if;
    end if;
  end;

  procedure VitalPeriodPulseCheck (variable Violation : out X01;
                                   variable PeriodData : inout VitalPeriodDataType;
                                   signal TestSignal : in std_ulogic;
                                   constant TestSignalName : in string := "";
                                   constant TestDelay : in time := 0 ns;
                                   constant Period : in time := 0 ns;
                                   constant PulseWidthHigh : in time := 0 ns;
                                   constant PulseWidthLow : in time := 0 ns;
                                   constant CheckEnabled : in boolean := true;
                                   constant HeaderMsg : in string := " ";
                                   constant XOn : in boolean := true;
                                   constant MsgOn : in boolean := true;
                                   constant MsgSeverity : in severity_level := warning) is
    constant V : X01 := To_X01(TestSignal);
    variable M, ObsPeriod, ObsPulse, ExpPulse : time;
    variable PeriodTest, PulseTest : boolean := false;
    variable Info : CheckInfoType := NoViolation;
  begin
    if not PeriodData.NotFirstFlag then
      M := Maximum(Period, Maximum(PulseWidthHigh, PulseWidthLow));
      PeriodData.Rise := -M;
      PeriodData.Fall := -M;
      PeriodData.Last := V;
      PeriodData.NotFirstFlag := true;
    end if;
    Violation := '0';
    if V = PeriodData.Last then
      return;
    end if;
    if EdgeMatches(PeriodData.Last, V, 'P') then
      PeriodTest := true;
      ObsPeriod := NOW - PeriodData.Rise;
      PeriodData.Rise := NOW;
    elsif EdgeMatches(PeriodData.Last, V, 'N') then
      PeriodTest := true;
      ObsPeriod := NOW - PeriodData.Fall;
      PeriodData.Fall := NOW;
    end if;
    if EdgeMatches(PeriodData.Last, V, 'p') then
      PulseTest := true;
      ObsPulse := NOW - PeriodData.Fall;
      ExpPulse := PulseWidthLow;
    elsif EdgeMatches(PeriodData.Last, V, 'n') then
      PulseTest := true;
      ObsPulse := NOW - PeriodData.Rise;
      ExpPulse := PulseWidthHigh;
    end if;
    if CheckEnabled then
      Info.DetTime := NOW - Maximum(TestDelay, 0 ns);
      if PulseTest and ObsPulse < ExpPulse then
        Info.CheckKind := KindPulseWidth;
        Info.State := PeriodData.Last;
        Info.ObsTime := ObsPulse;
        Info.ExpTime := ExpPulse;
        if XOn then
          Violation := 'X';
        end if;
        if MsgOn then
          ReportViolation(TestSignalName, "", HeaderMsg, Info, MsgSeverity, "");
        end if;
      end if;
      if PeriodTest and ObsPeriod < Period then
        Info.CheckKind := KindPeriod;
        Info.State := V;
        Info.ObsTime := ObsPeriod;
        Info.ExpTime := Period;
        if XOn then
          Violation := 'X';
        end if;
        if MsgOn then
          ReportViolation(TestSignalName, "", HeaderMsg, Info, MsgSeverity, "");
        end if;
      end if;
    end if;
    PeriodData.Last := V;
  end;

end vital_timing;
