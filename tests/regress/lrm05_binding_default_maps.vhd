-- LRM 93 5.2.1, 5.2.2: where a binding indication has no generic map, the default one
-- associates each generic of the entity with the component's generic of the same name,
-- whose value is the instance's actual or else the component's default. Where it has
-- one, a generic it leaves out takes the entity's default, whatever the component says.
-- An incremental binding's maps add to the primary binding's, the default ones where the
-- primary binding has none (the instance's own actuals, ports as generics). A direct
-- instance takes the entity's defaults.
entity lrm05_binding_default_maps_leaf is
  generic (n : integer := 1; w : integer := 2);
  port (x : in integer := 0; y : out integer);
end entity lrm05_binding_default_maps_leaf;

architecture a of lrm05_binding_default_maps_leaf is
begin
  y <= x * 1000 + n * 100 + w;
end architecture a;

entity lrm05_binding_default_maps_mid is
  port (y1, y2, y3, y4, y5, y6, y7, y8 : out integer);
end entity lrm05_binding_default_maps_mid;

architecture a of lrm05_binding_default_maps_mid is
  component lrm05_binding_default_maps_leaf
    generic (n : integer := 7; w : integer := 8);
    port (y : out integer);
  end component;
  for u3 : lrm05_binding_default_maps_leaf
    use entity work.lrm05_binding_default_maps_leaf(a) generic map (w => 3);
  for u4, u5, u7, u8 : lrm05_binding_default_maps_leaf
    use entity work.lrm05_binding_default_maps_leaf(a);
begin
  u1 : lrm05_binding_default_maps_leaf port map (y1);
  u2 : entity work.lrm05_binding_default_maps_leaf(a) port map (y => y2);
  u3 : lrm05_binding_default_maps_leaf generic map (n => 5) port map (y3);
  u4 : lrm05_binding_default_maps_leaf port map (y4);
  u5 : lrm05_binding_default_maps_leaf generic map (n => 5) port map (y5);
  u6 : lrm05_binding_default_maps_leaf generic map (n => 5) port map (y6);
  u7 : lrm05_binding_default_maps_leaf port map (y7);
  u8 : lrm05_binding_default_maps_leaf generic map (n => 5) port map (y8);
end architecture a;

configuration lrm05_binding_default_maps_cfg of lrm05_binding_default_maps_mid is
  for a
    for u6 : lrm05_binding_default_maps_leaf
      use entity work.lrm05_binding_default_maps_leaf(a) generic map (w => 4);
    end for;
    for u7 : lrm05_binding_default_maps_leaf
      generic map (w => 6);
    end for;
    for u8 : lrm05_binding_default_maps_leaf
      generic map (w => 6) port map (x => 3);
    end for;
  end for;
end configuration lrm05_binding_default_maps_cfg;

entity lrm05_binding_default_maps is
end entity lrm05_binding_default_maps;

architecture test of lrm05_binding_default_maps is
  component mid
    port (y1, y2, y3, y4, y5, y6, y7, y8 : out integer);
  end component;
  for all : mid use configuration work.lrm05_binding_default_maps_cfg;
  type results is array (1 to 8) of integer;
  signal y : results;
  -- by instance: the component's defaults; the entity's (direct instance); the entity's n
  -- beside the configuration specification's w; the component's; the instance's n; the
  -- entity's n beside the component configuration's w; the component's n, then the
  -- instance's, beside the incremental w (u8's entity port x as the incremental port map
  -- gives it)
  constant expected : results := (708, 102, 103, 708, 508, 104, 706, 3506);
begin
  m : mid port map (y(1), y(2), y(3), y(4), y(5), y(6), y(7), y(8));

  process
  begin
    wait for 1 ns;
    for i in y'range loop
      assert y(i) = expected(i)
        report "u" & integer'image(i) & ": " & integer'image(y(i)) severity failure;
    end loop;
    report "lrm05_binding_default_maps passed";
    wait;
  end process;
end architecture test;
