-- Arguments and variables of a subtype whose range is declared elsewhere (NATURAL, POSITIVE,
-- a package's subtype), checked where the value is taken. The generic which picks one value
-- outside its subtype: an argument of a recursive call some levels down, a POSITIVE argument
-- of a recursive call, a variable of a process, an argument of a package subtype inside a
-- recursion. Each must stop the run at its check; which = 0 takes every value inside.
package run_argument_range_errors_pkg is
    subtype small is integer range 0 to 3;
end package run_argument_range_errors_pkg;

use work.run_argument_range_errors_pkg.all;

entity run_argument_range_errors is
    generic (which : integer := 0);
end entity run_argument_range_errors;

architecture a of run_argument_range_errors is
    -- The sum of n, n - 1, ... down to stop; with stop below 0 the call with -1 fails.
    function down(n : natural; stop : integer) return natural is
    begin
        if n = stop then
            return 0;
        end if;
        return down(n - 1, stop) + n;
    end function down;

    function count(n : positive; stop : integer) return positive is
    begin
        if n = stop then
            return 1;
        end if;
        return count(n - 1, stop) + 1;
    end function count;

    function climb(s : small; top : integer) return small is
    begin
        if s = top then
            return s;
        end if;
        return climb(s + 1, top);
    end function climb;
begin
    process
        variable v : natural := 2;
        variable total : integer := 0;
    begin
        total := down(4, 0) + count(3, 1) + climb(0, 3);
        assert total = 10 + 3 + 3 report "values inside" severity failure;
        if which = 1 then
            total := down(3, -5);
        elsif which = 2 then
            total := count(4, -1);
        elsif which = 3 then
            v := v - 3;
        elsif which = 4 then
            total := climb(1, 7);
        end if;
        report "run_argument_range_errors passed";
        wait;
    end process;
end architecture a;
