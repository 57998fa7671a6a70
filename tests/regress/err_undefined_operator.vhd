-- An operator that no visible declaration defines for its operands.
package err_undefined_operator is
  constant c : boolean := true + false; -- expect CSVHDL0105
end err_undefined_operator;
