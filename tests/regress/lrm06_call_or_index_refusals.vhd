-- F(1) may index the result of F called without actuals only when the list could be an
-- index list: a named association is always an actual, and a context that fits neither
-- the call's result nor its elements is refused. Where candidates that take the call's
-- result and others that take its element both fit, the call is ambiguous, positional or
-- named, also where such a call is an operand of an actual or an actual holds one in its
-- index list (each ambiguity reported once). As the prefix of an attribute, whose meaning
-- does not depend on the attribute (LRM 93 6.6), F(0) that reads both ways is ambiguous.
entity lrm06_call_or_index_refusals is
end entity;

architecture tb of lrm06_call_or_index_refusals is
  function pattern (a : integer := 3) return bit_vector is
  begin
    return "0101";
  end function;

  function g (b : bit) return integer is
  begin
    return 1;
  end function;

  function g (v : bit_vector) return integer is
  begin
    return 2;
  end function;

  function g2 (x : bit) return integer is
  begin
    return 1;
  end function;

  function g2 (x : bit_vector) return integer is
  begin
    return 2;
  end function;

  function h (b : bit; c : integer) return integer is
  begin
    return c;
  end function;

  procedure r (b : bit) is
  begin
  end procedure;

  procedure r (v : bit_vector) is
  begin
  end procedure;
begin
  check : process
    variable b : bit;
    variable i : integer;
  begin
    b := pattern(0);
    b := pattern(a => 0); -- expect CSVHDL0149
    i := pattern(0); -- expect CSVHDL0149
    i := g(pattern(0)); -- expect CSVHEX0011
    assert pattern(0) = pattern(1); -- expect CSVHEX0011
    r(pattern(0)); -- expect CSVHEX0018
    i := g2(x => pattern(0)); -- expect CSVHEX0011
    r(v => pattern(0));
    i := pattern(0)'length; -- expect CSVHEX0011
    i := pattern(1)'high; -- expect CSVHEX0011
    i := h(pattern(0), g(pattern(3))); -- expect CSVHEX0011
    i := g(pattern(h(pattern(3), 0))); -- expect CSVHEX0011
    i := h(c => g2(x => pattern(1)), b => pattern(0)); -- expect CSVHEX0011
    i := h(pattern(0), h(pattern(3), g(pattern(2)))); -- expect CSVHEX0011
    wait;
  end process;
end architecture;
