-- An entity that instantiates itself inside an IF GENERATE until a generic ends the
-- recursion (LRM 93 9.6, 9.7): each instance of it inside another one receives what the
-- enclosing instance computes from its own generics, constants, ports and signals, never the
-- values of the instance being made. Its ports are associated whole and piece by piece with
-- constants, signals and ports of the enclosing instance, in and out; its generics are
-- associated piece by piece, with aggregates and with a composite generic of the enclosing
-- instance. Two children of one node have equal generics, so that one is a copy of the
-- other. Each node checks what its children hand back.
package run_recursive_instances_types is
  type ints is array (natural range <>) of integer;
  function bits(v : bit_vector) return natural;
  -- All a node is given, in one number.
  function encode(depth : natural; path, seed : ints; v, w : bit_vector) return integer;
end package;

package body run_recursive_instances_types is
  function bits(v : bit_vector) return natural is
    variable n : natural := 0;
  begin
    for i in v'range loop
      n := 2 * n + bit'pos(v(i));
    end loop;
    return n;
  end function;

  function encode(depth : natural; path, seed : ints; v, w : bit_vector) return integer is
  begin
    return depth * 1000000 + path(path'left) * 100000 + path(path'right) * 10000
           + seed(seed'left) * 1000 + seed(seed'right) * 100 + bits(v) * 16 + bits(w);
  end function;
end package body;

use work.run_recursive_instances_types.all;
entity run_recursive_instances_node is
  generic (depth : natural := 2; path : ints(0 to 1) := (0, 0); seed : ints(0 to 1) := (0, 0));
  port (v : in bit_vector(1 downto 0) := "11";
        w : in bit_vector(3 downto 0) := "0000";
        code : out integer;
        echo : out bit_vector(1 downto 0);
        ok : out boolean);
end entity;

architecture a of run_recursive_instances_node is
  constant twice : integer := 2 * depth;
  signal one : bit := '1';
  signal pattern : bit_vector(3 downto 0) := "1001";
  signal lo_code, twin_code, hi_code : integer;
  signal lo_ok, twin_ok, hi_ok : boolean;
  signal lo_echo1, lo_echo0 : bit;
  signal twin_echo, hi_echo : bit_vector(1 downto 0);
begin
  code <= encode(depth, path, seed, v, w);
  echo <= v;

  leaf : if depth = 0 generate
    ok <= true;
  end generate;

  inner : if depth > 0 generate
    lo : entity work.run_recursive_instances_node
      generic map (depth => depth - 1, path(0) => 1, path(1) => depth, seed => path)
      port map (v(1) => '0', v(0) => one, w(3 downto 2) => "10", w(1 downto 0) => v,
                code => lo_code, echo(1) => lo_echo1, echo(0) => lo_echo0, ok => lo_ok);
    twin : entity work.run_recursive_instances_node
      generic map (depth => depth - 1, path(0) => 1, path(1) => depth, seed => path)
      port map (v(1) => '0', v(0) => one, w(3 downto 2) => "10", w(1 downto 0) => v,
                code => twin_code, echo => twin_echo, ok => twin_ok);
    hi : entity work.run_recursive_instances_node
      generic map (depth - 1, (2, depth), (seed(1), twice mod 10))
      port map (v => "01", w => pattern, code => hi_code, echo => hi_echo, ok => hi_ok);

    ok <= lo_ok and twin_ok and hi_ok
          and lo_code = encode(depth - 1, (1, depth), path, "01", "10" & v)
          and twin_code = lo_code
          and hi_code = encode(depth - 1, (2, depth), (seed(1), twice mod 10), "01", "1001")
          and lo_echo1 = '0' and lo_echo0 = '1' and twin_echo = "01" and hi_echo = "01";
  end generate;
end architecture;

use work.run_recursive_instances_types.all;
entity run_recursive_instances is
end entity;

architecture a of run_recursive_instances is
  signal code : integer;
  signal echo : bit_vector(1 downto 0);
  signal ok : boolean;
begin
  root : entity work.run_recursive_instances_node
    generic map (depth => 3, path => (3, 4), seed => (5, 6))
    port map (v => "10", w => "0110", code => code, echo => echo, ok => ok);

  check : process
  begin
    wait for 1 ns;
    assert code = encode(3, (3, 4), (5, 6), "10", "0110") report "the root's values"
      severity error;
    assert echo = "10" report "the root's output" severity error;
    assert ok report "the values handed down the recursion" severity error;
    report "run_recursive_instances passed";
    wait;
  end process;
end architecture;
