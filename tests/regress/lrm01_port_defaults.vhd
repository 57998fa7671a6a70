-- LRM 93 1.1.1.2, 5.2.1.2: an input port left open takes its default. An entity port's
-- default is computed with the generics of its instance, also where the port's subtype
-- depends on them; a component port's default likewise with the instance's generic values
-- (not the component's defaults), and the entity port bound to the open component port
-- takes that value, through a default binding or a configuration's port map.
entity lrm01_port_defaults_sub is
  generic (n : integer := 4);
  port (p : in bit_vector(0 to n - 1) := (others => '0');
        q : in bit_vector(n - 1 downto 0) := (others => '1');
        k : in integer := -1;
        r : out integer);
end entity lrm01_port_defaults_sub;

architecture a of lrm01_port_defaults_sub is
begin
  -- k, the ones in p and q, and the lengths, in decimal places
  process (p, q, k)
    variable ones : integer;
  begin
    ones := 0;
    for i in p'range loop
      if p(i) = '1' then ones := ones + 1; end if;
    end loop;
    for i in q'range loop
      if q(i) = '1' then ones := ones + 10; end if;
    end loop;
    r <= k * 10000 + ones * 100 + p'length * 10 + q'length;
  end process;
end architecture a;

entity lrm01_port_defaults is
end entity lrm01_port_defaults;

architecture test of lrm01_port_defaults is
  type pair is record
    a : integer;
    b : bit;
  end record;

  component comp
    generic (n : integer := 2);
    port (p : in bit_vector(0 to n - 1) := (others => '1');
          q : in bit_vector(n - 1 downto 0) := (others => '0');
          k : in integer := n * 3;
          r : out integer);
  end component;

  component conf
    generic (m : integer := 2);
    port (cp : in bit_vector(1 to m) := (others => '1');
          ck : in integer := m + 100;
          cr : out integer);
  end component;

  for all : comp use entity work.lrm01_port_defaults_sub;
  for all : conf use entity work.lrm01_port_defaults_sub
    generic map (n => m) port map (p => cp, k => ck, r => cr);

  signal direct_omitted, direct_open, comp_default, comp_mapped, conf_mapped : integer := 0;
  signal rec_out : integer := 0;
  signal p3 : bit_vector(0 to 2) := "101";
begin
  -- the entity's own defaults with n = 3
  u1 : entity work.lrm01_port_defaults_sub generic map (3) port map (r => direct_omitted);
  u2 : entity work.lrm01_port_defaults_sub generic map (n => 5)
    port map (p => open, q => open, k => open, r => direct_open);
  -- the component's defaults with n = 2 (its own) and n = 3 (mapped)
  u3 : comp port map (r => comp_default);
  u4 : comp generic map (3) port map (p => p3, r => comp_mapped);
  -- through a configuration's port map, m = 4
  u5 : conf generic map (m => 4) port map (cr => conf_mapped);

  b : block
    port (x : in pair; y : out integer);
    port map (x => (5, '1'), y => rec_out);
  begin
    y <= x.a;
  end block b;

  check : process
  begin
    wait for 1 ns;
    assert direct_omitted = -1 * 10000 + 30 * 100 + 33
      report "direct, omitted: " & integer'image(direct_omitted) severity failure;
    assert direct_open = -1 * 10000 + 50 * 100 + 55
      report "direct, open: " & integer'image(direct_open) severity failure;
    assert comp_default = 6 * 10000 + 2 * 100 + 22
      report "component defaults, n = 2: " & integer'image(comp_default) severity failure;
    assert comp_mapped = 9 * 10000 + 2 * 100 + 33
      report "component defaults, n = 3: " & integer'image(comp_mapped) severity failure;
    assert conf_mapped = 104 * 10000 + 44 * 100 + 44
      report "configuration, m = 4: " & integer'image(conf_mapped) severity failure;
    assert rec_out = 5 report "block record port" severity failure;
    report "lrm01_port_defaults passed";
    wait;
  end process check;
end architecture test;
