-- NEXT outside any loop.
entity err_next_outside_loop is
end err_next_outside_loop;

architecture a of err_next_outside_loop is
begin
  process
  begin
    next; -- expect CSVHDL0066
    wait;
  end process;
end a;
