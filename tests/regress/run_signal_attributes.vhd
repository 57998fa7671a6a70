-- The signal attributes read in the cycles around an event and a transaction: 'EVENT,
-- 'ACTIVE, 'LAST_VALUE, 'LAST_EVENT, 'DELAYED (one delta late without a time), 'STABLE,
-- 'QUIET(T), on a std_logic signal and a vector; an explicit copy of 'QUIET.
library ieee;
use ieee.std_logic_1164.all;

entity run_signal_attributes is
end run_signal_attributes;

architecture a of run_signal_attributes is
  signal s : std_logic := '0';
  signal v : std_logic_vector(1 downto 0) := "00";
  signal q : boolean;
begin
  q <= s'quiet(3 ns);

  stimulus : process
  begin
    wait for 10 ns;
    s <= '1';
    wait for 0 ns;
    assert s = '1' and s'event and s'active report "event" severity error;
    assert s'last_value = '0' report "last value" severity error;
    assert s'delayed = '0' report "delayed still old" severity error;
    assert not s'stable report "stable false in the event's cycle" severity error;
    wait for 0 ns;
    assert s'delayed = '1' report "delayed follows one delta later" severity error;
    assert s'stable report "stable again one delta later" severity error;
    wait for 1 ns;
    -- A transaction without event.
    s <= '1';
    wait for 0 ns;
    assert s'active and not s'event report "active without event" severity error;
    assert s'last_event = 1 ns report "last event 1 ns ago" severity error;
    wait for 1 ns;
    assert not q report "not quiet 1 ns after the transaction" severity error;
    wait for 3 ns;
    assert q report "quiet 3 ns after the transaction" severity error;
    v(1) <= '1';
    wait for 0 ns;
    assert v'event and v'last_value = "00" report "vector event" severity error;
    wait for 5 ns;
    assert v'last_event = 5 ns and not v'event report "vector last event" severity error;
    report "run_signal_attributes passed";
    wait;
  end process stimulus;
end a;
