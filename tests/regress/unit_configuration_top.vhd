-- A configuration of an architecture with an empty block configuration.
entity unit_configuration_top is
end unit_configuration_top;

architecture structure of unit_configuration_top is
begin
end structure;

configuration unit_configuration_top_cfg of unit_configuration_top is
  for structure
  end for;
end unit_configuration_top_cfg;
