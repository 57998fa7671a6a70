-- Package std_logic_arith of library IEEE: arithmetic, comparison, shift and conversion
-- functions on UNSIGNED and SIGNED vectors of std_logic, INTEGER and std_ulogic operands.
-- Every new vector result is over its length-1 downto 0 and holds '0' and '1', or only 'X'
-- when an operand holds a metavalue. The bodies below are what runs when the built-in
-- routines are switched off.

library ieee;
use ieee.std_logic_1164.all;

package std_logic_arith is

  type UNSIGNED is array (NATURAL range <>) of STD_LOGIC;
  type SIGNED is array (NATURAL range <>) of STD_LOGIC;
  subtype SMALL_INT is INTEGER range 0 to 1;

  function "+" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "+" (L : SIGNED; R : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : SIGNED) return SIGNED;
  function "+" (L : SIGNED; R : UNSIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : INTEGER) return UNSIGNED;
  function "+" (L : INTEGER; R : UNSIGNED) return UNSIGNED;
  function "+" (L : SIGNED; R : INTEGER) return SIGNED;
  function "+" (L : INTEGER; R : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : STD_ULOGIC) return UNSIGNED;
  function "+" (L : STD_ULOGIC; R : UNSIGNED) return UNSIGNED;
  function "+" (L : SIGNED; R : STD_ULOGIC) return SIGNED;
  function "+" (L : STD_ULOGIC; R : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : UNSIGNED; R : INTEGER) return STD_LOGIC_VECTOR;
  function "+" (L : INTEGER; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : SIGNED; R : INTEGER) return STD_LOGIC_VECTOR;
  function "+" (L : INTEGER; R : SIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : UNSIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR;
  function "+" (L : STD_ULOGIC; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : SIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR;
  function "+" (L : STD_ULOGIC; R : SIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "-" (L : SIGNED; R : SIGNED) return SIGNED;
  function "-" (L : UNSIGNED; R : SIGNED) return SIGNED;
  function "-" (L : SIGNED; R : UNSIGNED) return SIGNED;
  function "-" (L : UNSIGNED; R : INTEGER) return UNSIGNED;
  function "-" (L : INTEGER; R : UNSIGNED) return UNSIGNED;
  function "-" (L : SIGNED; R : INTEGER) return SIGNED;
  function "-" (L : INTEGER; R : SIGNED) return SIGNED;
  function "-" (L : UNSIGNED; R : STD_ULOGIC) return UNSIGNED;
  function "-" (L : STD_ULOGIC; R : UNSIGNED) return UNSIGNED;
  function "-" (L : SIGNED; R : STD_ULOGIC) return SIGNED;
  function "-" (L : STD_ULOGIC; R : SIGNED) return SIGNED;
  function "-" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : UNSIGNED; R : INTEGER) return STD_LOGIC_VECTOR;
  function "-" (L : INTEGER; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : SIGNED; R : INTEGER) return STD_LOGIC_VECTOR;
  function "-" (L : INTEGER; R : SIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : UNSIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR;
  function "-" (L : STD_ULOGIC; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : SIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR;
  function "-" (L : STD_ULOGIC; R : SIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : UNSIGNED) return UNSIGNED;
  function "+" (L : SIGNED) return SIGNED;
  function "-" (L : SIGNED) return SIGNED;
  function "ABS" (L : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : SIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : SIGNED) return STD_LOGIC_VECTOR;
  function "ABS" (L : SIGNED) return STD_LOGIC_VECTOR;
  function "*" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "*" (L : SIGNED; R : SIGNED) return SIGNED;
  function "*" (L : SIGNED; R : UNSIGNED) return SIGNED;
  function "*" (L : UNSIGNED; R : SIGNED) return SIGNED;
  function "*" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "*" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "*" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "*" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "<" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "<" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "<" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function "<" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function "<" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function "<" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function "<" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "<" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "<=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "<=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "<=" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function "<=" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function "<=" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function "<=" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function "<=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "<=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function ">" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function ">" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function ">" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function ">" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function ">" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function ">" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function ">" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function ">" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function ">=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function ">=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function ">=" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function ">=" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function ">=" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function ">=" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function ">=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function ">=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "=" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function "=" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function "=" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function "=" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function "=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "/=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "/=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "/=" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function "/=" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function "/=" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function "/=" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function "/=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "/=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function SHL (ARG : UNSIGNED; COUNT : UNSIGNED) return UNSIGNED;
  function SHL (ARG : SIGNED; COUNT : UNSIGNED) return SIGNED;
  function SHR (ARG : UNSIGNED; COUNT : UNSIGNED) return UNSIGNED;
  function SHR (ARG : SIGNED; COUNT : UNSIGNED) return SIGNED;
  function CONV_INTEGER (ARG : INTEGER) return INTEGER;
  function CONV_INTEGER (ARG : UNSIGNED) return INTEGER;
  function CONV_INTEGER (ARG : SIGNED) return INTEGER;
  function CONV_INTEGER (ARG : STD_ULOGIC) return SMALL_INT;
  function CONV_UNSIGNED (ARG : INTEGER; SIZE : INTEGER) return UNSIGNED;
  function CONV_UNSIGNED (ARG : UNSIGNED; SIZE : INTEGER) return UNSIGNED;
  function CONV_UNSIGNED (ARG : SIGNED; SIZE : INTEGER) return UNSIGNED;
  function CONV_UNSIGNED (ARG : STD_ULOGIC; SIZE : INTEGER) return UNSIGNED;
  function CONV_SIGNED (ARG : INTEGER; SIZE : INTEGER) return SIGNED;
  function CONV_SIGNED (ARG : UNSIGNED; SIZE : INTEGER) return SIGNED;
  function CONV_SIGNED (ARG : SIGNED; SIZE : INTEGER) return SIGNED;
  function CONV_SIGNED (ARG : STD_ULOGIC; SIZE : INTEGER) return SIGNED;
  function CONV_STD_LOGIC_VECTOR (ARG : INTEGER; SIZE : INTEGER) return STD_LOGIC_VECTOR;
  function CONV_STD_LOGIC_VECTOR (ARG : UNSIGNED; SIZE : INTEGER) return STD_LOGIC_VECTOR;
  function CONV_STD_LOGIC_VECTOR (ARG : SIGNED; SIZE : INTEGER) return STD_LOGIC_VECTOR;
  function CONV_STD_LOGIC_VECTOR (ARG : STD_ULOGIC; SIZE : INTEGER) return STD_LOGIC_VECTOR;
  function EXT (ARG : STD_LOGIC_VECTOR; SIZE : INTEGER) return STD_LOGIC_VECTOR;
  function SXT (ARG : STD_LOGIC_VECTOR; SIZE : INTEGER) return STD_LOGIC_VECTOR;

  -- BEGIN acceleration ids
  attribute \@#\ of "+" [unsigned, unsigned return unsigned] : function is 16#0001_0000#;
  attribute \@#\ of "+" [signed, signed return signed] : function is 16#0001_0001#;
  attribute \@#\ of "+" [unsigned, signed return signed] : function is 16#0001_0002#;
  attribute \@#\ of "+" [signed, unsigned return signed] : function is 16#0001_0003#;
  attribute \@#\ of "+" [unsigned, integer return unsigned] : function is 16#0001_0004#;
  attribute \@#\ of "+" [integer, unsigned return unsigned] : function is 16#0001_0005#;
  attribute \@#\ of "+" [signed, integer return signed] : function is 16#0001_0006#;
  attribute \@#\ of "+" [integer, signed return signed] : function is 16#0001_0007#;
  attribute \@#\ of "+" [unsigned, std_ulogic return unsigned] : function is 16#0001_0008#;
  attribute \@#\ of "+" [std_ulogic, unsigned return unsigned] : function is 16#0001_0009#;
  attribute \@#\ of "+" [signed, std_ulogic return signed] : function is 16#0001_000A#;
  attribute \@#\ of "+" [std_ulogic, signed return signed] : function is 16#0001_000B#;
  attribute \@#\ of "+" [unsigned, unsigned return std_logic_vector] : function is 16#0001_0000#;
  attribute \@#\ of "+" [signed, signed return std_logic_vector] : function is 16#0001_0001#;
  attribute \@#\ of "+" [unsigned, signed return std_logic_vector] : function is 16#0001_0002#;
  attribute \@#\ of "+" [signed, unsigned return std_logic_vector] : function is 16#0001_0003#;
  attribute \@#\ of "+" [unsigned, integer return std_logic_vector] : function is 16#0001_0004#;
  attribute \@#\ of "+" [integer, unsigned return std_logic_vector] : function is 16#0001_0005#;
  attribute \@#\ of "+" [signed, integer return std_logic_vector] : function is 16#0001_0006#;
  attribute \@#\ of "+" [integer, signed return std_logic_vector] : function is 16#0001_0007#;
  attribute \@#\ of "+" [unsigned, std_ulogic return std_logic_vector] : function is 16#0001_0008#;
  attribute \@#\ of "+" [std_ulogic, unsigned return std_logic_vector] : function is 16#0001_0009#;
  attribute \@#\ of "+" [signed, std_ulogic return std_logic_vector] : function is 16#0001_000A#;
  attribute \@#\ of "+" [std_ulogic, signed return std_logic_vector] : function is 16#0001_000B#;
  attribute \@#\ of "-" [unsigned, unsigned return unsigned] : function is 16#0001_000C#;
  attribute \@#\ of "-" [signed, signed return signed] : function is 16#0001_000D#;
  attribute \@#\ of "-" [unsigned, signed return signed] : function is 16#0001_000E#;
  attribute \@#\ of "-" [signed, unsigned return signed] : function is 16#0001_000F#;
  attribute \@#\ of "-" [unsigned, integer return unsigned] : function is 16#0001_0010#;
  attribute \@#\ of "-" [integer, unsigned return unsigned] : function is 16#0001_0011#;
  attribute \@#\ of "-" [signed, integer return signed] : function is 16#0001_0012#;
  attribute \@#\ of "-" [integer, signed return signed] : function is 16#0001_0013#;
  attribute \@#\ of "-" [unsigned, std_ulogic return unsigned] : function is 16#0001_0014#;
  attribute \@#\ of "-" [std_ulogic, unsigned return unsigned] : function is 16#0001_0015#;
  attribute \@#\ of "-" [signed, std_ulogic return signed] : function is 16#0001_0016#;
  attribute \@#\ of "-" [std_ulogic, signed return signed] : function is 16#0001_0017#;
  attribute \@#\ of "-" [unsigned, unsigned return std_logic_vector] : function is 16#0001_000C#;
  attribute \@#\ of "-" [signed, signed return std_logic_vector] : function is 16#0001_000D#;
  attribute \@#\ of "-" [unsigned, signed return std_logic_vector] : function is 16#0001_000E#;
  attribute \@#\ of "-" [signed, unsigned return std_logic_vector] : function is 16#0001_000F#;
  attribute \@#\ of "-" [unsigned, integer return std_logic_vector] : function is 16#0001_0010#;
  attribute \@#\ of "-" [integer, unsigned return std_logic_vector] : function is 16#0001_0011#;
  attribute \@#\ of "-" [signed, integer return std_logic_vector] : function is 16#0001_0012#;
  attribute \@#\ of "-" [integer, signed return std_logic_vector] : function is 16#0001_0013#;
  attribute \@#\ of "-" [unsigned, std_ulogic return std_logic_vector] : function is 16#0001_0014#;
  attribute \@#\ of "-" [std_ulogic, unsigned return std_logic_vector] : function is 16#0001_0015#;
  attribute \@#\ of "-" [signed, std_ulogic return std_logic_vector] : function is 16#0001_0016#;
  attribute \@#\ of "-" [std_ulogic, signed return std_logic_vector] : function is 16#0001_0017#;
  attribute \@#\ of "+" [unsigned return unsigned] : function is 16#0001_0018#;
  attribute \@#\ of "+" [signed return signed] : function is 16#0001_0019#;
  attribute \@#\ of "-" [signed return signed] : function is 16#0001_001A#;
  attribute \@#\ of "ABS" [signed return signed] : function is 16#0001_001B#;
  attribute \@#\ of "+" [unsigned return std_logic_vector] : function is 16#0001_0018#;
  attribute \@#\ of "+" [signed return std_logic_vector] : function is 16#0001_0019#;
  attribute \@#\ of "-" [signed return std_logic_vector] : function is 16#0001_001A#;
  attribute \@#\ of "ABS" [signed return std_logic_vector] : function is 16#0001_001B#;
  attribute \@#\ of "*" [unsigned, unsigned return unsigned] : function is 16#0001_001C#;
  attribute \@#\ of "*" [signed, signed return signed] : function is 16#0001_001D#;
  attribute \@#\ of "*" [signed, unsigned return signed] : function is 16#0001_001E#;
  attribute \@#\ of "*" [unsigned, signed return signed] : function is 16#0001_001F#;
  attribute \@#\ of "*" [unsigned, unsigned return std_logic_vector] : function is 16#0001_001C#;
  attribute \@#\ of "*" [signed, signed return std_logic_vector] : function is 16#0001_001D#;
  attribute \@#\ of "*" [signed, unsigned return std_logic_vector] : function is 16#0001_001E#;
  attribute \@#\ of "*" [unsigned, signed return std_logic_vector] : function is 16#0001_001F#;
  attribute \@#\ of "<" [unsigned, unsigned return boolean] : function is 16#0001_0020#;
  attribute \@#\ of "<" [signed, signed return boolean] : function is 16#0001_0021#;
  attribute \@#\ of "<" [unsigned, signed return boolean] : function is 16#0001_0022#;
  attribute \@#\ of "<" [signed, unsigned return boolean] : function is 16#0001_0023#;
  attribute \@#\ of "<" [unsigned, integer return boolean] : function is 16#0001_0024#;
  attribute \@#\ of "<" [integer, unsigned return boolean] : function is 16#0001_0025#;
  attribute \@#\ of "<" [signed, integer return boolean] : function is 16#0001_0026#;
  attribute \@#\ of "<" [integer, signed return boolean] : function is 16#0001_0027#;
  attribute \@#\ of "<=" [unsigned, unsigned return boolean] : function is 16#0001_0028#;
  attribute \@#\ of "<=" [signed, signed return boolean] : function is 16#0001_0029#;
  attribute \@#\ of "<=" [unsigned, signed return boolean] : function is 16#0001_002A#;
  attribute \@#\ of "<=" [signed, unsigned return boolean] : function is 16#0001_002B#;
  attribute \@#\ of "<=" [unsigned, integer return boolean] : function is 16#0001_002C#;
  attribute \@#\ of "<=" [integer, unsigned return boolean] : function is 16#0001_002D#;
  attribute \@#\ of "<=" [signed, integer return boolean] : function is 16#0001_002E#;
  attribute \@#\ of "<=" [integer, signed return boolean] : function is 16#0001_002F#;
  attribute \@#\ of ">" [unsigned, unsigned return boolean] : function is 16#0001_0030#;
  attribute \@#\ of ">" [signed, signed return boolean] : function is 16#0001_0031#;
  attribute \@#\ of ">" [unsigned, signed return boolean] : function is 16#0001_0032#;
  attribute \@#\ of ">" [signed, unsigned return boolean] : function is 16#0001_0033#;
  attribute \@#\ of ">" [unsigned, integer return boolean] : function is 16#0001_0034#;
  attribute \@#\ of ">" [integer, unsigned return boolean] : function is 16#0001_0035#;
  attribute \@#\ of ">" [signed, integer return boolean] : function is 16#0001_0036#;
  attribute \@#\ of ">" [integer, signed return boolean] : function is 16#0001_0037#;
  attribute \@#\ of ">=" [unsigned, unsigned return boolean] : function is 16#0001_0038#;
  attribute \@#\ of ">=" [signed, signed return boolean] : function is 16#0001_0039#;
  attribute \@#\ of ">=" [unsigned, signed return boolean] : function is 16#0001_003A#;
  attribute \@#\ of ">=" [signed, unsigned return boolean] : function is 16#0001_003B#;
  attribute \@#\ of ">=" [unsigned, integer return boolean] : function is 16#0001_003C#;
  attribute \@#\ of ">=" [integer, unsigned return boolean] : function is 16#0001_003D#;
  attribute \@#\ of ">=" [signed, integer return boolean] : function is 16#0001_003E#;
  attribute \@#\ of ">=" [integer, signed return boolean] : function is 16#0001_003F#;
  attribute \@#\ of "=" [unsigned, unsigned return boolean] : function is 16#0001_0040#;
  attribute \@#\ of "=" [signed, signed return boolean] : function is 16#0001_0041#;
  attribute \@#\ of "=" [unsigned, signed return boolean] : function is 16#0001_0042#;
  attribute \@#\ of "=" [signed, unsigned return boolean] : function is 16#0001_0043#;
  attribute \@#\ of "=" [unsigned, integer return boolean] : function is 16#0001_0044#;
  attribute \@#\ of "=" [integer, unsigned return boolean] : function is 16#0001_0045#;
  attribute \@#\ of "=" [signed, integer return boolean] : function is 16#0001_0046#;
  attribute \@#\ of "=" [integer, signed return boolean] : function is 16#0001_0047#;
  attribute \@#\ of "/=" [unsigned, unsigned return boolean] : function is 16#0001_0048#;
  attribute \@#\ of "/=" [signed, signed return boolean] : function is 16#0001_0049#;
  attribute \@#\ of "/=" [unsigned, signed return boolean] : function is 16#0001_004A#;
  attribute \@#\ of "/=" [signed, unsigned return boolean] : function is 16#0001_004B#;
  attribute \@#\ of "/=" [unsigned, integer return boolean] : function is 16#0001_004C#;
  attribute \@#\ of "/=" [integer, unsigned return boolean] : function is 16#0001_004D#;
  attribute \@#\ of "/=" [signed, integer return boolean] : function is 16#0001_004E#;
  attribute \@#\ of "/=" [integer, signed return boolean] : function is 16#0001_004F#;
  attribute \@#\ of SHL [unsigned, unsigned return unsigned] : function is 16#0001_0050#;
  attribute \@#\ of SHL [signed, unsigned return signed] : function is 16#0001_0051#;
  attribute \@#\ of SHR [unsigned, unsigned return unsigned] : function is 16#0001_0052#;
  attribute \@#\ of SHR [signed, unsigned return signed] : function is 16#0001_0053#;
  attribute \@#\ of CONV_INTEGER [integer return integer] : function is 16#0001_0054#;
  attribute \@#\ of CONV_INTEGER [unsigned return integer] : function is 16#0001_0055#;
  attribute \@#\ of CONV_INTEGER [signed return integer] : function is 16#0001_0056#;
  attribute \@#\ of CONV_INTEGER [std_ulogic return integer] : function is 16#0001_0057#;
  attribute \@#\ of CONV_UNSIGNED [integer, integer return unsigned] : function is 16#0001_0058#;
  attribute \@#\ of CONV_UNSIGNED [unsigned, integer return unsigned] : function is 16#0001_0059#;
  attribute \@#\ of CONV_UNSIGNED [signed, integer return unsigned] : function is 16#0001_005A#;
  attribute \@#\ of CONV_UNSIGNED [std_ulogic, integer return unsigned] : function is 16#0001_005B#;
  attribute \@#\ of CONV_SIGNED [integer, integer return signed] : function is 16#0001_005C#;
  attribute \@#\ of CONV_SIGNED [unsigned, integer return signed] : function is 16#0001_005D#;
  attribute \@#\ of CONV_SIGNED [signed, integer return signed] : function is 16#0001_005E#;
  attribute \@#\ of CONV_SIGNED [std_ulogic, integer return signed] : function is 16#0001_005F#;
  attribute \@#\ of CONV_STD_LOGIC_VECTOR [integer, integer return std_logic_vector] : function is 16#0001_0060#;
  attribute \@#\ of CONV_STD_LOGIC_VECTOR [unsigned, integer return std_logic_vector] : function is 16#0001_0061#;
  attribute \@#\ of CONV_STD_LOGIC_VECTOR [signed, integer return std_logic_vector] : function is 16#0001_0062#;
  attribute \@#\ of CONV_STD_LOGIC_VECTOR [std_ulogic, integer return std_logic_vector] : function is 16#0001_0063#;
  attribute \@#\ of EXT [std_logic_vector, integer return std_logic_vector] : function is 16#0001_0064#;
  attribute \@#\ of SXT [std_logic_vector, integer return std_logic_vector] : function is 16#0001_0065#;
  -- END acceleration ids

end std_logic_arith;

package body std_logic_arith is

  -- Set to TRUE to silence the warnings of this package.
  constant NO_WARNING : BOOLEAN := FALSE;

  -- How a vector operand extends: with '0' or with copies of its leftmost element.
  type KIND is (UNS, SGN);

  type RELATION is (REL_LT, REL_LE, REL_GT, REL_GE, REL_EQ, REL_NE);

  constant NULL_VECTOR : STD_LOGIC_VECTOR(0 downto 1) := (others => '0');

  function MAX (LEFT, RIGHT : INTEGER) return INTEGER is
  begin
    if LEFT > RIGHT then
      return LEFT;
    end if;
    return RIGHT;
  end MAX;

  function MIN (LEFT, RIGHT : INTEGER) return INTEGER is
  begin
    if LEFT < RIGHT then
      return LEFT;
    end if;
    return RIGHT;
  end MIN;

  -- The binary view of an element: 0, 1, or 2 for a metavalue.
  function BIN (C : STD_ULOGIC) return INTEGER is
  begin
    case C is
      when '0' | 'L' => return 0;
      when '1' | 'H' => return 1;
      when others => return 2;
    end case;
  end BIN;

  procedure WARN_X is
  begin
    assert NO_WARNING
      report "There is an 'U'|'X'|'W'|'Z'|'-' in an arithmetic operand, the result will be 'X'(es)."
      severity WARNING;
  end WARN_X;

  procedure NULL_OPERAND (NAME : STRING) is
  begin
    assert FALSE report "NULL size operand passed to operator """ & NAME & """" severity FAILURE;
  end NULL_OPERAND;

  -- A vector of 'X', with the warning.
  function X_VECTOR (SIZE : NATURAL) return STD_LOGIC_VECTOR is
    constant RESULT : STD_LOGIC_VECTOR(SIZE - 1 downto 0) := (others => 'X');
  begin
    WARN_X;
    return RESULT;
  end X_VECTOR;

  function HAS_META (A : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    for I in A'RANGE loop
      if BIN(A(I)) = 2 then
        return TRUE;
      end if;
    end loop;
    return FALSE;
  end HAS_META;

  -- '0' and '1' for the binary views of the elements.
  function TO_BINARY (A : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
    alias XA : STD_LOGIC_VECTOR(A'LENGTH - 1 downto 0) is A;
    variable RESULT : STD_LOGIC_VECTOR(A'LENGTH - 1 downto 0);
  begin
    for I in XA'RANGE loop
      if BIN(XA(I)) = 1 then
        RESULT(I) := '1';
      else
        RESULT(I) := '0';
      end if;
    end loop;
    return RESULT;
  end TO_BINARY;

  -- The low SIZE elements of A, extended on the left as its kind says; elements are copied
  -- as they are.
  function EXTEND (A : STD_LOGIC_VECTOR; K : KIND; SIZE : NATURAL) return STD_LOGIC_VECTOR is
    alias XA : STD_LOGIC_VECTOR(A'LENGTH - 1 downto 0) is A;
    variable RESULT : STD_LOGIC_VECTOR(SIZE - 1 downto 0) := (others => '0');
  begin
    if K = SGN and A'LENGTH > 0 then
      RESULT := (others => XA(XA'LEFT));
    end if;
    for I in 0 to MIN(SIZE, A'LENGTH) - 1 loop
      RESULT(I) := XA(I);
    end loop;
    return RESULT;
  end EXTEND;

  -- The low SIZE bits of the two's complement of ARG, its sign repeated beyond 32.
  function FROM_INTEGER (ARG : INTEGER; SIZE : INTEGER) return STD_LOGIC_VECTOR is
    variable RESULT : STD_LOGIC_VECTOR(MAX(SIZE, 0) - 1 downto 0);
    variable V : INTEGER := ARG;
  begin
    for I in 0 to RESULT'LEFT loop
      if V mod 2 = 1 then
        RESULT(I) := '1';
      else
        RESULT(I) := '0';
      end if;
      if V >= 0 then
        V := V / 2;
      else
        V := (V + 1) / 2 - 1;  -- halving rounded down, without overflow at INTEGER'LOW
      end if;
    end loop;
    return RESULT;
  end FROM_INTEGER;

  -- A std_ulogic as a number of SIZE elements: 0 or 1, or 'X' for a metavalue.
  function FROM_ULOGIC (ARG : STD_ULOGIC; SIZE : NATURAL) return STD_LOGIC_VECTOR is
    variable RESULT : STD_LOGIC_VECTOR(SIZE - 1 downto 0) := (others => '0');
  begin
    case BIN(ARG) is
      when 0 => null;
      when 1 =>
        if SIZE > 0 then
          RESULT(0) := '1';
        end if;
      when others => return X_VECTOR(SIZE);
    end case;
    return RESULT;
  end FROM_ULOGIC;

  function FROM_ULOGIC_SIZED (ARG : STD_ULOGIC; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    if SIZE <= 0 then
      assert FALSE report "Zero sized conversion result requested" severity FAILURE;
      return NULL_VECTOR;
    end if;
    return FROM_ULOGIC(ARG, SIZE);
  end FROM_ULOGIC_SIZED;

  -- L + R, or L - R, of two vectors of one length; a metavalue makes the whole result 'X'.
  function ADD (L, R : STD_LOGIC_VECTOR; SUBTRACT : BOOLEAN) return STD_LOGIC_VECTOR is
    alias XL : STD_LOGIC_VECTOR(L'LENGTH - 1 downto 0) is L;
    alias XR : STD_LOGIC_VECTOR(L'LENGTH - 1 downto 0) is R;
    variable RESULT : STD_LOGIC_VECTOR(L'LENGTH - 1 downto 0);
    variable CARRY, A, B, S : INTEGER;
  begin
    CARRY := 0;
    if SUBTRACT then
      CARRY := 1;  -- the complement of R plus 1
    end if;
    for I in 0 to XL'LEFT loop
      A := BIN(XL(I));
      B := BIN(XR(I));
      if A = 2 or B = 2 then
        return X_VECTOR(RESULT'LENGTH);
      end if;
      if SUBTRACT then
        B := 1 - B;
      end if;
      S := A + B + CARRY;
      if S mod 2 = 1 then
        RESULT(I) := '1';
      else
        RESULT(I) := '0';
      end if;
      CARRY := S / 2;
    end loop;
    return RESULT;
  end ADD;

  -- The length both operands of a mixed pair take: an UNSIGNED needs one more element to sit
  -- beside a SIGNED.
  function WORK_LENGTH (L_LENGTH : NATURAL; LK : KIND; R_LENGTH : NATURAL; RK : KIND)
    return NATURAL is
  begin
    if LK = RK then
      return MAX(L_LENGTH, R_LENGTH);
    elsif LK = UNS then
      return MAX(L_LENGTH + 1, R_LENGTH);
    end if;
    return MAX(L_LENGTH, R_LENGTH + 1);
  end WORK_LENGTH;

  function SUM (L : STD_LOGIC_VECTOR; LK : KIND; R : STD_LOGIC_VECTOR; RK : KIND;
                SUBTRACT : BOOLEAN; NAME : STRING) return STD_LOGIC_VECTOR is
    constant SIZE : NATURAL := WORK_LENGTH(L'LENGTH, LK, R'LENGTH, RK);
  begin
    if L'LENGTH = 0 or R'LENGTH = 0 then
      NULL_OPERAND(NAME);
      return NULL_VECTOR;
    end if;
    return ADD(EXTEND(L, LK, SIZE), EXTEND(R, RK, SIZE), SUBTRACT);
  end SUM;

  -- A vector and a std_ulogic converted to its length (C on the left when C_LEFT): a null
  -- vector ends the run before the conversion can warn.
  function SUM_ULOGIC (V : STD_LOGIC_VECTOR; K : KIND; C : STD_ULOGIC; C_LEFT : BOOLEAN;
                       SUBTRACT : BOOLEAN; NAME : STRING) return STD_LOGIC_VECTOR is
  begin
    if V'LENGTH = 0 then
      NULL_OPERAND(NAME);
      return NULL_VECTOR;
    end if;
    if C_LEFT then
      return SUM(FROM_ULOGIC(C, V'LENGTH), K, V, K, SUBTRACT, NAME);
    end if;
    return SUM(V, K, FROM_ULOGIC(C, V'LENGTH), K, SUBTRACT, NAME);
  end SUM_ULOGIC;

  function NEGATE (ARG : STD_LOGIC_VECTOR; NAME : STRING) return STD_LOGIC_VECTOR is
    constant ZERO : STD_LOGIC_VECTOR(ARG'LENGTH - 1 downto 0) := (others => '0');
  begin
    if ARG'LENGTH = 0 then
      NULL_OPERAND(NAME);
      return NULL_VECTOR;
    end if;
    return ADD(ZERO, ARG, TRUE);
  end NEGATE;

  -- Unary "+" returns its operand itself.
  function IDENTITY (ARG : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    if ARG'LENGTH = 0 then
      NULL_OPERAND("+");
    end if;
    return ARG;
  end IDENTITY;

  -- ABS returns a non-negative operand itself.
  function MAGNITUDE (ARG : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    if ARG'LENGTH = 0 then
      NULL_OPERAND("ABS");
      return NULL_VECTOR;
    end if;
    if BIN(ARG(ARG'LEFT)) = 0 then
      return ARG;
    end if;
    return NEGATE(ARG, "ABS");
  end MAGNITUDE;

  -- The product at the length of both operands (one more for a mixed pair). Negative SIGNED
  -- operands are negated first, the product afterwards when exactly one was. Up to 63
  -- elements a metavalue anywhere gives 'X'; past that the product is made by shift-and-add
  -- over the left operand from the right: a metavalue met there, or in the right operand when
  -- it is added, gives 'X' (a left operand of zeros gives 0 whatever the right one holds), as
  -- does the negation of an operand holding a metavalue.
  function PRODUCT (L : STD_LOGIC_VECTOR; LK : KIND; R : STD_LOGIC_VECTOR; RK : KIND)
    return STD_LOGIC_VECTOR is
    constant RESULT_LENGTH : NATURAL := L'LENGTH + R'LENGTH + BOOLEAN'POS(LK /= RK);
    variable A, B, RESULT : STD_LOGIC_VECTOR(RESULT_LENGTH - 1 downto 0);
    variable LNEG, RNEG : BOOLEAN;
  begin
    if L'LENGTH = 0 or R'LENGTH = 0 then
      NULL_OPERAND("*");
      return NULL_VECTOR;
    end if;
    if RESULT_LENGTH <= 63 and (HAS_META(L) or HAS_META(R)) then
      return X_VECTOR(RESULT_LENGTH);
    end if;
    LNEG := LK = SGN and BIN(L(L'LEFT)) = 1;
    RNEG := RK = SGN and BIN(R(R'LEFT)) = 1;
    if (LNEG and HAS_META(L)) or (RNEG and HAS_META(R)) then
      return X_VECTOR(RESULT_LENGTH);
    end if;
    A := EXTEND(L, LK, RESULT_LENGTH);
    if LNEG then
      A := NEGATE(A, "*");
    end if;
    B := EXTEND(R, RK, RESULT_LENGTH);
    if RNEG then
      B := NEGATE(B, "*");
    end if;
    RESULT := (others => '0');
    for I in 0 to L'LENGTH - 1 loop
      case BIN(A(I)) is
        when 1 =>
          if HAS_META(B) then
            return X_VECTOR(RESULT_LENGTH);
          end if;
          RESULT := ADD(RESULT, B, FALSE);
        when 2 =>
          return X_VECTOR(RESULT_LENGTH);
        when others =>
          null;
      end case;
      B := B(RESULT_LENGTH - 2 downto 0) & '0';
    end loop;
    if LNEG /= RNEG then
      RESULT := NEGATE(RESULT, "*");
    end if;
    return RESULT;
  end PRODUCT;

  -- Comparison at the work length of the pair. The elements are visited from the right with
  -- the running value r := (x = 0 and (y = 1 or r)) or (y = 1 and r), which gives L < R when r
  -- starts FALSE and L <= R when it starts TRUE; with a SIGNED operand the sign elements
  -- decide first when they differ.
  function RELATE (L : STD_LOGIC_VECTOR; LK : KIND; R : STD_LOGIC_VECTOR; RK : KIND;
                   REL : RELATION; NAME : STRING) return BOOLEAN is
    constant SIZE : NATURAL := WORK_LENGTH(L'LENGTH, LK, R'LENGTH, RK);
    variable A, B : STD_LOGIC_VECTOR(SIZE - 1 downto 0);
    variable X, Y, TOP, LSIGN, RSIGN : INTEGER;
    variable LESS, LESS_EQUAL, EQUAL, META : BOOLEAN;
  begin
    if L'LENGTH = 0 or R'LENGTH = 0 then
      NULL_OPERAND(NAME);
      return FALSE;
    end if;
    A := EXTEND(L, LK, SIZE);
    B := EXTEND(R, RK, SIZE);
    META := HAS_META(A) or HAS_META(B);
    if META then
      WARN_X;
    end if;
    TOP := SIZE - 1;
    if LK = SGN or RK = SGN then
      LSIGN := BIN(A(TOP));
      RSIGN := BIN(B(TOP));
      if LSIGN /= RSIGN then
        case REL is
          when REL_LT | REL_LE => return LSIGN = 1;
          when REL_GT | REL_GE => return LSIGN = 0;
          when REL_EQ => return FALSE;
          when REL_NE => return TRUE;
        end case;
      end if;
      TOP := SIZE - 2;
    end if;
    LESS := FALSE;
    LESS_EQUAL := TRUE;
    EQUAL := TRUE;
    for I in 0 to TOP loop
      X := BIN(A(I));
      Y := BIN(B(I));
      LESS := (X = 0 and (Y = 1 or LESS)) or (Y = 1 and LESS);
      LESS_EQUAL := (X = 0 and (Y = 1 or LESS_EQUAL)) or (Y = 1 and LESS_EQUAL);
      EQUAL := EQUAL and X = Y;
    end loop;
    case REL is
      when REL_LT => return LESS;
      when REL_LE => return LESS_EQUAL;
      when REL_GT => return not LESS_EQUAL;
      when REL_GE => return not LESS;
      when REL_EQ => return EQUAL;
      when REL_NE => return not EQUAL;
    end case;
  end RELATE;

  -- SHL and SHR: the count is read from the right and stops at the argument's length.
  function SHIFT (ARG : STD_LOGIC_VECTOR; K : KIND; COUNT : STD_LOGIC_VECTOR;
                  TO_LEFT : BOOLEAN; NAME : STRING) return STD_LOGIC_VECTOR is
    alias XA : STD_LOGIC_VECTOR(ARG'LENGTH - 1 downto 0) is ARG;
    alias XC : STD_LOGIC_VECTOR(COUNT'LENGTH - 1 downto 0) is COUNT;
    variable RESULT : STD_LOGIC_VECTOR(ARG'LENGTH - 1 downto 0) := (others => '0');
    variable N : NATURAL := 0;
  begin
    if ARG'LENGTH = 0 or COUNT'LENGTH = 0 then
      NULL_OPERAND(NAME);
      return NULL_VECTOR;
    end if;
    if HAS_META(COUNT) then
      return X_VECTOR(ARG'LENGTH);
    end if;
    for I in 0 to XC'LEFT loop
      if BIN(XC(I)) = 1 then
        if I >= 30 or N + 2 ** I >= ARG'LENGTH then
          N := ARG'LENGTH;
          exit;
        end if;
        N := N + 2 ** I;
      end if;
    end loop;
    if N = 0 then
      return ARG;
    end if;
    if TO_LEFT then
      for I in N to XA'LEFT loop
        RESULT(I) := XA(I - N);
      end loop;
    else
      if K = SGN then
        RESULT := (others => XA(XA'LEFT));
      end if;
      for I in 0 to XA'LEFT - N loop
        RESULT(I) := XA(I + N);
      end loop;
    end if;
    return RESULT;
  end SHIFT;

  procedure WARN_CONVERTED is
  begin
    assert NO_WARNING
      report "CONV_INTEGER: There is an 'U'|'X'|'W'|'Z'|'-' in an arithmetic operand, " &
             "and it has been converted to 0."
      severity WARNING;
  end WARN_CONVERTED;

  -- A 32-bit two's complement value from its bits.
  function VALUE_OF (BITS : BIT_VECTOR(31 downto 0)) return INTEGER is
    variable RESULT : INTEGER := 0;
  begin
    for I in 30 downto 0 loop
      RESULT := RESULT * 2 + BIT'POS(BITS(I));
    end loop;
    if BITS(31) = '1' then
      RESULT := RESULT + INTEGER'LOW;
    end if;
    return RESULT;
  end VALUE_OF;

  -- Elements from the right give bits 0, 1, ... (position modulo 32, so that a run going
  -- on past the FAILURE of a longer operand folds its elements in); a metavalue counts as
  -- 0 with its warning. 32 elements whose leftmost is 1 give a negative value and a warning.
  function UNSIGNED_VALUE (ARG : STD_LOGIC_VECTOR) return INTEGER is
    alias XA : STD_LOGIC_VECTOR(ARG'LENGTH - 1 downto 0) is ARG;
    variable BITS : BIT_VECTOR(31 downto 0) := (others => '0');
    variable B : INTEGER;
  begin
    if ARG'LENGTH = 0 then
      NULL_OPERAND("CONV_INTEGER");
      return 0;
    end if;
    assert ARG'LENGTH <= 32 report "ARG is too large in CONV_INTEGER" severity FAILURE;
    for I in 0 to XA'LEFT loop
      B := BIN(XA(I));
      if B = 2 then
        WARN_CONVERTED;
      elsif B = 1 then
        BITS(I mod 32) := '1';
      end if;
    end loop;
    assert ARG'LENGTH /= 32 or BIN(XA(31)) /= 1
      report "CONV_INTEGER(UNSIGNED) input array has 32 bits and MSB is not zero"
      severity WARNING;
    return VALUE_OF(BITS);
  end UNSIGNED_VALUE;

  -- The leftmost element gives the sign (a metavalue there the 'X' warning and 0); the others
  -- are shifted in from the left, a metavalue counting as 0 with its warning.
  function SIGNED_VALUE (ARG : STD_LOGIC_VECTOR) return INTEGER is
    alias XA : STD_LOGIC_VECTOR(ARG'LENGTH - 1 downto 0) is ARG;
    variable BITS : BIT_VECTOR(31 downto 0) := (others => '0');
    variable B : INTEGER;
  begin
    if ARG'LENGTH = 0 then
      NULL_OPERAND("CONV_INTEGER");
      return 0;
    end if;
    assert ARG'LENGTH <= 32 report "ARG is too large in CONV_INTEGER" severity FAILURE;
    case BIN(XA(XA'LEFT)) is
      when 1 => BITS := (others => '1');
      when 2 => WARN_X;
      when others => null;
    end case;
    for I in XA'LEFT - 1 downto 0 loop
      B := BIN(XA(I));
      if B = 2 then
        WARN_CONVERTED;
        B := 0;
      end if;
      BITS := BITS(30 downto 0) & BIT'VAL(B);
    end loop;
    return VALUE_OF(BITS);
  end SIGNED_VALUE;

  function BIT_VALUE (ARG : STD_ULOGIC) return SMALL_INT is
  begin
    case BIN(ARG) is
      when 1 => return 1;
      when 2 =>
        WARN_X;
        return 0;
      when others => return 0;
    end case;
  end BIT_VALUE;

  -- The left bound of the null result of a conversion of a vector to SIZE elements, 0 or
  -- fewer: SIZE-1 (SIZE for the one SIZE that has no SIZE-1).
  function BELOW (SIZE : INTEGER) return INTEGER is
  begin
    if SIZE = INTEGER'LOW then
      return SIZE;
    end if;
    return SIZE - 1;
  end BELOW;

  function NULL_OF_SIZE (SIZE : INTEGER) return STD_LOGIC_VECTOR is
    constant RESULT : STD_LOGIC_VECTOR(BELOW(SIZE) downto 0) := (others => '0');
  begin
    return RESULT;
  end NULL_OF_SIZE;

  -- A vector to SIZE elements: a metavalue gives 'X', SIZE 0 or less a null vector, the same
  -- size the operand itself, else the low elements extended as the kind says.
  function CONVERT (ARG : STD_LOGIC_VECTOR; K : KIND; SIZE : INTEGER; NAME : STRING)
    return STD_LOGIC_VECTOR is
  begin
    if ARG'LENGTH = 0 then
      NULL_OPERAND(NAME);
      return NULL_VECTOR;
    end if;
    if HAS_META(ARG) then
      if SIZE <= 0 then
        WARN_X;
        return NULL_OF_SIZE(SIZE);
      end if;
      return X_VECTOR(SIZE);
    end if;
    if SIZE <= 0 then
      return NULL_OF_SIZE(SIZE);
    end if;
    if SIZE = ARG'LENGTH then
      return ARG;
    end if;
    return TO_BINARY(EXTEND(ARG, K, SIZE));
  end CONVERT;

  function "+" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(SUM(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS, FALSE, "+"));
  end "+";

  function "+" (L : SIGNED; R : SIGNED) return SIGNED is
  begin
    return SIGNED(SUM(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN, FALSE, "+"));
  end "+";

  function "+" (L : UNSIGNED; R : SIGNED) return SIGNED is
  begin
    return SIGNED(SUM(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN, FALSE, "+"));
  end "+";

  function "+" (L : SIGNED; R : UNSIGNED) return SIGNED is
  begin
    return SIGNED(SUM(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS, FALSE, "+"));
  end "+";

  function "+" (L : UNSIGNED; R : INTEGER) return UNSIGNED is
  begin
    return UNSIGNED(SUM(STD_LOGIC_VECTOR(L), UNS, FROM_INTEGER(R, L'LENGTH), UNS, FALSE, "+"));
  end "+";

  function "+" (L : INTEGER; R : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(SUM(FROM_INTEGER(L, R'LENGTH), UNS, STD_LOGIC_VECTOR(R), UNS, FALSE, "+"));
  end "+";

  function "+" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return SIGNED(SUM(STD_LOGIC_VECTOR(L), SGN, FROM_INTEGER(R, L'LENGTH), SGN, FALSE, "+"));
  end "+";

  function "+" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return SIGNED(SUM(FROM_INTEGER(L, R'LENGTH), SGN, STD_LOGIC_VECTOR(R), SGN, FALSE, "+"));
  end "+";

  function "+" (L : UNSIGNED; R : STD_ULOGIC) return UNSIGNED is
  begin
    return UNSIGNED(SUM_ULOGIC(STD_LOGIC_VECTOR(L), UNS, R, FALSE, FALSE, "+"));
  end "+";

  function "+" (L : STD_ULOGIC; R : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(SUM_ULOGIC(STD_LOGIC_VECTOR(R), UNS, L, TRUE, FALSE, "+"));
  end "+";

  function "+" (L : SIGNED; R : STD_ULOGIC) return SIGNED is
  begin
    return SIGNED(SUM_ULOGIC(STD_LOGIC_VECTOR(L), SGN, R, FALSE, FALSE, "+"));
  end "+";

  function "+" (L : STD_ULOGIC; R : SIGNED) return SIGNED is
  begin
    return SIGNED(SUM_ULOGIC(STD_LOGIC_VECTOR(R), SGN, L, TRUE, FALSE, "+"));
  end "+";

  function "+" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS, FALSE, "+");
  end "+";

  function "+" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN, FALSE, "+");
  end "+";

  function "+" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN, FALSE, "+");
  end "+";

  function "+" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS, FALSE, "+");
  end "+";

  function "+" (L : UNSIGNED; R : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), UNS, FROM_INTEGER(R, L'LENGTH), UNS, FALSE, "+");
  end "+";

  function "+" (L : INTEGER; R : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(FROM_INTEGER(L, R'LENGTH), UNS, STD_LOGIC_VECTOR(R), UNS, FALSE, "+");
  end "+";

  function "+" (L : SIGNED; R : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), SGN, FROM_INTEGER(R, L'LENGTH), SGN, FALSE, "+");
  end "+";

  function "+" (L : INTEGER; R : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(FROM_INTEGER(L, R'LENGTH), SGN, STD_LOGIC_VECTOR(R), SGN, FALSE, "+");
  end "+";

  function "+" (L : UNSIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR is
  begin
    return SUM_ULOGIC(STD_LOGIC_VECTOR(L), UNS, R, FALSE, FALSE, "+");
  end "+";

  function "+" (L : STD_ULOGIC; R : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM_ULOGIC(STD_LOGIC_VECTOR(R), UNS, L, TRUE, FALSE, "+");
  end "+";

  function "+" (L : SIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR is
  begin
    return SUM_ULOGIC(STD_LOGIC_VECTOR(L), SGN, R, FALSE, FALSE, "+");
  end "+";

  function "+" (L : STD_ULOGIC; R : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM_ULOGIC(STD_LOGIC_VECTOR(R), SGN, L, TRUE, FALSE, "+");
  end "+";

  function "-" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(SUM(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS, TRUE, "-"));
  end "-";

  function "-" (L : SIGNED; R : SIGNED) return SIGNED is
  begin
    return SIGNED(SUM(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN, TRUE, "-"));
  end "-";

  function "-" (L : UNSIGNED; R : SIGNED) return SIGNED is
  begin
    return SIGNED(SUM(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN, TRUE, "-"));
  end "-";

  function "-" (L : SIGNED; R : UNSIGNED) return SIGNED is
  begin
    return SIGNED(SUM(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS, TRUE, "-"));
  end "-";

  function "-" (L : UNSIGNED; R : INTEGER) return UNSIGNED is
  begin
    return UNSIGNED(SUM(STD_LOGIC_VECTOR(L), UNS, FROM_INTEGER(R, L'LENGTH), UNS, TRUE, "-"));
  end "-";

  function "-" (L : INTEGER; R : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(SUM(FROM_INTEGER(L, R'LENGTH), UNS, STD_LOGIC_VECTOR(R), UNS, TRUE, "-"));
  end "-";

  function "-" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return SIGNED(SUM(STD_LOGIC_VECTOR(L), SGN, FROM_INTEGER(R, L'LENGTH), SGN, TRUE, "-"));
  end "-";

  function "-" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return SIGNED(SUM(FROM_INTEGER(L, R'LENGTH), SGN, STD_LOGIC_VECTOR(R), SGN, TRUE, "-"));
  end "-";

  function "-" (L : UNSIGNED; R : STD_ULOGIC) return UNSIGNED is
  begin
    return UNSIGNED(SUM_ULOGIC(STD_LOGIC_VECTOR(L), UNS, R, FALSE, TRUE, "-"));
  end "-";

  function "-" (L : STD_ULOGIC; R : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(SUM_ULOGIC(STD_LOGIC_VECTOR(R), UNS, L, TRUE, TRUE, "-"));
  end "-";

  function "-" (L : SIGNED; R : STD_ULOGIC) return SIGNED is
  begin
    return SIGNED(SUM_ULOGIC(STD_LOGIC_VECTOR(L), SGN, R, FALSE, TRUE, "-"));
  end "-";

  function "-" (L : STD_ULOGIC; R : SIGNED) return SIGNED is
  begin
    return SIGNED(SUM_ULOGIC(STD_LOGIC_VECTOR(R), SGN, L, TRUE, TRUE, "-"));
  end "-";

  function "-" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS, TRUE, "-");
  end "-";

  function "-" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN, TRUE, "-");
  end "-";

  function "-" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN, TRUE, "-");
  end "-";

  function "-" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS, TRUE, "-");
  end "-";

  function "-" (L : UNSIGNED; R : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), UNS, FROM_INTEGER(R, L'LENGTH), UNS, TRUE, "-");
  end "-";

  function "-" (L : INTEGER; R : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(FROM_INTEGER(L, R'LENGTH), UNS, STD_LOGIC_VECTOR(R), UNS, TRUE, "-");
  end "-";

  function "-" (L : SIGNED; R : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return SUM(STD_LOGIC_VECTOR(L), SGN, FROM_INTEGER(R, L'LENGTH), SGN, TRUE, "-");
  end "-";

  function "-" (L : INTEGER; R : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM(FROM_INTEGER(L, R'LENGTH), SGN, STD_LOGIC_VECTOR(R), SGN, TRUE, "-");
  end "-";

  function "-" (L : UNSIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR is
  begin
    return SUM_ULOGIC(STD_LOGIC_VECTOR(L), UNS, R, FALSE, TRUE, "-");
  end "-";

  function "-" (L : STD_ULOGIC; R : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM_ULOGIC(STD_LOGIC_VECTOR(R), UNS, L, TRUE, TRUE, "-");
  end "-";

  function "-" (L : SIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR is
  begin
    return SUM_ULOGIC(STD_LOGIC_VECTOR(L), SGN, R, FALSE, TRUE, "-");
  end "-";

  function "-" (L : STD_ULOGIC; R : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return SUM_ULOGIC(STD_LOGIC_VECTOR(R), SGN, L, TRUE, TRUE, "-");
  end "-";

  function "+" (L : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(IDENTITY(STD_LOGIC_VECTOR(L)));
  end "+";

  function "+" (L : SIGNED) return SIGNED is
  begin
    return SIGNED(IDENTITY(STD_LOGIC_VECTOR(L)));
  end "+";

  function "-" (L : SIGNED) return SIGNED is
  begin
    return SIGNED(NEGATE(STD_LOGIC_VECTOR(L), "-"));
  end "-";

  function "ABS" (L : SIGNED) return SIGNED is
  begin
    return SIGNED(MAGNITUDE(STD_LOGIC_VECTOR(L)));
  end "ABS";

  function "+" (L : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return IDENTITY(STD_LOGIC_VECTOR(L));
  end "+";

  function "+" (L : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return IDENTITY(STD_LOGIC_VECTOR(L));
  end "+";

  function "-" (L : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return NEGATE(STD_LOGIC_VECTOR(L), "-");
  end "-";

  function "ABS" (L : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return MAGNITUDE(STD_LOGIC_VECTOR(L));
  end "ABS";

  function "*" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(PRODUCT(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS));
  end "*";

  function "*" (L : SIGNED; R : SIGNED) return SIGNED is
  begin
    return SIGNED(PRODUCT(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN));
  end "*";

  function "*" (L : SIGNED; R : UNSIGNED) return SIGNED is
  begin
    return SIGNED(PRODUCT(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS));
  end "*";

  function "*" (L : UNSIGNED; R : SIGNED) return SIGNED is
  begin
    return SIGNED(PRODUCT(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN));
  end "*";

  function "*" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return PRODUCT(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS);
  end "*";

  function "*" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return PRODUCT(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN);
  end "*";

  function "*" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return PRODUCT(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS);
  end "*";

  function "*" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return PRODUCT(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN);
  end "*";

  function "<" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS, REL_LT, "<");
  end "<";

  function "<" (L : SIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN, REL_LT, "<");
  end "<";

  function "<" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN, REL_LT, "<");
  end "<";

  function "<" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS, REL_LT, "<");
  end "<";

  function "<" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, FROM_INTEGER(R, L'LENGTH), UNS, REL_LT, "<");
  end "<";

  function "<" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), UNS, STD_LOGIC_VECTOR(R), UNS, REL_LT, "<");
  end "<";

  function "<" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, FROM_INTEGER(R, L'LENGTH), SGN, REL_LT, "<");
  end "<";

  function "<" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), SGN, STD_LOGIC_VECTOR(R), SGN, REL_LT, "<");
  end "<";

  function "<=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS, REL_LE, "<=");
  end "<=";

  function "<=" (L : SIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN, REL_LE, "<=");
  end "<=";

  function "<=" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN, REL_LE, "<=");
  end "<=";

  function "<=" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS, REL_LE, "<=");
  end "<=";

  function "<=" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, FROM_INTEGER(R, L'LENGTH), UNS, REL_LE, "<=");
  end "<=";

  function "<=" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), UNS, STD_LOGIC_VECTOR(R), UNS, REL_LE, "<=");
  end "<=";

  function "<=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, FROM_INTEGER(R, L'LENGTH), SGN, REL_LE, "<=");
  end "<=";

  function "<=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), SGN, STD_LOGIC_VECTOR(R), SGN, REL_LE, "<=");
  end "<=";

  function ">" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS, REL_GT, ">");
  end ">";

  function ">" (L : SIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN, REL_GT, ">");
  end ">";

  function ">" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN, REL_GT, ">");
  end ">";

  function ">" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS, REL_GT, ">");
  end ">";

  function ">" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, FROM_INTEGER(R, L'LENGTH), UNS, REL_GT, ">");
  end ">";

  function ">" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), UNS, STD_LOGIC_VECTOR(R), UNS, REL_GT, ">");
  end ">";

  function ">" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, FROM_INTEGER(R, L'LENGTH), SGN, REL_GT, ">");
  end ">";

  function ">" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), SGN, STD_LOGIC_VECTOR(R), SGN, REL_GT, ">");
  end ">";

  function ">=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS, REL_GE, ">=");
  end ">=";

  function ">=" (L : SIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN, REL_GE, ">=");
  end ">=";

  function ">=" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN, REL_GE, ">=");
  end ">=";

  function ">=" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS, REL_GE, ">=");
  end ">=";

  function ">=" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, FROM_INTEGER(R, L'LENGTH), UNS, REL_GE, ">=");
  end ">=";

  function ">=" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), UNS, STD_LOGIC_VECTOR(R), UNS, REL_GE, ">=");
  end ">=";

  function ">=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, FROM_INTEGER(R, L'LENGTH), SGN, REL_GE, ">=");
  end ">=";

  function ">=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), SGN, STD_LOGIC_VECTOR(R), SGN, REL_GE, ">=");
  end ">=";

  function "=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS, REL_EQ, "=");
  end "=";

  function "=" (L : SIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN, REL_EQ, "=");
  end "=";

  function "=" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN, REL_EQ, "=");
  end "=";

  function "=" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS, REL_EQ, "=");
  end "=";

  function "=" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, FROM_INTEGER(R, L'LENGTH), UNS, REL_EQ, "=");
  end "=";

  function "=" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), UNS, STD_LOGIC_VECTOR(R), UNS, REL_EQ, "=");
  end "=";

  function "=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, FROM_INTEGER(R, L'LENGTH), SGN, REL_EQ, "=");
  end "=";

  function "=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), SGN, STD_LOGIC_VECTOR(R), SGN, REL_EQ, "=");
  end "=";

  function "/=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), UNS, REL_NE, "/=");
  end "/=";

  function "/=" (L : SIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), SGN, REL_NE, "/=");
  end "/=";

  function "/=" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, STD_LOGIC_VECTOR(R), SGN, REL_NE, "/=");
  end "/=";

  function "/=" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, STD_LOGIC_VECTOR(R), UNS, REL_NE, "/=");
  end "/=";

  function "/=" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), UNS, FROM_INTEGER(R, L'LENGTH), UNS, REL_NE, "/=");
  end "/=";

  function "/=" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), UNS, STD_LOGIC_VECTOR(R), UNS, REL_NE, "/=");
  end "/=";

  function "/=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return RELATE(STD_LOGIC_VECTOR(L), SGN, FROM_INTEGER(R, L'LENGTH), SGN, REL_NE, "/=");
  end "/=";

  function "/=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return RELATE(FROM_INTEGER(L, R'LENGTH), SGN, STD_LOGIC_VECTOR(R), SGN, REL_NE, "/=");
  end "/=";

  function SHL (ARG : UNSIGNED; COUNT : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(SHIFT(STD_LOGIC_VECTOR(ARG), UNS, STD_LOGIC_VECTOR(COUNT), TRUE, "SHL"));
  end SHL;

  function SHL (ARG : SIGNED; COUNT : UNSIGNED) return SIGNED is
  begin
    return SIGNED(SHIFT(STD_LOGIC_VECTOR(ARG), SGN, STD_LOGIC_VECTOR(COUNT), TRUE, "SHL"));
  end SHL;

  function SHR (ARG : UNSIGNED; COUNT : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(SHIFT(STD_LOGIC_VECTOR(ARG), UNS, STD_LOGIC_VECTOR(COUNT), FALSE, "SHR"));
  end SHR;

  function SHR (ARG : SIGNED; COUNT : UNSIGNED) return SIGNED is
  begin
    return SIGNED(SHIFT(STD_LOGIC_VECTOR(ARG), SGN, STD_LOGIC_VECTOR(COUNT), FALSE, "SHR"));
  end SHR;

  function CONV_INTEGER (ARG : INTEGER) return INTEGER is
  begin
    return ARG;
  end CONV_INTEGER;

  function CONV_INTEGER (ARG : UNSIGNED) return INTEGER is
  begin
    return UNSIGNED_VALUE(STD_LOGIC_VECTOR(ARG));
  end CONV_INTEGER;

  function CONV_INTEGER (ARG : SIGNED) return INTEGER is
  begin
    return SIGNED_VALUE(STD_LOGIC_VECTOR(ARG));
  end CONV_INTEGER;

  function CONV_INTEGER (ARG : STD_ULOGIC) return SMALL_INT is
  begin
    return BIT_VALUE(ARG);
  end CONV_INTEGER;

  function CONV_UNSIGNED (ARG : INTEGER; SIZE : INTEGER) return UNSIGNED is
  begin
    return UNSIGNED(FROM_INTEGER(ARG, SIZE));
  end CONV_UNSIGNED;

  function CONV_UNSIGNED (ARG : UNSIGNED; SIZE : INTEGER) return UNSIGNED is
  begin
    return UNSIGNED(CONVERT(STD_LOGIC_VECTOR(ARG), UNS, SIZE, "CONV_UNSIGNED"));
  end CONV_UNSIGNED;

  function CONV_UNSIGNED (ARG : SIGNED; SIZE : INTEGER) return UNSIGNED is
  begin
    return UNSIGNED(CONVERT(STD_LOGIC_VECTOR(ARG), SGN, SIZE, "CONV_UNSIGNED"));
  end CONV_UNSIGNED;

  function CONV_UNSIGNED (ARG : STD_ULOGIC; SIZE : INTEGER) return UNSIGNED is
  begin
    return UNSIGNED(FROM_ULOGIC_SIZED(ARG, SIZE));
  end CONV_UNSIGNED;

  function CONV_SIGNED (ARG : INTEGER; SIZE : INTEGER) return SIGNED is
  begin
    return SIGNED(FROM_INTEGER(ARG, SIZE));
  end CONV_SIGNED;

  function CONV_SIGNED (ARG : UNSIGNED; SIZE : INTEGER) return SIGNED is
  begin
    return SIGNED(CONVERT(STD_LOGIC_VECTOR(ARG), UNS, SIZE, "CONV_SIGNED"));
  end CONV_SIGNED;

  function CONV_SIGNED (ARG : SIGNED; SIZE : INTEGER) return SIGNED is
  begin
    return SIGNED(CONVERT(STD_LOGIC_VECTOR(ARG), SGN, SIZE, "CONV_SIGNED"));
  end CONV_SIGNED;

  function CONV_SIGNED (ARG : STD_ULOGIC; SIZE : INTEGER) return SIGNED is
  begin
    return SIGNED(FROM_ULOGIC_SIZED(ARG, SIZE));
  end CONV_SIGNED;

  function CONV_STD_LOGIC_VECTOR (ARG : INTEGER; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return FROM_INTEGER(ARG, SIZE);
  end CONV_STD_LOGIC_VECTOR;

  function CONV_STD_LOGIC_VECTOR (ARG : UNSIGNED; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return CONVERT(STD_LOGIC_VECTOR(ARG), UNS, SIZE, "CONV_STD_LOGIC_VECTOR");
  end CONV_STD_LOGIC_VECTOR;

  function CONV_STD_LOGIC_VECTOR (ARG : SIGNED; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return CONVERT(STD_LOGIC_VECTOR(ARG), SGN, SIZE, "CONV_STD_LOGIC_VECTOR");
  end CONV_STD_LOGIC_VECTOR;

  function CONV_STD_LOGIC_VECTOR (ARG : STD_ULOGIC; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return FROM_ULOGIC_SIZED(ARG, SIZE);
  end CONV_STD_LOGIC_VECTOR;

  function EXT (ARG : STD_LOGIC_VECTOR; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return CONVERT(ARG, UNS, SIZE, "EXT");
  end EXT;

  function SXT (ARG : STD_LOGIC_VECTOR; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return CONVERT(ARG, SGN, SIZE, "SXT");
  end SXT;
end std_logic_arith;
