-- Discrete ranges whose bounds are enumeration or character literals.
entity lrm03_enum_ranges is end entity;
architecture tb of lrm03_enum_ranges is
  type colour is (red, green, blue);
  signal n : integer := 0;
begin
  g : for ch in 'a' to 'c' generate
    process begin wait for 1 ns; assert ch >= 'a'; wait; end process;
  end generate;
  process
    variable k : integer := 0;
  begin
    for c in 'a' to 'z' loop k := k + 1; end loop;
    assert k = 26 report "character range" severity failure;
    for b in true downto false loop k := k + 1; end loop;
    assert k = 28 report "boolean range" severity failure;
    for c in red to blue loop k := k + 1; end loop;
    assert k = 31 report "enumeration range" severity failure;
    case true is
      when true => k := k + 1;
      when false => null;
    end case;
    assert k = 32 report "case on a literal" severity failure;
    report "lrm03_enum_ranges passed";
    wait;
  end process;
end architecture;
