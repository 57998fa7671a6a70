-- A generic without a default value is associated with an actual in every instance and
-- block (LRM 93 1.1.1.1): an entity or component instance, or a block, that leaves one out
-- or associates it with OPEN is refused; generics with a default may be left out.
entity lrm01_generic_association_sub is
  generic (g : integer; h : integer := 2);
end entity;

architecture a of lrm01_generic_association_sub is
begin
end architecture;

entity lrm01_generic_association_refusals is
end entity;

architecture test of lrm01_generic_association_refusals is
  component lrm01_generic_association_sub is
    generic (g : integer; h : integer := 2);
  end component;
begin
  e1 : entity work.lrm01_generic_association_sub generic map (g => 1);
  e2 : entity work.lrm01_generic_association_sub generic map (h => 1); -- expect CSVHDL0306
  e3 : entity work.lrm01_generic_association_sub; -- expect CSVHDL0306
  e4 : entity work.lrm01_generic_association_sub generic map (g => open); -- expect CSVHDL0306
  c1 : lrm01_generic_association_sub generic map (1);
  c2 : lrm01_generic_association_sub; -- expect CSVHDL0306
  b1 : block generic (k : integer); generic map (k => 1); begin end block;
  b2 : block generic (k : integer := 1); begin end block;
  b3 : block generic (k : integer); begin end block; -- expect CSVHDL0306
end architecture;
