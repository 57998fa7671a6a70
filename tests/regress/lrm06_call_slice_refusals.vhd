-- A parenthesised range after a subprogram's name slices the result of a call without
-- actuals; a function that needs actuals, a procedure, or a scalar result cannot be sliced.
entity lrm06_call_slice_refusals is
end entity;

architecture tb of lrm06_call_slice_refusals is
  function needs (a : integer) return bit_vector is
  begin
    return "0101";
  end function;

  procedure proc is
  begin
  end procedure;

  function scalar return integer is
  begin
    return 1;
  end function;
begin
  check : process
    variable v : bit_vector(0 to 1);
  begin
    v := needs(0 to 1); -- expect CSVHEX0010
    v := proc(0 to 1); -- expect CSVHDL0081
    v := scalar(0 to 1); -- expect CSVHEX0001
    wait;
  end process;
end architecture;
