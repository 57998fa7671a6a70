-- LRM 93 1.3.2, 5.2.1: the generic map of a binding indication in a configuration
-- declaration may name the component's generics; each instance's values stand for them
-- (a generic map of the instance, or the component's default), also for an instance inside
-- a generate statement configured by a block configuration.
entity lrm05_configured_generic_maps_leaf is
  generic (w : positive := 2; d : time := 1 ns; r : real := 0.5; s : string := "dflt");
  port (o : out integer);
end entity lrm05_configured_generic_maps_leaf;

architecture a1 of lrm05_configured_generic_maps_leaf is
begin
  o <= w * 1000 + integer(r * 10.0) * 10 + s'length after d;
end architecture a1;

architecture a2 of lrm05_configured_generic_maps_leaf is
begin
  o <= -w after d;
end architecture a2;

entity lrm05_configured_generic_maps_mid is
  generic (n : integer := 1);
  port (o1, o2, o3 : out integer);
end entity lrm05_configured_generic_maps_mid;

architecture a of lrm05_configured_generic_maps_mid is
  component leaf
    generic (w : positive := 9; d : time := 2 ns; r : real := 0.1; s : string := "comp");
    port (o : out integer);
  end component;
begin
  u1 : leaf generic map (w => n + 1) port map (o1);
  gen : for i in 1 to 1 generate
    u2 : leaf generic map (s => "xy") port map (o2);
  end generate gen;
  u3 : leaf port map (o3);
end architecture a;

configuration lrm05_configured_generic_maps_cfg of lrm05_configured_generic_maps_mid is
  for a
    for u1 : leaf use entity work.lrm05_configured_generic_maps_leaf(a1)
      generic map (w => w, d => 3 ns, r => 1.5);
    end for;
    for gen(1)
      for u2 : leaf use entity work.lrm05_configured_generic_maps_leaf(a1)
        generic map (w => w + 1, d => d, r => r, s => s);
      end for;
    end for;
    for u3 : leaf use entity work.lrm05_configured_generic_maps_leaf(a2)
      generic map (w => w * 2, d => d);
    end for;
  end for;
end configuration lrm05_configured_generic_maps_cfg;

entity lrm05_configured_generic_maps is
end entity lrm05_configured_generic_maps;

architecture test of lrm05_configured_generic_maps is
  component mid
    generic (n : integer := 1);
    port (o1, o2, o3 : out integer);
  end component;
  for m : mid use configuration work.lrm05_configured_generic_maps_cfg generic map (n => 4);
  signal o1, o2, o3 : integer := 0;
begin
  m : mid port map (o1, o2, o3);

  check : process
  begin
    wait for 2500 ps;
    -- u2 and u3 after 2 ns (the component's d), u1 after 3 ns
    assert o1 = integer'left report "u1 too early" severity failure;
    assert o2 = 10 * 1000 + 1 * 10 + 2 report "u2: " & integer'image(o2) severity failure;
    assert o3 = -18 report "u3: " & integer'image(o3) severity failure;
    wait for 1 ns;
    assert o1 = 5 * 1000 + 15 * 10 + 4 report "u1: " & integer'image(o1) severity failure;
    report "lrm05_configured_generic_maps passed";
    wait;
  end process check;
end architecture test;
