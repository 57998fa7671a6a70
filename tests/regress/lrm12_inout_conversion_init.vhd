-- LRM 93 12.6.4, 1.1.1.2: at initialisation the driving value of an actual of an INOUT
-- port comes from the formal's driving value through the formal-side conversion function,
-- and the formal's effective value from that actual through the actual-side one. With a
-- composite actual the formal-side call fills every element from the formal's initial
-- driving value, not from the formal already converted from the actual's own initial
-- value.
package lrm12_inout_conversion_init_pkg is
  function to_bv (i : integer) return bit_vector;
  function to_int (b : bit_vector) return integer;
end package lrm12_inout_conversion_init_pkg;

package body lrm12_inout_conversion_init_pkg is
  function to_bv (i : integer) return bit_vector is
    variable r : bit_vector(3 downto 0);
    variable v : integer := i;
  begin
    for k in 0 to 3 loop
      r(k) := bit'val(v mod 2);
      v := v / 2;
    end loop;
    return r;
  end function to_bv;

  function to_int (b : bit_vector) return integer is
    variable r : integer := 0;
  begin
    for i in b'range loop
      r := r * 2 + bit'pos(b(i));
    end loop;
    return r;
  end function to_int;
end package body lrm12_inout_conversion_init_pkg;

entity lrm12_inout_conversion_init_leaf is
  port (io : inout integer := 6; seen : out integer := -1);
end entity lrm12_inout_conversion_init_leaf;

architecture a of lrm12_inout_conversion_init_leaf is
begin
  process
  begin
    seen <= io;
    wait for 5 ns;
    io <= 9;
    wait for 1 ns;
    seen <= io;
    wait;
  end process;
end architecture a;

use work.lrm12_inout_conversion_init_pkg.all;

entity lrm12_inout_conversion_init is
end entity lrm12_inout_conversion_init;

architecture test of lrm12_inout_conversion_init is
  signal d : bit_vector(3 downto 0) := "0001";
  signal seen : integer;
begin
  u : entity work.lrm12_inout_conversion_init_leaf
    port map (to_bv(io) => to_int(d), seen => seen);

  process
  begin
    wait for 1 ns;
    assert d = "0110" report "d = " & integer'image(to_int(d)) severity failure;
    assert seen = 6 report "seen = " & integer'image(seen) severity failure;
    wait for 6 ns;
    assert d = "1001" report "d later = " & integer'image(to_int(d)) severity failure;
    assert seen = 9 report "seen later = " & integer'image(seen) severity failure;
    report "lrm12_inout_conversion_init passed";
    wait;
  end process;
end architecture test;
