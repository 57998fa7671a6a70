-- After an error the analyser still checks the rest of the file against what it read: the
-- units of the file that follow an erroneous one are analysed (not refused because the
-- erroneous unit was not saved), and a syntax error inside an expression ends with its
-- statement, so later statements and units are checked and their errors reported.
package lrm11_errors_in_earlier_units_pkg is
  constant width : integer := 4;
  constant flag : integer := true;                          -- expect CSVHDL0043
end package;

use work.lrm11_errors_in_earlier_units_pkg.all;

entity lrm11_errors_in_earlier_units is
  port (d : in integer := width);
end entity;

architecture rtl of lrm11_errors_in_earlier_units is
begin
  process
    variable v : integer;
  begin
    v := ;                                                  -- expect CSVHDL0002 CSVHDL0002
    v := d + width;
    v := missing;                                           -- expect CSVHDL0018
    wait;
  end process;
end architecture;

package body lrm11_errors_in_earlier_units_pkg is
  constant extra : bit := 2;                                -- expect CSVHDL0043
end package body;
