-- LRM 93 7.2: a REAL operation whose result no floating point value holds is an error,
-- never an infinity. The generic which picks one operation past the largest value; each
-- must stop the run at its statement (a static one is refused by the analysis, see
-- lrm07_static_overflow). A text read as a REAL past the largest value is refused alike:
-- TEXTIO's READ stops the run (READ with GOOD answers FALSE and keeps the value) and so
-- does REAL'VALUE.
-- which = 0 runs operations that reach the edges without passing them.
use std.textio.all;

entity lrm07_real_overflow is
  generic (which : integer := 0);
end entity lrm07_real_overflow;

architecture test of lrm07_real_overflow is
begin
  process
    variable big : real := real'high;
    variable low : real := real'low;
    variable half : real := 0.5;
    variable two : real := 2.0;
    variable ten : real := 10.0;
    variable x : real;
    variable l : line;
    variable good : boolean;
    -- Variables: their 'VALUE is not folded by the analysis.
    variable huge : string(1 to 7) := "1.0e999";
    variable largest : string(1 to 22) := "1.7976931348623157e308";
  begin
    case which is
      when 1 => x := big * two;                    -- "*"
      when 2 => x := big + big;                    -- "+"
      when 3 => x := low - big;                    -- "-"
      when 4 => x := big / half;                   -- "/"
      when 5 => x := ten ** 400;                   -- "**"
      when 6 => x := big; x := x + x;              -- a variable added to itself
      when 7 => for i in 1 to 2000 loop two := two * two; end loop;  -- squaring in a loop
      when 8 => l := new string'(huge); read(l, x);  -- TEXTIO READ without GOOD
      when 9 => x := real'value(huge);               -- 'VALUE
      when others =>
        x := big * 1.0;
        assert x = real'high report "high * 1.0" severity failure;
        x := low + big;
        assert x = 0.0 report "low + high" severity failure;
        x := -big;
        assert x = real'low report "-high" severity failure;
        x := big / two * two;
        assert x = real'high report "high / 2.0 * 2.0" severity failure;
        x := ten ** (-400);
        assert x = 0.0 report "10.0 ** (-400)" severity failure;
        l := new string'(huge);
        x := 1.5;
        read(l, x, good);
        assert not good and x = 1.5 report "READ of 1.0e999 with GOOD" severity failure;
        deallocate(l);
        l := new string'(largest);
        read(l, x, good);
        assert good and x = real'high report "READ of the largest REAL" severity failure;
        deallocate(l);
        x := real'value(largest);
        assert x = real'high report "'VALUE of the largest REAL" severity failure;
        report "lrm07_real_overflow passed";
    end case;
    wait;
  end process;
end architecture test;
