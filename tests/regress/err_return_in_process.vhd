-- RETURN in a process.
entity err_return_in_process is
end err_return_in_process;

architecture a of err_return_in_process is
begin
  process
  begin
    return; -- expect CSVHDL0067
  end process; -- expect CSVHDL0161
end a;
