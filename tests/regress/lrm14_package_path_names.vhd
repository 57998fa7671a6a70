-- 'PATH_NAME and 'INSTANCE_NAME whose prefix is a package name (LRM 93 14.1): the path of a
-- package lies in no instance, it is :library:package:, whether the name is written alone
-- after a use clause naming the package, as an expanded name, inside the package itself, in
-- another package, in that package's body or in an architecture; 'SIMPLE_NAME is the name.
package lrm14_package_path_names_pkg is
  constant own_path : string := lrm14_package_path_names_pkg'path_name;
  constant k : integer := 0;
end package;

use work.lrm14_package_path_names_pkg;
package lrm14_package_path_names_user is
  constant used_path : string := lrm14_package_path_names_pkg'path_name;
  constant used_instance : string := work.lrm14_package_path_names_pkg'instance_name;
  function from_body return string;
end package;

package body lrm14_package_path_names_user is
  function from_body return string is
  begin
    return lrm14_package_path_names_pkg'instance_name & lrm14_package_path_names_user'path_name;
  end function;
end package body;

use work.lrm14_package_path_names_pkg;
use work.lrm14_package_path_names_user;
entity lrm14_package_path_names is
end entity;

architecture tb of lrm14_package_path_names is
  constant pkg_path : string := ":work:lrm14_package_path_names_pkg:";
  constant user_path : string := ":work:lrm14_package_path_names_user:";
begin
  check : process
  begin
    assert lrm14_package_path_names_pkg'path_name = pkg_path
      report "name alone: " & lrm14_package_path_names_pkg'path_name severity error;
    assert lrm14_package_path_names_pkg'instance_name = pkg_path
      report "instance name: " & lrm14_package_path_names_pkg'instance_name severity error;
    assert work.lrm14_package_path_names_pkg'path_name = pkg_path
      report "expanded name: " & work.lrm14_package_path_names_pkg'path_name severity error;
    assert lrm14_package_path_names_pkg'simple_name = "lrm14_package_path_names_pkg"
      report "simple name: " & lrm14_package_path_names_pkg'simple_name severity error;
    assert lrm14_package_path_names_pkg.own_path = pkg_path
      report "inside the package: " & lrm14_package_path_names_pkg.own_path severity error;
    assert work.lrm14_package_path_names_pkg.k'path_name = pkg_path & "k"
      report "declaration of the package" severity error;
    assert lrm14_package_path_names_user.used_path = pkg_path
      report "in another package: " & lrm14_package_path_names_user.used_path severity error;
    assert lrm14_package_path_names_user.used_instance = pkg_path
      report "in another package: " & lrm14_package_path_names_user.used_instance
      severity error;
    assert lrm14_package_path_names_user.from_body = pkg_path & user_path
      report "in a package body: " & lrm14_package_path_names_user.from_body severity error;
    report "lrm14_package_path_names passed";
    wait;
  end process;
end architecture;
