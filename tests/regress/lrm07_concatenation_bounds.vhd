-- The bounds of a concatenation's result (LRM 93 7.2.4): the left bound and the direction
-- of the index subtype of the result's type, whatever the operands' own ranges.
entity lrm07_concatenation_bounds is
end entity;

architecture test of lrm07_concatenation_bounds is
  subtype down_index is integer range 7 downto 0;
  type down_bits is array (down_index range <>) of bit;
  type int_bits is array (integer range <>) of bit;
  type up_bits is array (natural range <>) of bit;

  function left_of(v : bit_vector) return integer is
  begin
    return v'left;
  end function;

  function ascending(v : bit_vector) return boolean is
  begin
    return v'ascending;
  end function;
begin
  process
    variable x : bit_vector(7 downto 4) := "1100";
    variable y : bit_vector(0 to 1) := "01";
    variable ux : up_bits(9 downto 8) := "10";
    variable dx : down_bits(5 downto 4) := "11";
    variable ix : int_bits(5 downto 4) := "01";
    variable s : string(3 to 4) := "ab";
    constant empty : bit_vector(1 to 0) := (others => '0');
    constant xy : bit_vector := x & y;
    constant literals : bit_vector := "10" & "01";
    constant u2 : up_bits := ux & ux;
    constant d2 : down_bits := dx & dx;
    constant i2 : int_bits := ix & ix;
    constant s2 : string := s & s;
    constant ex : bit_vector := empty & x;
  begin
    assert xy = "110001" and xy'left = 0 and xy'right = 5 and xy'ascending
      report "array & array" severity failure;
    assert left_of(y & x) = 0 and ascending(y & x) report "array & array as an actual" severity failure;
    assert left_of(x & '1') = 0 and (x & '1') = "11001" report "array & element" severity failure;
    assert left_of('1' & x) = 0 and ('1' & x) = "11100" report "element & array" severity failure;
    assert left_of(bit_vector'('1' & '0')) = 0 report "element & element" severity failure;
    assert literals'left = 0 and literals = "1001" report "literals" severity failure;
    assert u2'left = 0 and u2'right = 3 report "user type, natural index" severity failure;
    assert d2'left = 7 and d2'right = 4 and not d2'ascending report "descending index subtype" severity failure;
    assert i2'left = integer'low and i2'right = integer'low + 3 report "integer index" severity failure;
    assert s2'left = 1 and s2'right = 4 and s2 = "abab" report "string" severity failure;
    assert ex = x and (x & empty) = x report "null operand" severity failure;
    report "lrm07_concatenation_bounds passed";
    wait;
  end process;
end architecture;
