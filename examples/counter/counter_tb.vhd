-- The counter's testbench: a 10 ns clock, reset for two cycles, counting for twenty cycles
-- with a pause of three; it checks the count after each rising edge and reports the end.
entity tb is
end entity tb;

architecture test of tb is
    signal clk, reset, enable : bit := '0';
    signal count : natural range 0 to 15;
    signal done : boolean := false;
begin
    dut : entity work.counter(rtl)
        generic map (width => 4)
        port map (clk => clk, reset => reset, enable => enable, count => count);

    clk <= not clk after 5 ns when not done;

    stimulus : process
        variable expected : natural := 0;
    begin
        reset <= '1';
        wait until clk = '1';
        wait until clk = '1';
        reset <= '0';
        enable <= '1';
        for cycle in 1 to 20 loop
            if cycle >= 8 and cycle <= 10 then
                enable <= '0';
            else
                enable <= '1';
                expected := (expected + 1) mod 16;
            end if;
            wait until clk = '1';
            wait for 1 ns;
            assert count = expected
                report "count " & integer'image(count) & ", expected " & integer'image(expected)
                severity failure;
        end loop;
        report "counter test passed: count " & integer'image(count);
        done <= true;
        wait;
    end process stimulus;
end architecture test;
