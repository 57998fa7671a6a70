-- Enumeration types of identifiers and characters; a subtype of one.
package decl_enum_types is
  type state is (idle, load, run, done);
  type logic4 is ('0', '1', 'Z', 'X');
  type mixed is (low, 'h', high);
  subtype active is state range load to run;
  constant first : state := state'left;
end decl_enum_types;
