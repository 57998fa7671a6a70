-- Port chains that the simulator collapses into one signal: an output port of a source
-- instance, through signals of the levels above that no code reads, into input ports of
-- several reader instances. Integer, time and real values; the readers see each new
-- value, its 'LAST_VALUE, 'EVENT and 'LAST_EVENT in the delta it arrives, a reader on a
-- signal that code also reads directly as well, and every reader of a net alike. The
-- subtypes start at 0, as the values do.
package run_collapsed_port_types is
    subtype count_t is integer range 0 to 1000;
    subtype delay_t is time range 0 ns to 1 ms;
    subtype level_t is real range 0.0 to 1000.0;
end package run_collapsed_port_types;

use work.run_collapsed_port_types.all;
entity run_collapsed_port_source is
    generic (step : integer);
    port (clk : in bit; n : out count_t := 0; t : out delay_t := 0 ns; r : out level_t := 0.0);
end entity run_collapsed_port_source;

architecture rtl of run_collapsed_port_source is
begin
    process (clk)
        variable count : integer := 0;
    begin
        if clk = '1' then
            count := count + step;
            n <= count;
            t <= count * 1 ns;
            r <= real(count) / 4.0;
        end if;
    end process;
end architecture rtl;

-- Sits between the source and the top: its ports only pass the values on.
use work.run_collapsed_port_types.all;

entity run_collapsed_port_middle is
    generic (step : integer);
    port (clk : in bit; n : out count_t; t : out delay_t; r : out level_t);
end entity run_collapsed_port_middle;

use work.all;

architecture rtl of run_collapsed_port_middle is
    component run_collapsed_port_source is
        generic (step : integer);
        port (clk : in bit; n : out count_t := 0; t : out delay_t := 0 ns; r : out level_t := 0.0);
    end component run_collapsed_port_source;
begin
    src : run_collapsed_port_source generic map (step => step)
        port map (clk => clk, n => n, t => t, r => r);
end architecture rtl;

-- Checks each new value against the one before it, which it keeps itself.
use work.run_collapsed_port_types.all;

entity run_collapsed_port_reader is
    generic (step : integer);
    port (clk : in bit; n : in count_t; t : in delay_t; r : in level_t;
          seen : out integer := 0);
end entity run_collapsed_port_reader;

architecture rtl of run_collapsed_port_reader is
begin
    process (n)
        variable before : count_t := 0;
        variable count : integer := 0;
    begin
        if n /= 0 then
            assert n'event and n = before + step and n'last_value = before
                report "n " & integer'image(n) & " after " & integer'image(before)
                severity failure;
            assert n'last_event = 0 ns and t = n * 1 ns and r = real(n) / 4.0
                report "t or r behind n " & integer'image(n) severity failure;
            assert t'last_value = before * 1 ns and r'last_value = real(before) / 4.0
                report "last values of t, r at n " & integer'image(n) severity failure;
            count := count + 1;
            seen <= count;
        end if;
        before := n;
    end process;

    process (clk)
    begin
        -- The clock's edge is one delta before the values: they still hold the last ones.
        if clk = '1' and clk'event and clk'last_value = '0' then
            assert n mod step = 0 report "n between values" severity failure;
        end if;
    end process;
end architecture rtl;

use work.run_collapsed_port_types.all;

entity run_collapsed_port_values is
end entity run_collapsed_port_values;

use work.all;

architecture a of run_collapsed_port_values is
    component run_collapsed_port_middle is
        generic (step : integer);
        port (clk : in bit; n : out count_t; t : out delay_t; r : out level_t);
    end component run_collapsed_port_middle;
    component run_collapsed_port_reader is
        generic (step : integer);
        port (clk : in bit; n : in count_t; t : in delay_t; r : in level_t;
          seen : out integer := 0);
    end component run_collapsed_port_reader;
    type counts is array (0 to 3) of integer;
    signal clk : bit := '0';
    -- Only ports read these three.
    signal n3 : count_t := 0;
    signal t3 : delay_t := 0 ns;
    signal r3 : level_t := 0.0;
    -- The checker reads these as well.
    signal n5 : count_t := 0;
    signal t5 : delay_t := 0 ns;
    signal r5 : level_t := 0.0;
    signal seen : counts;
    constant cycles : integer := 6;
begin
    clk <= not clk after 5 ns when now < cycles * 10 ns;

    m3 : run_collapsed_port_middle generic map (step => 3)
        port map (clk => clk, n => n3, t => t3, r => r3);
    m5 : run_collapsed_port_middle generic map (step => 5)
        port map (clk => clk, n => n5, t => t5, r => r5);

    r3a : run_collapsed_port_reader generic map (step => 3)
        port map (clk => clk, n => n3, t => t3, r => r3, seen => seen(0));
    r3b : run_collapsed_port_reader generic map (step => 3)
        port map (clk => clk, n => n3, t => t3, r => r3, seen => seen(1));
    r5a : run_collapsed_port_reader generic map (step => 5)
        port map (clk => clk, n => n5, t => t5, r => r5, seen => seen(2));
    r5b : run_collapsed_port_reader generic map (step => 5)
        port map (clk => clk, n => n5, t => t5, r => r5, seen => seen(3));

    check : process
    begin
        wait for cycles * 10 ns + 1 ns;
        for i in seen'range loop
            assert seen(i) = cycles report "reader " & integer'image(i) & " saw "
                & integer'image(seen(i)) & " values" severity failure;
        end loop;
        assert n5 = 5 * cycles and t5 = 5 * cycles * 1 ns and r5 = real(5 * cycles) / 4.0
            report "n5 " & integer'image(n5) severity failure;
        report "run_collapsed_port_values passed";
        wait;
    end process check;
end architecture a;
