-- A syntax error in the signature of a subprogram alias: error recovery drops the aliased
-- name, whose homograph set must be freed with it.
package err_alias_signature_recovery is
  function twice (x : integer) return integer;
  alias double is twice [integer; -- expect CSVHDL0002
end err_alias_signature_recovery;
