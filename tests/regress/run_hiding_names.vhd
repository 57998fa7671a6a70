-- Declarations named like what is already visible where they stand: a type, a subprogram,
-- an object and an enumeration literal of a used package, a type and a subprogram of the IEEE
-- library, the library itself and a package of the working library; end labels that repeat
-- subprogram, type and unit names. Each inner meaning holds where it is declared.
library ieee;
use ieee.std_logic_1164.all;

package run_hiding_names_pkg is
  type level is (low, high);
  function twice (x : integer) return integer;
  constant width : integer := 4;
end package run_hiding_names_pkg;

package body run_hiding_names_pkg is
  function twice (x : integer) return integer is
  begin
    return 2 * x;
  end function twice;
end package body run_hiding_names_pkg;

library ieee;
use ieee.std_logic_1164.all;
use work.run_hiding_names_pkg.all;

entity run_hiding_names is
end entity run_hiding_names;

architecture a of run_hiding_names is
  signal rising_edge : integer := 3;
  function level (x : integer) return integer is
  begin
    return x + 1;
  end function level;
  type twice is range 0 to 9;
  type rec is record
    width : integer;
    std_logic : boolean;
  end record rec;
begin
  check : process
    variable width : integer := 9;
    variable high : boolean := false;
    variable std_logic : integer := 5;
    variable ieee : integer := 6;
    variable run_hiding_names_pkg : integer := 7;
    variable r : rec := (width => 8, std_logic => true);
    function to_x01 (std_ulogic, x : integer) return integer is
    begin
      return x * std_ulogic;
    end function to_x01;
  begin
    assert width = 9 report "variable width" severity error;
    assert not high report "variable high" severity error;
    assert std_logic = 5 report "variable std_logic" severity error;
    assert ieee = 6 report "variable ieee" severity error;
    assert run_hiding_names_pkg = 7 report "variable named like a package" severity error;
    assert rising_edge = 3 report "signal rising_edge" severity error;
    assert level(1) = 2 report "function level" severity error;
    assert twice'high = 9 report "type twice" severity error;
    assert r.width = 8 and r.std_logic report "record elements" severity error;
    assert to_x01(2, 3) = 6 report "function to_x01" severity error;
    for low in 1 to 1 loop
      assert low = 1 report "loop parameter low" severity error;
    end loop;
    report "run_hiding_names passed";
    wait;
  end process check;
end architecture a;
