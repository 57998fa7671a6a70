-- LRM 93 5.1, 5.2: an attribute specification with ALL names every entity of its class, also
-- one named by an earlier specification of the attribute; a configuration specification's
-- labels name instances of its own component.
entity lrm05_specification_target_leaf is
  port (i : in bit; o : out bit);
end entity;

architecture a of lrm05_specification_target_leaf is
begin
  o <= i;
end architecture;

entity lrm05_specification_target_refusals is
end entity;

architecture a of lrm05_specification_target_refusals is
  signal s, t : bit;
  attribute at : integer;
  attribute note : string;
  attribute at of s : signal is 1;
  attribute at of others : signal is 2;
  attribute note of s : signal is "s";
  attribute note of all : signal is "every"; -- expect CSVHDL0202
begin
end architecture;

entity lrm05_specification_target_instances is
end entity;

architecture a of lrm05_specification_target_instances is
  component c
    port (i : in bit; o : out bit);
  end component;
  component d
    port (i : in bit; o : out bit);
  end component;
  signal x, y : bit;
  for u1 : c use entity work.lrm05_specification_target_leaf;
  for u2 : d use entity work.lrm05_specification_target_leaf;
  for u3 : c use entity work.lrm05_specification_target_leaf;
begin
  u1 : c port map (x, y);
  u2 : c port map (x, y); -- expect CSVHDL0314
  u3 : entity work.lrm05_specification_target_leaf port map (x, y); -- expect CSVHDL0314
end architecture;
