-- LRM 93 4.2: a constrained subtype indication denotes a subtype of its own type mark, also
-- when a visible mark of the same simple name was given the same constraint earlier in the
-- region (the SIGNED of numeric_std and of numeric_bit, the word arrays and the count types
-- of two packages), and a resolved indication denotes a resolved subtype while the same
-- indication without a resolution function stays unresolved. Each object, each slice of it
-- and each aggregate qualified by its mark has its own mark's type, which the overloaded
-- function kind tells apart. which = 1 gives a second source to an unresolved signal
-- declared before a resolved signal of the same constraint, which = 2 to one declared after
-- it: both must be refused when the design is elaborated. which = 0 gives none.
package lrm04_marks_pkg is
  type word is array (natural range <>) of bit;
  type count is range 0 to 100;
end package;

package lrm04_marks_alt is
  type word is array (natural range <>) of boolean;
  type count is range 0 to 100;
end package;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.lrm04_marks_pkg.all;

entity lrm04_subtype_indication_marks is
  generic (which : integer := 0);
end entity;

architecture a of lrm04_subtype_indication_marks is
  function kind (v : signed) return string is begin return "numeric_std"; end;
  function kind (v : ieee.numeric_bit.signed) return string is begin return "numeric_bit"; end;
  function kind (v : word) return string is begin return "bits"; end;
  function kind (v : work.lrm04_marks_alt.word) return string is begin return "flags"; end;
  function kind (v : count) return string is begin return "count"; end;
  function kind (v : work.lrm04_marks_alt.count) return string is begin return "alt count"; end;

  type integers is array (natural range <>) of integer;
  function smallest (v : integers) return integer is
    variable least : integer := integer'high;
  begin
    for i in v'range loop
      if v(i) < least then
        least := v(i);
      end if;
    end loop;
    return least;
  end function;

  function image (v : ieee.numeric_bit.signed) return string is
    variable text : string(1 to v'length);
    variable i : positive := 1;
  begin
    for k in v'range loop
      text(i) := character'value(bit'image(v(k)));
      i := i + 1;
    end loop;
    return text;
  end function;

  procedure expect (what, got, wanted : string) is
  begin
    assert got = wanted report what & ": " & got & ", expected " & wanted severity error;
  end procedure;

  signal unresolved_before : integer range 0 to 3;
  signal resolved : smallest integer range 0 to 3;
  signal unresolved_after : integer range 0 to 3;
begin
  resolved <= 2;
  resolved <= 1;
  unresolved_before <= 3;
  unresolved_after <= 3;
  second_before : if which = 1 generate
    unresolved_before <= 2;
  end generate;
  second_after : if which = 2 generate
    unresolved_after <= 2;
  end generate;

  process
    variable up : signed(3 to 10) := "10010000";
    variable bits : ieee.numeric_bit.signed(3 to 10) := "10010000";
    variable r : ieee.numeric_bit.signed(7 downto 0);
    variable x : word(0 to 3) := "0101";
    variable y : work.lrm04_marks_alt.word(0 to 3) := (others => true);
    variable c : count range 0 to 7 := 1;
    variable d : work.lrm04_marks_alt.count range 0 to 7 := 2;
    variable s0, s1 : std_ulogic := '1';
    variable b0, b1 : bit := '1';
    variable picked : string(1 to 2) := "..";
  begin
    expect("up", kind(up), "numeric_std");
    expect("bits", kind(bits), "numeric_bit");
    expect("x", kind(x), "bits");
    expect("y", kind(y), "flags");
    expect("c", kind(c), "count");
    expect("d", kind(d), "alt count");
    expect("slice of up", kind(up(4 to 6)), "numeric_std");
    expect("slice of bits", kind(bits(4 to 6)), "numeric_bit");
    r := ieee.numeric_bit.shift_right(bits, 0);
    expect("shift_right", image(r), "10010000");
    r := ieee.numeric_bit.rotate_left(bits, 1);
    expect("rotate_left", image(r), "00100001");
    r := ieee.numeric_bit."not"(bits);
    expect("not", image(r), "01101111");
    r := ieee.numeric_bit.resize(bits, 8);
    expect("resize", image(r), "10010000");
    case signed'(s0, s1) is
      when "11" => picked(1) := 's';
      when others => null;
    end case;
    case ieee.numeric_bit.signed'(b0, b1) is
      when "11" => picked(2) := 'b';
      when others => null;
    end case;
    expect("case selectors", picked, "sb");
    wait for 1 ns;
    expect("resolved", integer'image(resolved), "1");
    report "lrm04_subtype_indication_marks passed";
    wait;
  end process;
end architecture;
