-- Literals and extended identifiers hold graphic characters only: a format effector (TAB,
-- here written as one between the quotes) or another control character is refused at its
-- line; the space and the upper half of ISO 8859-1 are graphic.
entity lrm13_graphic_character_refusals is
end entity;

architecture a of lrm13_graphic_character_refusals is
  constant tabbed : string := "a	b"; -- expect CSVHDL0322
  constant tab : character := '	'; -- expect CSVHDL0322
  constant bell : string := "ring"; -- expect CSVHDL0322
  constant c1 : string := "…"; -- expect CSVHDL0322
  signal \odd	name\ : bit; -- expect CSVHDL0322
  constant spaced : string := "a b";
  constant space : character := ' ';
  constant upper : character := 'é';
  signal \plain name\ : bit;
begin
end architecture;
