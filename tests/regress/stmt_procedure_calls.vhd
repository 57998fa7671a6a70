-- Procedure calls with positional, named and default associations.
entity stmt_procedure_calls is
end stmt_procedure_calls;

architecture a of stmt_procedure_calls is
  procedure bump (variable x : inout integer; step : in integer := 1) is
  begin
    x := x + step;
  end bump;
begin
  process
    variable n : integer := 0;
  begin
    bump(n);
    bump(n, 2);
    bump(step => 3, x => n);
    wait;
  end process;
end a;
