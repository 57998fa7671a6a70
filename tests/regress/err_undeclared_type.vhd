-- A type mark that names nothing.
package err_undeclared_type is
  constant c : no_such_type := 0; -- expect CSVHDL0018
end err_undeclared_type;
