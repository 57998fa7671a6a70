-- A type mark that names nothing: in the position of a resolution function or type mark the
-- unknown name is reported as neither, and the initial value then has no type mark before it.
package err_undeclared_type is
  constant c : no_such_type := 0; -- expect CSVHDL0152 CSVHDL0002
end err_undeclared_type;
