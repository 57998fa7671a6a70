-- Generates unrolled at elaboration: a FOR GENERATE of processes over a descending range,
-- one over a null range, nested generates and IF generates, checked at run time.
entity run_generates is
  generic (n : positive := 3);
end run_generates;

architecture a of run_generates is
  signal source : integer := 0;
  signal stage : bit_vector(n downto 1) := (others => '0');
  signal copies : integer := 0;
  signal never : integer := 0;
  type matrix is array (1 to 2, 1 to 2) of integer;
  signal cells : matrix := (others => (others => 0));
begin
  g : for i in n downto 1 generate
    -- Each iteration's process drives its own element.
    p : process (source)
    begin
      if source >= i then
        stage(i) <= '1';
      else
        stage(i) <= '0';
      end if;
    end process p;
  end generate g;

  empty : for i in 1 to 0 generate
    never <= 1;
  end generate empty;

  rows : for r in 1 to 2 generate
    cols : for c in 1 to 2 generate
      cells(r, c) <= source * 10 * r + c;
    end generate cols;
  end generate rows;

  yes : if n = 3 generate
    copies <= source;
  end generate yes;

  no : if n /= 3 generate
    copies <= -1;
  end generate no;

  check : process
  begin
    for step in 0 to n + 1 loop
      source <= step;
      wait for 10 ns;
      for i in 1 to n loop
        if step >= i then
          assert stage(i) = '1' report "stage not set" severity error;
        else
          assert stage(i) = '0' report "stage set too early" severity error;
        end if;
      end loop;
      assert copies = step report "the true IF generate did not copy" severity error;
      assert cells(2, 1) = step * 20 + 1 report "nested generate cell wrong" severity error;
      assert cells(1, 2) = step * 10 + 2 report "nested generate cell wrong" severity error;
    end loop;
    assert never = 0 report "a null range generated a statement" severity error;
    report "run_generates passed";
    wait;
  end process check;
end a;
