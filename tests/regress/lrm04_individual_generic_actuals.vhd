-- LRM 93 4.3.2.2 and 1.1.1.1: a generic associated piece by piece (elements, slices, the
-- elements of a two-dimensional array, record fields and fields of fields, of time and real
-- types too) takes the value its pieces make together. The pieces are literals, constants
-- and expressions of the enclosing architecture and generate parameters; the generics are
-- those of entities, components bound by a configuration specification, and blocks. The
-- cell hands its generics out on ports.
package lrm04_individual_generic_types is
  type ints is array (natural range <>) of integer;
  type inner is record
    x : integer;
    y : bit_vector(0 to 2);
  end record;
  type outer is record
    i : inner;
    t : time;
    r : real;
    k : ints(1 to 3);
  end record;
  type grid is array (0 to 1, 0 to 1) of character;
end package;

use work.lrm04_individual_generic_types.all;
entity lrm04_individual_generic_cell is
  generic (g : ints(0 to 3) := (others => -1);
           o : outer := ((0, "000"), 0 ns, 0.0, (0, 0, 0));
           m : grid := ("ab", "cd"));
  port (go : out ints(0 to 3); oo : out outer; mo : out grid);
end entity;

architecture rtl of lrm04_individual_generic_cell is
  -- A generic's element sizes an object of the cell.
  signal sized : bit_vector(1 to g(3)) := (others => '1');
begin
  go <= g;
  oo <= o;
  mo <= m;
  assert sized'length = g(3) report "a signal sized by an element of a generic" severity error;
end architecture;

use work.lrm04_individual_generic_types.all;
entity lrm04_individual_generic_actuals is
end entity;

architecture a of lrm04_individual_generic_actuals is
  component lrm04_individual_generic_cell is
    generic (g : ints(0 to 3) := (others => -1);
             o : outer := ((0, "000"), 0 ns, 0.0, (0, 0, 0));
             m : grid := ("ab", "cd"));
    port (go : out ints(0 to 3); oo : out outer; mo : out grid);
  end component;
  for all : lrm04_individual_generic_cell use entity work.lrm04_individual_generic_cell(rtl);
  type ints_list is array (natural range <>) of ints(0 to 3);
  type outer_list is array (natural range <>) of outer;
  type grid_list is array (natural range <>) of grid;
  constant pair : ints(0 to 1) := (20, 21);
  constant c : integer := 7;
  signal go : ints_list(0 to 4);
  signal oo : outer_list(0 to 4);
  signal mo : grid_list(0 to 4);
  signal generated : ints_list(1 to 2);
  signal block_value : ints(0 to 1);
begin
  elements_and_slices : entity work.lrm04_individual_generic_cell
    generic map (g(0 to 1) => pair, g(2) => c, g(3) => c + 1,
                 o.i.x => 5, o.i.y => "101", o.t => 3 ns, o.r => 2.5, o.k(1) => 1,
                 o.k(2 to 3) => (2, 3),
                 m(0, 0) => 'w', m(0, 1) => 'x', m(1, 0) => 'y', m(1, 1) => 'z')
    port map (go(0), oo(0), mo(0));
  out_of_order : entity work.lrm04_individual_generic_cell
    generic map (g(3) => 3, g(1) => 1, g(2) => 2, g(0) => 0,
                 o.k(3) => 9, o.i.y(2) => '1', o.i.y(0 to 1) => "01", o.t => 1 us,
                 o.r => -1.0, o.k(1 to 2) => (others => 8), o.i.x => -4)
    port map (go(1), oo(1), mo(1));
  -- The same pieces again: an equal value.
  out_of_order_again : entity work.lrm04_individual_generic_cell
    generic map (g(3) => 3, g(1) => 1, g(2) => 2, g(0) => 0,
                 o.k(3) => 9, o.i.y(2) => '1', o.i.y(0 to 1) => "01", o.t => 1 us,
                 o.r => -1.0, o.k(1 to 2) => (others => 8), o.i.x => -4)
    port map (go(2), oo(2), mo(2));
  component_generics : lrm04_individual_generic_cell
    generic map (g(0 to 3) => (4, 3, 2, 1), o.i => (c, "110"), o.t => 2 ps, o.r => 0.25,
                 o.k => (c, c, c), m(0, 0) => 'p', m(0, 1) => 'q', m(1, 0) => 'r',
                 m(1, 1) => 's')
    port map (go(3), oo(3), mo(3));
  one_generic_whole : entity work.lrm04_individual_generic_cell
    generic map (g => (1, 2, 3, 4), o.i.x => 6, o.i.y => "111", o.t => 5 ps, o.r => 1.5,
                 o.k => (1, 2, 3))
    port map (go(4), oo(4), mo(4));

  instances : for i in 1 to 2 generate
    cell : entity work.lrm04_individual_generic_cell
      generic map (g(0) => i, g(1) => 10 * i, g(2 to 3) => (i, i))
      port map (go => generated(i), oo => open, mo => open);
  end generate;

  block_generics : block
    generic (bg : ints(0 to 1));
    generic map (bg(1) => c * 2, bg(0) => 10);
  begin
    block_value <= bg;
  end block;

  check : process
  begin
    wait for 1 ns;
    assert go(0) = (20, 21, 7, 8) report "elements and a slice" severity error;
    assert oo(0) = ((5, "101"), 3 ns, 2.5, (1, 2, 3)) report "record fields" severity error;
    assert mo(0) = ("wx", "yz") report "elements of two dimensions" severity error;
    assert go(1) = (0, 1, 2, 3) report "out of order" severity error;
    assert oo(1) = ((-4, "011"), 1 us, -1.0, (8, 8, 9))
      report "fields of fields, out of order" severity error;
    assert mo(1) = ("ab", "cd") report "a default beside pieces" severity error;
    assert go(2) = go(1) and oo(2) = oo(1) report "equal pieces again" severity error;
    assert go(3) = (4, 3, 2, 1) report "component generic, whole slice" severity error;
    assert oo(3) = ((7, "110"), 2 ps, 0.25, (7, 7, 7))
      report "component generic fields" severity error;
    assert mo(3) = ("pq", "rs") report "component generic elements" severity error;
    assert go(4) = (1, 2, 3, 4) and oo(4) = ((6, "111"), 5 ps, 1.5, (1, 2, 3))
      report "a whole generic beside one in pieces" severity error;
    assert generated = ((1, 10, 1, 1), (2, 20, 2, 2)) report "generate parameters" severity error;
    assert block_value = (10, 14) report "block generics" severity error;
    report "lrm04_individual_generic_actuals passed";
    wait;
  end process;
end architecture;
