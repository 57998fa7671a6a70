-- LRM 93 2.6: a default expression of a formal parameter or a local generic may name a
-- deferred constant before its full declaration, in the package and in its body; the
-- value it gives is the one of the full declaration.
package lrm02_deferred_constant_defaults_pkg is
  constant c : integer;
  function outer (x : integer := c) return integer;
  component comp
    generic (g : integer := c);
    port (y : out integer);
  end component;
end package lrm02_deferred_constant_defaults_pkg;

package body lrm02_deferred_constant_defaults_pkg is
  function inner (x : integer := c) return integer is
  begin
    return x * 10;
  end function inner;

  constant c : integer := 4;

  function outer (x : integer := c) return integer is
  begin
    return inner + x;
  end function outer;
end package body lrm02_deferred_constant_defaults_pkg;

entity lrm02_deferred_constant_defaults_leaf is
  generic (g : integer := 0);
  port (y : out integer);
end entity lrm02_deferred_constant_defaults_leaf;

architecture a of lrm02_deferred_constant_defaults_leaf is
begin
  y <= g;
end architecture a;

use work.lrm02_deferred_constant_defaults_pkg.all;

entity lrm02_deferred_constant_defaults is
end entity lrm02_deferred_constant_defaults;

architecture test of lrm02_deferred_constant_defaults is
  for u : comp use entity work.lrm02_deferred_constant_defaults_leaf(a);
  signal y : integer := -1;
begin
  u : comp port map (y => y);

  process
  begin
    assert outer = 44 report "outer = " & integer'image(outer) severity failure;
    assert outer(1) = 41 report "outer(1)" severity failure;
    wait for 1 ns;
    assert y = 4 report "y = " & integer'image(y) severity failure;
    report "lrm02_deferred_constant_defaults passed";
    wait;
  end process;
end architecture test;
