-- Results of functions that call themselves, copied back into the caller: an integer, a
-- real and a time (two slots), a Boolean, a result assigned straight into a variable of
-- the function, and one into a variable of an enclosing function from a nested function.
entity run_recursive_results is
end entity run_recursive_results;

architecture a of run_recursive_results is
    function count_down(n : natural) return natural is
    begin
        if n = 0 then
            return 0;
        end if;
        return count_down(n - 1) + n;
    end function count_down;

    function halve(x : real; times : natural) return real is
    begin
        if times = 0 then
            return x;
        end if;
        return halve(x / 2.0, times - 1);
    end function halve;

    function delays(n : natural) return time is
    begin
        if n = 0 then
            return 1 ns;
        end if;
        return delays(n - 1) * 2 + 1 ps;
    end function delays;

    function odd(n : natural) return boolean is
    begin
        if n = 0 then
            return false;
        end if;
        return not odd(n - 1);
    end function odd;

    function into_variable(n : natural) return integer is
        variable below : integer;
    begin
        if n = 0 then
            return 7;
        end if;
        below := into_variable(n - 1);
        return below * 3;
    end function into_variable;

    impure function enclosing(n : natural) return integer is
        variable outer_result : integer := 0;
        impure function depth(k : natural) return integer is
        begin
            if k = 0 then
                return 100;
            end if;
            outer_result := depth(k - 1);
            return outer_result + k;
        end function depth;
        variable last : integer;
    begin
        last := depth(n);
        return last * 1000 + outer_result;
    end function enclosing;
begin
    process
    begin
        assert count_down(20) = 210 report "integer" severity error;
        assert halve(96.0, 5) = 3.0 report "real" severity error;
        assert delays(3) = 8 ns + 7 ps report "time" severity error;
        assert odd(7) and not odd(10) report "boolean" severity error;
        assert into_variable(4) = 567 report "variable" severity error;
        assert enclosing(3) = 106 * 1000 + 103 report "enclosing" severity error;
        report "run_recursive_results passed";
        wait;
    end process;
end architecture a;
