-- A pure function reaches no signal or variable declared outside it, no file object and no
-- impure function through the procedures it calls, at any depth (LRM 93 2.1, 2.2): a call of
-- such a procedure is refused, also when its body comes after the call or lies in a package
-- body the library holds. Procedures that touch only their parameters and their own objects,
-- or the objects of the function around them, may be called.
package lrm02_pure_function_call_pkg is
  signal ready : bit;
  procedure peek (v : out bit);
  procedure copy (a : in bit; v : out bit);
end package;

package body lrm02_pure_function_call_pkg is
  procedure peek (v : out bit) is
  begin
    v := ready;
  end procedure;

  procedure copy (a : in bit; v : out bit) is
  begin
    v := a;
  end procedure;
end package body;

use std.textio.all;
use work.lrm02_pure_function_call_pkg.all;

entity lrm02_pure_function_call_refusals is
end entity;

architecture test of lrm02_pure_function_call_refusals is
  signal flag : bit;
  shared variable counter : integer := 0;

  procedure later (v : out bit);

  procedure bump is
  begin
    counter := counter + 1;
  end procedure;

  procedure through is
  begin
    bump;
  end procedure;

  procedure stamp (t : out time) is
  begin
    t := now;
  end procedure;

  procedure say is
    variable l : line;
  begin
    write(l, string'("x"));
    writeline(output, l);
  end procedure;

  procedure own_only (v : out integer) is
    variable own : integer := 3;
  begin
    v := own;
  end procedure;

  function reads_flag return bit is
    variable b : bit;
  begin
    peek(b); -- expect CSVHDL0305
    copy('1', b);
    return b;
  end function;

  function counts return integer is
    variable n : integer;
  begin
    own_only(n);
    bump; -- expect CSVHDL0305
    through; -- expect CSVHDL0305
    return n;
  end function;

  function times return time is
    variable t : time;
  begin
    stamp(t); -- expect CSVHDL0305
    return t;
  end function;

  function prints return bit is
  begin
    say; -- expect CSVHDL0305
    return '0';
  end function;

  function reads_later return bit is
    variable b : bit;
  begin
    later(b); -- expect CSVHDL0305
    return b;
  end function;

  function nested return bit is
    variable local : bit;
    procedure set_local is
    begin
      local := '1';
    end procedure;
    procedure set_outer is
    begin
      counter := 1;
    end procedure;
  begin
    set_local;
    set_outer; -- expect CSVHDL0305
    return local;
  end function;

  impure function impure_counts return integer is
  begin
    bump;
    return counter;
  end function;

  procedure later (v : out bit) is
  begin
    v := flag;
  end procedure;
begin
end architecture;
