-- A pulse rejection limit greater than the first delay of its waveform is an error (LRM 93
-- 8.4), also when that delay is zero, written as AFTER 0 ns or left out. The generic which
-- picks one such assignment: sequential without AFTER, sequential with AFTER 0 ns, a limit
-- above a positive delay, a limit held in a variable, a conditional concurrent assignment
-- without AFTER and with AFTER 0 ns, and a selected one. Each must stop the run there; which
-- = 0 takes only limits that the first delay allows, zero limits on zero delays among them.
entity lrm08_reject_limit_errors is
    generic (which : integer := 0);
end entity lrm08_reject_limit_errors;

architecture a of lrm08_reject_limit_errors is
    signal s, c1, c2, c3 : integer := 0;
begin
    c1 <= reject 1 ns inertial 1 when which = 5 else 2 after 1 ns;
    c2 <= reject 1 ns inertial 1 after 0 ns when which = 6 else 2 after 1 ns;
    with which = 7 select
        c3 <= reject 1 ns inertial 1 when true, 2 after 1 ns when false;

    process
        variable limit : time := 0 ns;
    begin
        s <= reject 0 ns inertial 1;
        wait for 1 ns;
        s <= reject 0 ns inertial 2 after 0 ns;
        s <= reject limit inertial 3;
        wait for 1 ns;
        s <= reject 2 ns inertial 4 after 2 ns;
        wait for 3 ns;
        assert s = 4 and c1 = 2 and c2 = 2 and c3 = 2
            report "values of the allowed limits" severity failure;
        limit := 1 ns;
        if which = 1 then
            s <= reject 1 ns inertial 5;
        elsif which = 2 then
            s <= reject 1 ns inertial 5 after 0 ns;
        elsif which = 3 then
            s <= reject 3 ns inertial 5 after 2 ns;
        elsif which = 4 then
            s <= reject limit inertial 5;
        end if;
        report "lrm08_reject_limit_errors passed";
        wait;
    end process;
end architecture a;
