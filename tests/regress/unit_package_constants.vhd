-- A package of constants of the predefined types, with a body.
package unit_package_constants is
  constant width : integer := 16;
  constant depth : natural := 2 ** 10;
  constant gain : real := 1.25e-3;
  constant period : time := 20 ns;
  constant name : string := "counter";
  constant mask : bit_vector := X"F0F0";
  constant enabled : boolean := true;
  constant level : severity_level := warning;
  constant letter : character := 'k';
end unit_package_constants;

package body unit_package_constants is
end package body unit_package_constants;
