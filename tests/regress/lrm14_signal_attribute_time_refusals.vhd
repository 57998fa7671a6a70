-- The argument of 'STABLE, 'QUIET and 'DELAYED is a static value of type TIME (LRM 93
-- 14.1): a value of another type is refused.
entity lrm14_signal_attribute_time_refusals is
end entity;

architecture test of lrm14_signal_attribute_time_refusals is
  signal s : bit;
  constant settle : time := 2 ns;
begin
  process
    variable b : boolean;
    variable d : bit;
  begin
    b := s'stable(settle) and s'quiet(1 ns) and s'stable;
    d := s'delayed(3 ns);
    b := s'stable(5); -- expect CSVHDL0114
    b := s'quiet(1.0); -- expect CSVHDL0114
    d := s'delayed('1'); -- expect CSVHDL0114
    wait;
  end process;
end architecture;
