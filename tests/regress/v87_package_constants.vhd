-- VHDL-87: a package of constants closes with END and the name only.
package v87_package_constants is
  constant size : integer := 4;
  constant stamp : time := 5 ns;
end v87_package_constants;

package body v87_package_constants is
end v87_package_constants;
