-- The names of integer, floating point, physical and constrained array type declarations
-- are subtypes (LRM 93 3.1, 3.2.1): the entity class TYPE does not name them.
entity lrm05_attribute_type_class_refusals is
end entity;

architecture test of lrm05_attribute_type_class_refusals is
  type count is range 0 to 7;
  type ratio is range 0.0 to 1.0;
  type length is range 0 to 1000
    units
      um;
    end units;
  type pair is array (0 to 1) of bit;
  type colour is (red, green);
  subtype small is count range 0 to 3;

  attribute tag : integer;
  attribute tag of count : type is 1; -- expect CSVHDL0196
  attribute tag of ratio : type is 2; -- expect CSVHDL0196
  attribute tag of length : type is 3; -- expect CSVHDL0196
  attribute tag of pair : type is 4; -- expect CSVHDL0196
  attribute tag of small : type is 5; -- expect CSVHDL0196
  attribute tag of colour : subtype is 6; -- expect CSVHDL0196
  attribute tag of colour : type is 7;
begin
end architecture;
