-- FOR, WHILE and bare loops with labels, NEXT and EXIT.
entity stmt_loops is
end stmt_loops;

architecture a of stmt_loops is
begin
  process
    variable total : integer := 0;
    variable k : integer := 0;
  begin
    outer : for i in 1 to 4 loop
      inner : for j in 10 downto 1 loop
        next outer when j = i;
        exit inner when j < 3;
        total := total + j;
      end loop inner;
    end loop outer;
    while k < 10 loop
      k := k + 1;
      next when k mod 2 = 0;
    end loop;
    loop
      k := k - 1;
      exit when k = 0;
    end loop;
    wait;
  end process;
end a;
