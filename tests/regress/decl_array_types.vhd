-- Constrained and unconstrained arrays of one and two dimensions, one indexed by an
-- enumeration.
package decl_array_types is
  type word is array (15 downto 0) of bit;
  type memory is array (natural range <>) of word;
  type matrix is array (1 to 3, 1 to 3) of integer;
  type color is (red, green, blue);
  type palette is array (color) of natural;
  subtype small_memory is memory(0 to 7);
  constant identity : matrix := ((1, 0, 0), (0, 1, 0), (0, 0, 1));
  constant weights : palette := (red => 3, green => 6, blue => 1);
end decl_array_types;
