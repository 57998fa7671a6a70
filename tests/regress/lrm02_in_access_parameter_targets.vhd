-- A variable parameter of mode IN that is an access value may not be updated, but the object
-- it designates may (LRM 93 2.1.1.1, 6.3-6.5: a name through an access value denotes the
-- designated object): a record element, the whole object, an element and a slice of an
-- array, an object reached through a second access value, and one reached through an access
-- element of a record parameter. The caller's objects see every update.
entity lrm02_in_access_parameter_targets is
end entity;

architecture tb of lrm02_in_access_parameter_targets is
  type cell;
  type cell_ptr is access cell;
  type cell is record
    value : integer;
    link : cell_ptr;
  end record;
  type int_ptr is access integer;
  type numbers is array (natural range <>) of integer;
  type numbers_ptr is access numbers;
  type holder is record
    target : cell_ptr;
  end record;

  procedure set_value (variable p : in cell_ptr; v : integer) is
  begin
    p.value := v;
  end procedure;

  procedure set_whole (variable p : in int_ptr; v : integer) is
  begin
    p.all := v;
  end procedure;

  procedure set_elements (variable p : in numbers_ptr) is
  begin
    p(0) := 10;
    p.all(1) := 11;
    p(2 to 3) := (12, 13);
  end procedure;

  procedure set_linked (variable p : in cell_ptr) is
  begin
    p.link.value := 20;
    p.all.link.all.link := p;
  end procedure;

  procedure set_held (variable h : in holder; v : integer) is
  begin
    h.target.value := v;
  end procedure;
begin
  check : process
    variable first : cell_ptr := new cell'(1, null);
    variable second : cell_ptr := new cell'(2, null);
    variable whole : int_ptr := new integer'(3);
    variable list : numbers_ptr := new numbers'(0, 0, 0, 0);
    variable held : holder;
  begin
    set_value(first, 42);
    assert first.value = 42 report "record element" severity failure;
    set_whole(whole, 43);
    assert whole.all = 43 report "whole object" severity failure;
    set_elements(list);
    assert list.all = (10, 11, 12, 13) report "array elements and slice" severity failure;
    first.link := second;
    set_linked(first);
    assert second.value = 20 and second.link = first
      report "object through a second access value" severity failure;
    held.target := second;
    set_held(held, 44);
    assert second.value = 44 report "object through a record element" severity failure;
    second.link := null;
    deallocate(first);
    deallocate(second);
    deallocate(whole);
    deallocate(list);
    report "lrm02_in_access_parameter_targets passed";
    wait;
  end process;
end architecture;
