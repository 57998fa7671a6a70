-- Concurrent assertions and procedure calls.
entity conc_assert_call is
end conc_assert_call;

architecture a of conc_assert_call is
  signal s : integer := 0;
  procedure check (signal x : in integer) is
  begin
    assert x >= 0 report "negative";
  end check;
begin
  assert s < 100 report "too large" severity warning;
  checker : check(s);
  postponed assert s /= 50;
end a;
