-- Parts of one object written differently in an aggregate target share no element (LRM 93
-- 8.4, 8.5): overlapping slices, an element inside a slice, a slice of a slice or an index
-- written by another static expression are refused, for variables and for signals. Parts
-- that share no element are accepted.
entity lrm08_aggregate_target_overlap_refusals is
end entity;

architecture test of lrm08_aggregate_target_overlap_refusals is
  type halves is array (0 to 1) of bit_vector(0 to 1);
  type nibbles is array (0 to 1) of bit_vector(3 downto 0);
  type mix is record
    s : bit_vector(0 to 1);
    b : bit;
  end record;
  type pair_rec is record
    f, g : bit_vector(0 to 1);
  end record;
  type grid is array (0 to 1, 0 to 1) of bit;
  constant one : integer := 1;
  constant hv : halves := ("01", "10");
  constant mx : mix := ("01", '1');
  constant nv : nibbles := ("0110", "1001");
  signal u : bit_vector(7 downto 0);
begin
  process
    variable pair : bit_vector(0 to 1) := "01";
    variable q : bit_vector(0 to 3);
    variable r : pair_rec;
    variable m : grid;
  begin
    (q(0 to 1), q(2 to 3)) := hv;
    (q(0 to 1), q(one + 1 to 3)) := hv;
    (q(0 to 1), q(1 to 2)) := hv; -- expect CSVHDL0303
    (q(2 to 3), q(1)) := mx;
    (q(1 to 2), q(2)) := mx; -- expect CSVHDL0303
    (q(0 to 3)(1 to 2), q(0 to 1)(0)) := mx;
    (q(0 to 3)(1 to 2), q(0 to 1)(1)) := mx; -- expect CSVHDL0303
    (q(one to one + 1), q(1)) := mx; -- expect CSVHDL0303
    (r.f, r.g) := hv;
    (r.g(0 to 1), r.f(1)) := mx;
    (r.f(0 to 1), r.f(1)) := mx; -- expect CSVHDL0303
    (m(0, 1), m(1, 0)) := pair;
    (m(1, 0), m(one, 0)) := pair; -- expect CSVHDL0303
    (u(7 downto 4), u(3 downto 0)) <= nv;
    (u(7 downto 4), u(4 downto 1)) <= nv; -- expect CSVHDL0303
    wait;
  end process;
end architecture;
