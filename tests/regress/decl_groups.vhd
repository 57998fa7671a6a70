-- A group template and groups of signals, with an attribute of a group.
entity decl_groups is
end decl_groups;

architecture a of decl_groups is
  signal a1, a2, b1 : bit;
  group pair is (signal, signal);
  group bus_group is (signal <>);
  group inputs : pair (a1, a2);
  group all_bits : bus_group (a1, a2, b1);
  attribute note : string;
  attribute note of inputs : group is "paired";
begin
end a;
