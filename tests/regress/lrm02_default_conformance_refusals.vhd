-- A subprogram body repeats its declaration's defaults with the same lexical elements (LRM
-- 93 2.7): the same value written otherwise does not conform. Spacing, case, comments and an
-- expanded name for a simple one do not count; neither do the notation of a literal and
-- parentheses around a whole default, which the analyser does not keep.
package lrm02_default_conformance_refusals is
  constant c : integer := 1;
  constant d : integer := 1;
  procedure spaced (x : integer := 1 + 1);
  procedure cased (x : integer := C);
  procedure expanded (x : integer := c);
  procedure based (x : integer := 16#10#);
  procedure bracketed (x : integer := (1));
  function commented (x : integer := c * 2) return integer;
  procedure folded (x : integer := 1 + 1);
  procedure unfolded (x : integer := 2);
  procedure other_constant (x : integer := c);
  procedure swapped (x : integer := c + 1);
  procedure other_prefix (x : integer := natural'high);
  function plus_zero (x : integer := c + 0) return integer;
end package;

package body lrm02_default_conformance_refusals is
  procedure spaced (x : integer := 1+1) is begin end;
  procedure cased (x : integer := c) is begin end;
  procedure expanded (x : integer := work.lrm02_default_conformance_refusals.c) is begin end;
  procedure based (x : integer := 16) is begin end;
  procedure bracketed (x : integer := 1) is begin end;
  function commented (x : integer := c -- the constant
                                       * 2) return integer is begin return x; end;
  procedure folded (x : integer := 2) is begin end; -- expect CSVHDL0007
  procedure unfolded (x : integer := 1 + 1) is begin end; -- expect CSVHDL0007
  procedure other_constant (x : integer := d) is begin end; -- expect CSVHDL0007
  procedure swapped (x : integer := 1 + c) is begin end; -- expect CSVHDL0007
  procedure other_prefix (x : integer := integer'high) is begin end; -- expect CSVHDL0007
  function plus_zero (x : integer := c) return integer is begin return x; end; -- expect CSVHDL0007
end package body;

entity lrm02_default_conformance_local is
end entity;

architecture a of lrm02_default_conformance_local is
  function local (x : integer := 3 * 2) return integer;
  function local (x : integer := 6) return integer is begin return x; end; -- expect CSVHDL0007
  procedure kept (x : real := 1.0 / 4.0);
  procedure kept (x : real := 1.0 / 4.0) is begin end;
begin
end architecture;
