-- Frames of functions and procedures that call themselves: each level sees the arguments its
-- caller computed (parameters passed on swapped, temporaries, slices), its own constants,
-- variables and arrays, and its caller's values are intact after it returns, also past
-- the number of blocks a subprogram keeps between calls (recursions of depth 40 and 70,
-- one after the other, and shallow ones between them). Mutual recursion takes the other
-- path of a call.
entity run_recursive_frames is
end entity run_recursive_frames;

architecture a of run_recursive_frames is
    type int_array is array (natural range <>) of integer;

    -- The parameters passed on in the other order: each level must read its caller's
    -- values, not those of the level it has just started filling in.
    function swapped(a, b : integer; n : natural) return integer is
    begin
        if n = 0 then
            return a * 1000 + b;
        end if;
        return swapped(b, a + n, n - 1);
    end function swapped;

    -- A constant and a variable of each level, computed from its parameter, checked after
    -- the inner levels returned; the temporary n mod 3 is computed before the call.
    function levels(n : natural) return integer is
        constant here : integer := n * 3 + 1;
        variable mine : integer := n * n;
        variable below : integer;
    begin
        if n = 0 then
            return 1;
        end if;
        below := (n mod 3) + levels(n - 1);
        assert here = n * 3 + 1 and mine = n * n report "levels: own values lost" severity failure;
        mine := mine + 1;
        return (below + here + mine) mod 100003;
    end function levels;

    -- An array variable of each level, filled from its parameter, read after the inner
    -- levels wrote theirs.
    function own_array(n : natural) return integer is
        variable v : int_array(0 to 3);
        variable inner : integer := 0;
    begin
        for i in v'range loop
            v(i) := n * 10 + i;
        end loop;
        if n > 0 then
            inner := own_array(n - 1);
        end if;
        return (inner * 7 + v(0) + v(1) + v(2) + v(3)) mod 100003;
    end function own_array;

    -- An unconstrained array argument made by slicing at every level.
    function total(v : int_array) return integer is
    begin
        if v'length = 0 then
            return 0;
        end if;
        return v(v'low) + total(v(v'low + 1 to v'high));
    end function total;

    -- Results through INOUT and OUT parameters at every level.
    procedure steps(n : natural; acc : inout integer; count : out natural) is
        variable inner : natural;
    begin
        acc := (acc * 2 + n) mod 1000003;
        if n = 0 then
            count := 1;
            return;
        end if;
        steps(n - 1, acc, inner);
        count := inner + 1;
    end procedure steps;

    function is_even(n : natural) return boolean;

    function is_odd(n : natural) return boolean is
    begin
        if n = 0 then
            return false;
        end if;
        return is_even(n - 1);
    end function is_odd;

    function is_even(n : natural) return boolean is
    begin
        if n = 0 then
            return true;
        end if;
        return is_odd(n - 1);
    end function is_even;

    -- The reference results, by loops.
    function swapped_loop(a0, b0 : integer; n0 : natural) return integer is
        variable a : integer := a0;
        variable b : integer := b0;
        variable t : integer;
    begin
        for n in n0 downto 1 loop
            t := a;
            a := b;
            b := t + n;
        end loop;
        return a * 1000 + b;
    end function swapped_loop;

    function levels_loop(n0 : natural) return integer is
        variable r : integer := 1;
    begin
        for n in 1 to n0 loop
            r := ((n mod 3) + r + n * 3 + 1 + n * n + 1) mod 100003;
        end loop;
        return r;
    end function levels_loop;

    function own_array_loop(n0 : natural) return integer is
        variable r : integer := 0;
    begin
        for n in 0 to n0 loop
            r := (r * 7 + n * 40 + 6) mod 100003;
        end loop;
        return r;
    end function own_array_loop;
begin
    process
        variable data : int_array(1 to 50);
        variable acc : integer;
        variable count : natural;
        variable expected : integer;
    begin
        for depth in 0 to 70 loop
            assert swapped(1, 2, depth) = swapped_loop(1, 2, depth)
                report "swapped " & integer'image(depth) severity failure;
        end loop;
        for round in 1 to 2 loop
            for depth in 0 to 6 loop
                assert levels(depth) = levels_loop(depth)
                    report "levels " & integer'image(depth) severity failure;
            end loop;
            assert levels(40) = levels_loop(40) report "levels 40" severity failure;
            assert levels(70) = levels_loop(70) report "levels 70" severity failure;
            assert levels(3) = levels_loop(3) report "levels 3 after" severity failure;
            assert own_array(40) = own_array_loop(40) report "own_array 40" severity failure;
            assert own_array(5) = own_array_loop(5) report "own_array 5" severity failure;
        end loop;
        for i in data'range loop
            data(i) := i * i - 7;
        end loop;
        expected := 0;
        for i in data'range loop
            expected := expected + data(i);
        end loop;
        assert total(data) = expected report "total" severity failure;
        assert total(data(10 to 45)) = total(data(10 to 20)) + total(data(21 to 45))
            report "total of slices" severity failure;
        for depth in 0 to 40 loop
            acc := depth + 5;
            steps(depth, acc, count);
            expected := depth + 5;
            for n in depth downto 0 loop
                expected := (expected * 2 + n) mod 1000003;
            end loop;
            assert acc = expected and count = depth + 1
                report "steps " & integer'image(depth) severity failure;
        end loop;
        assert is_even(40) and not is_odd(40) and is_odd(71) and not is_even(71)
            report "mutual" severity failure;
        report "run_recursive_frames passed";
        wait;
    end process;
end architecture a;
