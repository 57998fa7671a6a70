-- A deferred constant completed in the package body.
package decl_deferred_constants is
  constant limit : integer;
  constant ready : boolean := true;
end decl_deferred_constants;

package body decl_deferred_constants is
  constant limit : integer := 42;
end decl_deferred_constants;
