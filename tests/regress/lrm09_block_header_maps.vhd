-- LRM 93 9.1: the maps of a block header associate actuals of the enclosing region with
-- the block's formals. An actual that reads a name the block also declares as a formal
-- reads the enclosing object, and a port's subtype may depend on the block's generics.
entity lrm09_block_header_maps is
end entity lrm09_block_header_maps;

architecture test of lrm09_block_header_maps is
  constant size : integer := 3;
  signal s : string(1 to size) := "Hi!";
  signal p : string(1 to 4) := "abcd";
  signal q : bit_vector(0 to 1) := "10";
begin
  same_names : block
    generic (size : integer);
    generic map (size => size);
    port (s : in string(1 to size));
    port map (s => s);
  begin
    process
    begin
      wait for 1 ns;
      assert size = 3 and s = "Hi!" report "same names" severity failure;
      wait;
    end process;
  end block same_names;

  expressions : block
    generic (size : integer := 9);
    generic map (size => size + 1);
    port (p : in string(1 to size); q : in bit_vector(size - 4 to size - 3));
    port map (p => p(1 to size + 1), q => q);
  begin
    process
    begin
      wait for 1 ns;
      assert size = 4 and p = "abcd" and q = "10" report "expressions of the enclosing names"
        severity failure;
      wait;
    end process;
  end block expressions;

  process
  begin
    wait for 2 ns;
    report "lrm09_block_header_maps passed";
    wait;
  end process;
end architecture test;
