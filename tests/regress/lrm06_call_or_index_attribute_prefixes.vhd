-- The prefix of an attribute means what it means apart from the attribute (LRM 93 6.6):
-- G(3) of a G without formals, or of a G whose formals cannot take 3, is an index into the
-- result of G called without actuals; F(3) of an F that needs an actual is a call. (F(3) of
-- an F that takes 3 and can be called without actuals is ambiguous: see
-- lrm06_call_or_index_refusals.)
entity lrm06_call_or_index_attribute_prefixes is
end entity;

architecture test of lrm06_call_or_index_attribute_prefixes is
  type mem is array (0 to 3) of bit_vector(0 to 7);

  function g return mem is
  begin
    return (others => x"0F");
  end function;

  function s (t : string := "x") return mem is
  begin
    return (others => x"0F");
  end function;

  function f (a : integer) return bit_vector is
    variable v : bit_vector(1 to a);
  begin
    return v;
  end function;
begin
  process
    variable n : integer;
  begin
    n := g(3)'length;
    assert n = 8 report "g(3)'length = " & integer'image(n) severity failure;
    n := s(2)'length;
    assert n = 8 report "s(2)'length = " & integer'image(n) severity failure;
    n := s("ab")'length;
    assert n = 4 report "s(""ab"")'length = " & integer'image(n) severity failure;
    n := f(3)'length;
    assert n = 3 report "f(3)'length = " & integer'image(n) severity failure;
    n := g(1)'high;
    assert n = 7 report "g(1)'high = " & integer'image(n) severity failure;
    report "lrm06_call_or_index_attribute_prefixes passed";
    wait;
  end process;
end architecture;
