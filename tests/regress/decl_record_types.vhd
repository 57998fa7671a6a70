-- Records with scalar, array and record fields, and constant aggregates of them.
package decl_record_types is
  type point is record
    x, y : integer;
  end record;
  type segment is record
    first, last : point;
    tag : string(1 to 4);
  end record segment;
  constant origin : point := (x => 0, y => 0);
  constant unit_segment : segment := (origin, (1, 1), "unit");
end decl_record_types;
