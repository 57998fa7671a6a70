-- A formal part that converts the formal in a subprogram call (LRM 93 4.3.2.2, 2.1.1.1):
-- the value an OUT or INOUT variable formal gives back is converted to the actual's type.
-- Calls from a process, from a procedure, from a function, and from recursive subprograms
-- (their arguments live in their own frames); a caller's object named like the formal is
-- not the formal.
entity lrm02_formal_conversion_calls is
end entity;

architecture test of lrm02_formal_conversion_calls is
  function to_bit(i : integer) return bit is
  begin
    if i > 0 then
      return '1';
    end if;
    return '0';
  end function;

  function neg(i : integer) return integer is
  begin
    return -i;
  end function;

  procedure set(x : out integer; k : in integer) is
  begin
    x := k;
  end procedure;

  procedure halve(x : out real; k : in integer) is
  begin
    x := real(k) / 2.0;
  end procedure;

  procedure outer(k : in integer; r : out bit) is
    variable x : integer := -50;
    variable local : bit := '0';
  begin
    set(to_bit(x) => local, k => k);
    r := local;
    assert x = -50 report "outer: the caller's x changed" severity failure;
  end procedure;

  function fn(k : integer) return bit is
    variable local : bit := '1';
  begin
    set(k => k, to_bit(x) => local);
    return local;
  end function;

  procedure rec(d : in integer; k : in integer; r : inout bit) is
    variable local : bit := '0';
  begin
    if d > 0 then
      rec(d - 1, k, local);
    end if;
    set(to_bit(x) => local, k => k - d);
    if d = 0 then
      r := local;
    else
      r := local xor r;
    end if;
  end procedure;

  function frec(d : integer) return integer is
    variable local : bit := '0';
    variable t : integer;
  begin
    if d = 0 then
      return 0;
    end if;
    set(to_bit(x) => local, k => d mod 2);
    t := frec(d - 1);
    if local = '1' then
      return t + 10;
    end if;
    return t + 1;
  end function;
begin
  process
    variable r : bit;
    variable n : integer := 5;
    variable v : bit := '0';
    variable x : integer := -50;
  begin
    outer(5, r);
    assert r = '1' report "outer 5" severity failure;
    outer(-5, r);
    assert r = '0' report "outer -5" severity failure;
    assert fn(3) = '1' report "fn 3" severity failure;
    assert fn(-3) = '0' report "fn -3" severity failure;
    rec(0, 1, r);
    assert r = '1' report "rec 0" severity failure;
    r := '0';
    rec(1, 1, r);
    assert r = '0' report "rec 1" severity failure;
    r := '1';
    rec(3, 2, r);
    assert r = '1' report "rec 3" severity failure;
    assert frec(4) = 22 report "frec 4" severity failure;
    set(to_bit(x) => v, k => 9);
    assert v = '1' report "process: to_bit" severity failure;
    assert x = -50 report "process: the caller's x changed" severity failure;
    set(neg(x) => n, k => 9);
    assert n = -9 report "process: neg" severity failure;
    halve(integer(x) => n, k => 7);
    assert n = 4 report "process: type conversion" severity failure;
    report "lrm02_formal_conversion_calls passed";
    wait;
  end process;
end architecture;
