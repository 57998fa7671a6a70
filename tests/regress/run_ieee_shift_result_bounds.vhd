-- The bounds of the results of the IEEE shift functions, the same whether the simulator runs
-- its built-in functions or the packages' VHDL bodies. SHIFT_RIGHT of a SIGNED (numeric_std
-- and numeric_bit) with nothing to shift, a count of 0 or fewer than two elements, is ARG
-- itself over its own bounds; every other shift or rotation of those packages is over
-- ARG'LENGTH-1 downto 0. A result handed on from a signal or from a slice of a variable
-- keeps its value when the signal or the variable changes. The SHL and SHR of
-- std_logic_arith by a count of 0 are ARG itself too, by 1 over ARG'LENGTH-1 downto 0.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity run_ieee_shift_result_bounds is
end run_ieee_shift_result_bounds;

architecture a of run_ieee_shift_result_bounds is
  function image(left, right : integer; ascending : boolean) return string is
  begin
    if ascending then
      return integer'image(left) & " to " & integer'image(right);
    end if;
    return integer'image(left) & " downto " & integer'image(right);
  end image;

  function bounds(v : unsigned) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  function bounds(v : signed) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  function bounds(v : ieee.numeric_bit.signed) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  function bounds(v : ieee.std_logic_arith.unsigned) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  function bounds(v : ieee.std_logic_arith.signed) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  procedure expect(what, got, wanted : string) is
  begin
    assert got = wanted report what & ": " & got & ", expected " & wanted severity error;
  end expect;

  signal shifted : signed(3 to 10) := "10010000";

  -- The result of a signal's shift by 0, held while the signal takes a new value.
  procedure hold_across_change(signal s : in signed; signal new_value : out signed) is
    constant held : signed := shift_right(s, 0);
  begin
    new_value <= "01100110";
    wait for 1 ns;
    expect("held from a signal", bounds(held), "3 to 10");
    assert held = "10010000" and s = "01100110" report "held from a signal: value"
      severity error;
  end hold_across_change;

  -- The result of a slice's shift by 0, held while the variable changes.
  procedure hold_across_write(variable x : inout signed) is
    constant held : signed := shift_right(x(4 to 7), 0);
  begin
    x(4 to 7) := "0101";
    expect("held from a slice", bounds(held), "4 to 7");
    assert held = "1100" report "held from a slice: value" severity error;
  end hold_across_write;
begin
  process
    variable up : signed(3 to 10) := "10010000";
    variable down : signed(12 downto 5) := "10010000";
    variable one : signed(5 to 5) := "1";
    variable u : unsigned(3 to 10) := "10010000";
    variable x : signed(0 to 15) := "0000110000000000";
    variable bits : ieee.numeric_bit.signed(13 to 20) := "10010000";
    variable one_bit : ieee.numeric_bit.signed(6 to 6) := "1";
    variable arith_s : ieee.std_logic_arith.signed(1 to 8) := "10010000";
    variable arith_u : ieee.std_logic_arith.unsigned(1 to 8) := "10010000";
    constant zero : ieee.std_logic_arith.unsigned(2 downto 0) := "000";
    constant one_count : ieee.std_logic_arith.unsigned(2 downto 0) := "001";
  begin
    -- SHIFT_RIGHT of a SIGNED with nothing to shift: ARG's own bounds.
    expect("shift_right by 0", bounds(shift_right(up, 0)), "3 to 10");
    expect("shift_right by 0, downto", bounds(shift_right(down, 0)), "12 downto 5");
    expect("shift_right of one element", bounds(shift_right(one, 3)), "5 to 5");
    expect("shift_right of a slice", bounds(shift_right(x(2 to 5), 0)), "2 to 5");
    expect("numeric_bit shift_right by 0", bounds(ieee.numeric_bit.shift_right(bits, 0)),
           "13 to 20");
    expect("numeric_bit shift_right of one element",
           bounds(ieee.numeric_bit.shift_right(one_bit, 7)), "6 to 6");
    assert shift_right(up, 0) = "10010000" and shift_right(one, 3) = "1"
      and bit_vector(ieee.numeric_bit.shift_right(bits, 0)) = "10010000" report "values by 0"
      severity error;

    -- Every other shift and rotation: ARG'LENGTH-1 downto 0.
    expect("shift_right by 2", bounds(shift_right(up, 2)), "7 downto 0");
    expect("shift_right by 9", bounds(shift_right(up, 9)), "7 downto 0");
    expect("shift_left by 0", bounds(shift_left(up, 0)), "7 downto 0");
    expect("unsigned shift_right by 0", bounds(shift_right(u, 0)), "7 downto 0");
    expect("rotate_right by 8", bounds(rotate_right(up, 8)), "7 downto 0");
    expect("srl by 0", bounds(up srl 0), "7 downto 0");
    expect("numeric_bit shift_right by 2", bounds(ieee.numeric_bit.shift_right(bits, 2)),
           "7 downto 0");
    assert shift_right(up, 2) = "11100100" and shift_right(up, 9) = "11111111"
      and bit_vector(ieee.numeric_bit.shift_right(bits, 2)) = "11100100"
      report "values by 2 and 9"
      severity error;

    -- std_logic_arith: ARG itself by 0, a new vector otherwise.
    expect("shr signed by 0", bounds(ieee.std_logic_arith.shr(arith_s, zero)), "1 to 8");
    expect("shl signed by 0", bounds(ieee.std_logic_arith.shl(arith_s, zero)), "1 to 8");
    expect("shr unsigned by 0", bounds(ieee.std_logic_arith.shr(arith_u, zero)), "1 to 8");
    expect("shr signed by 1", bounds(ieee.std_logic_arith.shr(arith_s, one_count)),
           "7 downto 0");
    expect("shl unsigned by 1", bounds(ieee.std_logic_arith.shl(arith_u, one_count)),
           "7 downto 0");

    hold_across_change(shifted, shifted);
    hold_across_write(x);
    report "run_ieee_shift_result_bounds passed";
    wait;
  end process;
end a;
