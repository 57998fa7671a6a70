-- An integer element moved to the next index, v(i + 1) := v(i): in insertion sorts over
-- ascending, descending and offset ranges, in a shift along a whole array, in a procedure's
-- INOUT array and on a variable of the process from a nested procedure. With which = 1 a move
-- writes past the array's high bound; with which = 2 the next index of INTEGER'HIGH
-- overflows (the element there is read first).
entity run_element_moves is
    generic (which : natural := 0);
end entity run_element_moves;

architecture a of run_element_moves is
    type int_array is array (integer range <>) of integer;
    subtype top_range is integer range integer'high - 2 to integer'high;
    type top_array is array (top_range) of integer;

    procedure insertion_sort(v : inout int_array) is
        variable key, j : integer;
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
    end procedure insertion_sort;

    function sorted(v : int_array) return boolean is
    begin
        for i in v'low to v'high - 1 loop
            if v(i) > v(i + 1) then
                return false;
            end if;
        end loop;
        return true;
    end function sorted;
begin
    process
        variable up : int_array(1 to 40);
        variable down : int_array(30 downto -9);
        variable offset : int_array(-5 to 4);
        variable shifted : int_array(0 to 7) := (1, 2, 3, 4, 5, 6, 7, 8);
        variable seed : integer := 7;
        variable total_before : integer;
        variable top : top_array := (1, 2, 3);
        variable k : integer;

        procedure shift_outer(n : natural) is
        begin
            for i in shifted'high - 1 downto shifted'low + n loop
                shifted(i + 1) := shifted(i);
            end loop;
        end procedure shift_outer;
    begin
        for i in up'range loop
            seed := (seed * 1103 + 12345) mod 4096;
            up(i) := seed - 2000;
        end loop;
        insertion_sort(up);
        assert sorted(up) report "ascending" severity failure;

        for i in down'range loop
            seed := (seed * 1103 + 12345) mod 4096;
            down(i) := seed;
        end loop;
        total_before := 0;
        for i in down'range loop
            total_before := total_before + down(i);
        end loop;
        -- A descending array: v'low + 1 to v'high is -8 to 30, and v(j + 1) is the element to
        -- the left of v(j).
        insertion_sort(down);
        for i in down'low to down'high - 1 loop
            assert down(i) <= down(i + 1) report "descending" severity failure;
        end loop;
        k := 0;
        for i in down'range loop
            k := k + down(i);
        end loop;
        assert k = total_before report "descending: elements lost" severity failure;

        offset := (9, -3, 7, 7, 0, -20, 5, 1, 1, 2);
        insertion_sort(offset);
        assert offset = (-20, -3, 0, 1, 1, 2, 5, 7, 7, 9) report "offset" severity failure;

        for i in shifted'high - 1 downto shifted'low loop
            shifted(i + 1) := shifted(i);
        end loop;
        assert shifted = (1, 1, 2, 3, 4, 5, 6, 7) report "shift" severity failure;
        shift_outer(3);
        assert shifted = (1, 1, 2, 3, 3, 4, 5, 6) report "shift from a procedure" severity failure;

        top(top_range'low + 1) := top(top_range'low);
        assert top = (1, 1, 3) report "top" severity failure;

        if which = 1 then
            k := up'high;
            up(k + 1) := up(k);
        elsif which = 2 then
            k := integer'high;
            top(k + 1) := top(k);
        end if;
        report "run_element_moves passed";
        wait;
    end process;
end architecture a;
