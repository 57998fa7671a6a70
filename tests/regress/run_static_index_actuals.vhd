-- Actuals of instance ports that name one element of an array signal by an index known at
-- elaboration: a generate parameter, a generic, a constant, an enumeration literal and
-- arithmetic on them, in arrays of ascending, descending and enumeration ranges, of integers
-- and of bits, for inputs and outputs, in the design and inside an instance (an element of a
-- port), beside an element of a two-dimensional array. Each instance must be connected to the
-- element its index names: every output element carries a value that only that connection
-- gives it.
package run_static_index_types is
  type ints is array (natural range <>) of integer;
  type color is (red, green, blue, white);
  type by_color is array (color) of integer;
  type grid is array (0 to 1, 0 to 1) of integer;
  subtype integer_row is ints(2 to 5);
end package run_static_index_types;

entity run_static_index_cell is
  generic (k : integer);
  port (x : in integer; y : out integer);
end entity run_static_index_cell;

architecture rtl of run_static_index_cell is
begin
  y <= x * 100 + k;
end architecture rtl;

entity run_static_index_bit is
  port (x : in bit; y : out bit);
end entity run_static_index_bit;

architecture rtl of run_static_index_bit is
begin
  y <= not x;
end architecture rtl;

use work.all;
use work.run_static_index_types.all;

-- An element of the instance's own port array as the actual of the cells inside it.
entity run_static_index_row is
  generic (base : integer);
  port (v : in integer_row; w : out integer_row);
end entity run_static_index_row;

architecture rtl of run_static_index_row is
  component run_static_index_cell is
    generic (k : integer);
    port (x : in integer; y : out integer);
  end component run_static_index_cell;
begin
  g : for j in v'range generate
    c : run_static_index_cell
      generic map (k => base + j)
      port map (x => v(j), y => w(w'right - (j - v'left)));
  end generate g;
end architecture rtl;

use work.run_static_index_types.all;

entity run_static_index_actuals is
  generic (offset : natural := 3);
end entity run_static_index_actuals;

use work.all;
use work.run_static_index_types.all;

architecture a of run_static_index_actuals is
  component run_static_index_cell is
    generic (k : integer);
    port (x : in integer; y : out integer);
  end component run_static_index_cell;
  component run_static_index_bit is
    port (x : in bit; y : out bit);
  end component run_static_index_bit;
  component run_static_index_row is
    generic (base : integer);
    port (v : in integer_row; w : out integer_row);
  end component run_static_index_row;
  constant last : natural := 7;
  signal up : ints(0 to last) := (others => 0);
  signal down : ints(last + offset downto offset) := (others => 0);
  signal hues : by_color := (others => 0);
  signal shades : by_color := (others => 0);
  signal bits : bit_vector(0 to last);
  signal flipped : bit_vector(last downto 0);
  signal cells : grid := (others => (others => 0));
  signal corner : integer := 0;
  signal row_in, row_out : integer_row := (others => 0);
begin
  up <= (0, 1, 2, 3, 4, 5, 6, 7);
  hues <= (red => 11, green => 12, blue => 13, white => 14);
  bits <= "01101001";
  cells <= ((1, 2), (3, 4));
  row_in <= (21, 22, 23, 24);

  -- Input i, output reversed and shifted by the generic: down(offset + last - i).
  ups : for i in 0 to last generate
    c : run_static_index_cell
      generic map (k => i)
      port map (x => up(i), y => down(last - i + offset));
  end generate ups;

  -- An enumeration index: literals, and a position from a generate parameter.
  first_hue : run_static_index_cell
    generic map (k => 1)
    port map (x => hues(blue), y => shades(red));
  hue_steps : for i in 1 to 3 generate
    c : run_static_index_cell
      generic map (k => i + 1)
      port map (x => hues(color'val(i - 1)), y => shades(color'val(i)));
  end generate hue_steps;

  -- Bits, the index arithmetic on a generate parameter and a constant.
  flips : for i in 0 to last generate
    b : run_static_index_bit port map (x => bits((i + 3) mod (last + 1)), y => flipped(i));
  end generate flips;

  -- A two-dimensional element.
  corner_cell : run_static_index_cell
    generic map (k => 9)
    port map (x => cells(1, 0), y => corner);

  row : run_static_index_row
    generic map (base => 50)
    port map (v => row_in, w => row_out);

  check : process
    variable expected : integer;
    variable bit_expected : bit;
  begin
    wait for 1 ns;
    for i in 0 to last loop
      expected := i * 100 + i;
      assert down(last - i + offset) = expected
        report "down(" & integer'image(last - i + offset) & ") = "
               & integer'image(down(last - i + offset)) severity failure;
    end loop;
    assert shades(red) = 1301 report "shades(red)" severity failure;
    assert shades(green) = 1102 report "shades(green)" severity failure;
    assert shades(blue) = 1203 report "shades(blue)" severity failure;
    assert shades(white) = 1304 report "shades(white)" severity failure;
    for i in 0 to last loop
      bit_expected := not bits((i + 3) mod (last + 1));
      assert flipped(i) = bit_expected
        report "flipped(" & integer'image(i) & ")" severity failure;
    end loop;
    assert corner = 309 report "corner" severity failure;
    -- Cell j (2 to 5) reads row_in(j) and drives row_out(5 - (j - 2)).
    for j in 2 to 5 loop
      expected := row_in(j) * 100 + 50 + j;
      assert row_out(5 - (j - 2)) = expected
        report "row_out(" & integer'image(5 - (j - 2)) & ") = "
               & integer'image(row_out(5 - (j - 2))) severity failure;
    end loop;
    report "run_static_index_actuals passed";
    wait;
  end process check;
end architecture a;
