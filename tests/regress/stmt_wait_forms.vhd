-- WAIT with sensitivity, condition, timeout and their combinations.
entity stmt_wait_forms is
end stmt_wait_forms;

architecture a of stmt_wait_forms is
  signal clk, rst : bit;
begin
  process
  begin
    wait on clk;
    wait until clk = '1';
    wait for 5 ns;
    wait on clk, rst until rst = '0' for 100 ns;
    wait;
  end process;
end a;
