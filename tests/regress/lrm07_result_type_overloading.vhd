-- Operators and functions overloaded on their result type (LRM 93 7.3.5, 10.5): the
-- context of the call, not its operands, chooses between the predefined operator and the
-- declaration returning another type, also with literal operands of universal types.
entity lrm07_result_type_overloading is
end entity;

architecture tb of lrm07_result_type_overloading is
  type tag is (none, plus, minus, times, divide, modulo, remainder, power, concat, eq, ne, lt,
               le, gt, ge, conj, disj, exor, nconj, ndisj, nexor, shl, pos, neg, absv, inv,
               lit);
  function "+" (a, b : integer) return tag is begin return plus; end function;
  function "-" (a, b : integer) return tag is begin return minus; end function;
  function "*" (a, b : integer) return tag is begin return times; end function;
  function "/" (a, b : integer) return tag is begin return divide; end function;
  function "mod" (a, b : integer) return tag is begin return modulo; end function;
  function "rem" (a, b : integer) return tag is begin return remainder; end function;
  function "**" (a, b : integer) return tag is begin return power; end function;
  function "&" (a, b : character) return tag is begin return concat; end function;
  function "=" (a, b : integer) return tag is begin return eq; end function;
  function "/=" (a, b : integer) return tag is begin return ne; end function;
  function "<" (a, b : integer) return tag is begin return lt; end function;
  function "<=" (a, b : integer) return tag is begin return le; end function;
  function ">" (a, b : integer) return tag is begin return gt; end function;
  function ">=" (a, b : integer) return tag is begin return ge; end function;
  function "and" (a, b : bit) return tag is begin return conj; end function;
  function "or" (a, b : bit) return tag is begin return disj; end function;
  function "xor" (a, b : bit) return tag is begin return exor; end function;
  function "nand" (a, b : bit) return tag is begin return nconj; end function;
  function "nor" (a, b : bit) return tag is begin return ndisj; end function;
  function "xnor" (a, b : bit) return tag is begin return nexor; end function;
  function "sll" (a : bit_vector; b : integer) return tag is begin return shl; end function;
  function "+" (a : integer) return tag is begin return pos; end function;
  function "-" (a : integer) return tag is begin return neg; end function;
  function "abs" (a : integer) return tag is begin return absv; end function;
  function "not" (a : bit) return tag is begin return inv; end function;
  function seven return tag is begin return lit; end function;
  function seven return integer is begin return 7; end function;
begin
  check : process
    variable t : tag := none;
    variable i : integer := 0;
    variable b : boolean := false;
    variable v : bit_vector(1 to 2) := "01";
  begin
    t := 7 + 2;    assert t = plus report "+ on its result" severity error;
    t := 7 - 2;    assert t = minus report "- on its result" severity error;
    t := 7 * 2;    assert t = times report "* on its result" severity error;
    t := 7 / 2;    assert t = divide report "/ on its result" severity error;
    t := 7 mod 2;    assert t = modulo report "mod on its result" severity error;
    t := 7 rem 2;    assert t = remainder report "rem on its result" severity error;
    t := 7 ** 2;    assert t = power report "** on its result" severity error;
    t := 'a' & 'b';    assert t = concat report "& on its result" severity error;
    t := 7 = 2;    assert t = eq report "= on its result" severity error;
    t := 7 /= 2;    assert t = ne report "/= on its result" severity error;
    t := 7 < 2;    assert t = lt report "< on its result" severity error;
    t := 7 <= 2;    assert t = le report "<= on its result" severity error;
    t := 7 > 2;    assert t = gt report "> on its result" severity error;
    t := 7 >= 2;    assert t = ge report ">= on its result" severity error;
    t := '1' and '0';    assert t = conj report "and on its result" severity error;
    t := '1' or '0';    assert t = disj report "or on its result" severity error;
    t := '1' xor '0';    assert t = exor report "xor on its result" severity error;
    t := '1' nand '0';    assert t = nconj report "nand on its result" severity error;
    t := '1' nor '0';    assert t = ndisj report "nor on its result" severity error;
    t := '1' xnor '0';    assert t = nexor report "xnor on its result" severity error;
    t := v sll 1;    assert t = shl report "sll on its result" severity error;
    t := + 3;    assert t = pos report "unary + on its result" severity error;
    t := - 3;    assert t = neg report "unary - on its result" severity error;
    t := abs 3;    assert t = absv report "abs on its result" severity error;
    t := not '1';    assert t = inv report "not on its result" severity error;
    t := "+"(1, 2);    assert t = plus report "operator symbol call" severity error;
    t := "*"(b => 2, a => 3);    assert t = times report "named operator call" severity error;
    t := seven;    assert t = lit report "function on its result" severity error;
    -- The same expressions where the context asks for the predefined results.
    i := 7 + 2 + seven;    assert i = 16 report "predefined + and integer function" severity error;
    i := 7 mod 2 + 7 rem 2 + 2 ** 3;    assert i = 10 report "predefined mod, rem, **" severity error;
    b := 7 = 2 or 7 > 2;    assert b report "predefined relations" severity error;
    i := abs (-3) + (- 3);    assert i = 0 report "predefined abs and -" severity error;
    assert (1 + 2) = plus report "result chosen by the other operand" severity error;
    report "lrm07_result_type_overloading passed";
    wait;
  end process;
end architecture;
