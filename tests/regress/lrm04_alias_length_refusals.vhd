-- An alias of an array object with a constrained array subtype takes the object's elements
-- one for one: the subtype's length must be the object's (or the slice's).
entity lrm04_alias_length_refusals is
  generic (width : natural := 8);
end entity;

architecture a of lrm04_alias_length_refusals is
  constant n : natural := 4;
  signal s : bit_vector(7 downto 0);
  signal t : bit_vector(n - 1 downto 0);
  signal w : bit_vector(width - 1 downto 0);
  constant hello : string(1 to 5) := "hello";
  alias shorter : bit_vector(3 downto 0) is s; -- expect CSVHDL0323
  alias longer : bit_vector(0 to 9) is s; -- expect CSVHDL0323
  alias short_slice : bit_vector(1 to 3) is s(3 downto 0); -- expect CSVHDL0323
  alias word : string(1 to 4) is hello; -- expect CSVHDL0323
  alias named_bounds : bit_vector(1 to 3) is t; -- expect CSVHDL0323
  alias same : bit_vector(0 to 7) is s;
  alias same_slice : bit_vector(1 to 4) is s(3 downto 0);
  alias whole : bit_vector is s;
  alias by_generic : bit_vector(1 to width) is w;
  alias same_named : bit_vector(1 to n) is t;
begin
end architecture;
