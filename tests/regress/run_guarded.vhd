-- Guarded signals and their null transactions: a bus that two guarded blocks drive and that
-- floats to 'Z' when both are disconnected, a register that keeps its last value, a guarded
-- assignment with a delay of its own (the disconnection takes none), and null waveforms
-- written in a process.
library ieee;
use ieee.std_logic_1164.all;

entity run_guarded is
end run_guarded;

architecture a of run_guarded is
  signal g1, g2 : boolean := false;
  signal d1 : std_logic := '1';
  signal d2 : std_logic := '0';
  signal shared_bus : std_logic bus;
  signal kept : std_logic register := 'L';
  signal delayed_bus : std_logic bus;
  signal null_bus : std_logic bus := 'Z';
  signal vector_bus : std_logic_vector(3 downto 0) bus;
  signal chosen_bus : std_logic bus;
begin
  b1 : block (g1)
  begin
    shared_bus <= guarded d1;
    kept <= guarded d1;
    delayed_bus <= guarded d1 after 2 ns;
    vector_bus <= guarded "10" & d1 & '0';
    chosen_bus <= guarded d1 when g2 else d2;
  end block b1;

  b2 : block (g2)
  begin
    shared_bus <= guarded d2;
    vector_bus <= guarded "1Z" & d2 & d2;
  end block b2;

  drive_null : process
  begin
    null_bus <= '1', null after 4 ns;
    wait for 10 ns;
    null_bus <= '0' after 1 ns, null after 2 ns, '1' after 3 ns;
    wait;
  end process drive_null;

  stimulus : process
  begin
    wait for 1 ns;
    -- No block drives: the bus floats; the register keeps its initial value.
    assert shared_bus = 'Z' report "bus undriven at first" severity error;
    assert kept = 'L' report "register at first" severity error;
    assert delayed_bus = 'Z' report "delayed bus undriven at first" severity error;
    assert null_bus = '1' report "null bus driven" severity error;
    assert vector_bus = "ZZZZ" report "vector bus undriven at first" severity error;
    assert chosen_bus = 'Z' report "chosen bus undriven at first" severity error;
    g1 <= true;
    wait for 0 ns;
    wait for 0 ns;
    assert shared_bus = '1' and kept = '1'
      report "block 1 connected" severity error;
    assert delayed_bus = 'Z' report "delayed bus waits for its delay" severity error;
    assert vector_bus = "1010" report "vector bus from block 1" severity error;
    assert chosen_bus = '0' report "chosen bus from d2" severity error;
    wait for 2 ns;
    assert delayed_bus = '1' report "delayed bus driven after 2 ns" severity error;
    g2 <= true;
    wait for 1 ns;
    assert shared_bus = 'X' report "two drivers" severity error;
    assert vector_bus = "10X0" report "vector bus from both blocks" severity error;
    assert chosen_bus = '1' report "chosen bus from d1" severity error;
    g1 <= false;
    wait for 0 ns;
    wait for 0 ns;
    assert shared_bus = '0' report "block 2 alone" severity error;
    assert kept = '1' report "register keeps its value" severity error;
    assert delayed_bus = 'Z' report "delayed bus disconnected at once" severity error;
    assert vector_bus = "1Z00" report "vector bus from block 2" severity error;
    assert chosen_bus = 'Z' report "chosen bus disconnected" severity error;
    wait for 1 ns;
    assert null_bus = 'Z' report "null bus after its null" severity error;
    g2 <= false;
    wait for 0 ns;
    wait for 0 ns;
    assert shared_bus = 'Z' report "bus floats again" severity error;
    assert vector_bus = "ZZZZ" report "vector bus floats again" severity error;
    wait for 6 ns;
    assert null_bus = '0' report "null bus at 11 ns" severity error;
    wait for 1 ns;
    assert null_bus = 'Z' report "null bus at 12 ns" severity error;
    wait for 1 ns;
    assert null_bus = '1' report "null bus at 13 ns" severity error;
    report "run_guarded passed";
    wait;
  end process stimulus;
end a;
