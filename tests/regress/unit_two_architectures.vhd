-- One entity, two architectures; the later one is the default.
entity unit_two_architectures is
end unit_two_architectures;

architecture first of unit_two_architectures is
begin
end first;

architecture second of unit_two_architectures is
begin
end second;
