-- MOD and REM are predefined for integer types only (LRM 93 7.2.4): a floating point or a
-- physical operand finds none; multiplication and division take all three.
entity lrm07_floating_operator_refusals is
end entity;

architecture test of lrm07_floating_operator_refusals is
  type ratio is range 0.0 to 100.0;
begin
  process
    variable r : real := 7.5;
    variable q : ratio := 3.0;
    variable i : integer := 7;
    variable t : time := 5 ns;
  begin
    i := i mod 2 + i rem 2;
    r := r * 2.0 / 3.0;
    q := q * q / 2.0;
    t := t * 2 / 3;
    r := r mod 2.0; -- expect CSVHEX0006
    r := r rem 2.0; -- expect CSVHEX0006
    q := q mod q; -- expect CSVHEX0006
    t := t rem 2 ns; -- expect CSVHEX0006
    wait;
  end process;
end architecture;
