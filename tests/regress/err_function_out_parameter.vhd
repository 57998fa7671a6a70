-- A function parameter of mode OUT.
package err_function_out_parameter is
  function f (x : out integer) return integer; -- expect CSVHDL0050
end err_function_out_parameter;
