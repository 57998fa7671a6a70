-- The element of an array or a record is neither of a file type nor, in VHDL-93, an
-- unconstrained array (LRM 93 3.2.1, 3.2.2, 3.4); an access type is a fine element.
entity lrm03_composite_element_refusals is
end entity;

architecture test of lrm03_composite_element_refusals is
  type numbers is file of integer;
  type pointer is access integer;
  type files is array (0 to 1) of numbers; -- expect CSVHDL0297
  type open_files is array (natural range <>) of numbers; -- expect CSVHDL0297
  type rows is array (0 to 3) of bit_vector; -- expect CSVHDL0025
  type open_rows is array (natural range <>) of bit_vector; -- expect CSVHDL0025
  type holder is record
    f : numbers; -- expect CSVHDL0297
    p : pointer;
  end record;
  type pointers is array (0 to 1) of pointer;
  subtype byte is bit_vector(7 downto 0);
  type bytes is array (0 to 3) of byte;
  type open_bytes is array (natural range <>) of byte;
begin
end architecture;
