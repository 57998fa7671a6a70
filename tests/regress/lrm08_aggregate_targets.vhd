-- LRM 93 8.4, 8.5: an aggregate target takes the value of the right-hand side element by
-- element, the whole value read before any element changes: swaps and rotations through
-- records, arrays, slices and aggregates, of variables and of signals, named and
-- positional, with scalar and composite elements.
entity lrm08_aggregate_targets is
end entity lrm08_aggregate_targets;

architecture test of lrm08_aggregate_targets is
  type quad is record
    a, b, c, d : integer;
  end record;
  type named is record
    first, last : string(1 to 2);
  end record;
  type int_vector is array (natural range <>) of integer;
  type wide is record
    r : real;
    t : time;
  end record;
  signal sa : integer := 1;
  signal sb : integer := 2;
  signal sr : quad := (1, 2, 3, 4);
  signal sv : int_vector(0 to 2) := (1, 2, 3);
  signal ss : string(1 to 3) := "abc";
begin
  variables : process
    variable r : quad := (1, 2, 3, 4);
    variable n : named := ("ab", "cd");
    variable s : string(1 to 4) := "abcd";
    variable v : int_vector(0 to 3) := (1, 2, 3, 4);
    variable w : wide := (1.5, 3 ns);
    variable x, y : integer;
    variable c1, c2 : character;
    variable re : real;
    variable ti : time;
  begin
    (r.d, r.c, r.b, r.a) := r;
    assert r = (4, 3, 2, 1) report "record fields reversed" severity failure;
    (d => r.a, c => r.b, b => r.c, a => r.d) := r;
    assert r = (1, 2, 3, 4) report "record named in another order" severity failure;
    (r.b, r.c, r.d, r.a) := quad'(r.a, r.b, r.c, r.d);
    assert r = (4, 1, 2, 3) report "record rotated through an aggregate" severity failure;
    (n.last, n.first) := n;
    assert n = ("cd", "ab") report "composite fields swapped" severity failure;
    (n.first, n.last) := named'(n.last, n.first);
    assert n = ("ab", "cd") report "composite fields through an aggregate" severity failure;
    (s(3), s(2)) := s(2 to 3);
    assert s = "acbd" report "elements from a slice of the same array" severity failure;
    (c1, c2) := s(1 to 2);
    assert c1 = 'a' and c2 = 'c' report "elements into plain variables" severity failure;
    (v(2), v(1), v(0)) := v(0 to 2);
    assert v = (3, 2, 1, 4) report "array elements reversed" severity failure;
    (0 => v(3), 1 => v(2), 2 => v(1), 3 => v(0)) := v;
    assert v = (4, 1, 2, 3) report "array named" severity failure;
    (x, y) := int_vector'(v(3), v(0));
    (v(0), v(3)) := int_vector'(x, y);
    assert v = (3, 1, 2, 4) report "array through variables" severity failure;
    (re, ti) := wide'(w.r * 2.0, w.t * 2);
    assert ti = 6 ns and re = 3.0 report "64-bit elements" severity failure;
    wait for 1 ns;
    -- The signals were swapped by the process below.
    assert sa = 2 and sb = 1 report "signals swapped" severity failure;
    assert sr = (2, 1, 4, 3) report "signal record fields swapped" severity failure;
    assert sv = (3, 2, 1) report "signal array reversed" severity failure;
    assert ss = "bca" report "signal string rotated" severity failure;
    report "lrm08_aggregate_targets passed";
    wait;
  end process variables;

  signals : process
  begin
    (sa, sb) <= int_vector'(sb, sa);
    (sr.b, sr.a, sr.d, sr.c) <= sr;
    (sv(2), sv(1), sv(0)) <= sv;
    (ss(3), ss(1), ss(2)) <= ss;
    wait;
  end process signals;
end architecture test;
