-- Elements of array signals that take their values from output ports of instances, so that
-- each element is collapsed into its port: the arrays' own events. One array nothing watches
-- as a whole; one wakes a process sensitive to the whole array and is read through 'EVENT,
-- 'ACTIVE and 'LAST_EVENT; one is handed to a procedure as a signal parameter that waits on it;
-- one is watched through its 'STABLE signal. Every watcher must see one event of its array in
-- each delta an element of it changes, as the element values and counts below say.
entity run_collapsed_element_source is
    generic (first : integer);
    port (clk : in bit; y : out integer := 0);
end entity run_collapsed_element_source;

architecture rtl of run_collapsed_element_source is
begin
    process (clk)
        variable count : integer := 0;
    begin
        if clk = '1' then
            count := count + 1;
            y <= first + count;
        end if;
    end process;
end architecture rtl;

use work.all;

entity run_collapsed_element_events is
end entity run_collapsed_element_events;

architecture a of run_collapsed_element_events is
    component run_collapsed_element_source is
        generic (first : integer);
        port (clk : in bit; y : out integer := 0);
    end component run_collapsed_element_source;
    type ints is array (0 to 1) of integer;
    signal clk : bit := '0';
    signal quiet, watched, passed, stable_watched : ints := (others => 0);
    signal watched_events, passed_events, stable_events : integer := 0;
    constant cycles : integer := 5;

    procedure count_events(signal s : in ints; signal total : out integer) is
        variable n : integer := 0;
    begin
        loop
            wait on s;
            assert s'event report "parameter without event" severity failure;
            n := n + 1;
            total <= n;
        end loop;
    end procedure count_events;
begin
    clk <= not clk after 5 ns when now < cycles * 10 ns;

    cells : for i in 0 to 1 generate
        q : run_collapsed_element_source generic map (first => 10 * i)
            port map (clk => clk, y => quiet(i));
        w : run_collapsed_element_source generic map (first => 10 * i)
            port map (clk => clk, y => watched(i));
        p : run_collapsed_element_source generic map (first => 10 * i)
            port map (clk => clk, y => passed(i));
        s : run_collapsed_element_source generic map (first => 10 * i)
            port map (clk => clk, y => stable_watched(i));
    end generate cells;

    watcher : process (watched)
        variable n : integer := 0;
    begin
        if now > 0 ns then
            assert watched'event and watched'active and watched'last_event = 0 ns
                report "whole array without event" severity failure;
            n := n + 1;
            watched_events <= n;
        end if;
    end process watcher;

    count_events(passed, passed_events);

    stable : process (stable_watched'stable)
        variable n : integer := 0;
    begin
        if not stable_watched'stable then
            n := n + 1;
            stable_events <= n;
        end if;
    end process stable;

    check : process
    begin
        wait for cycles * 10 ns + 1 ns;
        for i in ints'range loop
            assert quiet(i) = 10 * i + cycles and watched(i) = quiet(i) and passed(i) = quiet(i)
                and stable_watched(i) = quiet(i)
                report "element " & integer'image(i) & " = " & integer'image(quiet(i))
                severity failure;
        end loop;
        assert watched_events = cycles and passed_events = cycles and stable_events = cycles
            report "events " & integer'image(watched_events) & ", "
                & integer'image(passed_events) & ", " & integer'image(stable_events)
            severity failure;
        report "run_collapsed_element_events passed";
        wait;
    end process check;
end architecture a;
