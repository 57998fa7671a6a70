-- An expanded name through the library may name a design unit other than a package only
-- within it: an entity from its architectures, and then only a declaration of the entity.
entity lrm06_expanded_library_entity_name_other is
  generic (depth : integer := 2);
  constant limit : integer := 8;
end entity;

entity lrm06_expanded_library_entity_name_refusals is
  generic (width : integer := 4);
end entity;

architecture tb of lrm06_expanded_library_entity_name_refusals is
  constant own : integer := 3;
  constant from_other : integer := work.lrm06_expanded_library_entity_name_other.limit; -- expect CSVHDL0320 CSVHDL0018
  constant from_architecture : integer := work.lrm06_expanded_library_entity_name_refusals.own; -- expect CSVHDL0321 CSVHDL0018
  constant from_entity : integer := work.lrm06_expanded_library_entity_name_refusals.width;
begin
  check : process
    variable v : integer;
  begin
    v := work.lrm06_expanded_library_entity_name_other.depth; -- expect CSVHDL0320 CSVHDL0018
    v := work.lrm06_expanded_library_entity_name_refusals.missing; -- expect CSVHDL0321 CSVHDL0018
    v := from_entity + own;
    wait;
  end process;
end architecture;
