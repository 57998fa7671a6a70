-- F(1) may index the result of F called without actuals only when the list could be an
-- index list: a named association is always an actual, and a context that fits neither
-- the call's result nor its elements is refused.
entity lrm06_call_or_index_refusals is
end entity;

architecture tb of lrm06_call_or_index_refusals is
  function pattern (a : integer := 3) return bit_vector is
  begin
    return "0101";
  end function;
begin
  check : process
    variable b : bit;
    variable i : integer;
  begin
    b := pattern(0);
    b := pattern(a => 0); -- expect CSVHDL0149
    i := pattern(0); -- expect CSVHDL0149
    wait;
  end process;
end architecture;
