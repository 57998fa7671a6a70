-- A procedure that waits, itself or through a procedure it calls, is not called from a
-- function nor from a process with a sensitivity list (LRM 93 8.1, 9.2); a process without
-- one, a procedure and a concurrent procedure call may call it.
entity lrm08_waiting_call_refusals is
end entity;

architecture test of lrm08_waiting_call_refusals is
  signal s : bit;

  procedure pause is
  begin
    wait for 1 ns;
  end procedure;

  procedure pause_twice is
  begin
    pause;
    pause;
  end procedure;

  procedure no_wait (n : inout integer) is
  begin
    n := n + 1;
  end procedure;

  function waits return integer is
  begin
    pause; -- expect CSVHDL0298
    return 1;
  end function;

  function waits_deeper return integer is
    variable n : integer := 0;
  begin
    no_wait(n);
    pause_twice; -- expect CSVHDL0298
    return n;
  end function;
begin
  sensitive : process (s)
    variable n : integer := 0;
  begin
    no_wait(n);
    pause; -- expect CSVHDL0299
    if s = '1' then
      pause_twice; -- expect CSVHDL0299
    end if;
  end process;

  free : process
  begin
    pause_twice;
    s <= not s;
  end process;

  pause_twice;
end architecture;
