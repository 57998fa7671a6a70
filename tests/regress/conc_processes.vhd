-- Processes with sensitivity lists, labels, declarations and POSTPONED.
entity conc_processes is
end conc_processes;

architecture a of conc_processes is
  signal clk, d, q : bit;
begin
  flop : process (clk)
  begin
    if clk'event and clk = '1' then
      q <= d;
    end if;
  end process flop;

  watcher : postponed process (q)
    variable changes : natural := 0;
  begin
    changes := changes + 1;
  end postponed process watcher;
end a;
