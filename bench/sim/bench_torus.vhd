-- Hierarchy: a side x side torus of cell instances on one clock, each cell made of two
-- sub-instances, an adder and a register. A cell adds its north and west neighbours'
-- values, its own and its number (modulo 65521) into its register. After `cycles` clock
-- cycles the cells' values, folded together, must equal `expected`, which
-- bench/SimBench.py computes with the same arithmetic.
entity torus_adder is
    generic (k : natural);
    port (a, b, c : in natural; s : out natural);
end entity torus_adder;

architecture rtl of torus_adder is
begin
    s <= (a + b + c + k) mod 65521;
end architecture rtl;

entity torus_reg is
    generic (init : natural);
    port (clk : in bit; d : in natural; q : out natural := init);
end entity torus_reg;

architecture rtl of torus_reg is
begin
    process (clk)
    begin
        if clk = '1' then
            q <= d;
        end if;
    end process;
end architecture rtl;

use work.all;

entity torus_cell is
    generic (id : natural);
    port (clk : in bit; north, west : in natural; value : out natural);
end entity torus_cell;

architecture rtl of torus_cell is
    component torus_adder is
        generic (k : natural);
        port (a, b, c : in natural; s : out natural);
    end component torus_adder;
    component torus_reg is
        generic (init : natural);
        port (clk : in bit; d : in natural; q : out natural := init);
    end component torus_reg;
    signal sum : natural := 0;
    signal own : natural := (id * 37) mod 65521;
begin
    add : torus_adder generic map (k => id) port map (a => north, b => west, c => own, s => sum);
    reg : torus_reg generic map (init => (id * 37) mod 65521) port map (clk => clk, d => sum, q => own);
    value <= own;
end architecture rtl;

use work.all;

entity bench_torus is
    generic (side : positive := 16; cycles : natural := 1000; expected : natural := 0);
end entity bench_torus;

architecture bench of bench_torus is
    component torus_cell is
        generic (id : natural);
        port (clk : in bit; north, west : in natural; value : out natural);
    end component torus_cell;
    type nat_array is array (natural range <>) of natural;
    function initial(count : natural) return nat_array is
        variable values : nat_array(0 to count - 1);
    begin
        for i in values'range loop
            values(i) := (i * 37) mod 65521;
        end loop;
        return values;
    end function initial;
    signal clk : bit := '0';
    signal done : boolean := false;
    signal grid : nat_array(0 to side * side - 1) := initial(side * side);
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

    rows : for i in 0 to side - 1 generate
        columns : for j in 0 to side - 1 generate
            cell : torus_cell
                generic map (id => i * side + j)
                port map (clk => clk,
                          north => grid(((i + side - 1) mod side) * side + j),
                          west => grid(i * side + (j + side - 1) mod side),
                          value => grid(i * side + j));
        end generate columns;
    end generate rows;

    check : process
        variable total : natural := 0;
    begin
        wait until done;
        for i in grid'range loop
            total := (total * 31 + grid(i)) mod 1000003;
        end loop;
        assert total = expected
            report "bench_torus failed: checksum " & integer'image(total) severity failure;
        report "bench_torus passed";
        wait;
    end process check;
end architecture bench;
