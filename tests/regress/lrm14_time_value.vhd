-- LRM 93 14.1: TIME'VALUE of a text reads the value a TIME literal of that text has, also
-- in a unit finer than the resolution (fs at the simulator's 1 ps), folded or at run time.
entity lrm14_time_value is
end entity lrm14_time_value;

architecture test of lrm14_time_value is
begin
  process
    variable fine : string(1 to 4) := "5 fs";
    variable half : string(1 to 7) := "1500 fs";
    variable coarse : string(1 to 4) := "2 NS";
  begin
    assert time'value("5 fs") = 5 fs report "folded 5 fs" severity failure;
    assert time'value("1500 fs") = 1500 fs report "folded 1500 fs" severity failure;
    assert time'value(fine) = 5 fs report "5 fs" severity failure;
    assert time'value(half) = 1500 fs report "1500 fs" severity failure;
    assert time'value(coarse) = 2 ns report "2 ns" severity failure;
    assert time'value("fs") = 1 fs report "a unit alone" severity failure;
    report "lrm14_time_value passed";
    wait;
  end process;
end architecture test;
