-- Guarded signals of a resolved subtype; disconnection specifications are refused as not yet
-- supported.
package decl_disconnection_types is
  type bit_array is array (natural range <>) of bit;
  function wired_or (drivers : bit_array) return bit;
  subtype wbit is wired_or bit;
end decl_disconnection_types;

package body decl_disconnection_types is
  function wired_or (drivers : bit_array) return bit is
  begin
    for i in drivers'range loop
      if drivers(i) = '1' then
        return '1';
      end if;
    end loop;
    return '0';
  end wired_or;
end decl_disconnection_types;

use work.decl_disconnection_types.all;

entity decl_disconnection is
end decl_disconnection;

architecture a of decl_disconnection is
  signal line_a : wbit register;
  signal line_b : wbit bus;
  disconnect line_a : wbit after 2 ns; -- expect CSVHDL0269
  disconnect others : wbit after 1 ns; -- expect CSVHDL0269
begin
end a;
