-- LRM 93 7.2: a REAL operation whose result no floating point value holds is an error,
-- never an infinity. The generic which picks one operation past the largest value; each
-- must stop the run at its statement (a static one is refused by the analysis, see
-- lrm07_static_overflow). which = 0 runs operations that reach the edges without passing
-- them.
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
  begin
    case which is
      when 1 => x := big * two;                    -- "*"
      when 2 => x := big + big;                    -- "+"
      when 3 => x := low - big;                    -- "-"
      when 4 => x := big / half;                   -- "/"
      when 5 => x := ten ** 400;                   -- "**"
      when 6 => x := big; x := x + x;              -- a variable added to itself
      when 7 => for i in 1 to 2000 loop two := two * two; end loop;  -- squaring in a loop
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
        report "lrm07_real_overflow passed";
    end case;
    wait;
  end process;
end architecture test;
