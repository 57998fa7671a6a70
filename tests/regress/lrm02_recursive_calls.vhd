-- Recursive functions and procedures: each activation has its own parameters and
-- variables. A recursive procedure waits at every level (LRM 93 8.1: a wait inside a
-- procedure called from a process), while a second process runs the same procedure at
-- the same time, and an OUT parameter is copied back at every return.
entity lrm02_recursive_calls is
end entity lrm02_recursive_calls;

architecture test of lrm02_recursive_calls is
    signal clk : bit := '0';
    signal done_a, done_b : boolean := false;

    -- Binomial coefficients by Pascal's rule: two recursive calls in one expression.
    function choose(n, k : natural) return natural is
    begin
        if k = 0 or k = n then
            return 1;
        else
            return choose(n - 1, k - 1) + choose(n - 1, k);
        end if;
    end function choose;

    -- The sum of the digits, through an OUT parameter at every level.
    procedure digits(n : natural; sum : out natural) is
        variable rest : natural;
    begin
        if n = 0 then
            sum := 0;
            return;
        end if;
        digits(n / 10, rest);
        sum := rest + n mod 10;
    end procedure digits;

    -- Level n waits for a rising edge after its inner levels returned, then adds its own
    -- variable: the levels finish innermost first, one clock edge each.
    procedure climb(n : natural; signal c : in bit; acc : inout integer; order : inout integer) is
        variable mine : integer;
    begin
        mine := n * 10;
        if n > 0 then
            climb(n - 1, c, acc, order);
        end if;
        wait until c = '1';
        acc := acc + mine + n;
        order := order * 10 + n;
    end procedure climb;
begin
    clk <= not clk after 5 ns when now < 200 ns;

    a : process
        variable acc : integer := 0;
        variable order : integer := 0;
        variable sum : natural;
    begin
        assert choose(0, 0) = 1 and choose(10, 3) = 120 and choose(16, 8) = 12870
            report "choose" severity failure;
        digits(90817, sum);
        assert sum = 25 report "digits " & integer'image(sum) severity failure;
        climb(4, clk, acc, order);
        assert acc = 110 report "a acc " & integer'image(acc) severity failure;
        assert order = 1234 report "a order " & integer'image(order) severity failure;
        assert now = 45 ns report "a time" severity failure;
        done_a <= true;
        wait;
    end process a;

    b : process
        variable acc : integer := 0;
        variable order : integer := 0;
    begin
        wait for 12 ns;
        climb(2, clk, acc, order);
        assert acc = 33 report "b acc " & integer'image(acc) severity failure;
        assert order = 12 report "b order " & integer'image(order) severity failure;
        assert now = 35 ns report "b time" severity failure;
        assert choose(12, 5) = 792 report "b choose" severity failure;
        done_b <= true;
        wait;
    end process b;

    check : process
    begin
        wait until done_a and done_b;
        report "lrm02_recursive_calls passed";
        wait;
    end process check;
end architecture test;
