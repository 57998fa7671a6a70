-- A subprogram specification broken in its interface list: the declarations after it belong
-- to the entity again, and the regions opened later (a process, a procedure in it) are
-- their own until their ends.
entity err_subprogram_interface_recovery is
  procedure broken (signal t : in bit_undeclared); -- expect CSVHDL0152 CSVHDL0002
  constant limit : natural := 3;
begin
  watch : process
    variable count : natural := 0;
    procedure step is
    begin
    end procedure;
  begin
    step;
    count := count + limit;
    wait;
  end process;
end entity;
