-- Shifts and comparisons on numeric_bit's vectors, and its edge function.
library ieee;
use ieee.numeric_bit.all;

entity ieee_numeric_bit is
  port (clk : in bit;
        value : in unsigned(7 downto 0);
        big : out boolean;
        doubled : out unsigned(7 downto 0));
end ieee_numeric_bit;

architecture rtl of ieee_numeric_bit is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      big <= value > 200;
      doubled <= shift_left(value, 1);
    end if;
  end process;
end rtl;
