-- Operators overloaded on their result type: the context picks the function.
entity lrm07_universal_operands is end entity;
architecture tb of lrm07_universal_operands is
  type level is (low, mid, high);
  function "+" (a, b : integer) return level is
  begin if a + b > 20 then return high; else return mid; end if; end function;
  function "abs" (a : integer) return level is begin return low; end function;
begin
  process
    variable n : level := low;
  begin
    n := 10 + 20;     assert n = high report "binary + by result type" severity failure;
    n := abs 10;      assert n = low report "unary abs by result type" severity failure;
    n := "+"(1, 2);   assert n = mid report "operator symbol call" severity failure;
    report "lrm07_universal_operands passed";
    wait;
  end process;
end architecture;
