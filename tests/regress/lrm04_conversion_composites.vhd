-- LRM 93 4.3.2.2, 12.6.2: conversion functions in port maps with composite sides. The
-- driving value of an actual converted from a composite OUT formal is the function of the
-- whole formal as it is after every element took its new value (not after the first one);
-- a composite actual of such a conversion may be a whole signal, a record field, or an
-- element of an array of records, also through the ports of a nested instance.
package lrm04_conversion_composites_pkg is
  type pair is record
    a : integer;
    b : bit_vector(0 to 3);
  end record;
  type pairs is array (natural range <>) of pair;
  function to_int (b : bit_vector) return integer;
  function to_bits (i : integer) return bit_vector;
end package lrm04_conversion_composites_pkg;

package body lrm04_conversion_composites_pkg is
  function to_int (b : bit_vector) return integer is
    variable r : integer := 0;
  begin
    for i in b'range loop
      r := r * 2;
      if b(i) = '1' then r := r + 1; end if;
    end loop;
    return r;
  end function to_int;

  function to_bits (i : integer) return bit_vector is
    variable r : bit_vector(0 to 3);
    variable x : integer := i;
  begin
    for k in 3 downto 0 loop
      if x mod 2 = 1 then r(k) := '1'; else r(k) := '0'; end if;
      x := x / 2;
    end loop;
    return r;
  end function to_bits;
end package body lrm04_conversion_composites_pkg;

-- Drives its vectors with changes in every element but the first.
entity lrm04_conversion_composites_src is
  port (v : out bit_vector(0 to 3); w : out bit_vector(0 to 3));
end entity lrm04_conversion_composites_src;

architecture a of lrm04_conversion_composites_src is
begin
  v <= "0111" after 1 ns, "0101" after 2 ns;
  w <= "1111" after 1 ns, "0101" after 2 ns;
end architecture a;

use work.lrm04_conversion_composites_pkg.all;
entity lrm04_conversion_composites_leaf is
  port (i : in integer; o : out integer; ro : out pair);
end entity lrm04_conversion_composites_leaf;

architecture a of lrm04_conversion_composites_leaf is
begin
  o <= i + 1;
  ro <= (i * 2, to_bits(i + 2));
end architecture a;

use work.lrm04_conversion_composites_pkg.all;
entity lrm04_conversion_composites_mid is
  port (mi : in pair; mo : out pairs(0 to 1));
end entity lrm04_conversion_composites_mid;

architecture a of lrm04_conversion_composites_mid is
begin
  -- a field of an element of a port, converted from an integer port
  u0 : entity work.lrm04_conversion_composites_leaf
    port map (i => mi.a, to_bits(o) => mo(0).b, ro => mo(1));
  -- an integer port fed by a conversion of a vector field
  u1 : entity work.lrm04_conversion_composites_leaf
    port map (i => to_int(mi.b), o => mo(0).a, ro => open);
end architecture a;

use work.lrm04_conversion_composites_pkg.all;
entity lrm04_conversion_composites is
end entity lrm04_conversion_composites;

architecture test of lrm04_conversion_composites is
  signal n_v, n_w : integer := 0;
  signal whole : bit_vector(0 to 3);
  signal rec : pair := (0, "0000");
  signal five : integer := 5;
  signal mi : pair := (3, "1010");
  signal mo : pairs(0 to 1);
begin
  src : entity work.lrm04_conversion_composites_src port map (to_int(v) => n_v, to_int(w) => n_w);
  to_whole : entity work.lrm04_conversion_composites_leaf
    port map (i => five, to_bits(o) => whole, ro => open);
  to_field : entity work.lrm04_conversion_composites_leaf
    port map (i => five, to_bits(o) => rec.b, ro => open);
  nested : entity work.lrm04_conversion_composites_mid port map (mi, mo);

  check : process
  begin
    wait for 0 ns;
    assert n_v = 0 and n_w = 0 report "initial" severity failure;
    wait for 1500 ps;
    assert n_v = 7 and n_w = 15
      report "after 1 ns: " & integer'image(n_v) & " " & integer'image(n_w) severity failure;
    wait for 1 ns;
    assert n_v = 5 and n_w = 5
      report "after 2 ns: " & integer'image(n_v) & " " & integer'image(n_w) severity failure;
    assert to_int(whole) = 6 report "whole vector actual" severity failure;
    assert to_int(rec.b) = 6 and rec.a = 0 report "field actual" severity failure;
    assert mo(0).a = 11 and to_int(mo(0).b) = 4 report "nested element fields" severity failure;
    assert mo(1).a = 6 and to_int(mo(1).b) = 5 report "nested element" severity failure;
    report "lrm04_conversion_composites passed";
    wait;
  end process check;
end architecture test;
