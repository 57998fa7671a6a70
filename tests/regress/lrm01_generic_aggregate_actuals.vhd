-- LRM 93 1.1.1.1 and 5.2.1.2: a generic whose subtype is declared in the generic clause
-- itself (string(1 to 3), an array type's index constraint) takes an aggregate or a string
-- as its actual: positional, named, with OTHERS, of expressions of the enclosing
-- architecture, of an entity instance, of a component instance, of the binding of a
-- configuration specification, and a component's own default.
package lrm01_generic_aggregate_types is
  type ints is array (natural range <>) of integer;
end package;

use work.lrm01_generic_aggregate_types.all;
entity lrm01_generic_aggregate_cell is
  generic (s : string(1 to 3) := "xxx";
           g : ints(0 to 1) := (-1, -1);
           b : bit_vector(3 downto 0) := "0000");
  port (so : out string(1 to 3); go : out ints(0 to 1); bo : out bit_vector(3 downto 0));
end entity;

architecture rtl of lrm01_generic_aggregate_cell is
begin
  so <= s;
  go <= g;
  bo <= b;
end architecture;

use work.lrm01_generic_aggregate_types.all;
entity lrm01_generic_aggregate_actuals is
end entity;

architecture a of lrm01_generic_aggregate_actuals is
  component cell is
    generic (s : string(1 to 3) := "cmp";
             g : ints(0 to 1) := (8, 9);
             b : bit_vector(3 downto 0) := "1111");
    port (so : out string(1 to 3); go : out ints(0 to 1); bo : out bit_vector(3 downto 0));
  end component;
  for defaults, actuals : cell use entity work.lrm01_generic_aggregate_cell(rtl);
  for configured : cell use entity work.lrm01_generic_aggregate_cell(rtl)
    generic map (s => "cfg", g => (6, 7), b => b);
  type strings is array (natural range <>) of string(1 to 3);
  type ints_list is array (natural range <>) of ints(0 to 1);
  type bits_list is array (natural range <>) of bit_vector(3 downto 0);
  constant c : integer := 4;
  signal so : strings(0 to 4);
  signal go : ints_list(0 to 4);
  signal bo : bits_list(0 to 4);
begin
  positional : entity work.lrm01_generic_aggregate_cell
    generic map (s => "abc", g => (c, c + 1), b => x"A")
    port map (so(0), go(0), bo(0));
  named_and_others : entity work.lrm01_generic_aggregate_cell
    generic map (s => (3 => 'z', others => 'y'), g => (1 => 4, 0 => 3),
                 b => (3 => '1', others => '0'))
    port map (so(1), go(1), bo(1));
  defaults : cell port map (so(2), go(2), bo(2));
  actuals : cell generic map (s => "cat", g => (others => c)) port map (so(3), go(3), bo(3));
  configured : cell port map (so(4), go(4), bo(4));

  check : process
  begin
    wait for 1 ns;
    assert so(0) = "abc" and go(0) = (4, 5) and bo(0) = "1010"
      report "positional actuals" severity error;
    assert so(1) = "yyz" and go(1) = (3, 4) and bo(1) = "1000"
      report "named actuals and others" severity error;
    assert so(2) = "cmp" and go(2) = (8, 9) and bo(2) = "1111"
      report "the component's defaults" severity error;
    assert so(3) = "cat" and go(3) = (4, 4) and bo(3) = "1111"
      report "component actuals" severity error;
    assert so(4) = "cfg" and go(4) = (6, 7) and bo(4) = "1111"
      report "the binding's actuals" severity error;
    report "lrm01_generic_aggregate_actuals passed";
    wait;
  end process;
end architecture;
