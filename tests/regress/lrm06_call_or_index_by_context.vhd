-- F(1) of a function whose formals all have defaults and whose result is an array is a
-- call with actual 1 or an index into the result of F called without actuals; when both
-- fit, the context (the type expected where it stands) chooses (LRM 93 6.4, 7.3.3, 10.5).
package lrm06_call_or_index_by_context_pkg is
  type flags is array (natural range <>) of boolean;
  function pattern (a : integer := 3) return bit_vector;
  function marks (n : natural := 1) return flags;
end package;

package body lrm06_call_or_index_by_context_pkg is
  -- "0001" shifted left by a places, within four bits.
  function pattern (a : integer := 3) return bit_vector is
    variable r : bit_vector(0 to 3) := "0000";
  begin
    r(3 - a) := '1';
    return r;
  end function;

  function marks (n : natural := 1) return flags is
    variable r : flags(0 to 2) := (others => false);
  begin
    r(n) := true;
    return r;
  end function;
end package body;

use work.lrm06_call_or_index_by_context_pkg.all;

entity lrm06_call_or_index_by_context is
end entity;

architecture tb of lrm06_call_or_index_by_context is
  signal s : bit;
  signal w : bit_vector(0 to 3);

  function first_bit return bit is
  begin
    return pattern(0);
  end function;
begin
  s <= pattern(0);
  w <= pattern(1);

  check : process
    variable b : bit;
    variable v : bit_vector(0 to 3);
    constant c : bit := pattern(3);
  begin
    b := pattern(0);
    assert b = '1' report "index of the default call" severity error;
    v := pattern(0);
    assert v = "0001" report "call with an actual" severity error;
    assert c = '0' report "constant's value" severity error;
    assert first_bit = '1' report "returned value" severity error;
    if marks(1) then
      b := '0';
    else
      b := '1';
    end if;
    assert b = '0' report "condition" severity error;
    wait for 1 ns;
    assert s = '1' and w = "0010" report "signal assignments" severity error;
    report "lrm06_call_or_index_by_context passed";
    wait;
  end process;
end architecture;
