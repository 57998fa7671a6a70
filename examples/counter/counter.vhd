-- A counter of width bits with a synchronous reset and an enable; it wraps round.
entity counter is
    generic (width : positive := 4);
    port (clk, reset, enable : in bit;
          count : out natural range 0 to 2 ** width - 1);
end entity counter;

architecture rtl of counter is
    signal value : natural range 0 to 2 ** width - 1 := 0;
begin
    tick : process (clk)
    begin
        if clk'event and clk = '1' then
            if reset = '1' then
                value <= 0;
            elsif enable = '1' then
                value <= (value + 1) mod 2 ** width;
            end if;
        end if;
    end process tick;
    count <= value;
end architecture rtl;
