-- A part of an expression reported while the expression was read (here a call with an actual
-- too many, finished as the actual of f) makes the expressions over it erroneous without a
-- report of their own: an index, a type conversion or an aggregate holding it is not
-- reported again, nor the operators around them.
entity err_erroneous_operand_reported_once is
end entity;

architecture a of err_erroneous_operand_reported_once is
  type arr is array (0 to 3) of integer;
  signal s : arr;
  function t return integer is
  begin
    return 1;
  end function;
  function f (x : integer) return integer is
  begin
    return x;
  end function;
begin
  process
    variable v : integer;
    variable b : boolean;
    variable w : arr;
  begin
    v := s(f(t(2))) + 1; -- expect CSVHEX0005
    v := integer(f(t(2))) * 2; -- expect CSVHEX0005
    b := s(f(t(2))) = s(0); -- expect CSVHEX0005
    w := (f(t(2)), 1, 2, 3); -- expect CSVHEX0005
    b := w = (0, s(f(t(2))), 2, 3); -- expect CSVHEX0005
    wait;
  end process;
end architecture;
