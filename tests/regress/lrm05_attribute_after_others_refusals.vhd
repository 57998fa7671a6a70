-- An attribute specification that names the entities of a class by OTHERS or ALL is the
-- last one for its attribute and class in the region (LRM 93 5.1): a later specification of
-- the attribute for one of the class is refused; one of another attribute, or of another
-- class, is not.
entity lrm05_attribute_after_others_refusals is
end entity;

architecture test of lrm05_attribute_after_others_refusals is
  attribute a : integer;
  attribute b : integer;
  signal s, t : bit;
  constant c : integer := 0;
  attribute a of s : signal is 1;
  attribute a of others : signal is 2;
  attribute a of t : signal is 3; -- expect CSVHDL0202
  attribute b of t : signal is 4;
  attribute a of c : constant is 5;
  attribute b of all : constant is 6;
  attribute b of c : constant is 7; -- expect CSVHDL0202
begin
end architecture;
