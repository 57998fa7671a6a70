-- LRM 93 4.3.3.1: an object alias may name an object another design unit declares, here a
-- package's signal and constant, from an entity, an architecture and a process; the alias
-- is the design unit's own declaration and reads and writes the package's object.
package lrm04_alias_package_objects_pkg is
  signal bus_s : bit_vector(0 to 3);
  constant table : bit_vector(0 to 3) := "0110";
end package;

use work.lrm04_alias_package_objects_pkg.all;

entity lrm04_alias_package_objects is
  alias entity_bus is bus_s;
end entity;

architecture a of lrm04_alias_package_objects is
  alias whole : bit_vector(3 downto 0) is bus_s;
  alias upper is bus_s(2 to 3);
  alias first_bit : bit is table(1);
  alias renumbered : bit_vector(1 to 4) is table;
begin
  process
    alias lowest is bus_s(0);
  begin
    whole <= "1011";
    wait for 1 ns;
    assert bus_s = "1011" report "whole alias wrote bus_s" severity failure;
    assert upper = "11" report "slice alias" severity failure;
    assert entity_bus(1) = '0' report "entity's alias" severity failure;
    assert lowest = '1' report "element alias" severity failure;
    assert first_bit = '1' report "constant element alias" severity failure;
    assert renumbered(1) = '0' and renumbered(3) = '1' report "renumbered alias"
      severity failure;
    report "lrm04_alias_package_objects passed";
    wait;
  end process;
end architecture;
