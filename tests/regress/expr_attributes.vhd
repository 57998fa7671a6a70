-- Predefined attributes of types, arrays and signals.
entity expr_attributes is
end expr_attributes;

architecture a of expr_attributes is
  type level is (low, mid, high);
  signal s : bit_vector(7 downto 0);
  signal clk : bit;
begin
  process (clk)
    variable n : integer;
    variable l : level;
    variable t : time;
  begin
    n := s'length + s'left + s'right + s'high + s'low;
    l := level'succ(low);
    l := level'val(level'pos(high));
    n := level'pos(level'high);
    if clk'event and not clk'stable(1 ns) then
      t := clk'last_event;
    end if;
    for i in s'reverse_range loop
      null;
    end loop;
  end process;
end a;
