-- Literals take the base type of the context, not a declared constraint: a string
-- compared with a slice of a constrained array type, and an integer literal compared
-- with a sum that leaves the declared range of its type (its base type holds it).
entity lrm07_literal_subtypes is end entity;
architecture tb of lrm07_literal_subtypes is
  type mem is array (5 downto 0) of bit;
  signal s : mem := "011000";
  type small is range -500 to 500;
begin
  process
    variable x, y : small := 400;
  begin
    wait for 0 ns;
    assert s(4 downto 3) = "11" report "slice compared with a string" severity failure;
    y := 330;
    assert x + y = 730 report "sum in the base type" severity failure;
    report "lrm07_literal_subtypes passed";
    wait;
  end process;
end architecture;
