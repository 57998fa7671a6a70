-- LRM 93 14.3: WRITE of a TIME value with a UNIT writes the number of multiples of that unit,
-- then the unit's name. min and hr are no powers of ten: the number has no end, and is
-- written with as many fraction digits as tell apart every time the resolution can hold,
-- rounded at the last one (a time that is not zero never reads 0, one below a whole unit
-- never reads 1). The design is run at the simulator's 1 ps, at 10 ps, where a unit counts
-- the resolution's unit ten at a time, and at 1 fs, with more digits: the run at 1 fs says
-- so through the generic at_femtoseconds.
use std.textio.all;

entity lrm14_write_time_units is
  generic (at_femtoseconds : boolean := false);
end entity lrm14_write_time_units;

architecture test of lrm14_write_time_units is

  procedure check(value, unit : time; at_picoseconds, at_fs : string) is
    variable l : line;
  begin
    write(l, value, right, 0, unit);
    if at_femtoseconds then
      assert l.all = at_fs report "wrote " & l.all & ", not " & at_fs severity failure;
    else
      assert l.all = at_picoseconds
        report "wrote " & l.all & ", not " & at_picoseconds severity failure;
    end if;
    deallocate(l);
  end procedure check;
begin
  process
    variable hour : time := 1 hr;
  begin
    check(1 ns, hr, "0.0000000000002778 hr", "0.0000000000002777778 hr");
    check(1 sec, hr, "0.0002777777777778 hr", "0.0002777777777777778 hr");
    check(-5 ns, hr, "-0.0000000000013889 hr", "-0.0000000000013888889 hr");
    check(1 hr - 10 ps, hour, "0.9999999999999972 hr", "0.9999999999999972222 hr");
    check(2 hr + 30 min, hour, "2.5 hr", "2.5 hr");
    check(10 ps, min, "0.00000000000017 min", "0.00000000000016667 min");
    check(20 ps, min, "0.00000000000033 min", "0.00000000000033333 min");
    check(10 sec, min, "0.16666666666667 min", "0.16666666666666667 min");
    check(-1 min - 10 ps, min, "-1.00000000000017 min", "-1.00000000000016667 min");
    check(90 sec, min, "1.5 min", "1.5 min");
    check(1500 ns, us, "1.5 us", "1.5 us");
    check(20 ns, ns, "20 ns", "20 ns");
    report "lrm14_write_time_units passed";
    wait;
  end process;
end architecture test;
