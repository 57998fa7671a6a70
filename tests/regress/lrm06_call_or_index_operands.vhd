-- F(1) of a function whose formals all have defaults reads as a call with one actual or as
-- the index into the result of the call without actuals (LRM 93 6.4, 7.3.3). As an operand
-- of an overloaded operator the operators that take the other operands and fit the context
-- choose the reading, as the context does for a whole expression.
entity lrm06_call_or_index_operands is
end entity;

architecture test of lrm06_call_or_index_operands is
  function f (a : integer := 3) return bit_vector is
  begin
    if a = 3 then
      return "1010";
    end if;
    return "0000";
  end function;

  type int_array is array (natural range <>) of integer;

  function g (n : natural := 0) return int_array is
  begin
    if n = 0 then
      return (10, 20, 30);
    end if;
    return (1, 2, 3);
  end function;
begin
  process
    variable x : bit;
    variable y : bit := '1';
    variable v : bit_vector(0 to 3);
    variable n : integer;
    variable b : boolean;
  begin
    x := f(1) and y;
    assert x = '0' report "f(1) and y" severity failure;
    x := y xor f(0);
    assert x = '0' report "y xor f(0)" severity failure;
    x := not f(1);
    assert x = '1' report "not f(1)" severity failure;
    x := f(0) and f(2);
    assert x = '1' report "f(0) and f(2)" severity failure;
    x := (f(1) or f(3)) nand y;
    assert x = '1' report "(f(1) or f(3)) nand y" severity failure;
    b := f(1) = '0';
    assert b report "f(1) = '0'" severity failure;
    assert f(0) = '1' and f(2) /= '0' report "condition" severity failure;
    n := g(1) + 1;
    assert n = 21 report "g(1) + 1" severity failure;
    assert g(2) * 2 = 60 report "g(2) * 2" severity failure;
    assert -g(0) = -10 report "-g(0)" severity failure;
    -- Where only the array fits, the call with its actual stays.
    v := f(1) and "0110";
    assert v = "0000" report "f(1) and ""0110""" severity failure;
    v := not f(3);
    assert v = "0101" report "not f(3)" severity failure;
    report "lrm06_call_or_index_operands passed";
    wait;
  end process;
end architecture;
