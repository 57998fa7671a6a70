-- F(1) of a function whose formals all have defaults reads as a call with one actual or as
-- the index into the result of the call without actuals (LRM 93 6.4, 7.3.3). As the actual
-- of an overloaded function or procedure the candidates that take the other actuals choose
-- the reading (LRM 93 10.5), as the context does for a whole expression. An actual that is
-- itself a call holding such an operand is read once the enclosing call's choice gives it
-- its type.
entity lrm06_call_or_index_actuals_sub is
  generic (gb : bit; gv : bit_vector(0 to 3));
  port (ob : out bit);
end entity;

architecture rtl of lrm06_call_or_index_actuals_sub is
begin
  ob <= '1' when gb = '1' and gv = "1010" else '0';
end architecture;

entity lrm06_call_or_index_actuals is
end entity;

architecture test of lrm06_call_or_index_actuals is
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

  function h (b : bit; c : integer) return integer is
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

  signal from_call, from_generics : bit;
begin
  drive(f(0), from_call);

  sub : entity work.lrm06_call_or_index_actuals_sub
    generic map (f(2), f(3))
    port map (from_generics);

  process
    variable n : integer;
  begin
    n := k(f(0));
    assert n = 11 report "k(f(0))" severity failure;
    n := k(f(1));
    assert n = 1 report "k(f(1))" severity failure;
    n := h(f(0), 4);
    assert n = 5 report "h(f(0), 4)" severity failure;
    n := k(f(1) or f(0));
    assert n = 11 report "k(f(1) or f(0))" severity failure;
    n := k(k(f(2)));
    assert n = -11 report "k(k(f(2)))" severity failure;
    n := h(f(0), h(f(3), 1));
    assert n = 2 report "h(f(0), h(f(3), 1))" severity failure;
    n := k(h(f(0), h(f(3), 1)));
    assert n = -2 report "k(h(f(0), h(f(3), 1)))" severity failure;
    n := h(f(0), h(f(3), h(f(1), 5))) + h(f(1), k(f(0)));
    assert n = 17 report "h(f(0), h(f(3), h(f(1), 5))) + h(f(1), k(f(0)))" severity failure;
    p(h(f(0), h(f(3), 1)), n);
    assert n = 2 report "p(h(f(0), h(f(3), 1)), n)" severity failure;
    p(f(2), n);
    assert n = 101 report "p(f(2), n)" severity failure;
    p(f(1), n);
    assert n = 100 report "p(f(1), n)" severity failure;
    wait for 1 ns;
    assert from_call = '1' report "drive(f(0), from_call)" severity failure;
    assert from_generics = '1' report "generic map (f(2), f(3))" severity failure;
    report "lrm06_call_or_index_actuals passed";
    wait;
  end process;
end architecture;
