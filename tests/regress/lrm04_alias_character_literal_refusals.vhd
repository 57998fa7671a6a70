-- LRM 93 4.3.3, 6.1: a character literal alone is no name, so an alias declaration names
-- it by an expanded name; the bare literal is refused whether it has homographs ('1' of
-- BIT and CHARACTER) or not ('y' of a type of the unit), with or without a signature. An
-- alias of an alias of the literal is named by its identifier and stays valid.
package lrm04_alias_character_literal_refusals_pkg is
  type abc is ('x', 'y', 'z');
end package lrm04_alias_character_literal_refusals_pkg;

use work.lrm04_alias_character_literal_refusals_pkg.all;

entity lrm04_alias_character_literal_refusals is
end entity lrm04_alias_character_literal_refusals;

architecture test of lrm04_alias_character_literal_refusals is
  alias one is '1' [return bit]; -- expect CSVHDL0002
  alias why is 'y' [return abc]; -- expect CSVHDL0002
  alias zed is 'z'; -- expect CSVHDL0002 CSVHDL0123
  alias high is std.standard.'1' [return bit];
  alias ex is work.lrm04_alias_character_literal_refusals_pkg.'x' [return abc];
  alias high_again is high [return bit];
  constant c : bit := high_again;
  constant e : abc := ex;
begin
end architecture test;
