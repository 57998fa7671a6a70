-- A deferred constant that the package body never completes.
package err_deferred_never_set is
  constant limit : integer;
end err_deferred_never_set;

package body err_deferred_never_set is
end err_deferred_never_set; -- expect CSVHDL0278
