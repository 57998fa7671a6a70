-- Package std_logic_1164 of library IEEE: the nine-value logic type, its resolved subtype,
-- the logical operators and the conversion and edge functions (IEEE 1164, VHDL-93 form).
-- The bodies below are what runs when the built-in routines are switched off.

package std_logic_1164 is

  type std_ulogic is ('U',   -- uninitialised
                      'X',   -- forcing unknown
                      '0',   -- forcing 0
                      '1',   -- forcing 1
                      'Z',   -- high impedance
                      'W',   -- weak unknown
                      'L',   -- weak 0
                      'H',   -- weak 1
                      '-');  -- don't care

  type std_ulogic_vector is array (natural range <>) of std_ulogic;

  function resolved (s : std_ulogic_vector) return std_ulogic;

  subtype std_logic is resolved std_ulogic;

  type std_logic_vector is array (natural range <>) of std_logic;

  subtype X01 is resolved std_ulogic range 'X' to '1';
  subtype X01Z is resolved std_ulogic range 'X' to 'Z';
  subtype UX01 is resolved std_ulogic range 'U' to '1';
  subtype UX01Z is resolved std_ulogic range 'U' to 'Z';

  function "and" (l : std_ulogic; r : std_ulogic) return UX01;
  function "nand" (l : std_ulogic; r : std_ulogic) return UX01;
  function "or" (l : std_ulogic; r : std_ulogic) return UX01;
  function "nor" (l : std_ulogic; r : std_ulogic) return UX01;
  function "xor" (l : std_ulogic; r : std_ulogic) return UX01;
  function "xnor" (l : std_ulogic; r : std_ulogic) return UX01;
  function "not" (l : std_ulogic) return UX01;

  function "and" (l, r : std_logic_vector) return std_logic_vector;
  function "and" (l, r : std_ulogic_vector) return std_ulogic_vector;
  function "nand" (l, r : std_logic_vector) return std_logic_vector;
  function "nand" (l, r : std_ulogic_vector) return std_ulogic_vector;
  function "or" (l, r : std_logic_vector) return std_logic_vector;
  function "or" (l, r : std_ulogic_vector) return std_ulogic_vector;
  function "nor" (l, r : std_logic_vector) return std_logic_vector;
  function "nor" (l, r : std_ulogic_vector) return std_ulogic_vector;
  function "xor" (l, r : std_logic_vector) return std_logic_vector;
  function "xor" (l, r : std_ulogic_vector) return std_ulogic_vector;
  function "xnor" (l, r : std_logic_vector) return std_logic_vector;
  function "xnor" (l, r : std_ulogic_vector) return std_ulogic_vector;
  function "not" (l : std_logic_vector) return std_logic_vector;
  function "not" (l : std_ulogic_vector) return std_ulogic_vector;

  function To_bit (s : std_ulogic; xmap : bit := '0') return bit;
  function To_bitvector (s : std_logic_vector; xmap : bit := '0') return bit_vector;
  function To_bitvector (s : std_ulogic_vector; xmap : bit := '0') return bit_vector;
  function To_StdULogic (b : bit) return std_ulogic;
  function To_StdLogicVector (b : bit_vector) return std_logic_vector;
  function To_StdLogicVector (s : std_ulogic_vector) return std_logic_vector;
  function To_StdULogicVector (b : bit_vector) return std_ulogic_vector;
  function To_StdULogicVector (s : std_logic_vector) return std_ulogic_vector;

  function To_X01 (s : std_logic_vector) return std_logic_vector;
  function To_X01 (s : std_ulogic_vector) return std_ulogic_vector;
  function To_X01 (s : std_ulogic) return X01;
  function To_X01 (b : bit_vector) return std_logic_vector;
  function To_X01 (b : bit_vector) return std_ulogic_vector;
  function To_X01 (b : bit) return X01;

  function To_X01Z (s : std_logic_vector) return std_logic_vector;
  function To_X01Z (s : std_ulogic_vector) return std_ulogic_vector;
  function To_X01Z (s : std_ulogic) return X01Z;
  function To_X01Z (b : bit_vector) return std_logic_vector;
  function To_X01Z (b : bit_vector) return std_ulogic_vector;
  function To_X01Z (b : bit) return X01Z;

  function To_UX01 (s : std_logic_vector) return std_logic_vector;
  function To_UX01 (s : std_ulogic_vector) return std_ulogic_vector;
  function To_UX01 (s : std_ulogic) return UX01;
  function To_UX01 (b : bit_vector) return std_logic_vector;
  function To_UX01 (b : bit_vector) return std_ulogic_vector;
  function To_UX01 (b : bit) return UX01;

  function rising_edge (signal s : std_ulogic) return boolean;
  function falling_edge (signal s : std_ulogic) return boolean;

  function Is_X (s : std_ulogic_vector) return boolean;
  function Is_X (s : std_logic_vector) return boolean;
  function Is_X (s : std_ulogic) return boolean;

  -- BEGIN acceleration ids
  attribute \@#\ of resolved [std_ulogic_vector return std_ulogic] : function is 16#0000_0064#;
  attribute \@#\ of "and" [std_ulogic, std_ulogic return std_ulogic] : function is 16#0000_0000#;
  attribute \@#\ of "nand" [std_ulogic, std_ulogic return std_ulogic] : function is 16#0000_0001#;
  attribute \@#\ of "or" [std_ulogic, std_ulogic return std_ulogic] : function is 16#0000_0002#;
  attribute \@#\ of "nor" [std_ulogic, std_ulogic return std_ulogic] : function is 16#0000_0003#;
  attribute \@#\ of "xor" [std_ulogic, std_ulogic return std_ulogic] : function is 16#0000_0004#;
  attribute \@#\ of "xnor" [std_ulogic, std_ulogic return std_ulogic] : function is 16#0000_0005#;
  attribute \@#\ of "not" [std_ulogic return std_ulogic] : function is 16#0000_0006#;
  attribute \@#\ of "and" [std_logic_vector, std_logic_vector return std_logic_vector] : function is 16#0000_0007#;
  attribute \@#\ of "and" [std_ulogic_vector, std_ulogic_vector return std_ulogic_vector] : function is 16#0000_0007#;
  attribute \@#\ of "nand" [std_logic_vector, std_logic_vector return std_logic_vector] : function is 16#0000_0008#;
  attribute \@#\ of "nand" [std_ulogic_vector, std_ulogic_vector return std_ulogic_vector] : function is 16#0000_0008#;
  attribute \@#\ of "or" [std_logic_vector, std_logic_vector return std_logic_vector] : function is 16#0000_0009#;
  attribute \@#\ of "or" [std_ulogic_vector, std_ulogic_vector return std_ulogic_vector] : function is 16#0000_0009#;
  attribute \@#\ of "nor" [std_logic_vector, std_logic_vector return std_logic_vector] : function is 16#0000_000A#;
  attribute \@#\ of "nor" [std_ulogic_vector, std_ulogic_vector return std_ulogic_vector] : function is 16#0000_000A#;
  attribute \@#\ of "xor" [std_logic_vector, std_logic_vector return std_logic_vector] : function is 16#0000_000B#;
  attribute \@#\ of "xor" [std_ulogic_vector, std_ulogic_vector return std_ulogic_vector] : function is 16#0000_000B#;
  attribute \@#\ of "xnor" [std_logic_vector, std_logic_vector return std_logic_vector] : function is 16#0000_000C#;
  attribute \@#\ of "xnor" [std_ulogic_vector, std_ulogic_vector return std_ulogic_vector] : function is 16#0000_000C#;
  attribute \@#\ of "not" [std_logic_vector return std_logic_vector] : function is 16#0000_000D#;
  attribute \@#\ of "not" [std_ulogic_vector return std_ulogic_vector] : function is 16#0000_000D#;
  attribute \@#\ of To_bit [std_ulogic, bit return bit] : function is 16#0000_000E#;
  attribute \@#\ of To_bitvector [std_logic_vector, bit return bit_vector] : function is 16#0000_000F#;
  attribute \@#\ of To_bitvector [std_ulogic_vector, bit return bit_vector] : function is 16#0000_000F#;
  attribute \@#\ of To_StdULogic [bit return std_ulogic] : function is 16#0000_0010#;
  attribute \@#\ of To_StdLogicVector [bit_vector return std_logic_vector] : function is 16#0000_0011#;
  attribute \@#\ of To_StdLogicVector [std_ulogic_vector return std_logic_vector] : function is 16#0000_0012#;
  attribute \@#\ of To_StdULogicVector [bit_vector return std_ulogic_vector] : function is 16#0000_0011#;
  attribute \@#\ of To_StdULogicVector [std_logic_vector return std_ulogic_vector] : function is 16#0000_0012#;
  attribute \@#\ of To_X01 [std_logic_vector return std_logic_vector] : function is 16#0000_0013#;
  attribute \@#\ of To_X01 [std_ulogic_vector return std_ulogic_vector] : function is 16#0000_0013#;
  attribute \@#\ of To_X01 [std_ulogic return std_ulogic] : function is 16#0000_0014#;
  attribute \@#\ of To_X01 [bit_vector return std_logic_vector] : function is 16#0000_0015#;
  attribute \@#\ of To_X01 [bit_vector return std_ulogic_vector] : function is 16#0000_0015#;
  attribute \@#\ of To_X01 [bit return std_ulogic] : function is 16#0000_0016#;
  attribute \@#\ of To_X01Z [std_logic_vector return std_logic_vector] : function is 16#0000_0017#;
  attribute \@#\ of To_X01Z [std_ulogic_vector return std_ulogic_vector] : function is 16#0000_0017#;
  attribute \@#\ of To_X01Z [std_ulogic return std_ulogic] : function is 16#0000_0018#;
  attribute \@#\ of To_X01Z [bit_vector return std_logic_vector] : function is 16#0000_0019#;
  attribute \@#\ of To_X01Z [bit_vector return std_ulogic_vector] : function is 16#0000_0019#;
  attribute \@#\ of To_X01Z [bit return std_ulogic] : function is 16#0000_001A#;
  attribute \@#\ of To_UX01 [std_logic_vector return std_logic_vector] : function is 16#0000_001B#;
  attribute \@#\ of To_UX01 [std_ulogic_vector return std_ulogic_vector] : function is 16#0000_001B#;
  attribute \@#\ of To_UX01 [std_ulogic return std_ulogic] : function is 16#0000_001C#;
  attribute \@#\ of To_UX01 [bit_vector return std_logic_vector] : function is 16#0000_001D#;
  attribute \@#\ of To_UX01 [bit_vector return std_ulogic_vector] : function is 16#0000_001D#;
  attribute \@#\ of To_UX01 [bit return std_ulogic] : function is 16#0000_001E#;
  attribute \@#\ of rising_edge [std_ulogic return boolean] : function is 16#0000_001F#;
  attribute \@#\ of falling_edge [std_ulogic return boolean] : function is 16#0000_0020#;
  attribute \@#\ of Is_X [std_ulogic_vector return boolean] : function is 16#0000_0021#;
  attribute \@#\ of Is_X [std_logic_vector return boolean] : function is 16#0000_0021#;
  attribute \@#\ of Is_X [std_ulogic return boolean] : function is 16#0000_0022#;
  -- END acceleration ids

end std_logic_1164;

package body std_logic_1164 is

  type stdlogic_1d is array (std_ulogic) of std_ulogic;
  type stdlogic_table is array (std_ulogic, std_ulogic) of std_ulogic;

  -- Two drivers meet: a forcing value wins over a weak one, 'Z' over nothing, and two
  -- different strengths of one kind give the unknown of that kind.
  constant resolution_table : stdlogic_table := (
    --  U    X    0    1    Z    W    L    H    -
      ('U', 'U', 'U', 'U', 'U', 'U', 'U', 'U', 'U'),  -- U
      ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'),  -- X
      ('U', 'X', '0', 'X', '0', '0', '0', '0', 'X'),  -- 0
      ('U', 'X', 'X', '1', '1', '1', '1', '1', 'X'),  -- 1
      ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', 'X'),  -- Z
      ('U', 'X', '0', '1', 'W', 'W', 'W', 'W', 'X'),  -- W
      ('U', 'X', '0', '1', 'L', 'W', 'L', 'W', 'X'),  -- L
      ('U', 'X', '0', '1', 'H', 'W', 'W', 'H', 'X'),  -- H
      ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X')   -- -
    );

  constant and_table : stdlogic_table := (
    --  U    X    0    1    Z    W    L    H    -
      ('U', 'U', '0', 'U', 'U', 'U', '0', 'U', 'U'),  -- U
      ('U', 'X', '0', 'X', 'X', 'X', '0', 'X', 'X'),  -- X
      ('0', '0', '0', '0', '0', '0', '0', '0', '0'),  -- 0
      ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- 1
      ('U', 'X', '0', 'X', 'X', 'X', '0', 'X', 'X'),  -- Z
      ('U', 'X', '0', 'X', 'X', 'X', '0', 'X', 'X'),  -- W
      ('0', '0', '0', '0', '0', '0', '0', '0', '0'),  -- L
      ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- H
      ('U', 'X', '0', 'X', 'X', 'X', '0', 'X', 'X')   -- -
    );

  constant or_table : stdlogic_table := (
    --  U    X    0    1    Z    W    L    H    -
      ('U', 'U', 'U', '1', 'U', 'U', 'U', '1', 'U'),  -- U
      ('U', 'X', 'X', '1', 'X', 'X', 'X', '1', 'X'),  -- X
      ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- 0
      ('1', '1', '1', '1', '1', '1', '1', '1', '1'),  -- 1
      ('U', 'X', 'X', '1', 'X', 'X', 'X', '1', 'X'),  -- Z
      ('U', 'X', 'X', '1', 'X', 'X', 'X', '1', 'X'),  -- W
      ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- L
      ('1', '1', '1', '1', '1', '1', '1', '1', '1'),  -- H
      ('U', 'X', 'X', '1', 'X', 'X', 'X', '1', 'X')   -- -
    );

  constant xor_table : stdlogic_table := (
    --  U    X    0    1    Z    W    L    H    -
      ('U', 'U', 'U', 'U', 'U', 'U', 'U', 'U', 'U'),  -- U
      ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'),  -- X
      ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- 0
      ('U', 'X', '1', '0', 'X', 'X', '1', '0', 'X'),  -- 1
      ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'),  -- Z
      ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'),  -- W
      ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- L
      ('U', 'X', '1', '0', 'X', 'X', '1', '0', 'X'),  -- H
      ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X')   -- -
    );

  --                                       U    X    0    1    Z    W    L    H    -
  constant not_table : stdlogic_1d      := ('U', 'X', '1', '0', 'X', 'X', '1', '0', 'X');
  constant cvt_to_x01 : stdlogic_1d     := ('X', 'X', '0', '1', 'X', 'X', '0', '1', 'X');
  constant cvt_to_x01z : stdlogic_1d    := ('X', 'X', '0', '1', 'Z', 'X', '0', '1', 'X');
  constant cvt_to_ux01 : stdlogic_1d    := ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X');

  function resolved (s : std_ulogic_vector) return std_ulogic is
    variable result : std_ulogic := 'Z';  -- no driver at all gives 'Z'
  begin
    if s'length = 1 then
      return s(s'low);
    end if;
    for i in s'range loop
      result := resolution_table(result, s(i));
    end loop;
    return result;
  end resolved;

  function "and" (l : std_ulogic; r : std_ulogic) return UX01 is
  begin
    return and_table(l, r);
  end "and";

  function "nand" (l : std_ulogic; r : std_ulogic) return UX01 is
  begin
    return not_table(and_table(l, r));
  end "nand";

  function "or" (l : std_ulogic; r : std_ulogic) return UX01 is
  begin
    return or_table(l, r);
  end "or";

  function "nor" (l : std_ulogic; r : std_ulogic) return UX01 is
  begin
    return not_table(or_table(l, r));
  end "nor";

  function "xor" (l : std_ulogic; r : std_ulogic) return UX01 is
  begin
    return xor_table(l, r);
  end "xor";

  function "xnor" (l : std_ulogic; r : std_ulogic) return UX01 is
  begin
    return not_table(xor_table(l, r));
  end "xnor";

  function "not" (l : std_ulogic) return UX01 is
  begin
    return not_table(l);
  end "not";

  -- The vector operators work element by element over 1 to l'length; operands of different
  -- lengths are a failure, after which the left operand is returned unchanged. Two null
  -- operands give the left one itself, over its own bounds, as the built-in operators do.
  function apply (l, r : std_ulogic_vector; table : stdlogic_table; negate : boolean;
                  name : string) return std_ulogic_vector is
    alias lv : std_ulogic_vector(1 to l'length) is l;
    alias rv : std_ulogic_vector(1 to r'length) is r;
    variable result : std_ulogic_vector(1 to l'length);
  begin
    if l'length /= r'length then
      assert false
        report "arguments of overloaded '" & name & "' operator are not of the same length"
        severity failure;
      return lv;
    end if;
    if l'length = 0 then
      return l;
    end if;
    for i in result'range loop
      result(i) := table(lv(i), rv(i));
      if negate then
        result(i) := not_table(result(i));
      end if;
    end loop;
    return result;
  end apply;

  -- The functions of one vector give a null operand back over its own bounds, as the
  -- built-in ones do; the two below make such a result across the BIT and std_ulogic types.
  function null_bits (s : std_ulogic_vector) return bit_vector is
    variable result : bit_vector(s'range);
  begin
    return result;
  end null_bits;

  function null_logic (b : bit_vector) return std_ulogic_vector is
    variable result : std_ulogic_vector(b'range);
  begin
    return result;
  end null_logic;

  function invert (l : std_ulogic_vector) return std_ulogic_vector is
    alias lv : std_ulogic_vector(1 to l'length) is l;
    variable result : std_ulogic_vector(1 to l'length);
  begin
    if l'length = 0 then
      return l;
    end if;
    for i in result'range loop
      result(i) := not_table(lv(i));
    end loop;
    return result;
  end invert;

  function "and" (l, r : std_logic_vector) return std_logic_vector is
  begin
    return std_logic_vector(apply(std_ulogic_vector(l), std_ulogic_vector(r), and_table, false,
                                  "and"));
  end "and";

  function "and" (l, r : std_ulogic_vector) return std_ulogic_vector is
  begin
    return apply(l, r, and_table, false, "and");
  end "and";

  function "nand" (l, r : std_logic_vector) return std_logic_vector is
  begin
    return std_logic_vector(apply(std_ulogic_vector(l), std_ulogic_vector(r), and_table, true,
                                  "nand"));
  end "nand";

  function "nand" (l, r : std_ulogic_vector) return std_ulogic_vector is
  begin
    return apply(l, r, and_table, true, "nand");
  end "nand";

  function "or" (l, r : std_logic_vector) return std_logic_vector is
  begin
    return std_logic_vector(apply(std_ulogic_vector(l), std_ulogic_vector(r), or_table, false,
                                  "or"));
  end "or";

  function "or" (l, r : std_ulogic_vector) return std_ulogic_vector is
  begin
    return apply(l, r, or_table, false, "or");
  end "or";

  function "nor" (l, r : std_logic_vector) return std_logic_vector is
  begin
    return std_logic_vector(apply(std_ulogic_vector(l), std_ulogic_vector(r), or_table, true,
                                  "nor"));
  end "nor";

  function "nor" (l, r : std_ulogic_vector) return std_ulogic_vector is
  begin
    return apply(l, r, or_table, true, "nor");
  end "nor";

  function "xor" (l, r : std_logic_vector) return std_logic_vector is
  begin
    return std_logic_vector(apply(std_ulogic_vector(l), std_ulogic_vector(r), xor_table, false,
                                  "xor"));
  end "xor";

  function "xor" (l, r : std_ulogic_vector) return std_ulogic_vector is
  begin
    return apply(l, r, xor_table, false, "xor");
  end "xor";

  function "xnor" (l, r : std_logic_vector) return std_logic_vector is
  begin
    return std_logic_vector(apply(std_ulogic_vector(l), std_ulogic_vector(r), xor_table, true,
                                  "xnor"));
  end "xnor";

  function "xnor" (l, r : std_ulogic_vector) return std_ulogic_vector is
  begin
    return apply(l, r, xor_table, true, "xnor");
  end "xnor";

  function "not" (l : std_logic_vector) return std_logic_vector is
  begin
    return std_logic_vector(invert(std_ulogic_vector(l)));
  end "not";

  function "not" (l : std_ulogic_vector) return std_ulogic_vector is
  begin
    return invert(l);
  end "not";

  function To_bit (s : std_ulogic; xmap : bit := '0') return bit is
  begin
    case s is
      when '0' | 'L' => return '0';
      when '1' | 'H' => return '1';
      when others => return xmap;
    end case;
  end To_bit;

  function To_bitvector (s : std_ulogic_vector; xmap : bit := '0') return bit_vector is
    alias sv : std_ulogic_vector(s'length - 1 downto 0) is s;
    variable result : bit_vector(s'length - 1 downto 0);
  begin
    if s'length = 0 then
      return null_bits(s);
    end if;
    for i in result'range loop
      result(i) := To_bit(sv(i), xmap);
    end loop;
    return result;
  end To_bitvector;

  function To_bitvector (s : std_logic_vector; xmap : bit := '0') return bit_vector is
  begin
    return To_bitvector(std_ulogic_vector(s), xmap);
  end To_bitvector;

  function To_StdULogic (b : bit) return std_ulogic is
  begin
    if b = '1' then
      return '1';
    end if;
    return '0';
  end To_StdULogic;

  function To_StdULogicVector (b : bit_vector) return std_ulogic_vector is
    alias bv : bit_vector(b'length - 1 downto 0) is b;
    variable result : std_ulogic_vector(b'length - 1 downto 0);
  begin
    if b'length = 0 then
      return null_logic(b);
    end if;
    for i in result'range loop
      result(i) := To_StdULogic(bv(i));
    end loop;
    return result;
  end To_StdULogicVector;

  function To_StdULogicVector (s : std_logic_vector) return std_ulogic_vector is
    alias sv : std_logic_vector(s'length - 1 downto 0) is s;
    variable result : std_ulogic_vector(s'length - 1 downto 0);
  begin
    if s'length = 0 then
      return std_ulogic_vector(s);
    end if;
    for i in result'range loop
      result(i) := sv(i);
    end loop;
    return result;
  end To_StdULogicVector;

  function To_StdLogicVector (b : bit_vector) return std_logic_vector is
  begin
    return std_logic_vector(To_StdULogicVector(b));
  end To_StdLogicVector;

  function To_StdLogicVector (s : std_ulogic_vector) return std_logic_vector is
    alias sv : std_ulogic_vector(s'length - 1 downto 0) is s;
    variable result : std_logic_vector(s'length - 1 downto 0);
  begin
    if s'length = 0 then
      return std_logic_vector(s);
    end if;
    for i in result'range loop
      result(i) := sv(i);
    end loop;
    return result;
  end To_StdLogicVector;

  -- The strength strippers: each element through one of the conversion maps, over
  -- 1 to s'length.
  function map_elements (s : std_ulogic_vector; map_of : stdlogic_1d) return std_ulogic_vector is
    alias sv : std_ulogic_vector(1 to s'length) is s;
    variable result : std_ulogic_vector(1 to s'length);
  begin
    if s'length = 0 then
      return s;
    end if;
    for i in result'range loop
      result(i) := map_of(sv(i));
    end loop;
    return result;
  end map_elements;

  function bits_to_logic (b : bit_vector) return std_ulogic_vector is
    alias bv : bit_vector(1 to b'length) is b;
    variable result : std_ulogic_vector(1 to b'length);
  begin
    if b'length = 0 then
      return null_logic(b);
    end if;
    for i in result'range loop
      result(i) := To_StdULogic(bv(i));
    end loop;
    return result;
  end bits_to_logic;

  function To_X01 (s : std_logic_vector) return std_logic_vector is
  begin
    return std_logic_vector(map_elements(std_ulogic_vector(s), cvt_to_x01));
  end To_X01;

  function To_X01 (s : std_ulogic_vector) return std_ulogic_vector is
  begin
    return map_elements(s, cvt_to_x01);
  end To_X01;

  function To_X01 (s : std_ulogic) return X01 is
  begin
    return cvt_to_x01(s);
  end To_X01;

  function To_X01 (b : bit_vector) return std_logic_vector is
  begin
    return std_logic_vector(bits_to_logic(b));
  end To_X01;

  function To_X01 (b : bit_vector) return std_ulogic_vector is
  begin
    return bits_to_logic(b);
  end To_X01;

  function To_X01 (b : bit) return X01 is
  begin
    return To_StdULogic(b);
  end To_X01;

  function To_X01Z (s : std_logic_vector) return std_logic_vector is
  begin
    return std_logic_vector(map_elements(std_ulogic_vector(s), cvt_to_x01z));
  end To_X01Z;

  function To_X01Z (s : std_ulogic_vector) return std_ulogic_vector is
  begin
    return map_elements(s, cvt_to_x01z);
  end To_X01Z;

  function To_X01Z (s : std_ulogic) return X01Z is
  begin
    return cvt_to_x01z(s);
  end To_X01Z;

  function To_X01Z (b : bit_vector) return std_logic_vector is
  begin
    return std_logic_vector(bits_to_logic(b));
  end To_X01Z;

  function To_X01Z (b : bit_vector) return std_ulogic_vector is
  begin
    return bits_to_logic(b);
  end To_X01Z;

  function To_X01Z (b : bit) return X01Z is
  begin
    return To_StdULogic(b);
  end To_X01Z;

  function To_UX01 (s : std_logic_vector) return std_logic_vector is
  begin
    return std_logic_vector(map_elements(std_ulogic_vector(s), cvt_to_ux01));
  end To_UX01;

  function To_UX01 (s : std_ulogic_vector) return std_ulogic_vector is
  begin
    return map_elements(s, cvt_to_ux01);
  end To_UX01;

  function To_UX01 (s : std_ulogic) return UX01 is
  begin
    return cvt_to_ux01(s);
  end To_UX01;

  function To_UX01 (b : bit_vector) return std_logic_vector is
  begin
    return std_logic_vector(bits_to_logic(b));
  end To_UX01;

  function To_UX01 (b : bit_vector) return std_ulogic_vector is
  begin
    return bits_to_logic(b);
  end To_UX01;

  function To_UX01 (b : bit) return UX01 is
  begin
    return To_StdULogic(b);
  end To_UX01;

  function rising_edge (signal s : std_ulogic) return boolean is
  begin
    return s'event and To_X01(s) = '1' and To_X01(s'last_value) = '0';
  end rising_edge;

  function falling_edge (signal s : std_ulogic) return boolean is
  begin
    return s'event and To_X01(s) = '0' and To_X01(s'last_value) = '1';
  end falling_edge;

  function Is_X (s : std_ulogic) return boolean is
  begin
    case s is
      when 'U' | 'X' | 'Z' | 'W' | '-' => return true;
      when others => return false;
    end case;
  end Is_X;

  function Is_X (s : std_ulogic_vector) return boolean is
  begin
    for i in s'range loop
      if Is_X(s(i)) then
        return true;
      end if;
    end loop;
    return false;
  end Is_X;

  function Is_X (s : std_logic_vector) return boolean is
  begin
    for i in s'range loop
      if Is_X(s(i)) then
        return true;
      end if;
    end loop;
    return false;
  end Is_X;

end std_logic_1164;
