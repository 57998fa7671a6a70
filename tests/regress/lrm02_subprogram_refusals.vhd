-- A function takes constant, signal and file parameters only (LRM 93 2.1.1), and a body
-- says pure or impure as its declaration does (LRM 93 2.7).
package lrm02_subprogram_refusals is
  function by_variable (variable a : integer) return integer; -- expect CSVHDL0294
  function by_signal (signal a : bit) return bit;
  function made_impure (a : integer) return integer;
  impure function made_pure (a : integer) return integer;
  pure function written_pure (a : integer) return integer;
  impure function kept_impure (a : integer) return integer;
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
end package body;
