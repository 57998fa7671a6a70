-- Direct instances of an entity, with and without its architecture.
entity inst_entity_direct_leaf is
  port (i : in bit; o : out bit);
end inst_entity_direct_leaf;

architecture rtl of inst_entity_direct_leaf is
begin
  o <= not i;
end rtl;

entity inst_entity_direct is
end inst_entity_direct;

architecture structure of inst_entity_direct is
  signal a, b, c : bit;
begin
  u1 : entity work.inst_entity_direct_leaf port map (a, b);
  u2 : entity work.inst_entity_direct_leaf(rtl) port map (i => b, o => c);
end structure;
