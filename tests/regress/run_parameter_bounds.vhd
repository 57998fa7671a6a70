-- Range attributes of array parameters of unconstrained types, read where they are read
-- again and again (loop conditions, bodies) and after the parameter is assigned: an IN
-- parameter of a descending slice, an INOUT parameter assigned a value of other bounds
-- (which keeps its own), an OUT parameter's attributes before its first write, a
-- recursive call on a half of its parameter (each activation reads its own bounds), a
-- nested subprogram reading its parent's parameter, a second dimension, and an attribute
-- that only an untaken branch reads.
entity run_parameter_bounds is
end entity run_parameter_bounds;

architecture a of run_parameter_bounds is
    type int_array is array (integer range <>) of integer;
    type grid is array (integer range <>, integer range <>) of integer;

    -- The bounds seen from a WHILE condition and from the loop body, as one number.
    function walk(v : int_array) return integer is
        variable i : integer;
        variable seen : integer := 0;
    begin
        i := v'left;
        while i /= v'right loop
            seen := seen + v'low * 1000 + v'high * 10 + v'length;
            if v'ascending then
                i := i + 1;
            else
                i := i - 1;
            end if;
        end loop;
        return seen;
    end function walk;

    procedure refill(v : inout int_array; total : out integer) is
        constant other : int_array(100 to 103) := (1, 2, 3, 4);
        variable sum : integer := 0;
    begin
        for k in 1 to 2 loop
            v := other;
            for i in v'low to v'high loop
                sum := sum + i + v(i);
            end loop;
        end loop;
        total := sum + v'left * 10000 + v'right * 100;
    end procedure refill;

    procedure fill(v : out int_array) is
        variable i : integer;
    begin
        i := v'low;
        while i <= v'high loop
            v(i) := i * v'length;
            i := i + 1;
        end loop;
    end procedure fill;

    -- The sum of the elements by halving: every activation reads its own parameter's bounds.
    function halves(v : int_array) return integer is
        constant half : integer := (v'length - 1) / 2;
    begin
        if v'length = 1 then
            return v(v'left);
        end if;
        if v'ascending then
            return halves(v(v'low to v'low + half)) + halves(v(v'low + half + 1 to v'high));
        end if;
        return halves(v(v'high downto v'high - half)) + halves(v(v'high - half - 1 downto v'low));
    end function halves;

    function outer(v : int_array) return integer is
        function inner(k : integer) return integer is
        begin
            return v'high * k + v'low;
        end function inner;
        variable sum : integer := 0;
    begin
        for k in 1 to 3 loop
            sum := sum + inner(k) + v'length;
        end loop;
        return sum;
    end function outer;

    function columns(g : grid) return integer is
        variable count : integer := 0;
        variable j : integer;
    begin
        for i in g'range(1) loop
            j := g'low(2);
            while j <= g'high(2) loop
                count := count + g(i, j);
                j := j + 1;
            end loop;
        end loop;
        return count * 100 + g'length(2) * 10 + g'length(1);
    end function columns;

    function only_if(v : int_array; use_bounds : boolean) return integer is
    begin
        if use_bounds then
            return v'high - v'low;
        end if;
        return -1;
    end function only_if;
begin
    process
        variable down : int_array(9 downto 5) := (others => 0);
        variable up : int_array(-2 to 1) := (10, 20, 30, 40);
        variable four : int_array(0 to 3) := (others => 0);
        variable total : integer;
        variable g : grid(1 to 2, 3 to 5) := ((1, 2, 3), (4, 5, 6));
    begin
        assert walk(down) = 4 * (5000 + 90 + 5) report "descending walk" severity error;
        assert walk(up(-1 to 1)) = 2 * (-1000 + 10 + 3) report "slice walk" severity error;
        assert walk(down(7 downto 7)) = 0 report "single walk" severity error;
        refill(four, total);
        assert four = (1, 2, 3, 4) report "refill value" severity error;
        assert total = 2 * (0 + 1 + 2 + 3 + 10) + 0 * 10000 + 3 * 100
            report "refill bounds" severity error;
        fill(down);
        assert down = (45, 40, 35, 30, 25) report "fill" severity error;
        fill(up(0 to 1));
        assert up = (10, 20, 0, 2) report "fill slice" severity error;
        assert halves(down) = 175 report "halves" severity error;
        assert halves(up) = 32 report "halves up" severity error;
        assert outer(up(-1 to 0)) = (0 - 1) + (0 * 2 - 1) + (0 * 3 - 1) + 3 * 2
            report "outer" severity error;
        assert columns(g) = 21 * 100 + 3 * 10 + 2 report "columns" severity error;
        assert only_if(up, true) = 3 and only_if(up, false) = -1
            report "only_if" severity error;
        report "run_parameter_bounds passed";
        wait;
    end process;
end architecture a;
