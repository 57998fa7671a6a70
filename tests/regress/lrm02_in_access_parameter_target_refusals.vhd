-- A variable parameter of mode IN may not be the target of an assignment, nor may an element
-- of it, even when it is an access value (LRM 93 2.1.1.1); what the access value designates
-- may be assigned.
entity lrm02_in_access_parameter_target_refusals is
end entity;

architecture tb of lrm02_in_access_parameter_target_refusals is
  type cell;
  type cell_ptr is access cell;
  type cell is record
    value : integer;
    link : cell_ptr;
  end record;
  type holder is record
    target : cell_ptr;
  end record;

  procedure clear (variable p : in cell_ptr) is
  begin
    p := null; -- expect CSVHDL0142
    p.link := null;
  end procedure;

  procedure clear_held (variable h : in holder) is
  begin
    h.target := null; -- expect CSVHDL0142
    h.target.link := null;
  end procedure;
begin
end architecture;
