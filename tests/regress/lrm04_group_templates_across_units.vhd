-- LRM 93 4.6, 4.7, 10.4: a group template is a named entity of the region that declares it;
-- another design unit reaches a package's template through a use clause (all or the name
-- alone) or by its expanded name, and a unit's own template hides a used one of that name.
package lrm04_group_templates_pkg is
  group pair is (signal, signal);
  group signals is (signal <>);
  group named_parts is (label, constant, signal);
end package;

use work.lrm04_group_templates_pkg.all;
entity lrm04_group_templates_across_units is
  generic (width : natural := 2);
  port (clk : in bit := '0');
  group clocked : pair (clk, clk);
end entity;

use work.lrm04_group_templates_pkg.signals;
architecture a of lrm04_group_templates_across_units is
  signal s, t : bit;
  constant c : bit := '1';
  group used_by_all : pair (s, t);
  group used_by_name : signals (s, t, clk);
  group expanded : work.lrm04_group_templates_pkg.pair (t, s);
  group expanded_box : work.lrm04_group_templates_pkg.signals (s);
  group labelled : named_parts (check, width, s);
  attribute note : string;
  attribute note of used_by_all : group is "from the package";
begin
  check : process
    -- This template hides the package's pair inside the process.
    group pair is (variable, constant);
    variable v : bit := '0';
    group local : pair (v, c);
  begin
    s <= '1';
    t <= c;
    wait for 1 ns;
    assert s = t report "signals of the groups" severity failure;
    report "lrm04_group_templates_across_units passed";
    wait;
  end process;
end architecture;
