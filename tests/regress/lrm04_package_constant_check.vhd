-- LRM 93 4.3.1.1: a deferred constant completed in the package body by a call is checked
-- against its subtype when the package is elaborated, before the design runs.
package lrm04_package_constant_check_pkg is
  subtype small is integer range 0 to 3;
  function seven return integer;
  constant c : small;
end package lrm04_package_constant_check_pkg;

package body lrm04_package_constant_check_pkg is
  function seven return integer is
    variable x : integer := 3;
  begin
    return x + 4;
  end function seven;

  constant c : small := seven;
end package body lrm04_package_constant_check_pkg;

use work.lrm04_package_constant_check_pkg.all;

entity lrm04_package_constant_check is
end entity lrm04_package_constant_check;

architecture test of lrm04_package_constant_check is
begin
  process
  begin
    report "lrm04_package_constant_check took c = " & integer'image(c) severity failure;
    wait;
  end process;
end architecture test;
