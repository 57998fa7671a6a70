-- The predefined operators of universal operands of both classes (LRM 93 7.5): a
-- universal_real divided by a universal_integer, and the products of the two in either
-- order, are universal_real; of literals and of 'POS and 'LENGTH, folded or computed.
entity lrm07_universal_mixed_operators is
end entity;

architecture test of lrm07_universal_mixed_operators is
  type level is (low, mid, high);
  constant pattern : bit_vector(1 to 3) := "011";
  constant quotient : real := 7.5 / 3;
  constant quarter : real := 1.0 / 4;
  constant by_attributes : real := 7.5 / pattern'length + 1.5 / level'pos(high);
  constant negative : real := -7.5 / 3;
  constant nested : real := (7.5 / (1 + 2)) * 2;
  constant products : real := 2 * 2.5 + 2.5 * 2;

  -- 'LENGTH of an unconstrained parameter is a universal integer known only at the call.
  function per_element(x : bit_vector) return real is
  begin
    return 10.0 / x'length;
  end function;
begin
  process
    variable bits : bit_vector(0 to 3) := "0101";
  begin
    assert quotient = 2.5 report "7.5 / 3" severity failure;
    assert quarter = 0.25 report "1.0 / 4" severity failure;
    assert by_attributes = 3.25 report "by static attributes" severity failure;
    assert negative = -2.5 report "-7.5 / 3" severity failure;
    assert nested = 5.0 report "nested quotient" severity failure;
    assert products = 10.0 report "products" severity failure;
    assert per_element(bits) = 2.5 report "quotient by 'length" severity failure;
    assert per_element(bits(0 to 1)) = 5.0 report "quotient by a slice's 'length"
      severity failure;
    report "lrm07_universal_mixed_operators passed";
    wait;
  end process;
end architecture;
