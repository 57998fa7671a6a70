-- LRM 93 1.3.2, 5.2.1: a component configuration of instances that a configuration
-- specification binds already is an incremental binding; its entity aspect, when written,
-- names what the primary binding names (the same entity and architecture, the same entity
-- with an architecture chosen where the primary binding named none, or OPEN again). An
-- instance named by a configuration specification takes its primary binding from it, not
-- from the OTHERS specification that follows (LRM 93 5.2).
entity lrm01_incremental_binding_aspects_leaf is
  generic (k : integer := 0);
  port (a : in integer; y : out integer);
end entity lrm01_incremental_binding_aspects_leaf;

architecture minus of lrm01_incremental_binding_aspects_leaf is
begin
  y <= a - k;
end architecture minus;

architecture plus of lrm01_incremental_binding_aspects_leaf is
begin
  y <= a + k;
end architecture plus;

entity lrm01_incremental_binding_aspects_mid is
  port (a : in integer; y1, y2, y3, y4, y5, y6 : out integer := -7);
end entity lrm01_incremental_binding_aspects_mid;

architecture a of lrm01_incremental_binding_aspects_mid is
  component comp
    generic (k : integer := 1);
    port (a : in integer; y : out integer);
  end component;
  for u1 : comp use entity work.lrm01_incremental_binding_aspects_leaf(minus);
  for u2 : comp use entity work.lrm01_incremental_binding_aspects_leaf;
  for u3 : comp use open;
  for u4, u5 : comp use entity work.lrm01_incremental_binding_aspects_leaf(minus);
  for others : comp use entity work.lrm01_incremental_binding_aspects_leaf(plus);
begin
  u1 : comp port map (a, y1);
  u2 : comp port map (a, y2);
  u3 : comp port map (a, y3);
  u4 : comp port map (a, y4);
  u5 : comp port map (a, y5);
  u6 : comp port map (a, y6);
end architecture a;

configuration lrm01_incremental_binding_aspects_cfg of lrm01_incremental_binding_aspects_mid is
  for a
    for u1 : comp
      use entity work.lrm01_incremental_binding_aspects_leaf(minus) generic map (k => 10);
    end for;
    for u2 : comp
      use entity work.lrm01_incremental_binding_aspects_leaf(plus) generic map (k => 20);
    end for;
    for u3 : comp
      use open;
    end for;
    for u4 : comp
      generic map (k => 30);
    end for;
    for others : comp
      generic map (k => 40);
    end for;
  end for;
end configuration lrm01_incremental_binding_aspects_cfg;

entity lrm01_incremental_binding_aspects is
end entity lrm01_incremental_binding_aspects;

architecture test of lrm01_incremental_binding_aspects is
  component mid
    port (a : in integer; y1, y2, y3, y4, y5, y6 : out integer := -7);
  end component;
  for all : mid use configuration work.lrm01_incremental_binding_aspects_cfg;
  signal a, y1, y2, y3, y4, y5, y6 : integer := 0;
begin
  m : mid port map (a, y1, y2, y3, y4, y5, y6);

  process
  begin
    a <= 100;
    wait for 1 ns;
    assert y1 = 90 report "y1 = " & integer'image(y1) severity failure;
    assert y2 = 120 report "y2 = " & integer'image(y2) severity failure;
    -- u3 is unbound: its local port y has no source and drives y3 with its default
    assert y3 = integer'low report "y3 = " & integer'image(y3) severity failure;
    assert y4 = 70 report "y4 = " & integer'image(y4) severity failure;
    assert y5 = 60 report "y5 = " & integer'image(y5) severity failure;
    assert y6 = 140 report "y6 = " & integer'image(y6) severity failure;
    report "lrm01_incremental_binding_aspects passed";
    wait;
  end process;
end architecture test;
