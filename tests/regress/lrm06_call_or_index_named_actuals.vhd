-- F(1) of a function whose formals all have defaults reads as a call with one actual or as
-- the index into the result of the call without actuals (LRM 93 6.4, 7.3.3). As the actual
-- of a named association, the candidates whose formal of that name takes one of the
-- readings, with the other associations, choose it (LRM 93 10.5), as for positional ones,
-- also where the call or index is an operand of such an actual or holds one in its list.
entity lrm06_call_or_index_named_actuals is
end entity;

architecture test of lrm06_call_or_index_named_actuals is
  function f (a : integer := 3) return bit_vector is
  begin
    if a = 3 then
      return "1010";
    end if;
    return "0000";
  end function;

  function k (b : bit) return integer is
  begin
    return 10 * bit'pos(b) + 1;
  end function;

  function k (i : integer) return integer is
  begin
    return -i;
  end function;

  function k (v : bit_vector) return integer is
  begin
    return 1000 + v'length;
  end function;

  function h (b : bit; c : integer := 5) return integer is
  begin
    return bit'pos(b) + c;
  end function;

  function h (b : integer; c : integer) return integer is
  begin
    return b * c;
  end function;

  procedure p (b : bit; n : out integer) is
  begin
    n := bit'pos(b) + 100;
  end procedure;

  procedure p (i : integer; n : out integer) is
  begin
    n := i;
  end procedure;

  procedure drive (b : bit; signal s : out bit) is
  begin
    s <= b;
  end procedure;

  procedure drive (i : integer; signal s : out bit) is
  begin
    s <= '0';
  end procedure;

  signal from_call : bit;
begin
  drive(s => from_call, b => f(0));

  process
    variable n : integer;
  begin
    n := k(b => f(0));
    assert n = 11 report "k(b => f(0)) = " & integer'image(n) severity failure;
    n := k(b => f(1));
    assert n = 1 report "k(b => f(1)) = " & integer'image(n) severity failure;
    n := k(v => f(1));
    assert n = 1004 report "k(v => f(1)) = " & integer'image(n) severity failure;
    n := h(b => f(0), c => 4);
    assert n = 5 report "h(b => f(0), c => 4) = " & integer'image(n) severity failure;
    n := h(c => 4, b => f(0));
    assert n = 5 report "h(c => 4, b => f(0)) = " & integer'image(n) severity failure;
    n := h(f(2), c => 7);
    assert n = 8 report "h(f(2), c => 7) = " & integer'image(n) severity failure;
    n := h(b => f(2));
    assert n = 6 report "h(b => f(2)) = " & integer'image(n) severity failure;
    n := h(b => f(2 - 2), c => k(b => '0'));
    assert n = 2 report "h(b => f(2 - 2), c => k(b => '0')) = " & integer'image(n)
      severity failure;
    n := h(c => h(f(3), 1), b => f(0));
    assert n = 2 report "h(c => h(f(3), 1), b => f(0)) = " & integer'image(n) severity failure;
    n := k(b => f(h(f(3), 0)));
    assert n = 11 report "k(b => f(h(f(3), 0))) = " & integer'image(n) severity failure;
    n := k(v => f(h(f(3), 3)));
    assert n = 1004 report "k(v => f(h(f(3), 3))) = " & integer'image(n) severity failure;
    p(n => n, b => f(h(b => f(1), c => 1)));
    assert n = 100 report "p(n => n, b => f(h(b => f(1), c => 1))) = " & integer'image(n)
      severity failure;
    p(b => f(0), n => n);
    assert n = 101 report "p(b => f(0), n => n) = " & integer'image(n) severity failure;
    p(n => n, b => f(1));
    assert n = 100 report "p(n => n, b => f(1)) = " & integer'image(n) severity failure;
    wait for 1 ns;
    assert from_call = '1' report "drive(s => from_call, b => f(0))" severity failure;
    report "lrm06_call_or_index_named_actuals passed";
    wait;
  end process;
end architecture;
