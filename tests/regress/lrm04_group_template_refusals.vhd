-- LRM 93 4.7: the template of a group is a group template visible where the group is
-- declared, also when another design unit declares it; the group's constituents match its
-- entries in number and class, and the template's name is a declaration of its region.
package lrm04_group_template_refusals_pkg is
  group pair is (signal, signal);
  group signals is (signal <>);
  constant pair_count : natural := 2;
end package;

use work.lrm04_group_template_refusals_pkg.all;
entity lrm04_group_template_refusals is
end entity;

architecture a of lrm04_group_template_refusals is
  signal s, t : bit;
  constant c : bit := '0';
  component comp
  end component;
  group good : pair (s, t);
  group good_expanded : work.lrm04_group_template_refusals_pkg.pair (s, t);
  group undeclared : nothing_declared (s, t); -- expect CSVHDL0312
  group of_a_constant : pair_count (s, t); -- expect CSVHDL0313
  group of_a_component : comp (s, t); -- expect CSVHDL0313
  group of_a_signal : s (s, t); -- expect CSVHDL0313
  group constant_in_used : pair (s, c); -- expect CSVHDL0325
  group constant_in_box : signals (s, t, c); -- expect CSVHDL0325
  group three_in_expanded : work.lrm04_group_template_refusals_pkg.pair (s, t, s); -- expect CSVHDL0324
  group local_pair is (signal, signal);
  signal local_pair : bit; -- expect CSVHDL0014
begin
end architecture;
