-- Integer and floating types, ascending and descending, and subtypes of them.
package decl_integer_float_types is
  type byte is range 0 to 255;
  type countdown is range 10 downto 0;
  type voltage is range -5.0 to 5.0;
  subtype nibble is byte range 0 to 15;
  subtype unit_interval is voltage range 0.0 to 1.0;
  constant top : byte := byte'high;
end decl_integer_float_types;
