-- std_logic_arith conversions and arithmetic with a std_ulogic operand.
library ieee;
use ieee.std_logic_1164.all;
use ieee.std_logic_arith.all;

entity ieee_std_logic_arith is
  port (a : in unsigned(7 downto 0);
        carry : in std_logic;
        y : out std_logic_vector(7 downto 0);
        n : out integer);
end ieee_std_logic_arith;

architecture rtl of ieee_std_logic_arith is
begin
  y <= conv_std_logic_vector(a + carry, 8);
  n <= conv_integer(a);
end rtl;
