-- Conditions that compare an element of an integer array with another value: each relational
-- operator with the element on either side, in IF and WHILE conditions, inside AND and OR
-- chains, negated, over ascending and descending arrays, with an element of the caller's
-- variable read from a nested procedure, and an insertion sort whose inner loop tests
-- v(j) > key. Every count is checked against its value worked out by hand.
entity run_element_branches is
end entity run_element_branches;

architecture a of run_element_branches is
    type int_array is array (natural range <>) of integer;

    -- How many elements of v each comparison with x holds for, element on the left: the six
    -- counts as one number, base 10, in the order =, /=, <, <=, >, >=.
    function left_counts(v : int_array; x : integer) return integer is
        variable eq, ne, lt, le, gt, ge : integer := 0;
    begin
        for i in v'range loop
            if v(i) = x then eq := eq + 1; end if;
            if v(i) /= x then ne := ne + 1; end if;
            if v(i) < x then lt := lt + 1; end if;
            if v(i) <= x then le := le + 1; end if;
            if v(i) > x then gt := gt + 1; end if;
            if v(i) >= x then ge := ge + 1; end if;
        end loop;
        return ((((eq * 10 + ne) * 10 + lt) * 10 + le) * 10 + gt) * 10 + ge;
    end function left_counts;

    -- The same with the element on the right.
    function right_counts(v : int_array; x : integer) return integer is
        variable eq, ne, lt, le, gt, ge : integer := 0;
    begin
        for i in v'range loop
            if x = v(i) then eq := eq + 1; end if;
            if x /= v(i) then ne := ne + 1; end if;
            if x < v(i) then lt := lt + 1; end if;
            if x <= v(i) then le := le + 1; end if;
            if x > v(i) then gt := gt + 1; end if;
            if x >= v(i) then ge := ge + 1; end if;
        end loop;
        return ((((eq * 10 + ne) * 10 + lt) * 10 + le) * 10 + gt) * 10 + ge;
    end function right_counts;

    -- Elements strictly between low and high, by an AND chain, an OR chain and a negation.
    function between(v : int_array; low, high : integer) return integer is
        variable by_and, by_or, by_not : integer := 0;
    begin
        for i in v'range loop
            if v(i) > low and high > v(i) then by_and := by_and + 1; end if;
            if v(i) <= low or high <= v(i) then null; else by_or := by_or + 1; end if;
            if not (v(i) <= low) and not (v(i) >= high) then by_not := by_not + 1; end if;
        end loop;
        return (by_and * 10 + by_or) * 10 + by_not;
    end function between;

    -- The index of the first element not below x, counting from the left, by a WHILE loop.
    function first_not_below(v : int_array; x : integer) return integer is
        variable i : integer := v'left;
        variable steps : integer := 0;
    begin
        while steps < v'length and v(i) < x loop
            steps := steps + 1;
            if v'ascending then i := i + 1; else i := i - 1; end if;
        end loop;
        return steps;
    end function first_not_below;

    procedure sort(v : inout int_array) is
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
    end procedure sort;
begin
    process
        variable up : int_array(1 to 6) := (4, -3, 7, 4, 0, 12);
        variable down : int_array(9 downto 4) := (4, -3, 7, 4, 0, 12);
        variable data : int_array(0 to 9) := (5, -2, 9, 5, 0, -7, 3, 11, -2, 8);
        variable hits : integer := 0;

        -- Reads the process's variable: its elements lie in another frame.
        procedure count_above(x : integer) is
        begin
            for i in data'range loop
                if data(i) > x then hits := hits + 1; end if;
                if x >= data(i) then hits := hits + 100; end if;
            end loop;
        end procedure count_above;
    begin
        -- 4, -3, 7, 4, 0, 12 against 4: = 2, /= 4, < 2, <= 4, > 2, >= 4.
        assert left_counts(up, 4) = 242424 report "left, ascending" severity error;
        assert left_counts(down, 4) = 242424 report "left, descending" severity error;
        -- 4 against the elements: 4 < 7, 12; 4 > -3, 0.
        assert right_counts(up, 4) = 242424 report "right, ascending" severity error;
        assert right_counts(down, 4) = 242424 report "right, descending" severity error;
        -- Against -3: = 1, /= 5, < 0, <= 1, > 5, >= 6.
        assert left_counts(up, -3) = 150156 report "left, lowest" severity error;
        assert right_counts(down, -3) = 155601 report "right, lowest" severity error;
        -- Between 0 and 7 (exclusive): 4 and 4.
        assert between(up, 0, 7) = 222 report "between, ascending" severity error;
        assert between(down, -4, 13) = 666 report "between, descending" severity error;
        assert first_not_below(up, 0) = 0 report "while, at once" severity error;
        assert first_not_below(up, 5) = 2 report "while, ascending" severity error;
        assert first_not_below(down, 13) = 6 report "while, to the end" severity error;
        count_above(4);
        -- Above 4: 5, 9, 5, 11, 8; at most 4: the other five.
        assert hits = 505 report "another frame" severity error;
        sort(data);
        assert data = (-7, -2, -2, 0, 3, 5, 5, 8, 9, 11) report "sort" severity error;
        sort(down);
        assert down = (12, 7, 4, 4, 0, -3) report "sort, descending" severity error;
        report "run_element_branches passed";
        wait;
    end process;
end architecture a;
