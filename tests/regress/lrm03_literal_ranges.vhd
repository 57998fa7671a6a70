-- Discrete ranges whose bounds are literals (LRM 93 3.1, 3.2.1.1, 8.9, 9.7): character,
-- enumeration, boolean and integer literals type the range by the one visible type that
-- holds both bounds, in loops, generates, subtypes, index constraints, slices and choices.
entity lrm03_literal_ranges is
end entity;

architecture tb of lrm03_literal_ranges is
  type colour is (red, green, blue, black);
  subtype letter is character range 'a' to 'z';
  subtype warm is colour range red to green;
  subtype yes is boolean range true to true;
  type per_colour is array (red to blue) of integer;
  type per_letter is array ('a' to 'd') of bit;
  type per_truth is array (false to true) of character;
  signal generated : bit_vector(0 to 2) := "000";
begin
  letters : for ch in 'a' to 'c' generate
    generated(character'pos(ch) - character'pos('a')) <= '1';
  end generate;

  check : process
    variable k : integer := 0;
    variable pc : per_colour := (others => 0);
    variable pl : per_letter := "0000";
    variable pt : per_truth := "nY";
  begin
    for c in 'a' to 'z' loop k := k + 1; end loop;
    assert k = 26 report "character loop" severity error;
    for b in true downto false loop k := k + 1; end loop;
    assert k = 28 report "boolean loop" severity error;
    for c in red to blue loop pc(c) := colour'pos(c); end loop;
    assert pc(blue) = 2 report "enumeration loop" severity error;
    for c in green downto colour'(red) loop k := k + 1; end loop;
    assert k = 30 report "qualified bound" severity error;
    for i in 1 to 3 loop k := k + i; end loop;
    assert k = 36 report "integer loop" severity error;
    pl('b' to 'c') := "11";
    assert pl = "0110" report "character slice" severity error;
    assert pt(true) = 'Y' report "boolean index" severity error;
    assert letter'high = 'z' and warm'high = green and yes'low
      report "subtypes of literal ranges" severity error;
    case 'q' is
      when 'a' to 'm' => k := 0;
      when 'n' to 'z' => k := 1;
      when others => k := 2;
    end case;
    assert k = 1 report "character choice range" severity error;
    case blue is
      when red to green => k := 0;
      when blue | black => k := 3;
    end case;
    assert k = 3 report "enumeration choice range" severity error;
    wait for 1 ns;
    assert generated = "111" report "character generate" severity error;
    report "lrm03_literal_ranges passed";
    wait;
  end process;
end architecture;
