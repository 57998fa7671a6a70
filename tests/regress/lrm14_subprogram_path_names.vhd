-- 'PATH_NAME and 'INSTANCE_NAME of subprograms (LRM 93 14.1): a subprogram is a level of
-- the path, named after the path of the region that declares it and followed by a colon:
-- a function of an architecture, a procedure of a process in an instance, a function of a
-- package, and an overloaded function named with its signature.
package lrm14_subprogram_path_names_pkg is
  function twice (x : integer) return integer;
end package;

package body lrm14_subprogram_path_names_pkg is
  function twice (x : integer) return integer is
  begin
    return 2 * x;
  end function;
end package body;

entity lrm14_subprogram_path_names_leaf is
end entity;

architecture a of lrm14_subprogram_path_names_leaf is
begin
  run : process
    procedure log_step is
    begin
    end procedure;
  begin
    assert log_step'path_name = ":lrm14_subprogram_path_names:u:run:log_step:"
      report "procedure of a process: " & log_step'path_name severity error;
    assert log_step'instance_name =
      ":lrm14_subprogram_path_names(tb):u@lrm14_subprogram_path_names_leaf(a):run:log_step:"
      report "procedure of a process: " & log_step'instance_name severity error;
    wait;
  end process;
end architecture;

use work.lrm14_subprogram_path_names_pkg.all;

entity lrm14_subprogram_path_names is
end entity;

architecture tb of lrm14_subprogram_path_names is
  function f (x : integer) return integer is
  begin
    return x;
  end function;

  function f (x : bit) return bit is
  begin
    return x;
  end function;
begin
  u : entity work.lrm14_subprogram_path_names_leaf;

  check : process
  begin
    assert f[integer return integer]'path_name = ":lrm14_subprogram_path_names:f:"
      report "function: " & f[integer return integer]'path_name severity error;
    assert f[bit return bit]'instance_name = ":lrm14_subprogram_path_names(tb):f:"
      report "function: " & f[bit return bit]'instance_name severity error;
    assert twice'path_name = ":work:lrm14_subprogram_path_names_pkg:twice:"
      report "package function: " & twice'path_name severity error;
    assert twice'instance_name = twice'path_name
      report "package function: " & twice'instance_name severity error;
    wait for 1 ns;
    report "lrm14_subprogram_path_names passed";
    wait;
  end process;
end architecture;
