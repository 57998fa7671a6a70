-- LRM 93 9.5, 12.6.4: a copy c <= clk takes the clock's value one delta cycle after it, also
-- where the one reader of the copy is a process made of a single assignment q <= c that
-- the clock wakes: the process itself, or one in an instance reading the copy through its
-- port. At the rising edge both registers take the copy's old '0', at the falling edge '1'.
entity lrm09_wire_sampled_copy_reg is
  port (clock : in bit; dd : in bit; qq : out bit);
end entity lrm09_wire_sampled_copy_reg;

architecture a of lrm09_wire_sampled_copy_reg is
begin
  process (clock)
  begin
    qq <= dd;
  end process;
end architecture a;

entity lrm09_wire_sampled_copy is
end entity lrm09_wire_sampled_copy;

architecture test of lrm09_wire_sampled_copy is
  signal clk, c_local, c_port, q_local, q_port : bit := '0';
begin
  clk <= not clk after 5 ns when now < 20 ns;
  c_local <= clk;
  c_port <= clk;

  sample : process (clk)
  begin
    q_local <= c_local;
  end process sample;

  port_reg : entity work.lrm09_wire_sampled_copy_reg port map (clk, c_port, q_port);

  check : process
  begin
    wait for 7 ns;
    assert q_local = '0' report "local register took the copy a delta early" severity failure;
    assert q_port = '0' report "port register took the copy a delta early" severity failure;
    wait for 5 ns;
    assert q_local = '1' and q_port = '1' report "falling edge" severity failure;
    report "lrm09_wire_sampled_copy passed";
    wait;
  end process check;
end architecture test;
