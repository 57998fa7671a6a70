-- Conversion functions on both sides of INOUT and OUT port associations.
entity lrm04_conversion_inout_cell is
  port (q : out integer := 3; io : inout integer := 3; d : in integer);
end entity;
architecture rtl of lrm04_conversion_inout_cell is
begin
  process begin
    wait for 1 ns;
    assert d = 3 report "d not converted" severity failure;
    assert io = 3 report "io not converted" severity failure;
    q <= 5; io <= 4;
    wait;
  end process;
end architecture;
entity lrm04_conversion_inout is end entity;
architecture tb of lrm04_conversion_inout is
  function to_int(b : bit) return integer is
  begin if b = '1' then return 3; else return 0; end if; end function;
  function to_bit(i : integer) return bit is
  begin if i >= 3 then return '1'; else return '0'; end if; end function;
  component lrm04_conversion_inout_cell port (q : out integer; io : inout integer; d : in integer); end component;
  for u : lrm04_conversion_inout_cell use entity work.lrm04_conversion_inout_cell(rtl);
  signal sq : bit := '0';
  signal sio : bit := '1';
  signal sd : bit := '1';
begin
  u : lrm04_conversion_inout_cell port map (to_bit(q) => sq, to_bit(io) => to_int(sio), d => to_int(sd));
  process begin
    wait for 2 ns;
    assert sq = '1' and sio = '1' report "outputs not converted back" severity failure;
    report "lrm04_conversion_inout passed";
    wait;
  end process;
end architecture;
