-- A slice's range has the direction of its prefix's index range (LRM 93 6.5). Directions
-- written in both places, or given by 'RANGE and 'REVERSE_RANGE of a constrained prefix,
-- are checked by the analyser; a null slice in the same direction, a slice of a slice,
-- a generic bound and 'RANGE of the prefix itself are valid.
entity lrm06_slice_directions is
  generic (n : positive := 4);
end entity;

architecture tb of lrm06_slice_directions is
  type mem is array (5 downto 0) of bit;
  signal up : bit_vector(0 to 7) := "01100101";
  signal down : bit_vector(7 downto 0) := "01100101";
  constant m : mem := "110011";
begin
  check : process
    variable two : bit_vector(0 to 1);
    variable none : bit_vector(0 to -1);
  begin
    two := up(1 to 2);
    assert two = "11" report "ascending" severity error;
    two := down(2 downto 1);
    assert two = "10" report "descending" severity error;
    assert m(4 downto 3) = "10" report "constrained array type" severity error;
    assert up(0 to 5)(2 to 3) = "10" report "slice of a slice" severity error;
    assert down(n - 1 downto 0) = "0101" report "generic bound" severity error;
    assert up(up'range) = up and down(down'range) = down report "attribute ranges"
      severity error;
    none := up(3 to 2);
    assert none'length = 0 report "null slice" severity error;
    report "lrm06_slice_directions passed";
    wait;
  end process;

  wrong : process
    variable two : bit_vector(0 to 1);
  begin
    two := up(2 downto 1); -- expect CSVHEX0077
    two := down(1 to 2); -- expect CSVHEX0077
    assert m(1 to 2) = "00"; -- expect CSVHEX0077
    two := up(up'reverse_range)(1 to 2); -- expect CSVHEX0077
    wait;
  end process;
end architecture;
