-- The label of a sequential statement is declared in the process or subprogram around it
-- (LRM 93 10.1), not in the region of the FOR loop it lies in: a statement inside a loop
-- that repeats a label of its process or subprogram redeclares it.
entity lrm10_loop_label_refusals is
end entity;

architecture test of lrm10_loop_label_refusals is
  procedure walk is
    variable n : integer := 0;
  begin
    outer : for i in 1 to 2 loop
      inner : for j in 1 to 2 loop
        n := n + 1;
      end loop;
    end loop;
    for i in 1 to 2 loop
      inner : for j in 1 to 2 loop -- expect CSVHDL0014
      end loop;
    end loop;
  end procedure;
begin
  p1 : process
    variable v : integer := 0;
  begin
    l : for i in 1 to 2 loop
      l : for j in 1 to 2 loop -- expect CSVHDL0014
      end loop;
    end loop;
    m : for i in 1 to 2 loop
      for j in 1 to 2 loop
        m : while false loop -- expect CSVHDL0014
        end loop;
      end loop;
    end loop;
    for i in 1 to 2 loop
      v : v := i; -- expect CSVHDL0014
      i : for i in 1 to 2 loop
      end loop;
    end loop;
    wait;
  end process;

  p2 : process
  begin
    l : for i in 1 to 2 loop
      inner : for j in 1 to 2 loop
      end loop;
    end loop;
    wait;
  end process;

  g : for k in 1 to 2 generate
    p3 : process
    begin
      l : for i in 1 to 2 loop
        inner : loop
          exit;
        end loop;
      end loop;
      wait;
    end process;
  end generate;
end architecture;
