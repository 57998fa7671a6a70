-- LRM 93 9.5, 12.6.4: a concurrent assignment y <= x is a process; y takes x's value one
-- delta cycle after x changes. A register clocked by such a copy of the clock samples in
-- that later delta (here the value its neighbour clocked by the clock itself has just
-- written), and a reader of the copy, sensitive to it or not, sees the old value in the
-- delta of the change. No optimisation may remove that delta.
entity lrm09_wire_deltas is
end entity lrm09_wire_deltas;

architecture test of lrm09_wire_deltas is
  signal clk, clk2, clk3 : bit := '0';
  signal d, q, q2 : integer := 0;
  signal r, r2 : real := 0.0;
  signal level : bit := '0';
  signal level_copy : bit := '0';
  signal seen : integer := 0;
begin
  clk <= not clk after 5 ns when now < 40 ns;
  clk2 <= clk;
  clk3 <= clk2;                      -- a chain of copies: two deltas
  r2 <= r;                           -- a REAL copy
  level_copy <= level;

  counter : process (clk)
  begin
    if clk'event and clk = '1' then
      d <= d + 1;
    end if;
  end process counter;

  late : process (clk2)
  begin
    if clk2'event and clk2 = '1' then
      q <= d;                        -- d has changed in the delta before
    end if;
  end process late;

  later : process (clk3)
  begin
    if clk3'event and clk3 = '1' then
      q2 <= d;
    end if;
  end process later;

  -- Reads the copy without being sensitive to it.
  peek : process (level)
  begin
    if level = '1' and level_copy = '0' then
      seen <= seen + 1;
    end if;
  end process peek;

  check : process
  begin
    wait for 7 ns;
    assert d = 1 and q = 1 and q2 = 1 report "registers on copies of the clock" severity failure;
    wait for 10 ns;
    assert d = 2 and q = 2 and q2 = 2 report "the next edge" severity failure;
    r <= -0.0;
    level <= '1';
    wait for 1 ns;
    -- -0.0 equals 0.0: no event, and the copy keeps its own 0.0.
    assert real'image(r2) = "0.0" report "REAL copy" severity failure;
    assert seen = 1 report "the copy read in the delta of the change" severity failure;
    report "lrm09_wire_deltas passed";
    wait;
  end process check;
end architecture test;
