-- Signals resolved by the design's own resolution functions: wired-or and wired-and over
-- bits, the sum of integers, the largest real and the latest time, over one, two and three
-- drivers; a guarded driver that disconnects from a bus and from a register; the index
-- range the function sees, from an unconstrained and a constrained parameter; and
-- composite signals whose elements or fields are resolved.
package run_user_resolution_types is
  function wired_or (drivers : bit_vector) return bit;
  function wired_and (drivers : bit_vector) return bit;
  subtype or_bit is wired_or bit;
  subtype and_bit is wired_and bit;

  type integer_vector is array (natural range <>) of integer;
  function sum (drivers : integer_vector) return integer;
  subtype sum_int is sum integer;

  type real_vector is array (natural range <>) of real;
  function largest (drivers : real_vector) return real;
  subtype max_real is largest real;

  type time_vector is array (natural range <>) of time;
  function latest (drivers : time_vector) return time;
  subtype max_time is latest time;

  -- The function sees the drivers' values from the left bound of the index subtype, in its
  -- direction, and returns a code of that range: left * 100 + right * 10 + 1 when
  -- descending. The values go in the units digit only when there is one driver.
  subtype down_index is integer range 7 downto 0;
  type down_vector is array (down_index range <>) of integer;
  function range_code (drivers : down_vector) return integer;
  subtype ranged_int is range_code integer;

  -- A constrained parameter takes exactly two drivers, indexed 1 and 2.
  type int_pair is array (1 to 2) of integer;
  function pair_code (drivers : int_pair) return integer;
  subtype paired_int is pair_code integer;

  type or_vector is array (natural range <>) of or_bit;
  type bus_record is record
    total : sum_int;
    flag : and_bit;
  end record;
end run_user_resolution_types;

package body run_user_resolution_types is
  function wired_or (drivers : bit_vector) return bit is
  begin
    for i in drivers'range loop
      if drivers(i) = '1' then
        return '1';
      end if;
    end loop;
    return '0';
  end wired_or;

  function wired_and (drivers : bit_vector) return bit is
  begin
    for i in drivers'range loop
      if drivers(i) = '0' then
        return '0';
      end if;
    end loop;
    return '1';
  end wired_and;

  function sum (drivers : integer_vector) return integer is
    variable total : integer := 0;
  begin
    for i in drivers'range loop
      total := total + drivers(i);
    end loop;
    return total;
  end sum;

  -- A call inside a resolution function.
  function bigger (a, b : real) return real is
  begin
    if a > b then
      return a;
    end if;
    return b;
  end bigger;

  function largest (drivers : real_vector) return real is
    variable result : real := real'low;
  begin
    for i in drivers'range loop
      result := bigger(result, drivers(i));
    end loop;
    return result;
  end largest;

  function latest (drivers : time_vector) return time is
    variable result : time := 0 ns;
  begin
    for i in drivers'range loop
      if drivers(i) > result then
        result := drivers(i);
      end if;
    end loop;
    return result;
  end latest;

  function range_code (drivers : down_vector) return integer is
    variable code : integer;
  begin
    if drivers'length = 0 then
      return -1;
    end if;
    code := drivers'left * 100 + drivers'right * 10;
    if not drivers'ascending then
      code := code + 1;
    end if;
    return code;
  end range_code;

  function pair_code (drivers : int_pair) return integer is
  begin
    return drivers'left * 1000 + drivers(1) * drivers(2);
  end pair_code;
end run_user_resolution_types;

use work.run_user_resolution_types.all;

entity run_user_resolution is
end run_user_resolution;

architecture a of run_user_resolution is
  signal one_or, two_or, three_or : or_bit;
  signal two_and : and_bit;
  -- The drivers' initial values are resolved too (LRM 93 12.6.4): sums and products of
  -- INTEGER'LEFT would overflow, so those signals start at 0.
  signal one_sum, two_sum, three_sum : sum_int := 0;
  signal biggest : max_real;
  signal last : max_time;
  signal ranged : ranged_int;
  signal paired : paired_int := 0;
  signal guarded_bus : sum_int bus := 0;
  signal guarded_reg : sum_int register := 0;
  signal only_bus : sum_int bus := 9;
  signal only_reg : sum_int register := 9;
  -- A resolution function of the architecture itself.
  function count_drivers (drivers : integer_vector) return integer is
  begin
    return drivers'length;
  end count_drivers;
  subtype counted_int is count_drivers integer;
  signal counted : counted_int;
  signal enable : boolean := true;
  signal lines : or_vector(0 to 2);
  signal pair : bus_record := (0, '0');
  -- Whole composite drivers: each element or field resolves its own drivers.
  signal both_lines : or_vector(0 to 2);
  signal both : bus_record := (0, '0');
begin
  one_or <= '1';
  two_or <= '0';
  two_or <= '1';
  three_or <= '0';
  three_or <= '0';
  three_or <= '0';
  two_and <= '1';
  two_and <= '0';

  one_sum <= 5;
  two_sum <= 5;
  two_sum <= 7;
  three_sum <= 1;
  three_sum <= 20;
  three_sum <= 300;

  biggest <= 1.5;
  biggest <= -2.0;
  biggest <= 2.25;
  last <= 3 ns;
  last <= 12 ns;

  ranged <= 0;
  ranged <= 0;
  ranged <= 0;
  paired <= 6;
  paired <= 7;

  -- The block's guarded assignments disconnect their drivers when the guard is false.
  guard_block : block (enable)
  begin
    guarded_bus <= guarded 40;
    guarded_reg <= guarded 50;
    only_bus <= guarded 4;
    only_reg <= guarded 4;
  end block guard_block;
  -- A guarded signal takes unguarded drivers from processes only. LRM 93 9.5
  steady : process
  begin
    guarded_bus <= 2;
    guarded_reg <= 3;
    wait;
  end process steady;

  lines(0) <= '1';
  lines(0) <= '0';
  lines(1) <= '0';
  lines(1) <= '0';
  lines(2) <= '0';
  lines(2) <= '1';
  counted <= 0;
  counted <= 0;
  pair.total <= 10;
  pair.flag <= '1';
  both_lines <= ('1', '0', '0');
  both_lines <= ('0', '0', '1');
  both <= (total => 1, flag => '1');
  both <= (total => 2, flag => '0');

  check : process
  begin
    wait for 1 ns;
    assert one_or = '1' and two_or = '1' and three_or = '0' report "wired-or" severity error;
    assert two_and = '0' report "wired-and" severity error;
    assert one_sum = 5 and two_sum = 12 and three_sum = 321 report "sum" severity error;
    assert biggest = 2.25 report "largest real" severity error;
    assert last = 12 ns report "latest time" severity error;
    -- Three drivers from the left bound 7 downwards: 7 downto 5.
    assert ranged = 751 report "index range of the drivers" severity error;
    assert paired = 1042 report "constrained parameter" severity error;
    assert guarded_bus = 42 and guarded_reg = 53 report "guarded drivers connected"
      severity error;
    assert only_bus = 4 and only_reg = 4 report "sole guarded drivers connected"
      severity error;
    assert counted = 2 report "resolution function of the architecture" severity error;
    assert lines = ('1', '0', '1') report "array of resolved elements" severity error;
    assert pair.total = 10 and pair.flag = '1' report "record of resolved fields"
      severity error;
    assert both_lines = ('1', '0', '1') report "two drivers of a whole array" severity error;
    assert both = (3, '0') report "two drivers of a whole record" severity error;
    enable <= false;
    wait for 1 ns;
    -- Disconnected, the guarded driver is left out of the function's input.
    assert guarded_bus = 2 and guarded_reg = 3 report "guarded drivers disconnected"
      severity error;
    -- With no driver connected a bus resolves the empty input, a register keeps its value.
    assert only_bus = 0 report "bus without connected driver" severity error;
    assert only_reg = 4 report "register without connected driver" severity error;
    enable <= true;
    wait for 1 ns;
    assert guarded_bus = 42 and guarded_reg = 53 report "guarded drivers reconnected"
      severity error;
    report "run_user_resolution passed";
    wait;
  end process check;
end a;
