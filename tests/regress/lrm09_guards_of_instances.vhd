-- LRM 93 9.1, 9.5: each instance of a design entity has its own GUARD signals, each made of
-- its own guard expression; a guarded assignment of one instance follows its own GUARD
-- (here through ports of two instances of one entity, to signals of kind bus and unguarded).
package lrm09_guards_of_instances_pkg is
  function wired_or (v : bit_vector) return bit;
  subtype wbit is wired_or bit;
end package;

package body lrm09_guards_of_instances_pkg is
  function wired_or (v : bit_vector) return bit is
  begin
    for i in v'range loop
      if v(i) = '1' then
        return '1';
      end if;
    end loop;
    return '0';
  end function;
end package body;

use work.lrm09_guards_of_instances_pkg.all;
entity lrm09_guards_of_instances_leaf is
  port (en : in boolean; d : in bit; q : out bit; g : out boolean; p : inout wbit bus);
end entity;

architecture a of lrm09_guards_of_instances_leaf is
begin
  b : block (en)
  begin
    q <= guarded d;
    g <= guard;
    p <= guarded d;
  end block;
end architecture;

use work.lrm09_guards_of_instances_pkg.all;
entity lrm09_guards_of_instances is
end entity;

architecture a of lrm09_guards_of_instances is
  signal e1, e2 : boolean := false;
  signal q1, q2 : bit;
  signal g1, g2 : boolean;
  signal line : wbit bus;
begin
  u1 : entity work.lrm09_guards_of_instances_leaf port map (e1, '1', q1, g1, line);
  u2 : entity work.lrm09_guards_of_instances_leaf port map (e2, '1', q2, g2, line);

  check : process
  begin
    wait for 1 ns;
    assert not g1 and not g2 and line = '0' report "no guard yet" severity failure;
    e1 <= true;
    wait for 1 ns;
    assert g1 and not g2 report "the first instance's guard" severity failure;
    assert q1 = '1' and q2 = '0' report "the first instance's assignment" severity failure;
    assert line = '1' report "the first instance drives the bus" severity failure;
    e1 <= false;
    e2 <= true;
    wait for 1 ns;
    assert not g1 and g2 report "the second instance's guard" severity failure;
    assert line = '1' report "the second instance drives the bus" severity failure;
    e2 <= false;
    wait for 1 ns;
    assert line = '0' report "both disconnected" severity failure;
    report "lrm09_guards_of_instances passed";
    wait;
  end process;
end architecture;
