-- LRM 93 2.6, 4.3.1.1: the full declaration of a deferred constant in the package body may
-- call or name what only the body declares (functions, constants, types); the values are
-- those of the body's declarations, elaborated in order.
package lrm02_deferred_constant_body_function_pkg is
  type pair is record
    a, b : integer;
  end record;
  constant c : integer;
  constant v : bit_vector;
  constant s : string;
  constant r : pair;
  constant d : integer;
  constant t : time;
  function twice_c return integer;
end package lrm02_deferred_constant_body_function_pkg;

package body lrm02_deferred_constant_body_function_pkg is
  constant base : integer := 3;
  type tiny is range 0 to 15;

  function seven return integer is
    variable x : integer := base;
  begin
    return x + 4;
  end function seven;

  function vec (n : natural) return bit_vector is
    variable result : bit_vector(1 to n);
  begin
    for i in result'range loop
      if i mod 2 = 1 then
        result(i) := '1';
      else
        result(i) := '0';
      end if;
    end loop;
    return result;
  end function vec;

  function make (x : integer) return pair is
  begin
    return (a => x, b => seven - x);
  end function make;

  constant c : integer := seven;

  function twice_c return integer is
  begin
    return 2 * c;
  end function twice_c;

  constant v : bit_vector := vec(4);
  constant s : string := "body" & integer'image(integer(tiny'(9)));
  constant r : pair := make(base);
  constant d : integer := c + twice_c;
  constant t : time := seven * 1 ns;
end package body lrm02_deferred_constant_body_function_pkg;

use work.lrm02_deferred_constant_body_function_pkg.all;

entity lrm02_deferred_constant_body_function is
end entity lrm02_deferred_constant_body_function;

architecture test of lrm02_deferred_constant_body_function is
  signal sig : bit_vector(v'range) := v;
begin
  process
  begin
    assert c = 7 report "c = " & integer'image(c) severity failure;
    assert v = "1010" report "v wrong" severity failure;
    assert sig = "1010" report "sig wrong" severity failure;
    assert s = "body9" report "s = " & s severity failure;
    assert r = (3, 4) report "r wrong" severity failure;
    assert d = 21 report "d = " & integer'image(d) severity failure;
    assert t = 7 ns report "t wrong" severity failure;
    assert twice_c = 14 report "twice_c wrong" severity failure;
    report "lrm02_deferred_constant_body_function passed";
    wait;
  end process;
end architecture test;
