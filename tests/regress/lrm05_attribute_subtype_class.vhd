-- An integer, floating point or physical type declaration and a constrained array type
-- declaration name a subtype of an anonymous type (LRM 93 3.1, 3.2.1): an attribute
-- specification names them with the entity class SUBTYPE, one by one or by OTHERS/ALL,
-- while enumeration, unconstrained array and record types keep the class TYPE.
entity lrm05_attribute_subtype_class is
end entity;

architecture test of lrm05_attribute_subtype_class is
  type count is range 0 to 7;
  type ratio is range 0.0 to 1.0;
  type length is range 0 to 1000
    units
      um;
      mm = 1000 um;
    end units;
  type pair is array (0 to 1) of bit;
  type colour is (red, green);
  type bits is array (natural range <>) of bit;
  type cell is record
    b : bit;
  end record;
  subtype small is count range 0 to 3;

  attribute tag : integer;
  attribute tag of count : subtype is 1;
  attribute tag of ratio : subtype is 2;
  attribute tag of pair : subtype is 4;
  attribute tag of colour : type is 5;
  attribute tag of bits : type is 6;
  attribute tag of others : subtype is 3;
  attribute tag of others : type is 7;
begin
  process
  begin
    assert count'tag = 1 report "count'tag" severity failure;
    assert ratio'tag = 2 report "ratio'tag" severity failure;
    assert length'tag = 3 report "length'tag (others)" severity failure;
    assert small'tag = 3 report "small'tag (others)" severity failure;
    assert pair'tag = 4 report "pair'tag" severity failure;
    assert colour'tag = 5 report "colour'tag" severity failure;
    assert bits'tag = 6 report "bits'tag" severity failure;
    assert cell'tag = 7 report "cell'tag (others)" severity failure;
    report "lrm05_attribute_subtype_class passed";
    wait;
  end process;
end architecture;
