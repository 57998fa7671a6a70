-- LRM 93 4.3.3.2: an operator symbol is a name an alias may denote; its signature picks one
-- of the visible functions of that symbol, predefined or declared, and the alias calls it.
entity lrm04_alias_operators is
end entity;

architecture a of lrm04_alias_operators is
  type level is (low, high);
  function "and" (l, r : level) return level is
  begin
    if l = high and r = high then
      return high;
    end if;
    return low;
  end function;
  alias plus is "+" [integer, integer return integer];
  alias both is "and" [level, level return level];
  alias bit_and is "and" [bit, bit return bit];
  alias join is "&" [bit_vector, bit return bit_vector];
  alias expanded_plus is std.standard."+" [integer, integer return integer];
begin
  check : process
    alias minus is "-" [integer return integer];
  begin
    assert plus(2, 3) = 5 report "plus" severity failure;
    assert both(high, high) = high and both(high, low) = low report "both" severity failure;
    assert bit_and('1', '0') = '0' report "bit_and" severity failure;
    assert join("10", '1') = "101" report "join" severity failure;
    assert expanded_plus(4, 5) = 9 report "expanded" severity failure;
    assert minus(7) = -7 report "minus" severity failure;
    report "lrm04_alias_operators passed";
    wait;
  end process;
end architecture;
