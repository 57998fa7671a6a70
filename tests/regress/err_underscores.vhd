-- Underlines at the end of an identifier and doubled inside one.
package err_underscores is
  constant trailing_ : integer := 1; -- expect CSVHDL0279
  constant double__under : integer := 2; -- expect CSVHDL0000
end err_underscores;
