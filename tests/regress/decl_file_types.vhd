-- File types, file declarations with open kinds, and the TEXTIO types.
use std.textio.all;

entity decl_file_types is
end decl_file_types;

architecture a of decl_file_types is
  type int_file is file of integer;
  file results : int_file open write_mode is "results.bin";
  file log : text;
begin
end a;
