-- LRM 93 1.3.2: an entity aspect in an incremental binding indication that names another
-- design entity than the primary binding indication (another entity, another architecture,
-- no architecture where the primary binding named one, OPEN for a bound instance or an
-- entity for an OPEN one) is an error.
entity lrm01_incremental_binding_refusals_leaf is
  port (a : in bit; y : out bit);
end entity lrm01_incremental_binding_refusals_leaf;

architecture one of lrm01_incremental_binding_refusals_leaf is
begin
  y <= a;
end architecture one;

architecture two of lrm01_incremental_binding_refusals_leaf is
begin
  y <= not a;
end architecture two;

entity lrm01_incremental_binding_refusals_other is
  port (a : in bit; y : out bit);
end entity lrm01_incremental_binding_refusals_other;

architecture one of lrm01_incremental_binding_refusals_other is
begin
  y <= '0';
end architecture one;

configuration lrm01_incremental_binding_refusals_cfg of lrm01_incremental_binding_refusals_leaf is
  for one
  end for;
end configuration lrm01_incremental_binding_refusals_cfg;

entity lrm01_incremental_binding_refusals is
end entity lrm01_incremental_binding_refusals;

architecture test of lrm01_incremental_binding_refusals is
  component comp
    port (a : in bit; y : out bit);
  end component;
  for u1, u2, u3 : comp use entity work.lrm01_incremental_binding_refusals_leaf(one);
  for u4 : comp use entity work.lrm01_incremental_binding_refusals_leaf;
  for u5 : comp use open;
  for u6 : comp use configuration work.lrm01_incremental_binding_refusals_cfg;
  signal s : bit;
  signal y : bit_vector(1 to 6);
begin
  u1 : comp port map (s, y(1));
  u2 : comp port map (s, y(2));
  u3 : comp port map (s, y(3));
  u4 : comp port map (s, y(4));
  u5 : comp port map (s, y(5));
  u6 : comp port map (s, y(6));
end architecture test;

configuration lrm01_incremental_binding_refusals_bad of lrm01_incremental_binding_refusals is
  for test
    for u1 : comp use entity work.lrm01_incremental_binding_refusals_leaf(two); -- expect CSVHDL0293
    end for;
    for u2 : comp use entity work.lrm01_incremental_binding_refusals_leaf; -- expect CSVHDL0293
    end for;
    for u3 : comp use open; -- expect CSVHDL0293
    end for;
    for u4 : comp use entity work.lrm01_incremental_binding_refusals_other(one); -- expect CSVHDL0293
    end for;
    for u5 : comp use entity work.lrm01_incremental_binding_refusals_leaf(one); -- expect CSVHDL0293
    end for;
    for u6 : comp use entity work.lrm01_incremental_binding_refusals_leaf(two); -- expect CSVHDL0293
    end for;
  end for;
end configuration lrm01_incremental_binding_refusals_bad;

configuration lrm01_incremental_binding_refusals_good of lrm01_incremental_binding_refusals is
  for test
    for u1 : comp use entity work.lrm01_incremental_binding_refusals_leaf(one);
    end for;
    for u4 : comp use entity work.lrm01_incremental_binding_refusals_leaf(two);
    end for;
    for u5 : comp use open;
    end for;
    for u6 : comp use entity work.lrm01_incremental_binding_refusals_leaf(one);
    end for;
  end for;
end configuration lrm01_incremental_binding_refusals_good;
