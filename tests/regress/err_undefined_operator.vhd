-- An operator that no visible declaration defines for its operands: "+" has declarations,
-- none of them for BOOLEAN, so none of the candidates fits the operands.
package err_undefined_operator is
  constant c : boolean := true + false; -- expect CSVHEX0004
end err_undefined_operator;
