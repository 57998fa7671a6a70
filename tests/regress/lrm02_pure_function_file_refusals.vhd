-- A pure function declares no file (LRM 93 2.2): opening one is a side effect. An impure
-- function and a procedure may; a pure function may take a file parameter.
package lrm02_pure_function_file_refusals is
  type numbers is file of integer;
end package;

use work.lrm02_pure_function_file_refusals.all;

entity lrm02_pure_function_file_refusals_e is
end entity;

architecture a of lrm02_pure_function_file_refusals_e is
  function opens return integer is
    file log : numbers open write_mode is "opens.dat"; -- expect CSVHDL0309
  begin
    return 1;
  end function;

  pure function declares return integer is
    file plain : numbers; -- expect CSVHDL0309
  begin
    return 1;
  end function;

  impure function may_open return integer is
    file log : numbers open write_mode is "may_open.dat";
  begin
    return 1;
  end function;

  procedure also_may is
    file log : numbers open write_mode is "also_may.dat";
  begin
  end procedure;

  function takes (file f : numbers) return boolean is
  begin
    return endfile(f);
  end function;
begin
end architecture;
