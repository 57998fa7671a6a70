-- Range constraints of physical and integer types whose bounds are locally static
-- expressions rather than literals (LRM 93 3.1.2, 3.1.3, 7.4.1): constants of another
-- integer type, attributes, qualified expressions, operators.
package lrm03_physical_bounds_pkg is
  type count is range 0 to 100;
  constant limit : count := 50;
  constant scale : integer := 10;
  type length is range 0 to limit
    units
      um;
      mm = 1000 um;
    end units;
  type weight is range -scale to scale * 1000
    units
      mg;
      g = 1000 mg;
    end units;
  type span is range count'(20) to integer'high / 2
    units
      step;
    end units;
  type index is range count'low to count'(limit) + 1;
end package;

use work.lrm03_physical_bounds_pkg.all;

entity lrm03_physical_bounds is
end entity;

architecture tb of lrm03_physical_bounds is
begin
  check : process
  begin
    assert length'high = 50 um report "constant bound" severity error;
    assert weight'low = -10 mg and weight'high = 10 g report "expression bounds" severity error;
    assert span'low = 20 step report "qualified bound" severity error;
    assert index'high = 51 report "integer type of a qualified bound" severity error;
    report "lrm03_physical_bounds passed";
    wait;
  end process;
end architecture;
