-- The index range of a logical operator's result on one-dimensional arrays of BIT and
-- BOOLEAN (LRM 93 7.2.1): that of the left operand (of the operand for NOT).
entity lrm07_logical_operator_bounds is
end entity;

architecture test of lrm07_logical_operator_bounds is
  type bools is array (natural range <>) of boolean;
  subtype down_index is integer range 7 downto 0;
  type down_bits is array (down_index range <>) of bit;

  function left_of(v : bit_vector) return integer is
  begin
    return v'left;
  end function;

  function right_of(v : bit_vector) return integer is
  begin
    return v'right;
  end function;

  -- Reads the operand by the indices it was given.
  function top_two(v : bit_vector) return bit_vector is
  begin
    return v(7) & v(6);
  end function;

  function first_of(v : bools) return integer is
  begin
    return v'left;
  end function;
begin
  process
    variable x : bit_vector(7 downto 4) := "1100";
    variable y : bit_vector(2 to 5) := "1010";
    variable b : bools(3 to 4) := (true, false);
    constant folded : down_bits := not down_bits'("1100");
  begin
    assert left_of(not x) = 7 and right_of(not x) = 4 report "not" severity failure;
    assert left_of(x and y) = 7 and right_of(x and y) = 4 report "and" severity failure;
    assert left_of(y or x) = 2 and right_of(y or x) = 5 report "or" severity failure;
    assert left_of(x nand y) = 7 and left_of(y nor x) = 2 report "nand nor" severity failure;
    assert left_of(x xor y) = 7 and left_of(y xnor x) = 2 report "xor xnor" severity failure;
    assert top_two(not x) = "00" and top_two(x xor "1111") = "00" report "indexed by the operand's range" severity failure;
    assert (not x) = "0011" and (x and y) = "1000" and (y or x) = "1110" report "values" severity failure;
    assert first_of(not b) = 3 and first_of(b and b) = 3 and (not b) = (false, true) report "boolean" severity failure;
    assert folded = "0011" and folded'left = 7 report "folded" severity failure;
    report "lrm07_logical_operator_bounds passed";
    wait;
  end process;
end architecture;
