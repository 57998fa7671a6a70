-- An architecture of an entity that no library holds.
architecture a of err_architecture_without_entity_missing is -- expect CSVHDL0155
begin
end a;
