-- A physical type with secondary units built on each other.
package decl_physical_types is
  type distance is range 0 to 1e9
    units
      um;
      mm = 1000 um;
      cm = 10 mm;
      m = 100 cm;
    end units distance;
  constant span : distance := 3 cm + 4 mm;
end decl_physical_types;
