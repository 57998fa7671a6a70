-- LRM 93 14.1: S'STABLE(T) is TRUE when S has had no event for T, S'QUIET(T) when it has
-- not been active for T: a second event or transaction before T has passed moves the
-- TRUE to T after it.
entity lrm14_stable_quiet is
end entity lrm14_stable_quiet;

architecture test of lrm14_stable_quiet is
  signal s : bit := '0';
  signal t : integer := 0;
  signal stable_s, quiet_t : boolean;
begin
  stimulus : process
  begin
    wait for 20 ns;
    s <= '1';
    wait for 2 ns;
    s <= '0';
    wait for 10 ns;
    t <= 1;
    wait for 2 ns;
    t <= 1;                          -- a transaction without event
    wait;
  end process stimulus;

  stable_s <= s'stable(3 ns);
  quiet_t <= t'quiet(3 ns);

  check : process
  begin
    wait for 21 ns;
    assert not stable_s report "'STABLE after the first event" severity failure;
    wait for 3 ns;                   -- 24 ns: 3 ns after the first event, 2 after the second
    assert not stable_s report "'STABLE kept FALSE by the second event" severity failure;
    wait for 2 ns;                   -- 26 ns
    assert stable_s report "'STABLE 3 ns after the second event" severity failure;
    assert s'stable(4 ns) and not s'stable(5 ns) report "'STABLE read in the process"
      severity failure;
    wait for 10 ns;                  -- 36 ns: 4 ns after the first transaction of t
    assert not quiet_t report "'QUIET kept FALSE by the second transaction" severity failure;
    wait for 2 ns;                   -- 38 ns
    assert quiet_t report "'QUIET 3 ns after the second transaction" severity failure;
    report "lrm14_stable_quiet passed";
    wait;
  end process check;
end architecture test;
