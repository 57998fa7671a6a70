-- Two packages declare the same names (LRM 93 10.3, 10.4). What their use clauses make
-- visible together: subprograms and enumeration literals, told apart by overload
-- resolution; the other names are reached by expanded names or hidden by a declaration
-- of the unit, its entity or an enclosing region.
package lrm10_use_clause_homographs_a is
  constant width : integer := 4;
  type word is range 0 to 15;
  constant depth : integer := 10;
  type state is (idle, run);
  function scale (v : integer) return integer;
  function scale (v : real) return integer;
end package;

package body lrm10_use_clause_homographs_a is
  function scale (v : integer) return integer is
  begin
    return v + 1;
  end function;

  function scale (v : real) return integer is
  begin
    return integer(v) + 100;
  end function;
end package body;

package lrm10_use_clause_homographs_b is
  constant width : integer := 8;
  subtype word is integer range 0 to 255;
  constant depth : integer := 20;
  type mode is (idle, stop);
  function scale (v : bit) return integer;
end package;

package body lrm10_use_clause_homographs_b is
  function scale (v : bit) return integer is
  begin
    return bit'pos(v) + 10;
  end function;
end package body;

use work.lrm10_use_clause_homographs_a.all;
use work.lrm10_use_clause_homographs_b.all;

entity lrm10_use_clause_homographs is
  generic (depth : integer := 30);
end entity;

architecture tb of lrm10_use_clause_homographs is
  constant width : integer := 2;
  signal narrow : work.lrm10_use_clause_homographs_a.word := 15;
  signal wide : work.lrm10_use_clause_homographs_b.word := 255;
begin
  check : process
    type word is range 0 to 3;
    variable w : word := 3;
    variable s : state := idle;
    variable m : mode := idle;
  begin
    -- Declarations of the unit and its entity hide the packages' objects.
    assert width = 2 report "local constant" severity error;
    assert depth = 30 report "entity generic" severity error;
    assert w = 3 report "local type" severity error;
    -- Expanded names still reach each package's declaration.
    assert work.lrm10_use_clause_homographs_a.width = 4 report "first width" severity error;
    assert work.lrm10_use_clause_homographs_b.width = 8 report "second width" severity error;
    assert work.lrm10_use_clause_homographs_b.depth = 20 report "second depth" severity error;
    assert narrow = 15 and wide = 255 report "expanded type marks" severity error;
    -- Functions of both packages, chosen by their parameter types.
    assert scale(1) = 2 report "integer scale" severity error;
    assert scale(1.0) = 101 report "real scale" severity error;
    assert scale('1') = 11 report "bit scale" severity error;
    -- Literals of both packages, chosen by the target's type.
    assert s = idle and m = idle report "literals" severity error;
    s := run;
    m := stop;
    assert state'pos(s) = 1 and mode'pos(m) = 1 report "literal assignment" severity error;
    report "lrm10_use_clause_homographs passed";
    wait;
  end process;
end architecture;
