-- Every form of closing a unit: bare END, END with the keyword, END with the name.
package unit_end_forms_pkg is
end;

package body unit_end_forms_pkg is
end package body;

entity unit_end_forms is
end entity;

architecture a of unit_end_forms is
begin
end;
