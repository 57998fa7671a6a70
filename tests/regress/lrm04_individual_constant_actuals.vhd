-- LRM 93 4.3.2.2 and 1.1.1.2: an input port associated piece by piece (elements, slices,
-- record fields, fields of fields) takes the value the pieces make together, also when
-- every piece is a constant value and none a signal. The ports are those of entities,
-- components, blocks and the instances of a generate, and one whose bounds come from a
-- generic; a constant piece may sit beside a signal piece.
package lrm04_individual_constant_types is
  type pair is record
    a : integer;
    b : bit_vector(1 downto 0);
  end record;
  type nested is record
    p : pair;
    c : character;
  end record;
end package;

use work.lrm04_individual_constant_types.all;
entity lrm04_individual_constant_cell is
  generic (w : natural := 4);
  port (v : in bit_vector(w - 1 downto 0) := (others => '0');
        u : in bit_vector(0 to 3) := "0000";
        r : in pair := (0, "00");
        n : in nested := ((0, "00"), ' ');
        y : out integer);
end entity;

architecture rtl of lrm04_individual_constant_cell is
begin
  -- A sum that tells every element of every port apart.
  process (v, u, r, n)
    variable sum : integer;
  begin
    sum := 0;
    for i in v'range loop
      if v(i) = '1' then
        sum := sum + 2 ** i;
      end if;
    end loop;
    for i in u'range loop
      if u(i) = '1' then
        sum := sum + 100 * 2 ** i;
      end if;
    end loop;
    sum := sum + 10000 * r.a + 100000 * bit'pos(r.b(1)) + 200000 * bit'pos(r.b(0));
    sum := sum + 1000000 * n.p.a + 10000000 * bit'pos(n.p.b(0));
    if n.c = 'z' then
      sum := sum + 50000000;
    end if;
    y <= sum;
  end process;
end architecture;

use work.lrm04_individual_constant_types.all;
entity lrm04_individual_constant_actuals is
end entity;

architecture a of lrm04_individual_constant_actuals is
  component lrm04_individual_constant_cell is
    generic (w : natural := 4);
    port (v : in bit_vector(w - 1 downto 0) := (others => '0');
          u : in bit_vector(0 to 3) := "0000";
          r : in pair := (0, "00");
          n : in nested := ((0, "00"), ' ');
          y : out integer);
  end component;
  for all : lrm04_individual_constant_cell use entity work.lrm04_individual_constant_cell(rtl);
  type integers is array (natural range <>) of integer;
  constant low : bit_vector(1 downto 0) := "01";
  signal one : bit := '1';
  signal y : integers(0 to 10);
  signal yg : integers(1 to 2);
  signal yb : bit_vector(3 downto 0);
begin
  elements_and_slice : entity work.lrm04_individual_constant_cell
    port map (v(3) => '1', v(2) => '0', v(1 downto 0) => "01", y => y(0));
  ascending_out_of_order : entity work.lrm04_individual_constant_cell
    port map (u(3) => '1', u(1 to 2) => "01", u(0) => '1', y => y(1));
  record_fields : entity work.lrm04_individual_constant_cell
    port map (r.a => 3, r.b => "01", y => y(2));
  nested_fields : entity work.lrm04_individual_constant_cell
    port map (n.p.b(0) => '1', n.p.b(1) => '0', n.p.a => 2, n.c => 'z', y => y(3));
  record_elements : entity work.lrm04_individual_constant_cell
    port map (r.b(0) => '1', r.a => 1, r.b(1) => '1', y => y(4));
  signal_beside_constants : entity work.lrm04_individual_constant_cell
    port map (v(3) => one, v(2) => '0', v(1 downto 0) => low, y => y(5));
  generic_bounds : entity work.lrm04_individual_constant_cell
    generic map (6) port map (v(5 downto 4) => "10", v(3 downto 0) => x"3", y => y(6));
  component_ports : lrm04_individual_constant_cell
    port map (v(0) => '1', v(3 downto 1) => "100", r.a => 2, r.b => low, y => y(7));
  several_ports : entity work.lrm04_individual_constant_cell
    port map (v(3 downto 2) => "00", v(1 downto 0) => "11", u(0 to 1) => "10",
              u(2 to 3) => "00", y => y(8));
  others_in_slices : entity work.lrm04_individual_constant_cell
    generic map (w => 6)
    port map (v(5 downto 3) => (others => '1'), v(2 downto 0) => (others => '0'),
              u(0 to 1) => (others => '1'), u(2 to 3) => (3 => '0', 2 => '1'), y => y(9));
  slice_of_a_field : entity work.lrm04_individual_constant_cell
    port map (n.c => 'z', n.p.a => 4, n.p.b(1 downto 0) => (others => '1'), y => y(10));

  instances : for i in 1 to 2 generate
    cell : entity work.lrm04_individual_constant_cell
      port map (r.a => i, r.b => "10", y => yg(i));
  end generate;

  block_ports : block
    port (b : in bit_vector(3 downto 0); o : out bit_vector(3 downto 0));
    port map (b(3) => '0', b(2 downto 1) => "11", b(0) => '0', o => yb);
  begin
    o <= b;
  end block;

  check : process
  begin
    wait for 1 ns;
    assert y(0) = 9 report "elements and a slice" severity error;
    assert y(1) = 100 * (1 + 4 + 8) report "ascending, out of order" severity error;
    assert y(2) = 30000 + 200000 report "record fields" severity error;
    assert y(3) = 2000000 + 10000000 + 50000000 report "fields of fields" severity error;
    assert y(4) = 10000 + 100000 + 200000 report "elements of a field" severity error;
    assert y(5) = 9 report "a signal beside constants" severity error;
    assert y(6) = 32 + 3 report "bounds from a generic" severity error;
    assert y(7) = 9 + 20000 + 200000 report "component ports" severity error;
    assert y(8) = 3 + 100 report "several ports" severity error;
    assert y(9) = 56 + 100 * (1 + 2 + 4) report "others in slices" severity error;
    assert y(10) = 4000000 + 10000000 + 50000000 report "a slice of a field" severity error;
    assert yg = (10000 + 100000, 20000 + 100000) report "generate instances" severity error;
    assert yb = "0110" report "block ports" severity error;
    report "lrm04_individual_constant_actuals passed";
    wait;
  end process;
end architecture;
