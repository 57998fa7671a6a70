-- LRM 93 8.4, 8.5, 7.3.1, 7.3.2: the type of an aggregate target is taken from the context
-- without the aggregate itself, that is from the value: an aggregate or a string literal
-- takes its type from the target and so cannot give it (CSVHDL0331), and a call overloaded
-- on its result leaves it ambiguous (CSVHDL0148), whatever the target's elements are.
entity lrm08_aggregate_target_type_refusals is
end entity;

architecture a of lrm08_aggregate_target_type_refusals is
  function pair_of (b : bit) return bit_vector is
  begin
    return b & b;
  end function;
  function pair_of (b : bit) return string is
  begin
    return "ab";
  end function;
  signal s, t : bit;
begin
  process
    variable a, b : bit;
    variable v : bit_vector(0 to 1);
  begin
    (a, b) := v;
    (a, b) := bit_vector'("01");
    (a, b) := '0' & a;
    (a, b) := "01"; -- expect CSVHDL0331
    (a, b) := (b, a); -- expect CSVHDL0331
    (a, b) := b"01"; -- expect CSVHDL0331
    (a, b) := pair_of(a); -- expect CSVHDL0148
    (s, t) <= v;
    (s, t) <= "10"; -- expect CSVHDL0331
    (s, t) <= (t, s) after 1 ns; -- expect CSVHDL0331
    wait;
  end process;
end architecture;
