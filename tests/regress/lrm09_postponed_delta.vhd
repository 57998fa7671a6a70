-- LRM 93 9.2, 12.6.4: a postponed process may not cause a delta cycle; a postponed
-- concurrent assignment without delay whose target wakes a process stops the run.
entity lrm09_postponed_delta is
end entity lrm09_postponed_delta;

architecture test of lrm09_postponed_delta is
  signal x, y : bit := '0';
begin
  postponed y <= x;

  stimulus : process
  begin
    wait for 1 ns;
    x <= '1';
    wait;
  end process stimulus;

  reader : process (y)
  begin
    assert y = '0' report "lrm09_postponed_delta: the postponed delta was run" severity failure;
  end process reader;
end architecture test;
