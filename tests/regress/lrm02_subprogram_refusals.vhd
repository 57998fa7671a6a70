-- A function takes constant, signal and file parameters only (LRM 93 2.1.1), a constant
-- parameter of a procedure is of mode IN (LRM 93 2.1.1.1), and a body says pure or impure as
-- its declaration does (LRM 93 2.7).
package lrm02_subprogram_refusals is
  function by_variable (variable a : integer) return integer; -- expect CSVHDL0294
  function by_signal (signal a : bit) return bit;
  function made_impure (a : integer) return integer;
  impure function made_pure (a : integer) return integer;
  pure function written_pure (a : integer) return integer;
  impure function kept_impure (a : integer) return integer;
  procedure constant_out (constant a : out integer); -- expect CSVHDL0330
  procedure constant_inout (constant a : inout integer); -- expect CSVHDL0330
  procedure constant_in (constant a : in integer; b : out integer);
end package;

package body lrm02_subprogram_refusals is
  function by_variable (variable a : integer) return integer is -- expect CSVHDL0294
  begin
    return a;
  end function;

  function by_signal (signal a : bit) return bit is
  begin
    return a;
  end function;

  impure function made_impure (a : integer) return integer is -- expect CSVHDL0295
  begin
    return a;
  end function;

  function made_pure (a : integer) return integer is -- expect CSVHDL0295
  begin
    return a;
  end function;

  function written_pure (a : integer) return integer is
  begin
    return a;
  end function;

  impure function kept_impure (a : integer) return integer is
  begin
    return a;
  end function;

  procedure constant_out (constant a : out integer) is -- expect CSVHDL0330
  begin
  end procedure;

  procedure constant_inout (constant a : inout integer) is -- expect CSVHDL0330
  begin
  end procedure;

  procedure constant_in (constant a : in integer; b : out integer) is
  begin
    b := a;
  end procedure;
end package body;
