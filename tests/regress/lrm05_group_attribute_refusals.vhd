-- LRM 93 4.7, 5.1: an attribute specification of class group names a declared group, and a
-- group named with another class is refused; a group is a constituent of class group.
entity lrm05_group_attribute_refusals is
end entity;

architecture a of lrm05_group_attribute_refusals is
  signal s, t : bit;
  group pair is (signal, signal);
  group groups is (group <>);
  group g : pair (s, t);
  group h : pair (t, s);
  group of_groups : groups (g, h);
  group of_a_signal : groups (h, s); -- expect CSVHDL0325
  attribute colour : integer;
  attribute colour of g : group is 1;
  attribute colour of s : group is 2; -- expect CSVHDL0196
  attribute colour of no_such_group : group is 3; -- expect CSVHDL0197
  attribute colour of h : signal is 4; -- expect CSVHDL0196
begin
end architecture;
