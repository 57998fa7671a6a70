-- Variable assignments to whole objects, elements, slices, fields and aggregates.
entity stmt_variable_assignments is
end stmt_variable_assignments;

architecture a of stmt_variable_assignments is
  type pair is record
    left, right : integer;
  end record;
begin
  process
    variable i, j : integer;
    variable v : bit_vector(7 downto 0);
    variable p : pair;
  begin
    i := 1;
    v(0) := '1';
    v(7 downto 4) := "1010";
    p.left := i;
    p := (left => 2, right => 3);
    (i, j) := pair'(p.right, p.left);
    wait;
  end process;
end a;
