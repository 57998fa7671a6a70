-- The top of the design is an entity that instantiates itself inside an IF GENERATE until
-- its generic ends the recursion (LRM 93 9.6, 9.7, 12.1): the instances below the top are
-- made as for any other entity, with the generic the enclosing instance computes, also when
-- the command line gives the top its depth. Each instance counts the instances below it
-- and sees the input its enclosing instance gives it, piece by piece or whole.
entity run_recursive_top is
  generic (depth : natural := 2; top : boolean := true);
  port (v : in bit_vector(1 downto 0) := "11";
        w : in bit_vector(1 downto 0) := "00";
        count : out natural);
end entity;

architecture a of run_recursive_top is
  signal below : natural := 0;
begin
  inner : if depth > 0 generate
    child : entity work.run_recursive_top
      generic map (depth - 1, false)
      port map (v(1) => '0', v(0) => '1', w => "10", count => below);
  end generate;
  count <= below + 1;

  check : process
  begin
    wait for 1 ns;
    if top then
      assert v = "11" and w = "00" report "the top's defaults" severity error;
      assert below = depth report "the instances below the top" severity error;
      report "run_recursive_top passed";
    else
      assert v = "01" and w = "10" report "the input of an instance below the top"
        severity error;
    end if;
    wait;
  end process;
end architecture;
