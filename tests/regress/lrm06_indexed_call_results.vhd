-- A function whose formals all have defaults is called without actuals; a list after its
-- name that cannot be its actuals indexes the result (LRM 93 2.1.1, 6.4, 7.3.3). Actuals
-- that fit the formals keep the call, and a call with actuals may be indexed as well.
package lrm06_indexed_call_results_pkg is
  function pattern (v : bit_vector := "0110") return bit_vector;
  function marks (a : integer; b : integer := 4) return bit_vector;
  type grid is array (0 to 1, 0 to 1) of integer;
  function table (seed : boolean := false) return grid;
end package;

package body lrm06_indexed_call_results_pkg is
  function pattern (v : bit_vector := "0110") return bit_vector is
  begin
    return v;
  end function;

  function marks (a : integer; b : integer := 4) return bit_vector is
    variable r : bit_vector(0 to 7) := (others => '0');
  begin
    r(a) := '1';
    r(b) := '1';
    return r;
  end function;

  function table (seed : boolean := false) return grid is
  begin
    if seed then
      return ((1, 2), (3, 4));
    end if;
    return ((5, 6), (7, 8));
  end function;
end package body;

use work.lrm06_indexed_call_results_pkg.all;

entity lrm06_indexed_call_results is
end entity;

architecture tb of lrm06_indexed_call_results is
  constant one : integer := 1;
  signal s : bit;
begin
  s <= pattern(2);

  check : process
    variable v : bit_vector(0 to 3);
    variable b : bit;
  begin
    b := pattern(1);
    assert b = '1' report "literal index" severity error;
    assert pattern(0) = '0' and pattern(one) = '1' report "index in an expression" severity error;
    v := pattern("1001");
    assert v = "1001" report "actual that fits the formal" severity error;
    assert pattern("1001")(3) = '1' report "call with an actual, indexed" severity error;
    assert marks(1)(4) = '1' and marks(1, 2)(2) = '1' report "defaulted b" severity error;
    assert work.lrm06_indexed_call_results_pkg.pattern(3) = '0' report "expanded name"
      severity error;
    assert table(1, 0) = 7 and table(true)(0, 1) = 2 report "two dimensions" severity error;
    wait for 1 ns;
    assert s = '1' report "concurrent" severity error;
    report "lrm06_indexed_call_results passed";
    wait;
  end process;
end architecture;
