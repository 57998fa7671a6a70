-- An alias of an enumeration type aliases each of its literals too, in the alias's own
-- region: there such a literal is a homograph of the literal it names when the type is
-- declared in the same region, as is an alias of a literal named like another literal of
-- its type. Aliases of a type declared elsewhere, and literal aliases under new names, stay.
package lrm04_alias_homograph_types is
  type light is (off, dim, bright);
end package;

use work.lrm04_alias_homograph_types.all;
entity lrm04_alias_homograph_refusals is
end entity;

architecture a of lrm04_alias_homograph_refusals is
  type color is (red, green);
  alias hue is color; -- expect CSVHDL0048 CSVHDL0048
  alias red is green [return color]; -- expect CSVHDL0048
  alias lamp is light;
  alias stone is std.standard.bit;
  alias crimson is red [return color];
  alias low is off [return light];
  alias bright_twice is bright [return light];
  alias bright_again is bright [return light];
begin
end architecture;
