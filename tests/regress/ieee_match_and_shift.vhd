-- STD_MATCH with don't-care elements, and the shift operators of numeric_std.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity ieee_match_and_shift is
end ieee_match_and_shift;

architecture tb of ieee_match_and_shift is
begin
  process
    variable u : unsigned(7 downto 0) := "10110001";
  begin
    assert std_match(std_logic_vector(u), "1-11--01");
    assert (u sll 2) = "11000100";
    assert to_integer(u srl 4) = 11;
    assert resize(u, 4) = "0001";
    wait;
  end process;
end tb;
