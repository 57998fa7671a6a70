-- A character that belongs to no token.
entity err_illegal_char is
end err_illegal_char;

architecture a of err_illegal_char is
  $ -- expect CSVHDL0001
begin
end a;
