-- The implicit signals take their values from what defines them (LRM 93 9.1, 14.1): the
-- GUARD of a guarded block, or a signal attribute such as 'STABLE, is no target of a signal
-- assignment. A signal that a block declares by the name GUARD is one.
entity lrm08_implicit_signal_target_refusals is
end entity;

architecture test of lrm08_implicit_signal_target_refusals is
  signal s : bit;
begin
  guarded_block : block (s = '1')
  begin
    guard <= true; -- expect CSVHDL0143
  end block;

  own_guard : block
    signal guard : boolean;
  begin
    guard <= true;
  end block;

  process
  begin
    s'stable <= true; -- expect CSVHDL0143
    s'quiet(1 ns) <= false; -- expect CSVHDL0143
    s'delayed(1 ns) <= '1'; -- expect CSVHDL0143
    s'transaction <= '0'; -- expect CSVHDL0143
    wait;
  end process;
end architecture;
