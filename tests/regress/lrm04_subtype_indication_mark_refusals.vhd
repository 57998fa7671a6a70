-- LRM 93 4.2: a constrained subtype indication denotes a subtype of its own type mark, also
-- when a visible mark of the same simple name was given the same constraint earlier in the
-- region (the SIGNED of numeric_std and of numeric_bit, the word arrays and the small
-- subtypes of two packages). Each marked line is refused because an object has the type
-- of its own mark, or because a range lies outside its own mark's bounds.
package lrm04_mark_refusals_pkg is
  type word is array (natural range <>) of bit;
  subtype small is integer range 0 to 100;
end package;

package lrm04_mark_refusals_alt is
  type word is array (natural range <>) of boolean;
  subtype small is natural range 5 to 10;
end package;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.lrm04_mark_refusals_pkg.all;

entity lrm04_subtype_indication_mark_refusals is
end entity;

architecture a of lrm04_subtype_indication_mark_refusals is
begin
  process
    variable up : signed(7 downto 0);
    variable bits : ieee.numeric_bit.signed(7 downto 0);
    variable r : signed(7 downto 0);
    variable bools : work.lrm04_mark_refusals_alt.word(0 to 3);
    variable x : word(0 to 3);
    variable y : work.lrm04_mark_refusals_alt.word(0 to 3);
    variable s : small range 0 to 3;
    variable t : work.lrm04_mark_refusals_alt.small range 0 to 3; -- expect CSVHEX0051 CSVHEX0051
  begin
    r := shift_right(bits, 0); -- expect CSVHEX0004
    r := bits; -- expect CSVHDL0149
    y := x; -- expect CSVHDL0149
    x := bools; -- expect CSVHDL0149
    y := "0101"; -- expect CSVHEX0032 CSVHEX0037
    wait;
  end process;
end architecture;
