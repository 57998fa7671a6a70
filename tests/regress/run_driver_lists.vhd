-- Drivers by longest static prefix: a process that assigns an element and the whole vector
-- has one driver for the vector; processes that assign different elements of a record or
-- array each drive their own element.
entity run_driver_lists is
end run_driver_lists;

architecture a of run_driver_lists is
  type pair is record
    a : integer;
    b : integer;
  end record;
  signal v : bit_vector(3 downto 0) := "0000";
  signal r : pair := (0, 0);
  signal halves : bit_vector(7 downto 0) := (others => '0');
  signal go : bit := '0';
begin
  -- One driver for v: v(3) lies inside v.
  whole : process (go)
  begin
    if go = '1' then
      v <= "0101";
      v(3) <= '1';
    end if;
  end process whole;

  field_a : process (go)
  begin
    if go = '1' then
      r.a <= 7;
    end if;
  end process field_a;

  field_b : process (go)
  begin
    if go = '1' then
      r.b <= 9;
    end if;
  end process field_b;

  high : halves(7 downto 4) <= "1010" when go = '1' else "0000";
  low : halves(3 downto 0) <= "0011" when go = '1' else "0000";

  check : process
  begin
    go <= '1';
    wait for 1 ns;
    assert v = "1101" report "the later element assignment did not win" severity error;
    assert r.a = 7 and r.b = 9 report "record fields from two processes" severity error;
    assert halves = "10100011" report "slices from two processes" severity error;
    report "run_driver_lists passed";
    wait;
  end process check;
end a;
