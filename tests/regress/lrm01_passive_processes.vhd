-- The processes of an entity's statement part are passive (LRM 93 1.1.3, 9.2): they read
-- signals, assign variables and call procedures, but assign no signal themselves.
entity lrm01_passive_processes is
  port (clk : in bit; q : out bit; b : buffer bit);
begin
  watch : process (clk)
    variable count : natural := 0;
  begin
    count := count + 1;
    assert count < 100 report "too many edges" severity note;
  end process;

  bad : process
  begin
    q <= '1'; -- expect CSVHDL0291
    if clk = '1' then
      b <= '0' after 1 ns; -- expect CSVHDL0291
    end if;
    wait on clk;
  end process;
end entity;
