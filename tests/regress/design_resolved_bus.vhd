-- A bus of a resolved subtype driven by two conditional assignments.
package design_resolved_bus_types is
  type tri is ('0', '1', 'Z');
  type tri_vector is array (natural range <>) of tri;
  function resolve (drivers : tri_vector) return tri;
  subtype tri_bus is resolve tri;
end design_resolved_bus_types;

package body design_resolved_bus_types is
  function resolve (drivers : tri_vector) return tri is
    variable result : tri := 'Z';
  begin
    for i in drivers'range loop
      if drivers(i) /= 'Z' then
        result := drivers(i);
      end if;
    end loop;
    return result;
  end resolve;
end design_resolved_bus_types;

use work.design_resolved_bus_types.all;

entity design_resolved_bus is
end design_resolved_bus;

architecture a of design_resolved_bus is
  signal line : tri_bus;
  signal select_a : boolean := true;
begin
  line <= '1' when select_a else 'Z';
  line <= '0' when not select_a else 'Z';
end a;
