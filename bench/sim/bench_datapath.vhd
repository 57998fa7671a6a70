-- A std_logic_1164 and numeric_std datapath in `lanes` copies on one clock: each lane has
-- a 32-bit Galois LFSR, a registered 16x16 multiply of its halves, a 40-bit multiply-
-- accumulate, four drivers of a resolved 16-bit bus (one enabled at a time, the others
-- 'Z') and a register folding the bus into a checksum. After `cycles` clock cycles the
-- lanes' accumulators and checksums, folded together, must equal `expected`, which
-- bench/SimBench.py computes with the same arithmetic.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity bench_datapath is
    generic (lanes : positive := 8; cycles : natural := 1000; expected : natural := 0);
end entity bench_datapath;

architecture bench of bench_datapath is
    type acc_array is array (natural range <>) of unsigned(39 downto 0);
    type word_array is array (natural range <>) of std_logic_vector(15 downto 0);

    signal clk : std_logic := '0';
    signal done : boolean := false;
    signal accs : acc_array(0 to lanes - 1) := (others => (others => '0'));
    signal checks : word_array(0 to lanes - 1) := (others => (others => '0'));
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

    lane : for l in 0 to lanes - 1 generate
        signal lfsr : std_logic_vector(31 downto 0) :=
            std_logic_vector(to_unsigned(19088743 + l * 7919, 32));
        signal product : unsigned(31 downto 0) := (others => '0');
        signal sel : integer range 0 to 3 := 0;
        signal shared_bus : std_logic_vector(15 downto 0);
    begin
        shift : process (clk)
        begin
            if rising_edge(clk) then
                if lfsr(0) = '1' then
                    lfsr <= ('0' & lfsr(31 downto 1)) xor x"80200003";
                else
                    lfsr <= '0' & lfsr(31 downto 1);
                end if;
            end if;
        end process shift;

        multiply : process (clk)
        begin
            if rising_edge(clk) then
                product <= unsigned(lfsr(15 downto 0)) * unsigned(lfsr(31 downto 16));
            end if;
        end process multiply;

        mac : process (clk)
        begin
            if rising_edge(clk) then
                accs(l) <= accs(l) + resize(product, 40);
                sel <= (sel + 1) mod 4;
            end if;
        end process mac;

        drivers : for k in 0 to 3 generate
            shared_bus <= std_logic_vector(accs(l)(15 + 4 * k downto 4 * k)) when sel = k
                          else (others => 'Z');
        end generate drivers;

        fold : process (clk)
        begin
            if rising_edge(clk) then
                checks(l) <= (checks(l)(14 downto 0) & checks(l)(15)) xor shared_bus;
            end if;
        end process fold;
    end generate lane;

    check : process
        variable total : natural := 0;
    begin
        wait until done;
        for l in 0 to lanes - 1 loop
            total := (total * 7 + to_integer(accs(l)(29 downto 0))) mod 1000003;
            total := (total * 7 + to_integer(unsigned(checks(l)))) mod 1000003;
        end loop;
        assert total = expected
            report "bench_datapath failed: checksum " & integer'image(total) severity failure;
        report "bench_datapath passed";
        wait;
    end process check;
end architecture bench;
