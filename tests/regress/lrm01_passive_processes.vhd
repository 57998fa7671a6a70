-- The processes of an entity's statement part are passive (LRM 93 1.1.3, 9.2): they read
-- signals, assign variables and call procedures, but assign no signal themselves, and
-- call no procedure that assigns one, directly or through a procedure it calls. A
-- concurrent procedure call there is such a process too.
entity lrm01_passive_processes is
  port (clk : in bit; q : out bit; b : buffer bit);

  procedure count_edges (signal t : in bit; variable n : inout natural) is
  begin
    if t = '1' then
      n := n + 1;
    end if;
  end procedure;

  procedure check_level (signal t : in bit) is
    variable n : natural := 0;
  begin
    count_edges(t, n);
    assert n < 2;
  end procedure;

  procedure drive (signal t : out bit);

  procedure drive (signal t : out bit) is
  begin
    t <= '0';
  end procedure;

  procedure drive_through (signal t : out bit) is
  begin
    drive(t);
  end procedure;
begin
  watch : process (clk)
    variable count : natural := 0;
  begin
    count := count + 1;
    count_edges(clk, count);
    check_level(clk);
    assert count < 100 report "too many edges" severity note;
  end process;

  check_level(clk);

  bad : process
  begin
    q <= '1'; -- expect CSVHDL0291
    if clk = '1' then
      b <= '0' after 1 ns; -- expect CSVHDL0291
    end if;
    wait on clk;
  end process;

  calls : process
    procedure local_drive is
    begin
      q <= '1';
    end procedure;
  begin
    drive(q); -- expect CSVHDL0292
    drive_through(q); -- expect CSVHDL0292
    local_drive; -- expect CSVHDL0292
    wait;
  end process;

  drive(q); -- expect CSVHDL0292
end entity;
