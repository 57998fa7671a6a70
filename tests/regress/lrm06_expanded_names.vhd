-- Expanded names whose prefix names an enclosing construct (LRM 93 6.3): the entity, the
-- architecture, a package from its body, a subprogram from its body, and the labels of a
-- process, a block, a generate and a loop.
package lrm06_expanded_names_pkg is
  constant width : integer := 4;
  function twice(x : integer) return integer;
end package;

package body lrm06_expanded_names_pkg is
  function twice(x : integer) return integer is
    variable result : integer;
  begin
    twice.result := twice.x * 2;
    return result + lrm06_expanded_names_pkg.width - width;
  end function;
end package body;

use work.lrm06_expanded_names_pkg.all;

entity lrm06_expanded_names is
  generic (g : integer := 7);
  port (p : in integer := 1);
end entity;

architecture tb of lrm06_expanded_names is
  signal s : integer := 10;
  constant c : integer := 3;
  function seven return integer is
  begin
    return 7;
  end function;
  procedure bump(v : inout integer) is
    constant step : integer := 1;
  begin
    bump.v := v + bump.step;
  end procedure;
begin
  outer : block
    signal bs : integer := 20;
  begin
    gen : for i in 1 to 2 generate
      constant gc : integer := i * 100;
    begin
      assert gen.gc >= 100 report "generate prefix" severity error;
    end generate;

    check : process
      variable v : integer := 0;
    begin
      check.v := tb.s + lrm06_expanded_names.g + lrm06_expanded_names.p + tb.c;
      assert v = 21 report "unit prefixes" severity error;
      v := outer.bs + check.v;
      assert v = 41 report "block and process prefixes" severity error;
      steps : for k in 1 to 3 loop
        v := v + steps.k;
      end loop;
      assert v = 47 report "loop prefix" severity error;
      bump(v);
      assert v = 48 report "subprogram prefix" severity error;
      assert twice(5) = 10 report "function and package prefixes" severity error;
      assert lrm06_expanded_names.g + tb.s + tb.seven = 24
        report "entity and architecture prefixes" severity error;
      report "lrm06_expanded_names passed";
      wait;
    end process;
  end block;
end architecture;
