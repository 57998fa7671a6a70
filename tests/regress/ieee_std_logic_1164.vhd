-- std_logic signals, resolution, the logical operators and conversions.
library ieee;
use ieee.std_logic_1164.all;

entity ieee_std_logic_1164 is
  port (clk : in std_logic;
        d : in std_logic_vector(7 downto 0);
        q : out std_logic_vector(7 downto 0));
end ieee_std_logic_1164;

architecture rtl of ieee_std_logic_1164 is
  signal bus_line : std_logic;
  signal bits : bit_vector(7 downto 0);
begin
  bus_line <= 'Z';
  bus_line <= 'H';
  bits <= to_bitvector(d);
  process (clk)
  begin
    if rising_edge(clk) then
      q <= to_x01(d) xor "11111111";
    end if;
  end process;
end rtl;
