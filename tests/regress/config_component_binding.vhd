-- A configuration that binds component instances, and a configuration specification in
-- the architecture.
entity config_component_binding_leaf is
  port (i : in bit; o : out bit);
end config_component_binding_leaf;

architecture fast of config_component_binding_leaf is
begin
  o <= i;
end fast;

architecture slow of config_component_binding_leaf is
begin
  o <= i after 5 ns;
end slow;

entity config_component_binding is
end config_component_binding;

architecture structure of config_component_binding is
  component cell
    port (i : in bit; o : out bit);
  end component;
  signal a, b, c : bit;
  for u1 : cell use entity work.config_component_binding_leaf(fast);
begin
  u1 : cell port map (a, b);
  u2 : cell port map (b, c);
end structure;

configuration config_component_binding_cfg of config_component_binding is
  for structure
    for u2 : cell
      use entity work.config_component_binding_leaf(slow);
    end for;
  end for;
end config_component_binding_cfg;
