-- LRM 93 14.1: TIME'VALUE of a text reads the value a TIME literal of that text has, also
-- in a unit finer than the resolution (fs at the simulator's 1 ps), folded or at run time.
-- The expected values are bounds, true at any resolution, so that the design itself holds
-- no TIME literal finer than the resolution.
entity lrm14_time_value is
end entity lrm14_time_value;

architecture test of lrm14_time_value is
begin
  process
    variable fine : string(1 to 4) := "5 fs";
    variable half : string(1 to 7) := "1500 fs";
    variable coarse : string(1 to 4) := "2 NS";
  begin
    assert time'value("5 fs") >= 0 ns and time'value("5 fs") < 1 ps
      report "folded 5 fs" severity failure;
    assert time'value("1500 fs") >= 1 ps and time'value("1500 fs") <= 2 ps
      report "folded 1500 fs" severity failure;
    assert time'value(fine) >= 0 ns and time'value(fine) < 1 ps report "5 fs" severity failure;
    assert time'value(half) >= 1 ps and time'value(half) <= 2 ps
      report "1500 fs" severity failure;
    assert time'value(coarse) = 2 ns report "2 ns" severity failure;
    assert time'value("fs") >= 0 ns and time'value("fs") < 1 ps
      report "a unit alone" severity failure;
    report "lrm14_time_value passed";
    wait;
  end process;
end architecture test;
