-- The value of an attribute specification is of the attribute's type (LRM 93 5.1): a
-- literal of another type is refused, whatever its kind.
entity lrm05_attribute_value_refusals is
end entity;

architecture test of lrm05_attribute_value_refusals is
  type colour is (red, green);
  signal x : bit;
  constant c : integer := 0;
  attribute count : integer;
  attribute name : string;
  attribute hue : colour;
  attribute count of x : signal is '1'; -- expect CSVHDL0201
  attribute name of x : signal is 5; -- expect CSVHDL0201
  attribute hue of x : signal is 'a'; -- expect CSVHDL0201
  attribute count of c : constant is 2.5; -- expect CSVHDL0201
  attribute name of c : constant is "fine";
  attribute hue of c : constant is green;
begin
end architecture;
