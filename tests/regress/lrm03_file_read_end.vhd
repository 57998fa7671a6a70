-- LRM 93 3.4.1: READ of a file of integers at its end is an error, not a zero: the run
-- stops at the second READ.
entity lrm03_file_read_end is
end entity lrm03_file_read_end;

architecture test of lrm03_file_read_end is
  type int_file is file of integer;
begin
  process
    file f : int_file;
    variable x : integer := 7;
  begin
    file_open(f, "lrm03_file_read_end.bin", write_mode);
    write(f, 42);
    file_close(f);
    file_open(f, "lrm03_file_read_end.bin", read_mode);
    read(f, x);
    assert x = 42 report "the value written" severity failure;
    read(f, x);
    report "lrm03_file_read_end: read past the end gave " & integer'image(x) severity failure;
    wait;
  end process;
end architecture test;
