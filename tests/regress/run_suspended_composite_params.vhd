-- Processes whose run ends while they wait inside procedures that hold composites: an array
-- signal parameter (a concurrent procedure call), a record signal parameter with a local
-- array variable, an array constant parameter handed on by an outer procedure to the inner
-- one that waits, two processes waiting in one procedure at once, and a recursion waiting at
-- its deepest level with an array variable at every level. Each waiting procedure counts
-- the events it sees and what it read; the checks run before the end, and the run ends with
-- every waiter still inside its procedure.
entity run_suspended_composite_params is
end entity run_suspended_composite_params;

architecture a of run_suspended_composite_params is
    type int_array is array (0 to 2) of integer;
    type pair is record
        low, high : integer;
    end record pair;
    signal values : int_array := (others => 0);
    signal bounds : pair := (0, 0);
    signal array_events, second_events, record_events : integer := 0;
    signal inner_events, deepest_events : integer := 0;
    signal first_sum, second_sum, record_sum, kept_sum, level_sum : integer := 0;

    procedure watch_array(signal s : in int_array; signal count, sum : out integer) is
        variable n : integer := 0;
    begin
        loop
            wait on s;
            n := n + 1;
            count <= n;
            sum <= s(0) + s(1) + s(2);
        end loop;
    end procedure watch_array;

    procedure watch_record(signal r : in pair; signal count, sum : out integer) is
        variable seen : int_array := (others => 0);
        variable n : integer := 0;
    begin
        loop
            wait on r;
            seen(n mod 3) := r.high - r.low;
            n := n + 1;
            count <= n;
            sum <= seen(0) + seen(1) + seen(2);
        end loop;
    end procedure watch_record;

    procedure hold_and_wait(constant kept : in int_array; signal s : in int_array;
                            signal count, sum : out integer) is
        variable n : integer := 0;
    begin
        loop
            wait on s;
            n := n + 1;
            count <= n;
            sum <= kept(1) + s(0);
        end loop;
    end procedure hold_and_wait;

    procedure outer(constant kept : in int_array; signal s : in int_array;
                    signal count, sum : out integer) is
        variable copy : int_array := kept;
    begin
        copy(1) := copy(1) * 10;
        hold_and_wait(copy, s, count, sum);
    end procedure outer;

    procedure descend(signal s : in int_array; depth : natural;
                      signal count, sum : out integer) is
        variable level : int_array := (depth, depth * 2, depth * 3);
        variable n : integer := 0;
    begin
        if depth > 0 then
            descend(s, depth - 1, count, sum);
        end if;
        loop
            wait on s;
            n := n + 1;
            count <= n;
            sum <= level(0) + s(2);
        end loop;
    end procedure descend;
begin
    watch_array(values, array_events, first_sum);

    second : process
    begin
        watch_array(values, second_events, second_sum);
    end process second;

    watch_record(bounds, record_events, record_sum);

    outer((1, 2, 3), values, inner_events, kept_sum);

    descend(values, 3, deepest_events, level_sum);

    stimulus : process
    begin
        values <= (1, 2, 3);
        bounds <= (2, 7);
        wait for 1 ns;
        values <= (10, 20, 30);
        bounds <= (1, 10);
        wait for 1 ns;
        values <= (10, 20, 30); -- a transaction without event
        wait for 1 ns;
        values <= (4, 5, 6);
        wait for 1 ns;
        assert array_events = 3 and second_events = 3 and first_sum = 15 and second_sum = 15
            report "array parameter: " & integer'image(array_events) & " events, sums "
                & integer'image(first_sum) & ", " & integer'image(second_sum)
            severity failure;
        assert record_events = 2 and record_sum = 14
            report "record parameter: " & integer'image(record_events) & " events, sum "
                & integer'image(record_sum)
            severity failure;
        assert inner_events = 3 and kept_sum = 24
            report "nested procedures: " & integer'image(inner_events) & " events"
            severity failure;
        assert deepest_events = 3 and level_sum = 6
            report "recursion: " & integer'image(deepest_events) & " events, sum "
                & integer'image(level_sum)
            severity failure;
        report "run_suspended_composite_params passed";
        wait;
    end process stimulus;
end architecture a;
