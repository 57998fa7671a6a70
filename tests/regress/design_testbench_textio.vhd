-- A testbench that writes its results with TEXTIO.
use std.textio.all;
use std.textio.line;

entity design_testbench_textio is
end design_testbench_textio;

architecture tb of design_testbench_textio is
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns;

  process
    variable l : line;
    variable n : integer := 0;
  begin
    for i in 1 to 4 loop
      wait until clk = '1';
      n := n + i;
      write(l, string'("sum "));
      write(l, n);
      writeline(output, l);
    end loop;
    report "done";
    wait;
  end process;
end tb;
