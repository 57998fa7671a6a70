-- Kernel-bound: n one-line flip-flop processes on one clock, a ring shift register whose
-- contents repeat every four bits, so that about n/2 flip-flops change in each of the
-- `cycles` clock cycles. After the clock stops, the ring must hold its first contents
-- rotated by `cycles` places.
entity bench_ring is
    generic (n : positive := 2000; cycles : natural := 1000);
end entity bench_ring;

architecture bench of bench_ring is
    function pattern(length : natural; shift : natural) return bit_vector is
        variable bits : bit_vector(0 to length - 1);
    begin
        for i in bits'range loop
            if (i + shift) mod 4 >= 2 then
                bits(i) := '1';
            else
                bits(i) := '0';
            end if;
        end loop;
        return bits;
    end function pattern;

    signal clk : bit := '0';
    signal done : boolean := false;
    signal q : bit_vector(0 to n - 1) := pattern(n, 0);
begin
    clock : process
    begin
        for i in 1 to cycles loop
            wait for 5 ns;
            clk <= '1';
            wait for 5 ns;
            clk <= '0';
        end loop;
        done <= true;
        wait;
    end process clock;

    ring : for i in 0 to n - 1 generate
        ff : process (clk) begin if clk = '1' then q(i) <= q((i + 1) mod n); end if; end process ff;
    end generate ring;

    check : process
    begin
        wait until done;
        assert q = pattern(n, cycles mod 4) report "bench_ring failed" severity failure;
        report "bench_ring passed";
        wait;
    end process check;
end architecture bench;
