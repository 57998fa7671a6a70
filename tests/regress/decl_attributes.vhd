-- User attributes declared and specified for an entity, a signal, and OTHERS.
entity decl_attributes is
  attribute pin_count : integer;
  attribute pin_count of decl_attributes : entity is 4;
end decl_attributes;

architecture a of decl_attributes is
  attribute placement : string;
  signal s1, s2, s3 : bit;
  attribute placement of s1 : signal is "north";
  attribute placement of others : signal is "anywhere";
begin
end a;
