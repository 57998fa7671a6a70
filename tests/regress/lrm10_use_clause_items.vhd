-- Use clauses naming single declarations of a package (LRM 93 10.4): a type, a physical
-- type's units (primary and secondary), an enumeration literal, a function and an
-- operator, also the operators declared with a type; a unit made visible alone is used
-- without its type's name.
package lrm10_use_clause_items_pkg is
  type resistance is range 0 to 1000000
    units
      ohm;
      kohm = 1000 ohm;
    end units;
  type colour is (red, green, blue);
  function twice (x : integer) return integer;
  function "+" (l : colour; r : integer) return colour;
end package;

package body lrm10_use_clause_items_pkg is
  function twice (x : integer) return integer is
  begin
    return 2 * x;
  end function;

  function "+" (l : colour; r : integer) return colour is
  begin
    return colour'val(colour'pos(l) + r);
  end function;
end package body;

use work.lrm10_use_clause_items_pkg.resistance;
use work.lrm10_use_clause_items_pkg.kohm;

entity lrm10_use_clause_items is
end entity;

use work.lrm10_use_clause_items_pkg.ohm, work.lrm10_use_clause_items_pkg.colour;
use work.lrm10_use_clause_items_pkg.green;
use work.lrm10_use_clause_items_pkg."=", work.lrm10_use_clause_items_pkg."/";

architecture tb of lrm10_use_clause_items is
  use work.lrm10_use_clause_items_pkg.twice;
  use work.lrm10_use_clause_items_pkg."+";
  constant r : resistance := 3 kohm + 5 ohm;
begin
  check : process
    use work.lrm10_use_clause_items_pkg.blue;
  begin
    assert r = 3005 ohm report "units named alone" severity error;
    assert resistance'(2 kohm) / 1 ohm = 2000 report "secondary unit" severity error;
    assert green + 1 = blue report "literal and operator" severity error;
    assert twice(21) = 42 report "function" severity error;
    report "lrm10_use_clause_items passed";
    wait;
  end process;
end architecture;
