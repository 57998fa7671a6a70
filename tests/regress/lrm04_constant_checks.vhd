-- LRM 93 4.3.1.1, 12.2.4, 12.3.1.4: the value of a constant or a generic belongs to its
-- subtype, whatever computes it. The generic which picks one source of a value outside
-- the subtype; each must stop the run where the value is taken. which = 0 takes every
-- source with a value inside.
package lrm04_constant_checks_pkg is
  subtype small is integer range 0 to 3;
  function seven return integer;
  function id (x : integer) return integer;
end package lrm04_constant_checks_pkg;

package body lrm04_constant_checks_pkg is
  function seven return integer is
    variable x : integer := 3;
  begin
    return x + 4;
  end function seven;

  function id (x : integer) return integer is
  begin
    return x;
  end function id;
end package body lrm04_constant_checks_pkg;

use work.lrm04_constant_checks_pkg.all;

entity lrm04_constant_checks_cell is
  generic (g : small := seven; h : small := 1);
end entity lrm04_constant_checks_cell;

architecture a of lrm04_constant_checks_cell is
begin
end architecture a;

use work.lrm04_constant_checks_pkg.all;

entity lrm04_constant_checks is
  generic (which : integer := 0);
end entity lrm04_constant_checks;

architecture test of lrm04_constant_checks is
  -- A constant of a subprogram, checked at each call.
  function local (x : integer) return integer is
    constant c : small := x;
  begin
    return c;
  end function local;

  constant base : integer := id(which);
  -- Constants computed by calls and from other constants that are not static.
  constant from_call : small := id(base - which + 2);
  constant from_constant : small := base - which;
  constant n : integer := id(which) + 3;
begin
  arch_call : if which = 1 generate
    constant c : small := seven;
  begin
  end generate arch_call;
  arch_constant : if which = 2 generate
    constant c : small := n;
  begin
  end generate arch_constant;
  -- The default of a generic is checked where it is used, the actual where it is given.
  default_used : if which = 3 generate
    u : entity work.lrm04_constant_checks_cell generic map (h => 2);
  end generate default_used;
  actual_call : if which = 4 generate
    u : entity work.lrm04_constant_checks_cell generic map (g => 1, h => seven);
  end generate actual_call;
  actual_expression : if which = 5 generate
    u : entity work.lrm04_constant_checks_cell generic map (g => 1, h => n + 1);
  end generate actual_expression;
  block_generic : if which = 6 generate
    b : block
      generic (k : small);
      generic map (k => n);
    begin
    end block b;
  end generate block_generic;
  -- An actual given, the default that would not fit is never taken.
  default_unused : if which = 0 generate
    u : entity work.lrm04_constant_checks_cell generic map (g => 2, h => from_call);
  end generate default_unused;

  process
    constant in_process : small := id(which / 8) * 5;
    variable v : integer;
  begin
    if which = 7 then
      v := local(4);
    elsif which = 8 then
      v := in_process;
    else
      assert from_call = 2 and from_constant = 0 and local(3) = 3
        report "values inside the subtype" severity failure;
      report "lrm04_constant_checks passed";
    end if;
    wait;
  end process;
end architecture test;
