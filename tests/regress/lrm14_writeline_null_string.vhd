-- WRITELINE returns with L designating a null string (LRM 93 14.3): after it, L is not null,
-- its length is 0 and WRITE fills it again; a null L writes an empty line and comes back
-- designating a null string too. A LINE held in a record element or an array element, or
-- passed to a procedure, comes back the same way. DEALLOCATE makes L null. The file read
-- back holds every line written. The line still designating its null string when the run
-- ends is not reported as never deallocated.
use std.textio.all;

entity lrm14_writeline_null_string is
end entity;

architecture tb of lrm14_writeline_null_string is
  constant file_name : string := "lrm14_writeline_null_string.txt";
  type line_holder is record
    text : line;
  end record;
  type line_array is array (1 to 2) of line;

  procedure check_null_string (variable l : in line; what : string) is
  begin
    assert l /= null report what & ": L is null after WRITELINE" severity failure;
    assert l'length = 0 and l.all = "" report what & ": L is not a null string" severity failure;
  end procedure;

  procedure emit (file f : text; variable l : inout line; text : string) is
  begin
    write(l, text);
    writeline(f, l);
  end procedure;
begin
  check : process
    file f : text;
    variable l : line;
    variable holder : line_holder;
    variable lines : line_array;
    variable back : line;
    variable count : natural := 0;
  begin
    file_open(f, file_name, write_mode);
    write(l, string'("abc"));
    writeline(f, l);
    check_null_string(l, "a written line");
    write(l, 42);
    assert l.all = "42" report "WRITE after WRITELINE" severity failure;
    writeline(f, l);
    check_null_string(l, "a line written again");

    deallocate(l);
    assert l = null report "DEALLOCATE" severity failure;
    writeline(f, l);
    check_null_string(l, "a null line");

    write(holder.text, string'("record"));
    writeline(f, holder.text);
    check_null_string(holder.text, "a record element");
    write(lines(2), string'("array"));
    writeline(f, lines(2));
    check_null_string(lines(2), "an array element");
    emit(f, l, "procedure");
    check_null_string(l, "a procedure's parameter");
    for i in 1 to 50 loop
      write(l, i);
      writeline(f, l);
    end loop;
    check_null_string(l, "a line written in a loop");
    file_close(f);

    file_open(f, file_name, read_mode);
    while not endfile(f) loop
      readline(f, back);
      count := count + 1;
      case count is
        when 1 => assert back.all = "abc" report "line 1" severity failure;
        when 2 => assert back.all = "42" report "line 2" severity failure;
        when 3 => assert back'length = 0 report "line 3" severity failure;
        when 4 => assert back.all = "record" report "line 4" severity failure;
        when 5 => assert back.all = "array" report "line 5" severity failure;
        when 6 => assert back.all = "procedure" report "line 6" severity failure;
        when others =>
          assert back.all = integer'image(count - 6) report "loop line" severity failure;
      end case;
    end loop;
    file_close(f);
    assert count = 56 report "lines read back" severity failure;
    deallocate(back);
    deallocate(holder.text);
    deallocate(lines(2));
    report "lrm14_writeline_null_string passed";
    wait;
  end process;
end architecture;
