-- LRM 93 7.3.2.2: a value of an array whose index range is null has no element. A string of
-- one character, a named choice of one position, or positional values have nowhere to go;
-- an empty string, OTHERS, and choices that are null ranges themselves are values of it.
entity lrm07_null_range_aggregate_refusals is
end entity;

architecture a of lrm07_null_range_aggregate_refusals is
  type bits is array (integer range <>) of bit;
  constant empty : bits(1 to 0) := "";
  constant null_choice : bits(1 to 0) := (1 to 0 => '0');
  constant filled : bits(1 to 0) := (others => '1');
  constant two_null_choices : bits(1 to 0) := (5 to 4 => '0', 8 to 7 => '1');
  constant one_character : bits(1 to 0) := "1"; -- expect CSVHEX0042
  constant one_position : bits(1 to 0) := (1 => '1'); -- expect CSVHEX0042
  constant positional : bits(1 to 0) := ('1', '0'); -- expect CSVHEX0042
begin
end architecture;
