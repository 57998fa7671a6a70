-- Port actuals that an operator may appear in (LRM 93 1.1.1.2, 4.3.2.2): the operator's
-- function written in call form is a conversion function of an input's values; an operator
-- on constants or generics is a globally static expression; type conversions and conversion
-- functions convert an input, a formal's conversion converts what an output gives.
entity lrm01_port_operator_conversions_sub is
  port (i : in bit := '0'; n : in integer := 0; v : in bit_vector(0 to 1) := "00";
        o : out bit; io : inout bit; ov : out bit_vector(0 to 1); nout : out integer);
end entity;

architecture a of lrm01_port_operator_conversions_sub is
begin
  o <= i;
  ov <= v;
  nout <= n;
  io <= i;
end architecture;

entity lrm01_port_operator_conversions is
  generic (g : bit := '1'; gn : integer := 4);
end entity;

architecture test of lrm01_port_operator_conversions is
  constant c : bit := '0';
  constant k : integer := 3;
  signal y : bit := '1';
  signal m : integer := 9;
  signal s : bit_vector(0 to 1) := "10";
  signal w1, w2, w3, w4, w5, w6 : bit;
  signal t : bit := '1';
  signal sv1, sv2 : bit_vector(0 to 1);
  signal n2, n7 : integer;

  function conv(x : bit) return bit is
  begin
    return not x;
  end function;

  function to_int(x : bit) return integer is
  begin
    if x = '1' then
      return 1;
    end if;
    return 0;
  end function;
begin
  u1 : entity work.lrm01_port_operator_conversions_sub
    port map (i => "not"(y), o => w1, v => "not"(s), ov => sv1);
  u2 : entity work.lrm01_port_operator_conversions_sub
    port map (i => not c, n => -k, v => not "01", o => w2, ov => sv2, nout => n2);
  u3 : entity work.lrm01_port_operator_conversions_sub
    port map (i => not g, o => w3);
  u4 : entity work.lrm01_port_operator_conversions_sub
    port map (i => conv(y), conv(o) => w4);
  u5 : entity work.lrm01_port_operator_conversions_sub
    port map (i => bit(y), "not"(o) => w5);
  u6 : entity work.lrm01_port_operator_conversions_sub
    port map (i => y, conv(io) => conv(t));
  u7 : entity work.lrm01_port_operator_conversions_sub
    port map (i => y, n => gn + k, o => w6, nout => n7);

  check : process
  begin
    wait for 1 ns;
    assert w1 = '0' report "call form of not on an input" severity failure;
    assert sv1 = "01" report "call form of not on an array input" severity failure;
    assert w2 = '1' report "not of a constant" severity failure;
    assert sv2 = "10" report "not of a literal" severity failure;
    assert w3 = '0' report "not of a generic" severity failure;
    assert w4 = '1' report "conversions on both sides" severity failure;
    assert w5 = '0' report "type conversion in, call form of not out" severity failure;
    assert t = '0' report "inout conversions" severity failure;
    assert w6 = '1' report "input beside a static sum" severity failure;
    assert n2 = -3 report "negation of a constant" severity failure;
    assert n7 = 7 report "sum of a generic and a constant" severity failure;
    report "lrm01_port_operator_conversions passed";
    wait;
  end process;
end architecture;
