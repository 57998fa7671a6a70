-- 'PATH_NAME and 'INSTANCE_NAME of what a subprogram declares (LRM 93 14.1): the subprogram
-- is a level of the path, so its parameters, variables and constants, and the subprograms
-- nested in it, follow its name. The cases: a procedure of a process in an instance, one
-- nested in it, a function of an architecture, and a procedure of a package whose body
-- lies in the package body.
package lrm14_subprogram_item_path_names_pkg is
    procedure note_paths (x : in integer; path, instance : out string);
end package;

package body lrm14_subprogram_item_path_names_pkg is
    procedure note_paths (x : in integer; path, instance : out string) is
        variable v : integer := x;
    begin
        path := v'path_name & " " & x'path_name;
        instance := v'instance_name;
    end procedure;
end package body;

use work.lrm14_subprogram_item_path_names_pkg.all;

entity lrm14_subprogram_item_path_names_leaf is
end entity;

architecture a of lrm14_subprogram_item_path_names_leaf is
begin
    run : process
        procedure outer (p : in integer) is
            variable ov : integer := p;
            procedure inner is
                variable iv : integer;
            begin
                assert iv'path_name = ":lrm14_subprogram_item_path_names:u:run:outer:inner:iv"
                    report "nested procedure: " & iv'path_name severity error;
                assert ov'path_name = ":lrm14_subprogram_item_path_names:u:run:outer:ov"
                    report "outer variable seen inside: " & ov'path_name severity error;
            end procedure;
        begin
            assert p'path_name = ":lrm14_subprogram_item_path_names:u:run:outer:p"
                report "parameter: " & p'path_name severity error;
            assert ov'instance_name = ":lrm14_subprogram_item_path_names(tb):" &
                "u@lrm14_subprogram_item_path_names_leaf(a):run:outer:ov"
                report "variable: " & ov'instance_name severity error;
            assert inner'path_name = ":lrm14_subprogram_item_path_names:u:run:outer:inner:"
                report "nested procedure: " & inner'path_name severity error;
            inner;
        end procedure;
    begin
        outer(1);
        wait;
    end process;
end architecture;

use work.lrm14_subprogram_item_path_names_pkg.all;

entity lrm14_subprogram_item_path_names is
end entity;

architecture tb of lrm14_subprogram_item_path_names is
    function named (x : integer) return string is
        constant c : integer := x;
    begin
        return c'path_name & " " & c'instance_name;
    end function;
begin
    u : entity work.lrm14_subprogram_item_path_names_leaf;

    check : process
        constant package_path : string := ":work:lrm14_subprogram_item_path_names_pkg:note_paths:";
        variable path : string(1 to 2 * package_path'length + 3);
        variable instance : string(1 to package_path'length + 1);
    begin
        assert named(1) = ":lrm14_subprogram_item_path_names:named:c " &
            ":lrm14_subprogram_item_path_names(tb):named:c"
            report "function: " & named(1) severity error;
        note_paths(1, path, instance);
        assert path = package_path & "v " & package_path & "x"
            report "package procedure: " & path severity error;
        assert instance = package_path & "v"
            report "package procedure: " & instance severity error;
        wait for 1 ns;
        report "lrm14_subprogram_item_path_names passed";
        wait;
    end process;
end architecture;
