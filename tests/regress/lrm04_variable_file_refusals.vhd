-- A file is declared as a file object, never as a variable (LRM 93 4.3.1.3, 4.3.1.4), in a
-- process, a subprogram or a shared variable.
entity lrm04_variable_file_refusals is
end entity;

architecture test of lrm04_variable_file_refusals is
  type numbers is file of integer;
  shared variable kept : numbers; -- expect CSVHDL0296

  procedure use_file (file f : numbers) is
    variable local : numbers; -- expect CSVHDL0296
  begin
  end procedure;
begin
  process
    variable v : numbers; -- expect CSVHDL0296
    file f : numbers;
  begin
    use_file(f);
    wait;
  end process;
end architecture;
