-- Aggregates positional and named, with ranges and OTHERS; qualified expressions and type
-- conversions.
package expr_aggregates_qualified is
  type vec is array (0 to 7) of integer;
  constant v1 : vec := (1, 2, 3, 4, 5, 6, 7, 8);
  constant v2 : vec := (0 to 3 => 1, others => 0);
  constant v3 : vec := (1 | 3 | 5 => 9, others => -1);
  constant q : integer := integer'(5);
  constant r : real := real(v1(2));
  constant i : integer := integer(2.6);
end expr_aggregates_qualified;
