-- LRM 93 4.3.3.2: an alias of an enumeration literal (a character literal named by an
-- expanded name, an identifier, or another alias of a literal) with the signature
-- [RETURN type] denotes that literal of that type under its own name, wherever a literal
-- of the type may stand.
entity lrm04_literal_aliases is
end entity lrm04_literal_aliases;

architecture test of lrm04_literal_aliases is
  type colour is (red, green, blue);
  alias one is std.standard.'1' [return bit];
  alias zero is std.standard.'0' [return bit];
  alias gr is green [return colour];
  alias letter_a is std.standard.'a' [return character];
  alias one_again is one [return bit];
  constant pattern : bit_vector(0 to 2) := (one, zero, one);
  signal s : bit := one;
begin
  process
    variable v : bit := one;
    variable c : colour := gr;
    variable n : integer := 0;
  begin
    assert v = '1' report "v" severity failure;
    assert one = v report "one = v" severity failure;
    assert zero /= one report "zero /= one" severity failure;
    assert c = green report "c" severity failure;
    assert gr = c report "gr = c" severity failure;
    assert colour'pos(gr) = 1 report "colour'pos(gr)" severity failure;
    assert pattern = "101" report "pattern" severity failure;
    assert s = one report "s" severity failure;
    assert letter_a = 'a' report "letter_a" severity failure;
    assert one_again = '1' and one_again = one report "one_again" severity failure;
    case c is
      when gr => n := 2;
      when others => n := 3;
    end case;
    assert n = 2 report "case" severity failure;
    report "lrm04_literal_aliases passed";
    wait;
  end process;
end architecture test;
