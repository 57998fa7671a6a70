-- A subprogram body conforms to its declaration only when both are written alike (LRM 93
-- 2.7): a mode or an object class written in one and left to its default in the other is
-- a difference, even where the defaults give the same formal.
package lrm02_body_conformance is
  procedure same (constant a : in integer; b : integer; signal s : in bit);
  procedure mode_added (b : integer);
  function mode_dropped (constant b : in integer) return integer;
  procedure class_dropped (variable v : inout integer);
  procedure class_added (v : inout integer);
end package;

package body lrm02_body_conformance is
  procedure same (constant a : in integer; b : integer; signal s : in bit) is
  begin
  end procedure;

  procedure mode_added (b : in integer) is -- expect CSVHDL0009
  begin
  end procedure;

  function mode_dropped (constant b : integer) return integer is -- expect CSVHDL0009
  begin
    return b;
  end function;

  procedure class_dropped (v : inout integer) is -- expect CSVHDL0008
  begin
  end procedure;

  procedure class_added (variable v : inout integer) is -- expect CSVHDL0008
  begin
  end procedure;
end package body;
