-- An undeclared name in a formal's default expression of a package: the package is kept
-- for its body after the error, and the body's copy of it must keep referring to the
-- placeholder of the undeclared name, not to the package's own name.
package err_undeclared_name_in_package_default is
  function f (x : integer := undeclared_c) return integer; -- expect CSVHDL0018
end package err_undeclared_name_in_package_default;

package body err_undeclared_name_in_package_default is
  function f (x : integer := undeclared_c) return integer is -- expect CSVHDL0018
  begin
    return x;
  end function f;
end package body err_undeclared_name_in_package_default;
