-- LRM 93 4.7, 5.1, 6.6: a group is a named entity of its region; an attribute specification
-- of class group gives it a value that the group's name reads back, in a package (through a
-- use clause and by expanded name), an entity, an architecture, a block, a process and
-- subprograms.
package lrm04_group_attributes_pkg is
  group pair is (signal, signal);
  group labels is (label <>);
  attribute colour : integer;
  attribute tag : string;
  signal p1, p2 : bit;
  group in_package : pair (p1, p2);
  attribute colour of in_package : group is 1;
end package;

use work.lrm04_group_attributes_pkg.all;
entity lrm04_group_attributes is
  port (i, j : in bit := '0');
  group in_entity : pair (i, j);
  attribute colour of in_entity : group is 2;
end entity;

architecture a of lrm04_group_attributes is
  signal s, t : bit;
  group in_architecture : pair (s, t);
  group statements : labels (b, check);
  attribute colour of in_architecture : group is 3;
  attribute tag of statements : group is "b and check";
  group groups is (group <>);
  group both : groups (in_architecture, statements);
  attribute colour of others : group is 8;

  function from_function return integer is
    variable v, w : bit;
    group vars is (variable, variable);
    group in_function : vars (v, w);
    attribute colour of in_function : group is 5;
  begin
    return in_function'colour;
  end function;

  procedure from_procedure (result : out integer) is
    group in_procedure : pair (p1, p2);
    attribute colour of in_procedure : group is 6;
  begin
    result := in_procedure'colour;
  end procedure;
begin
  b : block
    group in_block : pair (s, t);
    attribute colour of in_block : group is 4;
  begin
    assert in_block'colour = 4 report "block" severity failure;
  end block;

  check : process
    group in_process : pair (s, t);
    attribute colour of in_process : group is 7;
    variable n : integer;
  begin
    assert in_package'colour = 1 report "package" severity failure;
    assert work.lrm04_group_attributes_pkg.in_package'colour = 1
      report "package by expanded name" severity failure;
    assert in_entity'colour = 2 report "entity" severity failure;
    assert in_architecture'colour = 3 report "architecture" severity failure;
    assert statements'tag = "b and check" report "string value" severity failure;
    assert both'colour = 8 report "others of class group" severity failure;
    assert from_function = 5 report "function" severity failure;
    from_procedure(n);
    assert n = 6 report "procedure" severity failure;
    assert in_process'colour = 7 report "process" severity failure;
    report "lrm04_group_attributes passed";
    wait;
  end process;
end architecture;
