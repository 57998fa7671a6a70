-- A subprogram declared in a package whose body does not define it.
package err_missing_body is
  function f (x : integer) return integer;
end err_missing_body;

package body err_missing_body is
end err_missing_body; -- expect CSVHDL0213
