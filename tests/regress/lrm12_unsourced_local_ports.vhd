-- LRM 93 1.1.1.2, 4.3.1.2, 12.6.2: the local ports of a component instance are signals of
-- the block the instance stands for, sources of their actuals. One that no entity port
-- drives, because the instance is unbound or because the binding's port map leaves it out,
-- has no source: its driving value is its default (the subtype's left bound without one),
-- computed with the instance's generics, of the instance's subtype, or of its actual's for
-- an unconstrained port. It stays a source of its actual, also of a resolved one, through
-- every copy of the enclosing instance.
package lrm12_unsourced_local_ports_pkg is
  type integers is array (natural range <>) of integer;
  function sum (values : integers) return integer;
  subtype summed is sum integer;
end package lrm12_unsourced_local_ports_pkg;

package body lrm12_unsourced_local_ports_pkg is
  function sum (values : integers) return integer is
    variable total : integer := 0;
  begin
    for i in values'range loop
      total := total + values(i);
    end loop;
    return total;
  end function sum;
end package body lrm12_unsourced_local_ports_pkg;

entity lrm12_unsourced_local_ports_leaf is
  generic (k : integer := 0; n : integer := 0);
  port (o : out integer := 0; v : out bit_vector(3 downto 0));
end entity lrm12_unsourced_local_ports_leaf;

architecture a of lrm12_unsourced_local_ports_leaf is
begin
  o <= 1;
  v <= "0101";
end architecture a;

use work.lrm12_unsourced_local_ports_pkg.all;
entity lrm12_unsourced_local_ports_mid is
  generic (g : integer := 0);
  port (o1, o2, o3, o4, o5, o6 : inout integer := -1;
        v1 : out bit_vector(3 downto 0) := "0000";
        v2 : out bit_vector(1 to 2) := "00";
        v3 : out bit_vector(5 downto 0) := "111111";
        v4 : out bit_vector(3 downto 0) := "0000");
end entity lrm12_unsourced_local_ports_mid;

architecture a of lrm12_unsourced_local_ports_mid is
  component lrm12_unsourced_local_ports_leaf
    generic (k : integer := 5; n : integer := 2);
    port (o : out integer := k * 2;
          v : out bit_vector(n - 1 downto 0) := (others => '1'));
  end component;
  component bare
    port (o : out integer);
  end component;
  component both
    port (o : inout integer := 31);
  end component;
  component wide
    port (v : out bit_vector);
  end component;
  for u1, u2, u7 : lrm12_unsourced_local_ports_leaf use open;
  for u3 : lrm12_unsourced_local_ports_leaf
    use entity work.lrm12_unsourced_local_ports_leaf(a) port map (o => open, v => v);
  for all : bare use open;
  for all : both use open;
  for all : wide use open;
  signal r : summed := 0;
begin
  u1 : lrm12_unsourced_local_ports_leaf generic map (k => g, n => 4) port map (o => o1, v => v1);
  u2 : lrm12_unsourced_local_ports_leaf port map (o => o2, v(0) => v2(2), v(1) => v2(1));
  u3 : lrm12_unsourced_local_ports_leaf generic map (k => 20, n => 4) port map (o3, v4);
  u4 : bare port map (o => o4);
  u5 : both port map (o => o5);
  u6 : wide port map (v => v3);
  u7 : lrm12_unsourced_local_ports_leaf generic map (n => 4) port map (o => r);
  r <= 100;
  o6 <= r;
end architecture a;

entity lrm12_unsourced_local_ports is
end entity lrm12_unsourced_local_ports;

architecture test of lrm12_unsourced_local_ports is
  type integers is array (1 to 6) of integer;
  type results is record
    o : integers;
    v1 : bit_vector(3 downto 0);
    v2 : bit_vector(1 to 2);
    v3 : bit_vector(5 downto 0);
    v4 : bit_vector(3 downto 0);
  end record;
  signal m3, m8 : results;
  -- o: the default with the instance's k; the component's k; the entity's o left out; no
  -- default; an INOUT port; a source of the resolved r beside its driver. v: the instance's
  -- subtype, individually associated, the actual's subtype, the entity's v driving
  constant from3 : results := ((6, 10, 40, integer'low, 31, 100 + 10),
                               "1111", "11", "000000", "0101");
  constant from8 : results := ((16, 10, 40, integer'low, 31, 100 + 10),
                               "1111", "11", "000000", "0101");
begin
  m3_inst : entity work.lrm12_unsourced_local_ports_mid
    generic map (g => 3)
    port map (m3.o(1), m3.o(2), m3.o(3), m3.o(4), m3.o(5), m3.o(6), m3.v1, m3.v2, m3.v3, m3.v4);
  m8_inst : entity work.lrm12_unsourced_local_ports_mid
    generic map (g => 8)
    port map (m8.o(1), m8.o(2), m8.o(3), m8.o(4), m8.o(5), m8.o(6), m8.v1, m8.v2, m8.v3, m8.v4);

  process
  begin
    wait for 1 ns;
    for i in integers'range loop
      assert m3.o(i) = from3.o(i)
        report "g 3, o" & integer'image(i) & ": " & integer'image(m3.o(i)) severity failure;
      assert m8.o(i) = from8.o(i)
        report "g 8, o" & integer'image(i) & ": " & integer'image(m8.o(i)) severity failure;
    end loop;
    assert m3 = from3 and m8 = from8 report "vectors" severity failure;
    report "lrm12_unsourced_local_ports passed";
    wait;
  end process;
end architecture test;
