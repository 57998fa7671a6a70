-- An entity without interface and an empty architecture.
entity unit_entity_empty is
end unit_entity_empty;

architecture rtl of unit_entity_empty is
begin
end architecture rtl;
