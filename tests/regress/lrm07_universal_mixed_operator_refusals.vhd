-- Only universal operands reach the mixed operators of universal types (LRM 93 7.5): a
-- REAL or INTEGER object as either operand finds no "/" or "*" of REAL and INTEGER; a
-- universal_integer divided by a universal_real, and "**" with a universal_real
-- exponent, are no predefined operators.
entity lrm07_universal_mixed_operator_refusals is
end entity;

architecture test of lrm07_universal_mixed_operator_refusals is
begin
  process
    variable r : real := 7.5;
    variable i : integer := 3;
  begin
    r := 7.5 / 3;
    r := 2 * 2.5;
    r := r / i; -- expect CSVHEX0004
    r := r / 3; -- expect CSVHEX0004
    r := 7.5 / i; -- expect CSVHEX0004
    r := i * 2.5; -- expect CSVHEX0004
    r := 3 / 1.5; -- expect CSVHEX0004
    r := 2 ** 2.5; -- expect CSVHEX0004
    wait;
  end process;
end architecture;
