-- WAIT in a process that has a sensitivity list.
entity err_wait_in_sensitive_process is
end err_wait_in_sensitive_process;

architecture a of err_wait_in_sensitive_process is
  signal s : bit;
begin
  process (s)
  begin
    wait for 1 ns; -- expect CSVHDL0160
  end process;
end a;
