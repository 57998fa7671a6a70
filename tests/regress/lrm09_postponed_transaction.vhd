-- LRM 93 9.2, 12.6.4: a postponed process must not cause a delta cycle. A zero-delay
-- assignment of a postponed process (a postponed process, concurrent assignment or
-- concurrent procedure call) makes a transaction due at the current time, so the next
-- cycle is a delta cycle even when no process reads the signal: the run stops there.
-- Assignments with a delay are allowed (which = 0).
entity lrm09_postponed_transaction is
  generic (which : natural := 0);
end entity;

architecture a of lrm09_postponed_transaction is
  procedure copy (signal x : in bit; signal y : out bit) is
  begin
    y <= x;
  end procedure;
  signal a, b, c, d, late : bit := '0';
  signal seen : natural := 0;
begin
  allowed : postponed process (a)
  begin
    late <= a after 1 ns;
  end process;

  call : if which = 1 generate
    postponed copy(a, b);
  end generate;

  process_assignment : if which = 2 generate
    postponed process (a)
    begin
      c <= a;
    end process;
  end generate;

  concurrent_assignment : if which = 3 generate
    postponed d <= a;
  end generate;

  stimulus : process
  begin
    wait for 1 ns;
    a <= '1';
    wait for 2 ns;
    assert late = '1' report "delayed assignment of a postponed process" severity failure;
    report "lrm09_postponed_transaction passed";
    wait;
  end process;
end architecture;
