-- A two-process state machine.
entity design_fsm is
  port (clk, rst, go : in bit; busy : out bit);
end design_fsm;

architecture rtl of design_fsm is
  type state_type is (idle, start, work, finish);
  signal state, next_state : state_type;
begin
  registers : process (clk, rst)
  begin
    if rst = '1' then
      state <= idle;
    elsif clk'event and clk = '1' then
      state <= next_state;
    end if;
  end process;

  transitions : process (state, go)
  begin
    next_state <= state;
    busy <= '1';
    case state is
      when idle =>
        busy <= '0';
        if go = '1' then
          next_state <= start;
        end if;
      when start => next_state <= work;
      when work => next_state <= finish;
      when finish => next_state <= idle;
    end case;
  end process;
end rtl;
