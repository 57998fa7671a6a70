-- A counter and an adder on numeric_std's UNSIGNED and SIGNED.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity ieee_numeric_std is
  port (clk, rst : in std_logic;
        a, b : in signed(7 downto 0);
        sum : out signed(8 downto 0);
        count : out unsigned(3 downto 0));
end ieee_numeric_std;

architecture rtl of ieee_numeric_std is
  signal counter : unsigned(3 downto 0);
begin
  sum <= resize(a, 9) + resize(b, 9);
  count <= counter;
  process (clk)
  begin
    if rising_edge(clk) then
      if rst = '1' then
        counter <= (others => '0');
      elsif counter = 9 then
        counter <= to_unsigned(0, 4);
      else
        counter <= counter + 1;
      end if;
    end if;
  end process;
end rtl;
