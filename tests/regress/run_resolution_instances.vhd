-- Resolved signals inside instances: a resolution function of the instantiated architecture
-- that reads the instance's generic, instances that share their architecture and one that
-- has its own, each resolving its own signal; and a port of a resolved subtype driven from
-- inside two instances.
package run_resolution_instances_types is
  type integer_vector is array (natural range <>) of integer;
  function sum (drivers : integer_vector) return integer;
  subtype sum_int is sum integer;
end run_resolution_instances_types;

package body run_resolution_instances_types is
  function sum (drivers : integer_vector) return integer is
    variable total : integer := 0;
  begin
    for i in drivers'range loop
      total := total + drivers(i);
    end loop;
    return total;
  end sum;
end run_resolution_instances_types;

use work.run_resolution_instances_types.all;

entity run_resolution_cell is
  generic (weight : integer);
  port (total : out integer;
        common : out sum_int := 0);
end run_resolution_cell;

architecture a of run_resolution_cell is
  -- Each driver counts weight times.
  function weighted (drivers : integer_vector) return integer is
    variable result : integer := 0;
  begin
    for i in drivers'range loop
      result := result + weight * drivers(i);
    end loop;
    return result;
  end weighted;
  subtype weighted_int is weighted integer;
  -- Drivers start from 0: summing INTEGER'LEFT twice would overflow.
  signal inner : weighted_int := 0;
begin
  inner <= 1;
  inner <= 2;
  total <= inner;
  common <= weight;
end a;

use work.run_resolution_instances_types.all;

entity run_resolution_instances is
end run_resolution_instances;

architecture a of run_resolution_instances is
  signal t1, t2, t3 : integer;
  signal common : sum_int := 0;
begin
  u1 : entity work.run_resolution_cell generic map (weight => 10) port map (t1, common);
  u2 : entity work.run_resolution_cell generic map (weight => 10) port map (t2, common);
  u3 : entity work.run_resolution_cell generic map (weight => 100) port map (t3, open);

  check : process
  begin
    wait for 1 ns;
    assert t1 = 30 and t2 = 30 report "instances sharing their architecture" severity error;
    assert t3 = 300 report "instance of its own" severity error;
    assert common = 20 report "resolved port driven from two instances" severity error;
    report "run_resolution_instances passed";
    wait;
  end process check;
end a;
