-- A port of an unconstrained array type and of a mode other than IN is associated with an
-- actual in every instance (LRM 93 1.1.1.2): left out or associated with OPEN it is refused.
-- An input with a default may be left out.
entity lrm01_unconstrained_port_sub is
  port (a : in bit_vector := "01"; y : out bit_vector; z : inout bit_vector);
end entity;

architecture a of lrm01_unconstrained_port_sub is
begin
end architecture;

entity lrm01_unconstrained_port_refusals is
end entity;

architecture test of lrm01_unconstrained_port_refusals is
  component lrm01_unconstrained_port_sub is
    port (a : in bit_vector := "01"; y : out bit_vector; z : inout bit_vector);
  end component;
  signal v, w : bit_vector(0 to 1);
begin
  e1 : entity work.lrm01_unconstrained_port_sub port map (y => v, z => w);
  e2 : entity work.lrm01_unconstrained_port_sub port map (y => open, z => w); -- expect CSVHDL0307
  e3 : entity work.lrm01_unconstrained_port_sub port map (y => v); -- expect CSVHDL0307
  c1 : lrm01_unconstrained_port_sub port map (open, v, w);
  c2 : lrm01_unconstrained_port_sub port map ("10", open, w); -- expect CSVHDL0307
  c3 : lrm01_unconstrained_port_sub; -- expect CSVHDL0307 CSVHDL0307
end architecture;
