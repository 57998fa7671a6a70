-- An enumeration literal repeated in its type.
package err_duplicate_enum_literal is
  type state is (idle, run, idle); -- expect CSVHDL0015
end err_duplicate_enum_literal;
