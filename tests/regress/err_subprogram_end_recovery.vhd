-- A subprogram body whose end is broken (a second name after the designator): recovery
-- throws away the rest of that end only, so the bodies and units after it are still read
-- and their own errors reported.
package err_subprogram_end_recovery is
  procedure p (x : inout integer);
  function f (x : integer) return integer;
end package;

package body err_subprogram_end_recovery is
  procedure p (x : inout integer) is
  begin
    x := x + 1;
  end procedure p q; -- expect CSVHDL0002
  function f (x : integer) return integer is
  begin
    return undeclared_in_body; -- expect CSVHDL0018
  end function;
end package body;

entity err_subprogram_end_recovery_later is
end entity;

architecture a of err_subprogram_end_recovery_later is
  function twice (v : integer) return integer is
  begin
    return 2 * v;
  end twice 2; -- expect CSVHDL0002
  constant four : integer := twice(2);
begin
  check : process
    procedure bump (v : inout integer) is
    begin
      v := v + four;
    end procedure bump bump; -- expect CSVHDL0002
    variable n : integer := 0;
  begin
    bump(n);
    n := undeclared_in_process; -- expect CSVHDL0018
    wait;
  end process;
end architecture;
