-- Component instances bound by default, with generic and port maps.
entity inst_component_leaf is
  generic (width : positive := 2);
  port (i : in bit_vector(width - 1 downto 0); o : out bit);
end inst_component_leaf;

architecture rtl of inst_component_leaf is
begin
  o <= i(0);
end rtl;

entity inst_component is
end inst_component;

architecture structure of inst_component is
  component inst_component_leaf
    generic (width : positive := 2);
    port (i : in bit_vector(width - 1 downto 0); o : out bit);
  end component;
  signal bus4 : bit_vector(3 downto 0);
  signal y1, y2 : bit;
begin
  u1 : inst_component_leaf generic map (width => 4) port map (i => bus4, o => y1);
  u2 : component inst_component_leaf port map (bus4(1 downto 0), y2);
end structure;
