-- A group's constituents match its template's entity class entries: as many as the entries
-- (any number for an entry with a box, the last), each of its entry's class.
package lrm04_group_templates is
  group signal_pair is (signal, signal);
end package;

use work.lrm04_group_templates.all;
entity lrm04_group_constituent_refusals is
  generic (depth : natural := 2);
  port (clk : in bit);
  group port_and_generic is (signal, constant);
  group ports_only : port_and_generic (clk, depth);
end entity;

architecture a of lrm04_group_constituent_refusals is
  signal s1, s2 : bit;
  constant c : bit := '0';
  group pair is (signal, signal);
  group signals is (signal <>);
  group labelled is (label, signal);
  group both : pair (s1, s2);
  group twice : pair (s1, s1);
  group three : signals (s1, s2, clk);
  group from_package : signal_pair (s1, s2);
  group constant_in_pair : pair (s1, c); -- expect CSVHDL0325
  group one_short : pair (s1); -- expect CSVHDL0324
  group one_over : pair (s1, s2, s1); -- expect CSVHDL0324
  group constant_in_box : signals (s1, c); -- expect CSVHDL0325
  group signal_for_label : labelled (s1, s2); -- expect CSVHDL0325
  group generic_for_signal : pair (depth, clk); -- expect CSVHDL0325
begin
  p : process
    variable v : bit;
    group of_variables is (variable, signal);
    group mixed : of_variables (v, s1);
    group swapped : of_variables (s1, v); -- expect CSVHDL0325 CSVHDL0325
  begin
    wait;
  end process;
  q : block
    group after_label : labelled (p, s1);
  begin
  end block;
end architecture;
