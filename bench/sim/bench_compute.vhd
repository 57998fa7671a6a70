-- Interpreter-bound: one process of integer loops, array element reads and writes, calls
-- and recursion. Each round fills an array from a linear congruential sequence, sorts it
-- with an insertion sort (a procedure with an INOUT array), folds it into a checksum and
-- adds the results of recursive functions. The checksum of `rounds` rounds must equal
-- `expected`, which bench/SimBench.py computes with the same arithmetic.
entity bench_compute is
    generic (rounds : natural := 100; expected : integer := 0);
end entity bench_compute;

architecture bench of bench_compute is
    constant size : natural := 64;
    type int_array is array (natural range <>) of integer;

    function fib(n : natural) return natural is
    begin
        if n < 2 then
            return n;
        end if;
        return fib(n - 1) + fib(n - 2);
    end function fib;

    function gcd(a, b : natural) return natural is
    begin
        if b = 0 then
            return a;
        end if;
        return gcd(b, a mod b);
    end function gcd;

    function mix(a, b : integer) return integer is
    begin
        return (a * 31 + b) mod 1000003;
    end function mix;

    procedure sort(v : inout int_array) is
        variable key : integer;
        variable j : integer;
    begin
        for i in v'low + 1 to v'high loop
            key := v(i);
            j := i - 1;
            while j >= v'low and v(j) > key loop
                v(j + 1) := v(j);
                j := j - 1;
            end loop;
            v(j + 1) := key;
        end loop;
    end procedure sort;
begin
    run : process
        variable data : int_array(0 to size - 1);
        variable seed : integer := 1;
        variable sum : integer := 0;
        variable k : integer;
    begin
        for round in 1 to rounds loop
            for i in data'range loop
                seed := (seed * 1103 + 12345) mod 65536;
                data(i) := seed;
            end loop;
            sort(data);
            for i in 1 to size - 1 loop
                assert data(i - 1) <= data(i) report "not sorted" severity failure;
                sum := mix(sum, data(i) - data(i - 1));
            end loop;
            k := 0;
            while k < 20 loop
                sum := (sum + gcd(k * 7 + round, 1001)) mod 1000003;
                k := k + 1;
            end loop;
            sum := (sum + fib(10 + round mod 4)) mod 1000003;
        end loop;
        assert sum = expected
            report "bench_compute failed: checksum " & integer'image(sum) severity failure;
        report "bench_compute passed";
        wait;
    end process run;
end architecture bench;
