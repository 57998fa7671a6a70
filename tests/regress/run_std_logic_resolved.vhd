-- std_logic signals resolved by std_logic_1164's resolution function, whether the simulator
-- resolves them by its own table or runs the function's VHDL body: pairs of drivers, a
-- single driver, a tri-state vector bus, and guarded drivers that all disconnect from a bus
-- and from a register.
library ieee;
use ieee.std_logic_1164.all;

entity run_std_logic_resolved is
end run_std_logic_resolved;

architecture a of run_std_logic_resolved is
  signal zero_one, z_h, l_h, dash_z, single_dash, u_one : std_logic;
  signal data : std_logic_vector(3 downto 0);
  signal owner : integer := 0;
  signal enable : boolean := true;
  signal only_bus : std_logic bus := '1';
  signal only_reg : std_logic register := '0';
begin
  zero_one <= '0';
  zero_one <= '1';
  z_h <= 'Z';
  z_h <= 'H';
  l_h <= 'L';
  l_h <= 'H';
  dash_z <= '-';
  dash_z <= 'Z';
  single_dash <= '-';
  u_one <= 'U';
  u_one <= '1';

  -- Two tri-state drivers of a vector bus take turns.
  data <= "1010" when owner = 1 else "ZZZZ";
  data <= "0110" when owner = 2 else "ZZZZ";

  guard_block : block (enable)
  begin
    only_bus <= guarded '0';
    only_reg <= guarded '1';
  end block guard_block;

  check : process
  begin
    wait for 1 ns;
    assert zero_one = 'X' report "'0' with '1'" severity error;
    assert z_h = 'H' report "'Z' with 'H'" severity error;
    assert l_h = 'W' report "'L' with 'H'" severity error;
    assert dash_z = 'X' report "'-' with 'Z'" severity error;
    assert single_dash = '-' report "a single '-'" severity error;
    assert u_one = 'U' report "'U' with '1'" severity error;
    assert data = "ZZZZ" report "bus released" severity error;
    assert only_bus = '0' and only_reg = '1' report "guarded drivers connected"
      severity error;
    owner <= 1;
    wait for 1 ns;
    assert data = "1010" report "bus driven by the first" severity error;
    owner <= 2;
    wait for 1 ns;
    assert data = "0110" report "bus driven by the second" severity error;
    enable <= false;
    wait for 1 ns;
    -- No driver connected: a bus floats, a register keeps its value. LRM 93 4.3.1.2
    assert only_bus = 'Z' report "bus without connected driver" severity error;
    assert only_reg = '1' report "register without connected driver" severity error;
    report "run_std_logic_resolved passed";
    wait;
  end process check;
end a;
