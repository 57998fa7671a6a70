-- Package numeric_bit of library IEEE: binary arithmetic on vectors of BIT, UNSIGNED and
-- SIGNED (two's complement), the leftmost element being the most significant (IEEE 1076.3).
-- The bodies below are what runs when the built-in routines are switched off.

package numeric_bit is

  type UNSIGNED is array (NATURAL range <>) of BIT;
  type SIGNED is array (NATURAL range <>) of BIT;

  -- Arithmetic: the result has the length of the longer vector operand, or of the vector
  -- operand; "*" the sum of the lengths ("*" with an integer twice the vector length); "/" the
  -- left length, "rem" and "mod" the right length.
  function "abs" (ARG : SIGNED) return SIGNED;
  function "-" (ARG : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "+" (L : SIGNED; R : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "+" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "+" (L : INTEGER; R : SIGNED) return SIGNED;
  function "+" (L : SIGNED; R : INTEGER) return SIGNED;
  function "-" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "-" (L : SIGNED; R : SIGNED) return SIGNED;
  function "-" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "-" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "-" (L : SIGNED; R : INTEGER) return SIGNED;
  function "-" (L : INTEGER; R : SIGNED) return SIGNED;
  function "*" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "*" (L : SIGNED; R : SIGNED) return SIGNED;
  function "*" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "*" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "*" (L : SIGNED; R : INTEGER) return SIGNED;
  function "*" (L : INTEGER; R : SIGNED) return SIGNED;
  function "/" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "/" (L : SIGNED; R : SIGNED) return SIGNED;
  function "/" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "/" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "/" (L : SIGNED; R : INTEGER) return SIGNED;
  function "/" (L : INTEGER; R : SIGNED) return SIGNED;
  function "rem" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "rem" (L : SIGNED; R : SIGNED) return SIGNED;
  function "rem" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "rem" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "rem" (L : SIGNED; R : INTEGER) return SIGNED;
  function "rem" (L : INTEGER; R : SIGNED) return SIGNED;
  function "mod" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "mod" (L : SIGNED; R : SIGNED) return SIGNED;
  function "mod" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "mod" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "mod" (L : SIGNED; R : INTEGER) return SIGNED;
  function "mod" (L : INTEGER; R : SIGNED) return SIGNED;

  -- Comparison: a null operand gives FALSE ("/=" TRUE) with a warning.
  function ">" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function ">" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function ">" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function ">" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function ">" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function ">" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "<" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "<" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "<" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function "<" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "<" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function "<" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "<=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "<=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "<=" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function "<=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "<=" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function "<=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function ">=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function ">=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function ">=" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function ">=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function ">=" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function ">=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "=" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function "=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "=" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function "=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "/=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "/=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "/=" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function "/=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "/=" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function "/=" (L : SIGNED; R : INTEGER) return BOOLEAN;

  -- Shift and rotate functions, then the operators of VHDL-93 (a negative COUNT shifts or
  -- rotates the other way).
  function SHIFT_LEFT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED;
  function SHIFT_RIGHT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED;
  function SHIFT_LEFT (ARG : SIGNED; COUNT : NATURAL) return SIGNED;
  function SHIFT_RIGHT (ARG : SIGNED; COUNT : NATURAL) return SIGNED;
  function ROTATE_LEFT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED;
  function ROTATE_RIGHT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED;
  function ROTATE_LEFT (ARG : SIGNED; COUNT : NATURAL) return SIGNED;
  function ROTATE_RIGHT (ARG : SIGNED; COUNT : NATURAL) return SIGNED;
  function "sll" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED;
  function "sll" (ARG : SIGNED; COUNT : INTEGER) return SIGNED;
  function "srl" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED;
  function "srl" (ARG : SIGNED; COUNT : INTEGER) return SIGNED;
  function "rol" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED;
  function "rol" (ARG : SIGNED; COUNT : INTEGER) return SIGNED;
  function "ror" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED;
  function "ror" (ARG : SIGNED; COUNT : INTEGER) return SIGNED;

  -- Resize and conversion.
  function RESIZE (ARG : SIGNED; NEW_SIZE : NATURAL) return SIGNED;
  function RESIZE (ARG : UNSIGNED; NEW_SIZE : NATURAL) return UNSIGNED;
  function TO_INTEGER (ARG : UNSIGNED) return NATURAL;
  function TO_INTEGER (ARG : SIGNED) return INTEGER;
  function TO_UNSIGNED (ARG, SIZE : NATURAL) return UNSIGNED;
  function TO_SIGNED (ARG : INTEGER; SIZE : NATURAL) return SIGNED;

  -- Logical operators, element by element.
  function "not" (L : UNSIGNED) return UNSIGNED;
  function "and" (L, R : UNSIGNED) return UNSIGNED;
  function "or" (L, R : UNSIGNED) return UNSIGNED;
  function "nand" (L, R : UNSIGNED) return UNSIGNED;
  function "nor" (L, R : UNSIGNED) return UNSIGNED;
  function "xor" (L, R : UNSIGNED) return UNSIGNED;
  function "xnor" (L, R : UNSIGNED) return UNSIGNED;
  function "not" (L : SIGNED) return SIGNED;
  function "and" (L, R : SIGNED) return SIGNED;
  function "or" (L, R : SIGNED) return SIGNED;
  function "nand" (L, R : SIGNED) return SIGNED;
  function "nor" (L, R : SIGNED) return SIGNED;
  function "xor" (L, R : SIGNED) return SIGNED;
  function "xnor" (L, R : SIGNED) return SIGNED;

  -- Edge detection on a BIT signal.
  function RISING_EDGE (signal S : BIT) return BOOLEAN;
  function FALLING_EDGE (signal S : BIT) return BOOLEAN;

  -- BEGIN acceleration ids
  attribute \@#\ of "abs" [signed return signed] : function is 16#0004_0000#;
  attribute \@#\ of "-" [signed return signed] : function is 16#0004_0001#;
  attribute \@#\ of "+" [unsigned, unsigned return unsigned] : function is 16#0004_0002#;
  attribute \@#\ of "+" [signed, signed return signed] : function is 16#0004_0003#;
  attribute \@#\ of "+" [unsigned, integer return unsigned] : function is 16#0004_0004#;
  attribute \@#\ of "+" [integer, unsigned return unsigned] : function is 16#0004_0005#;
  attribute \@#\ of "+" [integer, signed return signed] : function is 16#0004_0006#;
  attribute \@#\ of "+" [signed, integer return signed] : function is 16#0004_0007#;
  attribute \@#\ of "-" [unsigned, unsigned return unsigned] : function is 16#0004_0008#;
  attribute \@#\ of "-" [signed, signed return signed] : function is 16#0004_0009#;
  attribute \@#\ of "-" [unsigned, integer return unsigned] : function is 16#0004_000A#;
  attribute \@#\ of "-" [integer, unsigned return unsigned] : function is 16#0004_000B#;
  attribute \@#\ of "-" [signed, integer return signed] : function is 16#0004_000C#;
  attribute \@#\ of "-" [integer, signed return signed] : function is 16#0004_000D#;
  attribute \@#\ of "*" [unsigned, unsigned return unsigned] : function is 16#0004_000E#;
  attribute \@#\ of "*" [signed, signed return signed] : function is 16#0004_000F#;
  attribute \@#\ of "*" [unsigned, integer return unsigned] : function is 16#0004_0010#;
  attribute \@#\ of "*" [integer, unsigned return unsigned] : function is 16#0004_0011#;
  attribute \@#\ of "*" [signed, integer return signed] : function is 16#0004_0012#;
  attribute \@#\ of "*" [integer, signed return signed] : function is 16#0004_0013#;
  attribute \@#\ of "/" [unsigned, unsigned return unsigned] : function is 16#0004_0014#;
  attribute \@#\ of "/" [signed, signed return signed] : function is 16#0004_0015#;
  attribute \@#\ of "/" [unsigned, integer return unsigned] : function is 16#0004_0016#;
  attribute \@#\ of "/" [integer, unsigned return unsigned] : function is 16#0004_0017#;
  attribute \@#\ of "/" [signed, integer return signed] : function is 16#0004_0018#;
  attribute \@#\ of "/" [integer, signed return signed] : function is 16#0004_0019#;
  attribute \@#\ of "rem" [unsigned, unsigned return unsigned] : function is 16#0004_001A#;
  attribute \@#\ of "rem" [signed, signed return signed] : function is 16#0004_001B#;
  attribute \@#\ of "rem" [unsigned, integer return unsigned] : function is 16#0004_001C#;
  attribute \@#\ of "rem" [integer, unsigned return unsigned] : function is 16#0004_001D#;
  attribute \@#\ of "rem" [signed, integer return signed] : function is 16#0004_001E#;
  attribute \@#\ of "rem" [integer, signed return signed] : function is 16#0004_001F#;
  attribute \@#\ of "mod" [unsigned, unsigned return unsigned] : function is 16#0004_0020#;
  attribute \@#\ of "mod" [signed, signed return signed] : function is 16#0004_0021#;
  attribute \@#\ of "mod" [unsigned, integer return unsigned] : function is 16#0004_0022#;
  attribute \@#\ of "mod" [integer, unsigned return unsigned] : function is 16#0004_0023#;
  attribute \@#\ of "mod" [signed, integer return signed] : function is 16#0004_0024#;
  attribute \@#\ of "mod" [integer, signed return signed] : function is 16#0004_0025#;
  attribute \@#\ of ">" [unsigned, unsigned return boolean] : function is 16#0004_0026#;
  attribute \@#\ of ">" [signed, signed return boolean] : function is 16#0004_0027#;
  attribute \@#\ of ">" [integer, unsigned return boolean] : function is 16#0004_0028#;
  attribute \@#\ of ">" [integer, signed return boolean] : function is 16#0004_0029#;
  attribute \@#\ of ">" [unsigned, integer return boolean] : function is 16#0004_002A#;
  attribute \@#\ of ">" [signed, integer return boolean] : function is 16#0004_002B#;
  attribute \@#\ of "<" [unsigned, unsigned return boolean] : function is 16#0004_002C#;
  attribute \@#\ of "<" [signed, signed return boolean] : function is 16#0004_002D#;
  attribute \@#\ of "<" [integer, unsigned return boolean] : function is 16#0004_002E#;
  attribute \@#\ of "<" [integer, signed return boolean] : function is 16#0004_002F#;
  attribute \@#\ of "<" [unsigned, integer return boolean] : function is 16#0004_0030#;
  attribute \@#\ of "<" [signed, integer return boolean] : function is 16#0004_0031#;
  attribute \@#\ of "<=" [unsigned, unsigned return boolean] : function is 16#0004_0032#;
  attribute \@#\ of "<=" [signed, signed return boolean] : function is 16#0004_0033#;
  attribute \@#\ of "<=" [integer, unsigned return boolean] : function is 16#0004_0034#;
  attribute \@#\ of "<=" [integer, signed return boolean] : function is 16#0004_0035#;
  attribute \@#\ of "<=" [unsigned, integer return boolean] : function is 16#0004_0036#;
  attribute \@#\ of "<=" [signed, integer return boolean] : function is 16#0004_0037#;
  attribute \@#\ of ">=" [unsigned, unsigned return boolean] : function is 16#0004_0038#;
  attribute \@#\ of ">=" [signed, signed return boolean] : function is 16#0004_0039#;
  attribute \@#\ of ">=" [integer, unsigned return boolean] : function is 16#0004_003A#;
  attribute \@#\ of ">=" [integer, signed return boolean] : function is 16#0004_003B#;
  attribute \@#\ of ">=" [unsigned, integer return boolean] : function is 16#0004_003C#;
  attribute \@#\ of ">=" [signed, integer return boolean] : function is 16#0004_003D#;
  attribute \@#\ of "=" [unsigned, unsigned return boolean] : function is 16#0004_003E#;
  attribute \@#\ of "=" [signed, signed return boolean] : function is 16#0004_003F#;
  attribute \@#\ of "=" [integer, unsigned return boolean] : function is 16#0004_0040#;
  attribute \@#\ of "=" [integer, signed return boolean] : function is 16#0004_0041#;
  attribute \@#\ of "=" [unsigned, integer return boolean] : function is 16#0004_0042#;
  attribute \@#\ of "=" [signed, integer return boolean] : function is 16#0004_0043#;
  attribute \@#\ of "/=" [unsigned, unsigned return boolean] : function is 16#0004_0044#;
  attribute \@#\ of "/=" [signed, signed return boolean] : function is 16#0004_0045#;
  attribute \@#\ of "/=" [integer, unsigned return boolean] : function is 16#0004_0046#;
  attribute \@#\ of "/=" [integer, signed return boolean] : function is 16#0004_0047#;
  attribute \@#\ of "/=" [unsigned, integer return boolean] : function is 16#0004_0048#;
  attribute \@#\ of "/=" [signed, integer return boolean] : function is 16#0004_0049#;
  attribute \@#\ of SHIFT_LEFT [unsigned, integer return unsigned] : function is 16#0004_004A#;
  attribute \@#\ of SHIFT_RIGHT [unsigned, integer return unsigned] : function is 16#0004_004B#;
  attribute \@#\ of SHIFT_LEFT [signed, integer return signed] : function is 16#0004_004C#;
  attribute \@#\ of SHIFT_RIGHT [signed, integer return signed] : function is 16#0004_004D#;
  attribute \@#\ of ROTATE_LEFT [unsigned, integer return unsigned] : function is 16#0004_004E#;
  attribute \@#\ of ROTATE_RIGHT [unsigned, integer return unsigned] : function is 16#0004_004F#;
  attribute \@#\ of ROTATE_LEFT [signed, integer return signed] : function is 16#0004_0050#;
  attribute \@#\ of ROTATE_RIGHT [signed, integer return signed] : function is 16#0004_0051#;
  attribute \@#\ of "sll" [unsigned, integer return unsigned] : function is 16#0004_0052#;
  attribute \@#\ of "sll" [signed, integer return signed] : function is 16#0004_0053#;
  attribute \@#\ of "srl" [unsigned, integer return unsigned] : function is 16#0004_0054#;
  attribute \@#\ of "srl" [signed, integer return signed] : function is 16#0004_0055#;
  attribute \@#\ of "rol" [unsigned, integer return unsigned] : function is 16#0004_0056#;
  attribute \@#\ of "rol" [signed, integer return signed] : function is 16#0004_0057#;
  attribute \@#\ of "ror" [unsigned, integer return unsigned] : function is 16#0004_0058#;
  attribute \@#\ of "ror" [signed, integer return signed] : function is 16#0004_0059#;
  attribute \@#\ of RESIZE [signed, integer return signed] : function is 16#0004_005A#;
  attribute \@#\ of RESIZE [unsigned, integer return unsigned] : function is 16#0004_005B#;
  attribute \@#\ of TO_INTEGER [unsigned return integer] : function is 16#0004_005C#;
  attribute \@#\ of TO_INTEGER [signed return integer] : function is 16#0004_005D#;
  attribute \@#\ of TO_UNSIGNED [integer, integer return unsigned] : function is 16#0004_005E#;
  attribute \@#\ of TO_SIGNED [integer, integer return signed] : function is 16#0004_005F#;
  attribute \@#\ of "not" [unsigned return unsigned] : function is 16#0004_0060#;
  attribute \@#\ of "and" [unsigned, unsigned return unsigned] : function is 16#0004_0061#;
  attribute \@#\ of "or" [unsigned, unsigned return unsigned] : function is 16#0004_0062#;
  attribute \@#\ of "nand" [unsigned, unsigned return unsigned] : function is 16#0004_0063#;
  attribute \@#\ of "nor" [unsigned, unsigned return unsigned] : function is 16#0004_0064#;
  attribute \@#\ of "xor" [unsigned, unsigned return unsigned] : function is 16#0004_0065#;
  attribute \@#\ of "xnor" [unsigned, unsigned return unsigned] : function is 16#0004_0066#;
  attribute \@#\ of "not" [signed return signed] : function is 16#0004_0067#;
  attribute \@#\ of "and" [signed, signed return signed] : function is 16#0004_0068#;
  attribute \@#\ of "or" [signed, signed return signed] : function is 16#0004_0069#;
  attribute \@#\ of "nand" [signed, signed return signed] : function is 16#0004_006A#;
  attribute \@#\ of "nor" [signed, signed return signed] : function is 16#0004_006B#;
  attribute \@#\ of "xor" [signed, signed return signed] : function is 16#0004_006C#;
  attribute \@#\ of "xnor" [signed, signed return signed] : function is 16#0004_006D#;
  attribute \@#\ of RISING_EDGE [bit return boolean] : function is 16#0004_006E#;
  attribute \@#\ of FALLING_EDGE [bit return boolean] : function is 16#0004_006F#;
  -- END acceleration ids

end numeric_bit;

package body numeric_bit is

  -- Set to TRUE to silence the warnings of this package.
  constant NO_WARNING : BOOLEAN := FALSE;

  -- The null results ("not an unsigned", "not a signed").
  constant NAU : UNSIGNED(0 downto 1) := (others => '0');
  constant NAS : SIGNED(0 downto 1) := (others => '0');

  type RELATION is (REL_GT, REL_LT, REL_LE, REL_GE, REL_EQ, REL_NE);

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

  -- The number of elements an UNSIGNED needs to hold ARG (at least 1).
  function UNSIGNED_NUM_BITS (ARG : NATURAL) return NATURAL is
    variable NBITS : NATURAL := 1;
    variable N : NATURAL := ARG;
  begin
    while N > 1 loop
      NBITS := NBITS + 1;
      N := N / 2;
    end loop;
    return NBITS;
  end UNSIGNED_NUM_BITS;

  -- The number of elements a SIGNED needs to hold ARG, its sign included.
  function SIGNED_NUM_BITS (ARG : INTEGER) return NATURAL is
    variable NBITS : NATURAL := 1;
    variable N : NATURAL;
  begin
    if ARG >= 0 then
      N := ARG;
    else
      N := -(ARG + 1);
    end if;
    while N > 0 loop
      NBITS := NBITS + 1;
      N := N / 2;
    end loop;
    return NBITS;
  end SIGNED_NUM_BITS;

  -- Ripple-carry addition of two operands of one length, '0' and '1' only.
  function ADD_UNSIGNED (L, R : UNSIGNED; C : BIT) return UNSIGNED is
    constant L_LEFT : INTEGER := L'LENGTH - 1;
    alias XL : UNSIGNED(L_LEFT downto 0) is L;
    alias XR : UNSIGNED(L_LEFT downto 0) is R;
    variable RESULT : UNSIGNED(L_LEFT downto 0);
    variable CBIT : BIT := C;
  begin
    for I in 0 to L_LEFT loop
      RESULT(I) := CBIT xor XL(I) xor XR(I);
      CBIT := (CBIT and XL(I)) or (CBIT and XR(I)) or (XL(I) and XR(I));
    end loop;
    return RESULT;
  end ADD_UNSIGNED;

  -- Long division of magnitudes; a zero divisor is an error, after which both results are 0.
  procedure DIVMOD (NUM, XDENOM : UNSIGNED; XQUOT, XREMAIN : out UNSIGNED) is
    variable TEMP : UNSIGNED(NUM'LENGTH downto 0);
    variable QUOT : UNSIGNED(MAX(NUM'LENGTH, XDENOM'LENGTH) - 1 downto 0);
    alias DENOM : UNSIGNED(XDENOM'LENGTH - 1 downto 0) is XDENOM;
    variable TOPBIT : INTEGER := -1;
  begin
    TEMP := "0" & NUM;
    QUOT := (others => '0');
    for J in DENOM'RANGE loop
      if DENOM(J) = '1' then
        TOPBIT := J;
        exit;
      end if;
    end loop;
    if TOPBIT < 0 then
      assert FALSE report "DIV, MOD, or REM by zero" severity ERROR;
      XQUOT := (XQUOT'RANGE => '0');
      XREMAIN := (XREMAIN'RANGE => '0');
      return;
    end if;
    for J in NUM'LENGTH - (TOPBIT + 1) downto 0 loop
      if TEMP(TOPBIT + J + 1 downto J) >= "0" & DENOM(TOPBIT downto 0) then
        TEMP(TOPBIT + J + 1 downto J) :=
          TEMP(TOPBIT + J + 1 downto J) - ("0" & DENOM(TOPBIT downto 0));
        QUOT(J) := '1';
      end if;
      assert TEMP(TOPBIT + J + 1) = '0'
        report "internal error in the division algorithm" severity ERROR;
    end loop;
    XQUOT := RESIZE(QUOT, XQUOT'LENGTH);
    XREMAIN := RESIZE(TEMP, XREMAIN'LENGTH);
  end DIVMOD;

  -- L + R, or L - R as L plus the complement of R plus 1, at the longer length; a null operand
  -- gives the null vector.
  function SUM (L, R : UNSIGNED; SUBTRACT : BOOLEAN) return UNSIGNED is
    constant SIZE : NATURAL := MAX(L'LENGTH, R'LENGTH);
    variable L01, R01 : UNSIGNED(SIZE - 1 downto 0);
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return NAU;
    end if;
    L01 := RESIZE(L, SIZE);
    R01 := RESIZE(R, SIZE);
    if SUBTRACT then
      return ADD_UNSIGNED(L01, not R01, '1');
    end if;
    return ADD_UNSIGNED(L01, R01, '0');
  end SUM;

  function SUM (L, R : SIGNED; SUBTRACT : BOOLEAN) return SIGNED is
    constant SIZE : NATURAL := MAX(L'LENGTH, R'LENGTH);
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return NAS;
    end if;
    -- sign extension first; the sum of the two's complement patterns is the signed sum
    return SIGNED(SUM(UNSIGNED(RESIZE(L, SIZE)), UNSIGNED(RESIZE(R, SIZE)), SUBTRACT));
  end SUM;

  -- The magnitudes of two SIGNED operands of '0' and '1', divided: quotient and remainder,
  -- and whether each operand was negative.
  procedure DIVMOD_SIGNED (XL, XR : SIGNED; FQUOT, FREMAIN : out UNSIGNED;
                           LNEG, RNEG : out BOOLEAN) is
    variable XNUM : UNSIGNED(XL'LENGTH - 1 downto 0);
    variable XDENOM : UNSIGNED(XR'LENGTH - 1 downto 0);
  begin
    LNEG := XL(XL'LEFT) = '1';
    RNEG := XR(XR'LEFT) = '1';
    if XL(XL'LEFT) = '1' then
      XNUM := UNSIGNED(-XL);
    else
      XNUM := UNSIGNED(XL);
    end if;
    if XR(XR'LEFT) = '1' then
      XDENOM := UNSIGNED(-XR);
    else
      XDENOM := UNSIGNED(XR);
    end if;
    DIVMOD(XNUM, XDENOM, FQUOT, FREMAIN);
  end DIVMOD_SIGNED;

  -- A truncated integer-operand result: true when the dropped high part of V, from element
  -- KEEP up, holds more than zeros (UNSIGNED) or more than copies of the kept sign (SIGNED).
  function DROPS_VALUE (V : UNSIGNED; KEEP : NATURAL) return BOOLEAN is
    alias XV : UNSIGNED(V'LENGTH - 1 downto 0) is V;
  begin
    if XV'LENGTH <= KEEP then
      return FALSE;
    end if;
    for I in XV'LEFT downto KEEP loop
      if XV(I) /= '0' then
        return TRUE;
      end if;
    end loop;
    return FALSE;
  end DROPS_VALUE;

  function DROPS_VALUE (V : SIGNED; KEEP : NATURAL) return BOOLEAN is
    alias XV : SIGNED(V'LENGTH - 1 downto 0) is V;
  begin
    if XV'LENGTH <= KEEP or KEEP = 0 then
      return FALSE;
    end if;
    for I in XV'LEFT downto KEEP loop
      if XV(I) /= XV(KEEP - 1) then
        return TRUE;
      end if;
    end loop;
    return FALSE;
  end DROPS_VALUE;

  -- The result of an operator with an integer operand, computed at the integer's width, at the
  -- vector's length KEEP: a warning names the operator when the dropped part held a value.
  function TRUNCATE (V : UNSIGNED; KEEP : NATURAL; WHAT : STRING) return UNSIGNED is
  begin
    assert NO_WARNING or not DROPS_VALUE(V, KEEP)
      report "NUMERIC_BIT." & WHAT severity WARNING;
    return RESIZE(V, KEEP);
  end TRUNCATE;

  function TRUNCATE (V : SIGNED; KEEP : NATURAL; WHAT : STRING) return SIGNED is
  begin
    assert NO_WARNING or not DROPS_VALUE(V, KEEP)
      report "NUMERIC_BIT." & WHAT severity WARNING;
    return RESIZE(V, KEEP);
  end TRUNCATE;

  -- Comparison of two vectors of '0' and '1' of one length: -1, 0 or 1.
  function ORDER (L, R : UNSIGNED) return INTEGER is
    alias XL : UNSIGNED(L'LENGTH - 1 downto 0) is L;
    alias XR : UNSIGNED(L'LENGTH - 1 downto 0) is R;
  begin
    for I in XL'RANGE loop
      if XL(I) /= XR(I) then
        if XL(I) = '1' then
          return 1;
        end if;
        return -1;
      end if;
    end loop;
    return 0;
  end ORDER;

  function ORDER (L, R : SIGNED) return INTEGER is
    alias XL : SIGNED(L'LENGTH - 1 downto 0) is L;
    alias XR : SIGNED(L'LENGTH - 1 downto 0) is R;
  begin
    if XL(XL'LEFT) /= XR(XR'LEFT) then
      if XL(XL'LEFT) = '0' then
        return 1;
      end if;
      return -1;
    end if;
    return ORDER(UNSIGNED(XL), UNSIGNED(XR));
  end ORDER;

  function SYMBOL (REL : RELATION) return STRING is
  begin
    case REL is
      when REL_GT => return ">";
      when REL_LT => return "<";
      when REL_LE => return "<=";
      when REL_GE => return ">=";
      when REL_EQ => return "=";
      when REL_NE => return "/=";
    end case;
  end SYMBOL;

  function HOLDS (ORD : INTEGER; REL : RELATION) return BOOLEAN is
  begin
    case REL is
      when REL_GT => return ORD > 0;
      when REL_LT => return ORD < 0;
      when REL_LE => return ORD <= 0;
      when REL_GE => return ORD >= 0;
      when REL_EQ => return ORD = 0;
      when REL_NE => return ORD /= 0;
    end case;
  end HOLDS;

  -- The answer to a comparison that cannot be made, with its warning.
  function UNDECIDED (REL : RELATION; WHAT : STRING) return BOOLEAN is
  begin
    if REL = REL_NE then
      assert NO_WARNING
        report "NUMERIC_BIT.""" & SYMBOL(REL) & """: " & WHAT & " detected, returning TRUE"
        severity WARNING;
      return TRUE;
    end if;
    assert NO_WARNING
      report "NUMERIC_BIT.""" & SYMBOL(REL) & """: " & WHAT & " detected, returning FALSE"
      severity WARNING;
    return FALSE;
  end UNDECIDED;

  function COMPARE (L, R : UNSIGNED; REL : RELATION) return BOOLEAN is
    constant SIZE : NATURAL := MAX(L'LENGTH, R'LENGTH);
    variable L01, R01 : UNSIGNED(SIZE - 1 downto 0);
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return UNDECIDED(REL, "null argument");
    end if;
    L01 := RESIZE(L, SIZE);
    R01 := RESIZE(R, SIZE);
    return HOLDS(ORDER(L01, R01), REL);
  end COMPARE;

  function COMPARE (L, R : SIGNED; REL : RELATION) return BOOLEAN is
    constant SIZE : NATURAL := MAX(L'LENGTH, R'LENGTH);
    variable L01, R01 : SIGNED(SIZE - 1 downto 0);
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return UNDECIDED(REL, "null argument");
    end if;
    L01 := RESIZE(L, SIZE);
    R01 := RESIZE(R, SIZE);
    return HOLDS(ORDER(L01, R01), REL);
  end COMPARE;

  -- An integer compared with a vector takes as many elements as it needs, so that it is
  -- compared by its value (an integer too large for the vector decides alone).
  function WIDE_UNSIGNED (ARG : NATURAL; SIZE : NATURAL) return UNSIGNED is
  begin
    return TO_UNSIGNED(ARG, MAX(UNSIGNED_NUM_BITS(ARG), SIZE));
  end WIDE_UNSIGNED;

  function WIDE_SIGNED (ARG : INTEGER; SIZE : NATURAL) return SIGNED is
  begin
    return TO_SIGNED(ARG, MAX(SIGNED_NUM_BITS(ARG), SIZE));
  end WIDE_SIGNED;

  -- Element-wise shifts and rotations of a vector over ARG'LENGTH-1 downto 0; XSRA with
  -- nothing to shift gives ARG itself, over its own bounds.
  function XSLL (ARG : BIT_VECTOR; COUNT : NATURAL) return BIT_VECTOR is
    constant ARG_L : INTEGER := ARG'LENGTH - 1;
    alias XARG : BIT_VECTOR(ARG_L downto 0) is ARG;
    variable RESULT : BIT_VECTOR(ARG_L downto 0) := (others => '0');
  begin
    if COUNT <= ARG_L then
      RESULT(ARG_L downto COUNT) := XARG(ARG_L - COUNT downto 0);
    end if;
    return RESULT;
  end XSLL;

  function XSRL (ARG : BIT_VECTOR; COUNT : NATURAL) return BIT_VECTOR is
    constant ARG_L : INTEGER := ARG'LENGTH - 1;
    alias XARG : BIT_VECTOR(ARG_L downto 0) is ARG;
    variable RESULT : BIT_VECTOR(ARG_L downto 0) := (others => '0');
  begin
    if COUNT <= ARG_L then
      RESULT(ARG_L - COUNT downto 0) := XARG(ARG_L downto COUNT);
    end if;
    return RESULT;
  end XSRL;

  function XSRA (ARG : BIT_VECTOR; COUNT : NATURAL) return BIT_VECTOR is
    constant ARG_L : INTEGER := ARG'LENGTH - 1;
    alias XARG : BIT_VECTOR(ARG_L downto 0) is ARG;
    variable RESULT : BIT_VECTOR(ARG_L downto 0);
    variable XCOUNT : NATURAL := COUNT;
  begin
    if ARG'LENGTH <= 1 or XCOUNT = 0 then
      return ARG;
    end if;
    if XCOUNT > ARG_L then
      XCOUNT := ARG_L;
    end if;
    RESULT(ARG_L - XCOUNT downto 0) := XARG(ARG_L downto XCOUNT);
    RESULT(ARG_L downto ARG_L - XCOUNT + 1) := (others => XARG(ARG_L));
    return RESULT;
  end XSRA;

  function XROL (ARG : BIT_VECTOR; COUNT : NATURAL) return BIT_VECTOR is
    constant ARG_L : INTEGER := ARG'LENGTH - 1;
    alias XARG : BIT_VECTOR(ARG_L downto 0) is ARG;
    variable RESULT : BIT_VECTOR(ARG_L downto 0) := XARG;
    variable COUNTM : INTEGER;
  begin
    if ARG_L < 0 then
      return RESULT;
    end if;
    COUNTM := COUNT mod (ARG_L + 1);
    if COUNTM /= 0 then
      RESULT(ARG_L downto COUNTM) := XARG(ARG_L - COUNTM downto 0);
      RESULT(COUNTM - 1 downto 0) := XARG(ARG_L downto ARG_L - COUNTM + 1);
    end if;
    return RESULT;
  end XROL;

  function XROR (ARG : BIT_VECTOR; COUNT : NATURAL) return BIT_VECTOR is
    constant ARG_L : INTEGER := ARG'LENGTH - 1;
    alias XARG : BIT_VECTOR(ARG_L downto 0) is ARG;
    variable RESULT : BIT_VECTOR(ARG_L downto 0) := XARG;
    variable COUNTM : INTEGER;
  begin
    if ARG_L < 0 then
      return RESULT;
    end if;
    COUNTM := COUNT mod (ARG_L + 1);
    if COUNTM /= 0 then
      RESULT(ARG_L - COUNTM downto 0) := XARG(ARG_L downto COUNTM);
      RESULT(ARG_L downto ARG_L - COUNTM + 1) := XARG(COUNTM - 1 downto 0);
    end if;
    return RESULT;
  end XROR;

  -- Arithmetic ---------------------------------------------------------------------------------

  function "abs" (ARG : SIGNED) return SIGNED is
    variable RESULT : SIGNED(ARG'LENGTH - 1 downto 0);
  begin
    if ARG'LENGTH < 1 then
      return NAS;
    end if;
    RESULT := ARG;
    if RESULT(RESULT'LEFT) = '1' then
      return -RESULT;
    end if;
    return RESULT;
  end "abs";

  function "-" (ARG : SIGNED) return SIGNED is
    variable XARG01 : SIGNED(ARG'LENGTH - 1 downto 0);
    variable RESULT : SIGNED(ARG'LENGTH - 1 downto 0);
    variable CBIT : BIT := '1';
  begin
    if ARG'LENGTH < 1 then
      return NAS;
    end if;
    XARG01 := ARG;
    for I in 0 to RESULT'LEFT loop
      RESULT(I) := not XARG01(I) xor CBIT;
      if CBIT = '1' then
        CBIT := not XARG01(I);
      end if;
    end loop;
    return RESULT;
  end "-";

  function "+" (L, R : UNSIGNED) return UNSIGNED is
  begin
    return SUM(L, R, FALSE);
  end "+";

  function "+" (L, R : SIGNED) return SIGNED is
  begin
    return SUM(L, R, FALSE);
  end "+";

  function "+" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    return L + TO_UNSIGNED(R, L'LENGTH);
  end "+";

  function "+" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    return TO_UNSIGNED(L, R'LENGTH) + R;
  end "+";

  function "+" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return TO_SIGNED(L, R'LENGTH) + R;
  end "+";

  function "+" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return L + TO_SIGNED(R, L'LENGTH);
  end "+";

  function "-" (L, R : UNSIGNED) return UNSIGNED is
  begin
    return SUM(L, R, TRUE);
  end "-";

  function "-" (L, R : SIGNED) return SIGNED is
  begin
    return SUM(L, R, TRUE);
  end "-";

  function "-" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    return L - TO_UNSIGNED(R, L'LENGTH);
  end "-";

  function "-" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    return TO_UNSIGNED(L, R'LENGTH) - R;
  end "-";

  function "-" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return L - TO_SIGNED(R, L'LENGTH);
  end "-";

  function "-" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return TO_SIGNED(L, R'LENGTH) - R;
  end "-";

  -- Shift-and-add over the elements of the left operand.
  function "*" (L, R : UNSIGNED) return UNSIGNED is
    variable XL : UNSIGNED(L'LENGTH - 1 downto 0);
    variable XR : UNSIGNED(R'LENGTH - 1 downto 0);
    variable RESULT : UNSIGNED(L'LENGTH + R'LENGTH - 1 downto 0) := (others => '0');
    variable ADVAL : UNSIGNED(L'LENGTH + R'LENGTH - 1 downto 0);
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return NAU;
    end if;
    XL := L;
    XR := R;
    ADVAL := RESIZE(XR, RESULT'LENGTH);
    for I in 0 to XL'LEFT loop
      if XL(I) = '1' then
        RESULT := RESULT + ADVAL;
      end if;
      ADVAL := SHIFT_LEFT(ADVAL, 1);
    end loop;
    return RESULT;
  end "*";

  -- The sign element of the left operand weighs minus its position.
  function "*" (L, R : SIGNED) return SIGNED is
    variable XL : SIGNED(L'LENGTH - 1 downto 0);
    variable XR : SIGNED(R'LENGTH - 1 downto 0);
    variable RESULT : SIGNED(L'LENGTH + R'LENGTH - 1 downto 0) := (others => '0');
    variable ADVAL : SIGNED(L'LENGTH + R'LENGTH - 1 downto 0);
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return NAS;
    end if;
    XL := L;
    XR := R;
    ADVAL := RESIZE(XR, RESULT'LENGTH);
    for I in 0 to XL'LEFT - 1 loop
      if XL(I) = '1' then
        RESULT := RESULT + ADVAL;
      end if;
      ADVAL := SHIFT_LEFT(ADVAL, 1);
    end loop;
    if XL(XL'LEFT) = '1' then
      RESULT := RESULT - ADVAL;
    end if;
    return RESULT;
  end "*";

  function "*" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    return L * TO_UNSIGNED(R, L'LENGTH);
  end "*";

  function "*" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    return TO_UNSIGNED(L, R'LENGTH) * R;
  end "*";

  function "*" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return L * TO_SIGNED(R, L'LENGTH);
  end "*";

  function "*" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return TO_SIGNED(L, R'LENGTH) * R;
  end "*";

  function "/" (L, R : UNSIGNED) return UNSIGNED is
    variable XL : UNSIGNED(L'LENGTH - 1 downto 0);
    variable XR : UNSIGNED(R'LENGTH - 1 downto 0);
    variable FQUOT : UNSIGNED(L'LENGTH - 1 downto 0);
    variable FREMAIN : UNSIGNED(R'LENGTH - 1 downto 0);
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return NAU;
    end if;
    XL := L;
    XR := R;
    DIVMOD(XL, XR, FQUOT, FREMAIN);
    return FQUOT;
  end "/";

  function "/" (L, R : SIGNED) return SIGNED is
    variable XL : SIGNED(L'LENGTH - 1 downto 0);
    variable XR : SIGNED(R'LENGTH - 1 downto 0);
    variable FQUOT : UNSIGNED(L'LENGTH - 1 downto 0);
    variable FREMAIN : UNSIGNED(R'LENGTH - 1 downto 0);
    variable LNEG, RNEG : BOOLEAN;
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return NAS;
    end if;
    XL := L;
    XR := R;
    DIVMOD_SIGNED(XL, XR, FQUOT, FREMAIN, LNEG, RNEG);
    if LNEG /= RNEG then
      FQUOT := "0" - FQUOT;
    end if;
    return SIGNED(FQUOT);
  end "/";

  function "/" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
    constant R_LENGTH : NATURAL := MAX(L'LENGTH, UNSIGNED_NUM_BITS(R));
    variable QUOT : UNSIGNED(R_LENGTH - 1 downto 0);
  begin
    if L'LENGTH < 1 then
      return NAU;
    end if;
    if R_LENGTH > L'LENGTH then
      -- a divisor wider than the dividend: the quotient is 0
      QUOT := (others => '0');
      return RESIZE(QUOT, L'LENGTH);
    end if;
    QUOT := RESIZE(L / TO_UNSIGNED(R, R_LENGTH), R_LENGTH);
    return RESIZE(QUOT, L'LENGTH);
  end "/";

  function "/" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    if R'LENGTH < 1 then
      return NAU;
    end if;
    return TRUNCATE(TO_UNSIGNED(L, MAX(UNSIGNED_NUM_BITS(L), R'LENGTH)) / R,
                    R'LENGTH, """/"": Quotient Truncated");
  end "/";

  function "/" (L : SIGNED; R : INTEGER) return SIGNED is
    constant R_LENGTH : NATURAL := MAX(L'LENGTH, SIGNED_NUM_BITS(R));
    variable QUOT : SIGNED(R_LENGTH - 1 downto 0);
  begin
    if L'LENGTH < 1 then
      return NAS;
    end if;
    if R_LENGTH > L'LENGTH then
      QUOT := (others => '0');
      return RESIZE(QUOT, L'LENGTH);
    end if;
    QUOT := RESIZE(L / TO_SIGNED(R, R_LENGTH), R_LENGTH);
    return RESIZE(QUOT, L'LENGTH);
  end "/";

  function "/" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    if R'LENGTH < 1 then
      return NAS;
    end if;
    return TRUNCATE(TO_SIGNED(L, MAX(SIGNED_NUM_BITS(L), R'LENGTH)) / R,
                    R'LENGTH, """/"": Quotient Truncated");
  end "/";

  function "rem" (L, R : UNSIGNED) return UNSIGNED is
    variable XL : UNSIGNED(L'LENGTH - 1 downto 0);
    variable XR : UNSIGNED(R'LENGTH - 1 downto 0);
    variable FQUOT : UNSIGNED(L'LENGTH - 1 downto 0);
    variable FREMAIN : UNSIGNED(R'LENGTH - 1 downto 0);
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return NAU;
    end if;
    XL := L;
    XR := R;
    DIVMOD(XL, XR, FQUOT, FREMAIN);
    return FREMAIN;
  end "rem";

  -- The remainder takes the sign of the dividend.
  function "rem" (L, R : SIGNED) return SIGNED is
    variable XL : SIGNED(L'LENGTH - 1 downto 0);
    variable XR : SIGNED(R'LENGTH - 1 downto 0);
    variable FQUOT : UNSIGNED(L'LENGTH - 1 downto 0);
    variable FREMAIN : UNSIGNED(R'LENGTH - 1 downto 0);
    variable LNEG, RNEG : BOOLEAN;
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return NAS;
    end if;
    XL := L;
    XR := R;
    DIVMOD_SIGNED(XL, XR, FQUOT, FREMAIN, LNEG, RNEG);
    if LNEG then
      FREMAIN := "0" - FREMAIN;
    end if;
    return SIGNED(FREMAIN);
  end "rem";

  function "rem" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    if L'LENGTH < 1 then
      return NAU;
    end if;
    return TRUNCATE(L rem TO_UNSIGNED(R, MAX(L'LENGTH, UNSIGNED_NUM_BITS(R))),
                    L'LENGTH, """rem"": Remainder Truncated");
  end "rem";

  function "rem" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    if R'LENGTH < 1 then
      return NAU;
    end if;
    return TRUNCATE(TO_UNSIGNED(L, MAX(UNSIGNED_NUM_BITS(L), R'LENGTH)) rem R,
                    R'LENGTH, """rem"": Remainder Truncated");
  end "rem";

  function "rem" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    if L'LENGTH < 1 then
      return NAS;
    end if;
    return TRUNCATE(L rem TO_SIGNED(R, MAX(L'LENGTH, SIGNED_NUM_BITS(R))),
                    L'LENGTH, """rem"": Remainder Truncated");
  end "rem";

  function "rem" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    if R'LENGTH < 1 then
      return NAS;
    end if;
    return TRUNCATE(TO_SIGNED(L, MAX(SIGNED_NUM_BITS(L), R'LENGTH)) rem R,
                    R'LENGTH, """rem"": Remainder Truncated");
  end "rem";

  function "mod" (L, R : UNSIGNED) return UNSIGNED is
  begin
    return L rem R;  -- for magnitudes the modulus is the remainder
  end "mod";

  -- The modulus takes the sign of the divisor.
  function "mod" (L, R : SIGNED) return SIGNED is
    variable XL : SIGNED(L'LENGTH - 1 downto 0);
    variable XR : SIGNED(R'LENGTH - 1 downto 0);
    variable FQUOT : UNSIGNED(L'LENGTH - 1 downto 0);
    variable FREMAIN : UNSIGNED(R'LENGTH - 1 downto 0);
    variable LNEG, RNEG : BOOLEAN;
  begin
    if L'LENGTH < 1 or R'LENGTH < 1 then
      return NAS;
    end if;
    XL := L;
    XR := R;
    DIVMOD_SIGNED(XL, XR, FQUOT, FREMAIN, LNEG, RNEG);
    -- the sign of R: the remainder r of the magnitudes becomes -r, r - |R| or |R| - r
    if RNEG and LNEG then
      FREMAIN := "0" - FREMAIN;
    elsif RNEG and FREMAIN /= 0 then
      FREMAIN := FREMAIN + UNSIGNED(XR);
    elsif LNEG and FREMAIN /= 0 then
      FREMAIN := UNSIGNED(XR) - FREMAIN;
    end if;
    return SIGNED(FREMAIN);
  end "mod";

  function "mod" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    if L'LENGTH < 1 then
      return NAU;
    end if;
    return TRUNCATE(L mod TO_UNSIGNED(R, MAX(L'LENGTH, UNSIGNED_NUM_BITS(R))),
                    L'LENGTH, """mod"": Modulus Truncated");
  end "mod";

  function "mod" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    if R'LENGTH < 1 then
      return NAU;
    end if;
    return TRUNCATE(TO_UNSIGNED(L, MAX(UNSIGNED_NUM_BITS(L), R'LENGTH)) mod R,
                    R'LENGTH, """mod"": Modulus Truncated");
  end "mod";

  function "mod" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    if L'LENGTH < 1 then
      return NAS;
    end if;
    return TRUNCATE(L mod TO_SIGNED(R, MAX(L'LENGTH, SIGNED_NUM_BITS(R))),
                    L'LENGTH, """mod"": Modulus Truncated");
  end "mod";

  function "mod" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    if R'LENGTH < 1 then
      return NAS;
    end if;
    return TRUNCATE(TO_SIGNED(L, MAX(SIGNED_NUM_BITS(L), R'LENGTH)) mod R,
                    R'LENGTH, """mod"": Modulus Truncated");
  end "mod";

  -- Comparison -------------------------------------------------------------------------------

  function ">" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_GT);
  end ">";

  function ">" (L, R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_GT);
  end ">";

  function ">" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_UNSIGNED(L, R'LENGTH), R, REL_GT);
  end ">";

  function ">" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_SIGNED(L, R'LENGTH), R, REL_GT);
  end ">";

  function ">" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_UNSIGNED(R, L'LENGTH), REL_GT);
  end ">";

  function ">" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_SIGNED(R, L'LENGTH), REL_GT);
  end ">";

  function "<" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_LT);
  end "<";

  function "<" (L, R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_LT);
  end "<";

  function "<" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_UNSIGNED(L, R'LENGTH), R, REL_LT);
  end "<";

  function "<" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_SIGNED(L, R'LENGTH), R, REL_LT);
  end "<";

  function "<" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_UNSIGNED(R, L'LENGTH), REL_LT);
  end "<";

  function "<" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_SIGNED(R, L'LENGTH), REL_LT);
  end "<";

  function "<=" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_LE);
  end "<=";

  function "<=" (L, R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_LE);
  end "<=";

  function "<=" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_UNSIGNED(L, R'LENGTH), R, REL_LE);
  end "<=";

  function "<=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_SIGNED(L, R'LENGTH), R, REL_LE);
  end "<=";

  function "<=" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_UNSIGNED(R, L'LENGTH), REL_LE);
  end "<=";

  function "<=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_SIGNED(R, L'LENGTH), REL_LE);
  end "<=";

  function ">=" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_GE);
  end ">=";

  function ">=" (L, R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_GE);
  end ">=";

  function ">=" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_UNSIGNED(L, R'LENGTH), R, REL_GE);
  end ">=";

  function ">=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_SIGNED(L, R'LENGTH), R, REL_GE);
  end ">=";

  function ">=" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_UNSIGNED(R, L'LENGTH), REL_GE);
  end ">=";

  function ">=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_SIGNED(R, L'LENGTH), REL_GE);
  end ">=";

  function "=" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_EQ);
  end "=";

  function "=" (L, R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_EQ);
  end "=";

  function "=" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_UNSIGNED(L, R'LENGTH), R, REL_EQ);
  end "=";

  function "=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_SIGNED(L, R'LENGTH), R, REL_EQ);
  end "=";

  function "=" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_UNSIGNED(R, L'LENGTH), REL_EQ);
  end "=";

  function "=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_SIGNED(R, L'LENGTH), REL_EQ);
  end "=";

  function "/=" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_NE);
  end "/=";

  function "/=" (L, R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(L, R, REL_NE);
  end "/=";

  function "/=" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_UNSIGNED(L, R'LENGTH), R, REL_NE);
  end "/=";

  function "/=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return COMPARE(WIDE_SIGNED(L, R'LENGTH), R, REL_NE);
  end "/=";

  function "/=" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_UNSIGNED(R, L'LENGTH), REL_NE);
  end "/=";

  function "/=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return COMPARE(L, WIDE_SIGNED(R, L'LENGTH), REL_NE);
  end "/=";
  -- Shift and rotate -------------------------------------------------------------------------

  function SHIFT_LEFT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED is
  begin
    if ARG'LENGTH < 1 then
      return NAU;
    end if;
    return UNSIGNED(XSLL(BIT_VECTOR(ARG), COUNT));
  end SHIFT_LEFT;

  function SHIFT_RIGHT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED is
  begin
    if ARG'LENGTH < 1 then
      return NAU;
    end if;
    return UNSIGNED(XSRL(BIT_VECTOR(ARG), COUNT));
  end SHIFT_RIGHT;

  function SHIFT_LEFT (ARG : SIGNED; COUNT : NATURAL) return SIGNED is
  begin
    if ARG'LENGTH < 1 then
      return NAS;
    end if;
    return SIGNED(XSLL(BIT_VECTOR(ARG), COUNT));
  end SHIFT_LEFT;

  -- An arithmetic shift: the sign element fills from the left.
  function SHIFT_RIGHT (ARG : SIGNED; COUNT : NATURAL) return SIGNED is
  begin
    if ARG'LENGTH < 1 then
      return NAS;
    end if;
    return SIGNED(XSRA(BIT_VECTOR(ARG), COUNT));
  end SHIFT_RIGHT;

  function ROTATE_LEFT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED is
  begin
    if ARG'LENGTH < 1 then
      return NAU;
    end if;
    return UNSIGNED(XROL(BIT_VECTOR(ARG), COUNT));
  end ROTATE_LEFT;

  function ROTATE_RIGHT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED is
  begin
    if ARG'LENGTH < 1 then
      return NAU;
    end if;
    return UNSIGNED(XROR(BIT_VECTOR(ARG), COUNT));
  end ROTATE_RIGHT;

  function ROTATE_LEFT (ARG : SIGNED; COUNT : NATURAL) return SIGNED is
  begin
    if ARG'LENGTH < 1 then
      return NAS;
    end if;
    return SIGNED(XROL(BIT_VECTOR(ARG), COUNT));
  end ROTATE_LEFT;

  function ROTATE_RIGHT (ARG : SIGNED; COUNT : NATURAL) return SIGNED is
  begin
    if ARG'LENGTH < 1 then
      return NAS;
    end if;
    return SIGNED(XROR(BIT_VECTOR(ARG), COUNT));
  end ROTATE_RIGHT;

  -- A negative count moves the other way by its magnitude, as one move by -(COUNT + 1)
  -- and one more, so that INTEGER'LOW moves by 2**31.
  function "sll" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED is
  begin
    if COUNT >= 0 then
      return SHIFT_LEFT(ARG, COUNT);
    end if;
    return SHIFT_RIGHT(SHIFT_RIGHT(ARG, -(COUNT + 1)), 1);
  end "sll";

  -- The VHDL-93 shift operators on SIGNED are logical: zeros fill from either side.
  function "sll" (ARG : SIGNED; COUNT : INTEGER) return SIGNED is
  begin
    if COUNT >= 0 then
      return SIGNED(SHIFT_LEFT(UNSIGNED(ARG), COUNT));
    end if;
    return SIGNED(SHIFT_RIGHT(SHIFT_RIGHT(UNSIGNED(ARG), -(COUNT + 1)), 1));
  end "sll";

  function "srl" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED is
  begin
    if COUNT >= 0 then
      return SHIFT_RIGHT(ARG, COUNT);
    end if;
    return SHIFT_LEFT(SHIFT_LEFT(ARG, -(COUNT + 1)), 1);
  end "srl";

  function "srl" (ARG : SIGNED; COUNT : INTEGER) return SIGNED is
  begin
    if COUNT >= 0 then
      return SIGNED(SHIFT_RIGHT(UNSIGNED(ARG), COUNT));
    end if;
    return SIGNED(SHIFT_LEFT(SHIFT_LEFT(UNSIGNED(ARG), -(COUNT + 1)), 1));
  end "srl";

  function "rol" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED is
  begin
    if COUNT >= 0 then
      return ROTATE_LEFT(ARG, COUNT);
    end if;
    return ROTATE_RIGHT(ROTATE_RIGHT(ARG, -(COUNT + 1)), 1);
  end "rol";

  function "rol" (ARG : SIGNED; COUNT : INTEGER) return SIGNED is
  begin
    if COUNT >= 0 then
      return ROTATE_LEFT(ARG, COUNT);
    end if;
    return ROTATE_RIGHT(ROTATE_RIGHT(ARG, -(COUNT + 1)), 1);
  end "rol";

  function "ror" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED is
  begin
    if COUNT >= 0 then
      return ROTATE_RIGHT(ARG, COUNT);
    end if;
    return ROTATE_LEFT(ROTATE_LEFT(ARG, -(COUNT + 1)), 1);
  end "ror";

  function "ror" (ARG : SIGNED; COUNT : INTEGER) return SIGNED is
  begin
    if COUNT >= 0 then
      return ROTATE_RIGHT(ARG, COUNT);
    end if;
    return ROTATE_LEFT(ROTATE_LEFT(ARG, -(COUNT + 1)), 1);
  end "ror";

  -- Resize and conversion --------------------------------------------------------------------

  -- The sign is kept and the low elements; the others are dropped or copies of the sign.
  function RESIZE (ARG : SIGNED; NEW_SIZE : NATURAL) return SIGNED is
    alias XARG : SIGNED(ARG'LENGTH - 1 downto 0) is ARG;
    variable RESULT : SIGNED(NEW_SIZE - 1 downto 0) := (others => '0');
    constant BOUND : INTEGER := MIN(ARG'LENGTH, NEW_SIZE) - 2;
  begin
    if NEW_SIZE < 1 then
      return NAS;
    end if;
    if ARG'LENGTH = 0 then
      return RESULT;
    end if;
    RESULT := (others => XARG(XARG'LEFT));
    if BOUND >= 0 then
      RESULT(BOUND downto 0) := XARG(BOUND downto 0);
    end if;
    return RESULT;
  end RESIZE;

  function RESIZE (ARG : UNSIGNED; NEW_SIZE : NATURAL) return UNSIGNED is
    alias XARG : UNSIGNED(ARG'LENGTH - 1 downto 0) is ARG;
    variable RESULT : UNSIGNED(NEW_SIZE - 1 downto 0) := (others => '0');
  begin
    if NEW_SIZE < 1 then
      return NAU;
    end if;
    if ARG'LENGTH = 0 then
      return RESULT;
    end if;
    if RESULT'LENGTH < ARG'LENGTH then
      RESULT := XARG(RESULT'LEFT downto 0);
    else
      RESULT(XARG'LEFT downto 0) := XARG;
    end if;
    return RESULT;
  end RESIZE;

  function TO_INTEGER (ARG : UNSIGNED) return NATURAL is
    variable XARG : UNSIGNED(ARG'LENGTH - 1 downto 0);
    variable RESULT : NATURAL := 0;
  begin
    if ARG'LENGTH < 1 then
      assert NO_WARNING
        report "NUMERIC_BIT.TO_INTEGER: null detected, returning 0" severity WARNING;
      return 0;
    end if;
    XARG := ARG;
    for I in XARG'RANGE loop
      if RESULT > NATURAL'HIGH / 2 then
        -- NATURAL cannot hold the value: the run ends at the range check of the doubled
        -- value, taken in 32 bits.
        assert FALSE report "NUMERIC_BIT.TO_INTEGER: subtype check failed" severity ERROR;
        RESULT := 2 * (RESULT + INTEGER'LOW);
      end if;
      RESULT := RESULT + RESULT;
      if XARG(I) = '1' then
        RESULT := RESULT + 1;
      end if;
    end loop;
    return RESULT;
  end TO_INTEGER;

  function TO_INTEGER (ARG : SIGNED) return INTEGER is
    variable XARG : SIGNED(ARG'LENGTH - 1 downto 0);
  begin
    if ARG'LENGTH < 1 then
      assert NO_WARNING
        report "NUMERIC_BIT.TO_INTEGER: null detected, returning 0" severity WARNING;
      return 0;
    end if;
    XARG := ARG;
    if XARG(XARG'LEFT) = '0' then
      return TO_INTEGER(UNSIGNED(XARG));
    end if;
    -- -(v + 1) - 1 stays inside INTEGER for the most negative value too
    return -TO_INTEGER(UNSIGNED(not XARG)) - 1;
  end TO_INTEGER;

  function TO_UNSIGNED (ARG, SIZE : NATURAL) return UNSIGNED is
    variable RESULT : UNSIGNED(SIZE - 1 downto 0);
    variable I_VAL : NATURAL := ARG;
  begin
    if SIZE < 1 then
      return NAU;
    end if;
    for I in 0 to RESULT'LEFT loop
      if I_VAL mod 2 = 0 then
        RESULT(I) := '0';
      else
        RESULT(I) := '1';
      end if;
      I_VAL := I_VAL / 2;
    end loop;
    assert NO_WARNING or I_VAL = 0
      report "NUMERIC_BIT.TO_UNSIGNED: vector truncated" severity WARNING;
    return RESULT;
  end TO_UNSIGNED;

  -- A negative value is built as the complement of -(ARG + 1), which cannot overflow.
  function TO_SIGNED (ARG : INTEGER; SIZE : NATURAL) return SIGNED is
    variable RESULT : SIGNED(SIZE - 1 downto 0);
    variable I_VAL : NATURAL;
    variable B_VAL : BIT := '0';
  begin
    if SIZE < 1 then
      return NAS;
    end if;
    if ARG < 0 then
      B_VAL := '1';
      I_VAL := -(ARG + 1);
    else
      I_VAL := ARG;
    end if;
    for I in 0 to RESULT'LEFT loop
      if I_VAL mod 2 = 0 then
        RESULT(I) := B_VAL;
      else
        RESULT(I) := not B_VAL;
      end if;
      I_VAL := I_VAL / 2;
    end loop;
    assert NO_WARNING or (I_VAL = 0 and B_VAL = RESULT(RESULT'LEFT))
      report "NUMERIC_BIT.TO_SIGNED: vector truncated" severity WARNING;
    return RESULT;
  end TO_SIGNED;

  -- Logical operators: the predefined ones of BIT_VECTOR ----------------------------------

  function "not" (L : UNSIGNED) return UNSIGNED is
    variable RESULT : UNSIGNED(L'LENGTH - 1 downto 0);
  begin
    RESULT := UNSIGNED(not BIT_VECTOR(L));
    return RESULT;
  end "not";

  function "and" (L, R : UNSIGNED) return UNSIGNED is
    variable RESULT : UNSIGNED(L'LENGTH - 1 downto 0);
  begin
    RESULT := UNSIGNED(BIT_VECTOR(L) and BIT_VECTOR(R));
    return RESULT;
  end "and";

  function "or" (L, R : UNSIGNED) return UNSIGNED is
    variable RESULT : UNSIGNED(L'LENGTH - 1 downto 0);
  begin
    RESULT := UNSIGNED(BIT_VECTOR(L) or BIT_VECTOR(R));
    return RESULT;
  end "or";

  function "nand" (L, R : UNSIGNED) return UNSIGNED is
    variable RESULT : UNSIGNED(L'LENGTH - 1 downto 0);
  begin
    RESULT := UNSIGNED(BIT_VECTOR(L) nand BIT_VECTOR(R));
    return RESULT;
  end "nand";

  function "nor" (L, R : UNSIGNED) return UNSIGNED is
    variable RESULT : UNSIGNED(L'LENGTH - 1 downto 0);
  begin
    RESULT := UNSIGNED(BIT_VECTOR(L) nor BIT_VECTOR(R));
    return RESULT;
  end "nor";

  function "xor" (L, R : UNSIGNED) return UNSIGNED is
    variable RESULT : UNSIGNED(L'LENGTH - 1 downto 0);
  begin
    RESULT := UNSIGNED(BIT_VECTOR(L) xor BIT_VECTOR(R));
    return RESULT;
  end "xor";

  function "xnor" (L, R : UNSIGNED) return UNSIGNED is
    variable RESULT : UNSIGNED(L'LENGTH - 1 downto 0);
  begin
    RESULT := UNSIGNED(BIT_VECTOR(L) xnor BIT_VECTOR(R));
    return RESULT;
  end "xnor";

  function "not" (L : SIGNED) return SIGNED is
  begin
    return SIGNED(not UNSIGNED(L));
  end "not";

  function "and" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) and UNSIGNED(R));
  end "and";

  function "or" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) or UNSIGNED(R));
  end "or";

  function "nand" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) nand UNSIGNED(R));
  end "nand";

  function "nor" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) nor UNSIGNED(R));
  end "nor";

  function "xor" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) xor UNSIGNED(R));
  end "xor";

  function "xnor" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) xnor UNSIGNED(R));
  end "xnor";

  -- Edge detection ---------------------------------------------------------------------------

  function RISING_EDGE (signal S : BIT) return BOOLEAN is
  begin
    return S'EVENT and S = '1';
  end RISING_EDGE;

  function FALLING_EDGE (signal S : BIT) return BOOLEAN is
  begin
    return S'EVENT and S = '0';
  end FALLING_EDGE;

end numeric_bit;
