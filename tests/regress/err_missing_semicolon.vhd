-- A missing semicolon after a constant declaration.
package err_missing_semicolon is
  constant a : integer := 1
  constant b : integer := 2; -- expect CSVHDL0002
end err_missing_semicolon;
