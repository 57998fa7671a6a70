-- LRM 93 1.3.2, 5.2.1: an incremental binding whose entity aspect names a configuration of
-- the design entity that the primary binding names (the entity alone, or the entity and the
-- configured architecture) binds the instance to that configuration: its architecture, not
-- the entity's most recent one, with the configuration's block configuration for the
-- instances inside. An incremental binding without entity aspect keeps the primary binding
-- of each instance, also where the instances' primary bindings differ, and adds its map.
entity lrm01_incremental_binding_configuration_inner is
  port (a : in bit; y : out bit);
end entity lrm01_incremental_binding_configuration_inner;

architecture pass of lrm01_incremental_binding_configuration_inner is
begin
  y <= a;
end architecture pass;

architecture flip of lrm01_incremental_binding_configuration_inner is
begin
  y <= not a;
end architecture flip;

entity lrm01_incremental_binding_configuration_leaf is
  generic (g : integer := 0);
  port (a : in bit; y : out bit);
end entity lrm01_incremental_binding_configuration_leaf;

architecture nested of lrm01_incremental_binding_configuration_leaf is
  component lrm01_incremental_binding_configuration_inner
    port (a : in bit; y : out bit);
  end component;
begin
  u : lrm01_incremental_binding_configuration_inner port map (a, y);
end architecture nested;

architecture latest of lrm01_incremental_binding_configuration_leaf is
begin
  y <= '1' when g = 1 else '0';
end architecture latest;

configuration lrm01_incremental_binding_configuration_leaf_cfg of lrm01_incremental_binding_configuration_leaf is
  for nested
    for u : lrm01_incremental_binding_configuration_inner
      use entity work.lrm01_incremental_binding_configuration_inner(pass);
    end for;
  end for;
end configuration lrm01_incremental_binding_configuration_leaf_cfg;

entity lrm01_incremental_binding_configuration_mid is
  port (a : in bit; y1, y2, y3, y4 : out bit);
end entity lrm01_incremental_binding_configuration_mid;

architecture structure of lrm01_incremental_binding_configuration_mid is
  component comp
    generic (g : integer := 0);
    port (a : in bit; y : out bit);
  end component;
  for u1 : comp use entity work.lrm01_incremental_binding_configuration_leaf;
  for u2 : comp use entity work.lrm01_incremental_binding_configuration_leaf(nested);
  for u3 : comp use configuration work.lrm01_incremental_binding_configuration_leaf_cfg;
  for u4 : comp use entity work.lrm01_incremental_binding_configuration_leaf;
begin
  u1 : comp port map (a, y1);
  u2 : comp port map (a, y2);
  u3 : comp port map (a, y3);
  u4 : comp port map (a, y4);
end architecture structure;

configuration lrm01_incremental_binding_configuration_mid_cfg of lrm01_incremental_binding_configuration_mid is
  for structure
    for u1, u2 : comp
      use configuration work.lrm01_incremental_binding_configuration_leaf_cfg;
    end for;
    for u4, u3 : comp
      generic map (g => 1);
    end for;
  end for;
end configuration lrm01_incremental_binding_configuration_mid_cfg;

entity lrm01_incremental_binding_configuration is
end entity lrm01_incremental_binding_configuration;

architecture test of lrm01_incremental_binding_configuration is
  component mid
    port (a : in bit; y1, y2, y3, y4 : out bit);
  end component;
  for all : mid use configuration work.lrm01_incremental_binding_configuration_mid_cfg;
  signal a, y1, y2, y3, y4 : bit;
begin
  m : mid port map (a, y1, y2, y3, y4);

  process
  begin
    for i in 0 to 1 loop
      a <= bit'val(i);
      wait for 1 ns;
      assert y1 = a report "u1 not bound to the configuration" severity failure;
      assert y2 = a report "u2 not bound to the configuration" severity failure;
      assert y3 = a report "u3 lost its primary binding" severity failure;
      assert y4 = '1' report "u4 lost its primary binding" severity failure;
    end loop;
    report "lrm01_incremental_binding_configuration passed";
    wait;
  end process;
end architecture test;
