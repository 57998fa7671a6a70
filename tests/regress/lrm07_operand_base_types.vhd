-- Literals as operands of predefined operators take the base type of the other operand,
-- not the constraint of its declared type (LRM 93 7.2, 7.3.1, 7.3.2.2): strings and
-- aggregates against slices of constrained array types, numeric and enumeration literals
-- outside the declared range of an integer, floating, physical or enumeration subtype.
entity lrm07_operand_base_types is
end entity;

architecture tb of lrm07_operand_base_types is
  type mem is array (5 downto 0) of bit;
  type word is array (0 to 7) of character;
  type small is range -500 to 500;
  type fraction is range 0.0 to 1.0;
  type span is range 0 to 100
    units
      mm;
      cm = 10 mm;
    end units;
  subtype early is character range 'a' to 'c';
  signal s : mem := "011000";
begin
  check : process
    variable w : word := "abcdefgh";
    variable x, y : small := 400;
    variable f : fraction := 0.75;
    variable d : span := 60 mm;
    variable e : early := 'b';
  begin
    wait for 0 ns;
    assert s(4 downto 3) = "11" report "string and slice" severity error;
    assert s(4 downto 3) = ('1', '1') report "aggregate and slice" severity error;
    assert s(2 downto 0) /= B"111" report "bit string and slice" severity error;
    assert (s(5 downto 4) and "11") = "01" report "logical operator on a slice" severity error;
    assert w(1 to 3) = "bcd" and w(5 to 7) > "fgg" report "character slices" severity error;
    y := 330;
    assert x + y = 730 report "integer sum outside the declared range" severity error;
    assert x + 200 > 500 report "integer literal outside the declared range" severity error;
    assert f + f = 1.5 report "floating sum" severity error;
    assert d + d = 12 cm report "physical sum" severity error;
    assert e /= 'z' and e < 'q' report "enumeration subtype" severity error;
    report "lrm07_operand_base_types passed";
    wait;
  end process;
end architecture;
