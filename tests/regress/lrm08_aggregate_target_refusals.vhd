-- An aggregate target names each object, or each element of one, once (LRM 93 8.4, 8.5):
-- the same name twice, or a whole object besides an element of it, is refused, for
-- variables and for signals.
entity lrm08_aggregate_target_refusals is
end entity;

architecture test of lrm08_aggregate_target_refusals is
  signal a, b : bit;
  signal w : bit_vector(0 to 1);
begin
  process
    variable x, y : bit;
    variable v : bit_vector(0 to 1);
    variable pair : bit_vector(0 to 1) := "01";
  begin
    (x, y) := pair;
    (v(0), v(1)) := pair;
    (x, x) := pair; -- expect CSVHDL0303
    (v(1), v(1)) := pair; -- expect CSVHDL0303
    (v, v(0)) := bit_vector'("011"); -- expect CSVHDL0303
    (x, v(0)) := pair;
    (a, b) <= pair;
    (w(0), w(1)) <= pair;
    (a, b, a) <= bit_vector'("011"); -- expect CSVHDL0303
    (w(0), w) <= bit_vector'("011"); -- expect CSVHDL0303
    wait;
  end process;
end architecture;
