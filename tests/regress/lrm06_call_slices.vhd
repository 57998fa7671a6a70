-- A slice whose prefix is a call without actuals (LRM 93 6.5, 7.3.3): the parenthesised
-- discrete range after the function's name slices its result. The function may have no
-- formals or formals that all have defaults, and may be named through its package.
package lrm06_call_slices_pkg is
  subtype index is integer range 1 to 2;
  function pattern return bit_vector;
  function inverted (v : bit_vector := "0011") return bit_vector;
end package;

package body lrm06_call_slices_pkg is
  function pattern return bit_vector is
  begin
    return "0110";
  end function;

  function inverted (v : bit_vector := "0011") return bit_vector is
  begin
    return not v;
  end function;
end package body;

use work.lrm06_call_slices_pkg.all;

entity lrm06_call_slices is
end entity;

architecture tb of lrm06_call_slices is
  function local_word return string is
  begin
    return "korvan";
  end function;

  signal s : bit_vector(0 to 1);
begin
  s <= pattern(1 to 2);

  check : process
    variable v : bit_vector(0 to 1);
    constant low : integer := 0;
  begin
    v := pattern(0 to 1);
    assert v = "01" report "literal range" severity error;
    assert pattern(low to low + 1) = "01" report "range of expressions" severity error;
    assert pattern(index) = "11" report "subtype name" severity error;
    assert pattern(index range 2 to 2) = "1" report "subtype indication" severity error;
    assert pattern(v'range) = "01" report "range attribute" severity error;
    assert inverted(0 to 2) = "110" report "defaulted formal" severity error;
    assert inverted("1100")(0 to 1) = "00" report "call with an actual, sliced" severity error;
    assert work.lrm06_call_slices_pkg.pattern(2 to 3) = "10" report "expanded name"
      severity error;
    assert local_word(4 to 6) = "van" report "local function" severity error;
    assert pattern(3 to 2) = "" report "null slice" severity error;
    wait for 1 ns;
    assert s = "11" report "concurrent" severity error;
    report "lrm06_call_slices passed";
    wait;
  end process;
end architecture;
