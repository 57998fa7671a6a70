-- A pure function reads its own formals and what it declares, constants and generics from
-- anywhere, and calls pure functions only (LRM 93 2.1, 2.2): a signal or variable declared
-- outside it (also as an attribute's prefix), a file object other than a file parameter, or
-- an impure function, is refused, also in a function nested in a process, in a package, and
-- in a function nested in another.
package lrm02_pure_function_refusals_pkg is
  shared variable counter : integer := 0;
  signal level : bit;
  constant limit : integer := 9;
  function peek return integer;
  impure function peek_impure return integer;
end package;

package body lrm02_pure_function_refusals_pkg is
  function peek return integer is
  begin
    return counter; -- expect CSVHDL0300
  end function;

  impure function peek_impure return integer is
  begin
    return counter + limit;
  end function;
end package body;

use work.lrm02_pure_function_refusals_pkg.all;

entity lrm02_pure_function_refusals is
  generic (width : integer := 4);
  port (clk : in bit);
end entity;

architecture test of lrm02_pure_function_refusals is
  signal s : integer;
  type integer_file is file of integer;
  file numbers : integer_file;

  function own_formals (a : integer; signal t : in bit) return integer is
    variable local : integer := a + width + limit;
    function twice (x : integer) return integer is
    begin
      return 2 * x;
    end function;
  begin
    if t = '1' then
      local := twice(local);
    end if;
    return local;
  end function;

  function reads_signal return integer is
  begin
    return s; -- expect CSVHDL0300
  end function;

  function reads_port return bit is
  begin
    return clk; -- expect CSVHDL0300
  end function;

  function reads_package_signal return bit is
  begin
    return level; -- expect CSVHDL0300
  end function;

  function reads_event return boolean is
  begin
    return s'event; -- expect CSVHDL0300
  end function;

  function reads_file return boolean is
  begin
    return endfile(numbers); -- expect CSVHDL0304
  end function;

  function reads_file_parameter (file f : integer_file) return boolean is
  begin
    return endfile(f);
  end function;

  function calls_impure return integer is
  begin
    return peek_impure + 1; -- expect CSVHDL0301
  end function;

  function reads_time return time is
  begin
    return now; -- expect CSVHDL0301
  end function;

  function outer (a : integer) return integer is
    variable kept : integer := a;
    function inner return integer is
    begin
      return kept; -- expect CSVHDL0300
    end function;
  begin
    return inner;
  end function;

  impure function impure_reads return integer is
  begin
    return s + peek_impure + counter;
  end function;
begin
  process
    variable v : integer := 0;
    function reads_process_variable return integer is
    begin
      return v; -- expect CSVHDL0300
    end function;
  begin
    v := own_formals(1, clk) + impure_reads + outer(2);
    wait;
  end process;
end architecture;
