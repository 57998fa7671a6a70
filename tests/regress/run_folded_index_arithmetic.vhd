-- Actuals of instance ports that name an element of an array signal by integer arithmetic on
-- a generate parameter, folded at elaboration: mod and rem of negative operands, division
-- truncating towards zero, abs, negation and identity, products, a constant, an alias of it,
-- and sums near INTEGER'HIGH; and generic values made of the same arithmetic. Each instance
-- must be connected to the element its index names and get the generic value its actual
-- computes: the checker computes each again at run time and compares.
package run_folded_index_types is
  type ints is array (integer range <>) of integer;
end package run_folded_index_types;

entity run_folded_index_cell is
  generic (k : integer);
  port (x : in integer; y : out integer);
end entity run_folded_index_cell;

architecture rtl of run_folded_index_cell is
begin
  y <= x * 100 + k;
end architecture rtl;

entity run_folded_index_arithmetic is
end entity run_folded_index_arithmetic;

use work.all;
use work.run_folded_index_types.all;

architecture a of run_folded_index_arithmetic is
  component run_folded_index_cell is
    generic (k : integer);
    port (x : in integer; y : out integer);
  end component run_folded_index_cell;
  constant shift : integer := 3;
  alias step : integer is shift;
  signal src : ints(-8 to 8) := (others => 0);
  signal by_mod, by_rem, by_div, by_abs, by_neg, by_mix, by_high, by_gen : ints(-8 to 8) :=
    (others => 0);
begin
  fill : for j in integer range -8 to 8 generate
    src(j) <= j + 20;
  end generate fill;

  cells : for i in 0 to 8 generate
    m : run_folded_index_cell generic map (k => i)
      port map (x => src((i - 5) mod 4), y => by_mod(i));
    r : run_folded_index_cell generic map (k => i)
      port map (x => src((i - 5) rem 4), y => by_rem(i));
    d : run_folded_index_cell generic map (k => i)
      port map (x => src((5 - i) / 2 - i / 3), y => by_div(i));
    b : run_folded_index_cell generic map (k => i)
      port map (x => src(abs (i - 4) - 2), y => by_abs(i));
    n : run_folded_index_cell generic map (k => i)
      port map (x => src(-(i - shift) + (+1)), y => by_neg(-i));
    x : run_folded_index_cell generic map (k => i)
      port map (x => src(i * 3 - 2 * i - step * 2 + shift), y => by_mix(i - shift * 2 + 6));
  end generate cells;

  high : for i in 0 to 7 generate
    h : run_folded_index_cell generic map (k => i)
      port map (x => src((i + 2147483640) - 2147483640 - 4), y => by_high(i));
  end generate high;

  generics : for i in 0 to 8 generate
    g : run_folded_index_cell
      generic map (k => (i - 5) mod 4 * 1000 + abs (i - 4) * 10 - (5 - i) / 2 - shift)
      port map (x => src(0), y => by_gen(i));
  end generate generics;

  check : process
    procedure expect(name : string; actual : integer; index, k : integer) is
    begin
      assert actual = (index + 20) * 100 + k
        report name & "(" & integer'image(k) & ") = " & integer'image(actual)
        severity failure;
    end procedure expect;
  begin
    wait for 1 ns;
    for i in 0 to 8 loop
      expect("by_mod", by_mod(i), (i - 5) mod 4, i);
      expect("by_rem", by_rem(i), (i - 5) rem 4, i);
      expect("by_div", by_div(i), (5 - i) / 2 - i / 3, i);
      expect("by_abs", by_abs(i), abs (i - 4) - 2, i);
      expect("by_neg", by_neg(-i), -(i - shift) + 1, i);
      expect("by_mix", by_mix(i - shift * 2 + 6), i * 3 - 2 * i - step * 2 + shift, i);
      expect("by_gen", by_gen(i), 0,
             (i - 5) mod 4 * 1000 + abs (i - 4) * 10 - (5 - i) / 2 - shift);
    end loop;
    for i in 0 to 7 loop
      expect("by_high", by_high(i), i - 4, i);
    end loop;
    report "run_folded_index_arithmetic passed";
    wait;
  end process check;
end architecture a;
