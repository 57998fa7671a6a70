-- LRM 93 1.1.1.2 and 7.3.2.2: a literal (a string, a bit-string or a positional aggregate)
-- may be the actual of an input port whose bounds come from a generic; the literal takes
-- the port's subtype, and its length must be the port's, which only elaboration knows. The
-- same holds for a constant of a subtype with generic bounds, also where every element of
-- the literal has one value. which = 0 gives every literal its length; which = 1 to 3 give
-- one a length that differs, which must stop the run at that line.
entity lrm01_port_literal_cell is
  generic (w : natural := 4);
  port (a : in bit_vector(w - 1 downto 0); y : out integer);
end entity;

architecture rtl of lrm01_port_literal_cell is
begin
  process (a)
    variable n : integer;
  begin
    n := 0;
    for i in a'range loop
      if a(i) = '1' then
        n := n + 2 ** i;
      end if;
    end loop;
    y <= n;
  end process;
end architecture;

entity lrm01_port_literal_actuals is
  generic (which : integer := 0);
end entity;

architecture a of lrm01_port_literal_actuals is
  component lrm01_port_literal_cell is
    generic (w : natural := 4);
    port (a : in bit_vector(w - 1 downto 0); y : out integer);
  end component;
  for all : lrm01_port_literal_cell use entity work.lrm01_port_literal_cell(rtl);
  type integers is array (natural range <>) of integer;
  function extra (k : integer) return natural is
  begin
    if which = k then
      return 1;
    end if;
    return 0;
  end function;
  constant width : natural := 6 + extra(1);
  constant filled : bit_vector(width - 1 downto 0) := "111111"; -- stops with which = 1
  signal y : integers(0 to 5);
  signal yg : integers(1 to 3);
  signal spare : integer;
begin
  direct_mixed : entity work.lrm01_port_literal_cell
    generic map (8) port map (a => x"A5", y => y(0));
  direct_uniform : entity work.lrm01_port_literal_cell
    generic map (w => 8) port map (a => x"FF", y => y(1));
  direct_positional : entity work.lrm01_port_literal_cell
    generic map (3) port map (a => ('1', '1', '1'), y => y(2));
  component_uniform : lrm01_port_literal_cell
    generic map (2) port map (a => "11", y => y(3));
  component_default : lrm01_port_literal_cell port map (a => "0110", y => y(4));
  concatenated : entity work.lrm01_port_literal_cell
    generic map (3) port map (a => "01" & '1', y => y(5));
  repeated : for i in 1 to 3 generate
    cell : entity work.lrm01_port_literal_cell
      generic map (i + 1) port map (a => (others => '1'), y => yg(i));
  end generate;
  short_direct : if which = 2 generate
    cell : entity work.lrm01_port_literal_cell
      generic map (8) port map (a => x"F", y => spare); -- stops with which = 2
  end generate;
  short_component : if which = 3 generate
    for cell : lrm01_port_literal_cell use entity work.lrm01_port_literal_cell(rtl);
  begin
    cell : lrm01_port_literal_cell
      generic map (5) port map (a => "1111", y => spare); -- stops with which = 3
  end generate;

  check : process
  begin
    wait for 1 ns;
    assert filled = (filled'range => '1') report "filled constant" severity failure;
    assert y = (165, 255, 7, 3, 6, 3) report "literal actuals" severity failure;
    assert yg = (3, 7, 15) report "literal actuals in a generate" severity failure;
    report "lrm01_port_literal_actuals passed";
    wait;
  end process;
end architecture;
