-- Expanded names whose prefix is an entity, an architecture or a process label.
entity lrm06_expanded_name_prefixes is
  generic (g : integer := 7);
end entity;
architecture tb of lrm06_expanded_name_prefixes is
  signal p : integer := 1;
begin
  check : process
    variable v : integer := 0;
  begin
    check.v := tb.p + lrm06_expanded_name_prefixes.g;
    wait for 0 ns;
    assert v = 8 report "expanded names" severity failure;
    report "lrm06_expanded_name_prefixes passed";
    wait;
  end process;
end architecture;
