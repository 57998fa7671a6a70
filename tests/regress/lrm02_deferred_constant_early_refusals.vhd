-- LRM 93 2.6: before the end of its full declaration a deferred constant may be named only
-- in a default expression of a local generic, a local port or a formal parameter; every
-- other name of it in the package or its body before that is an error, by simple or by
-- expanded name. After the full declaration it is an ordinary constant.
package lrm02_deferred_constant_early_refusals_pkg is
  constant c : integer;
  constant d : integer := c + 1; -- expect CSVHDL0310
  function f (x : integer := c) return integer;
  component comp
    generic (g : integer := c);
    port (p : in integer := c);
  end component;
  function early return integer;
  function late return integer;
end package lrm02_deferred_constant_early_refusals_pkg;

package body lrm02_deferred_constant_early_refusals_pkg is
  function f (x : integer := c) return integer is
  begin
    return x;
  end function f;

  function early return integer is
    variable v : integer := 0;
  begin
    v := c; -- expect CSVHDL0310
    return v + work.lrm02_deferred_constant_early_refusals_pkg.c; -- expect CSVHDL0310
  end function early;

  procedure local (y : integer := c) is
  begin
  end procedure local;

  constant c : integer := 5;
  constant twice : integer := 2 * c;

  function late return integer is
  begin
    return c + work.lrm02_deferred_constant_early_refusals_pkg.c + twice;
  end function late;
end package body lrm02_deferred_constant_early_refusals_pkg;
