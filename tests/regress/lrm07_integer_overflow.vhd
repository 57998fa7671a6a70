-- LRM 93 7.2: an INTEGER or physical operation whose result its type cannot hold is an
-- error, never a wrap. The generic which picks one operation at an edge of its type; each
-- must stop the run at its statement. which = 0 runs the operations that reach the edges
-- without passing them.
entity lrm07_integer_overflow is
  generic (which : integer := 0);
end entity lrm07_integer_overflow;

architecture test of lrm07_integer_overflow is
  type distance is range -2147483647 to 2147483647
    units
      um;
      mm = 1000 um;
    end units;
begin
  process
    variable hi : integer := integer'high;
    variable lo : integer := integer'low;
    variable one : integer := 1;
    variable two : integer := 2;
    variable x : integer;
    variable t : time := time'high;
    variable tl : time := time'low;
    variable d : distance := distance'high;
    variable n : natural := natural'high;
  begin
    case which is
      when 1 => x := hi + one;                     -- "+"
      when 2 => x := lo - one;                     -- "-"
      when 3 => x := hi * two;                     -- "*"
      when 4 => x := lo * (-one);                  -- "*" of the lowest by -1
      when 5 => x := lo / (-one);                  -- "/"
      when 6 => x := abs lo;                       -- "abs"
      when 7 => x := -lo;                          -- unary "-"
      when 8 => x := two ** 31;                    -- "**"
      when 9 => x := (-two) ** 33;                 -- "**" of a negative base
      when 10 => x := integer'succ(hi);            -- 'SUCC
      when 11 => x := integer'pred(lo);            -- 'PRED
      when 12 => x := lo + (-one);                 -- "+" below the low end
      when 13 => x := n + one;                     -- NATURAL'HIGH + 1 leaves INTEGER too
      when 14 => t := t + 1 ps;                    -- TIME "+"
      when 15 => t := tl - 1 ps;                   -- TIME "-"
      when 16 => t := t * 2;                       -- TIME "*"
      when 17 => t := abs tl + 1 ps;               -- TIME "abs", then "+"
      when 18 => x := t / 1 ps;                    -- TIME / TIME into INTEGER
      when 19 => t := 2 * t;                       -- INTEGER * TIME
      when 20 => x := hi; x := x + x;              -- a variable added to itself
      when 21 => for i in 1 to 40 loop one := one * 2; end loop;  -- doubling in a loop
      when others =>
        -- The edges themselves are no error.
        x := hi + 0;
        assert x = integer'high report "high + 0" severity failure;
        x := lo + hi;
        assert x = -1 report "low + high" severity failure;
        x := hi - hi;
        assert x = 0 report "high - high" severity failure;
        x := (lo + 1) * (-one);
        assert x = integer'high report "-(low + 1)" severity failure;
        x := (-two) ** 31;
        assert x = integer'low report "(-2) ** 31" severity failure;
        x := lo / one;
        assert x = integer'low report "low / 1" severity failure;
        x := lo mod (-one);
        assert x = 0 report "low mod -1" severity failure;
        x := lo rem (-one);
        assert x = 0 report "low rem -1" severity failure;
        x := abs (lo + 1);
        assert x = integer'high report "abs (low + 1)" severity failure;
        x := integer'pred(hi);
        assert x = integer'high - 1 report "'PRED of high" severity failure;
        t := t - 1 ps + 1 ps;
        assert t = time'high report "TIME'HIGH - 1 ps + 1 ps" severity failure;
        t := -tl;
        assert t = time'high report "-TIME'LOW" severity failure;
        d := d - 1 um;
        assert d = distance'high - 1 um report "distance'high - 1 um" severity failure;
        report "lrm07_integer_overflow passed";
    end case;
    wait;
  end process;
end architecture test;
