-- A name declared twice in one declarative region.
package err_redeclared_identifier is
  constant size : integer := 1;
  constant size : integer := 2; -- expect CSVHDL0014
end err_redeclared_identifier;
