-- A syntax error inside an aggregate of two or more elements: error recovery drops the
-- element lists already built, which must be freed with their elements.
package err_aggregate_recovery is
  function f (a : integer) return integer;
end err_aggregate_recovery;

package body err_aggregate_recovery is
  function f (a : integer) return integer is
  begin
    return (a + a, a b; -- expect CSVHDL0002 CSVHDL0002
  end f;
end err_aggregate_recovery;
