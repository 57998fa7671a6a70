-- An operator applied to a signal is an expression, not a conversion function (LRM 93
-- 1.1.1.2, 4.3.2.2): as a port actual it is refused for every mode (for an IN port it is not
-- globally static). The operator's function written in call form converts the values of an
-- input. A conversion in the actual part converts the values that go into the port, so an
-- OUT or BUFFER port has none.
entity lrm01_port_operator_actual_refusals_sub is
  port (i : in bit := '0'; o : out bit; io : inout bit; b : buffer bit;
        n : in integer := 0; v : in bit_vector(0 to 1) := "00");
end entity;

architecture a of lrm01_port_operator_actual_refusals_sub is
begin
  o <= i;
  b <= i;
end architecture;

entity lrm01_port_operator_actual_refusals is
  generic (g : bit := '1');
end entity;

architecture test of lrm01_port_operator_actual_refusals is
  component sub is
    port (i : in bit := '0'; o : out bit; io : inout bit; b : buffer bit;
          n : in integer := 0; v : in bit_vector(0 to 1) := "00");
  end component;
  for all : sub use entity work.lrm01_port_operator_actual_refusals_sub;
  constant c : bit := '0';
  constant k : integer := 3;
  signal y, z, w : bit;
  signal m : integer;
  signal s : bit_vector(0 to 1);
  function conv(x : bit) return bit is
  begin
    return not x;
  end function;
begin
  v1 : sub port map (i => "not"(y), o => w);
  v2 : sub port map (i => not c, n => -k, o => w, v => not "01");
  v3 : sub port map (i => not g, n => abs k, o => w);
  v4 : sub port map (i => conv(y), conv(o) => w, conv(io) => conv(z));
  v5 : sub port map (i => bit(y), n => integer(m), o => w);
  r1 : sub port map (o => not y); -- expect CSVHDL0184
  r2 : sub port map (io => not y); -- expect CSVHDL0184
  r3 : sub port map (b => not y); -- expect CSVHDL0184
  r4 : sub port map (i => not y, o => w); -- expect CSVHDL0180
  r5 : sub port map (n => -m, o => w); -- expect CSVHDL0180
  r6 : sub port map (n => abs m, o => w); -- expect CSVHDL0180
  r7 : sub port map (n => +m, o => w); -- expect CSVHDL0180
  r8 : sub port map (i => y and z, o => w); -- expect CSVHDL0180
  r9 : sub port map (o => y or z); -- expect CSVHDL0184
  r10 : sub port map (io => y xor z); -- expect CSVHDL0184
  r11 : sub port map (v => not s, o => w); -- expect CSVHDL0180
  r12 : sub port map (i => (not y), o => w); -- expect CSVHDL0180
  r13 : sub port map (conv(o) => not y); -- expect CSVHDL0184
  r14 : entity work.lrm01_port_operator_actual_refusals_sub port map (o => not y); -- expect CSVHDL0184
  r15 : sub port map (n => m + 1, o => w); -- expect CSVHDL0180
  r16 : sub port map (o => conv(y)); -- expect CSVHDL0327
  r17 : sub port map (b => conv(y)); -- expect CSVHDL0327
  r18 : sub port map (o => bit(y)); -- expect CSVHDL0327
  r19 : sub port map (o => "not"(y)); -- expect CSVHDL0327
  b1 : block
    port (bo : out bit; bi : in bit);
    port map (bo => not y, bi => w); -- expect CSVHDL0184
  begin
  end block;
  b2 : block
    port (bi : in bit);
    port map (bi => not w); -- expect CSVHDL0180
  begin
  end block;
end architecture;
