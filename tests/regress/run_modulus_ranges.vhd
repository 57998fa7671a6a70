-- Remainders of a positive modulus (x mod c, c a literal or an object of a subtype without
-- negative values) stored into subtypes: into NATURAL or a subtype holding 0 to c - 1 every
-- remainder fits, from negative and positive x, in variables, signals, arguments and return
-- values; into a narrower subtype, or with a negative modulus, a divisor whose subtype holds
-- negative values, or REM, a value outside must still stop the run at its check. The generic
-- which picks one value outside its subtype; which = 0 takes every value inside.
package run_modulus_ranges_pkg is
    subtype below7 is integer range 0 to 6;
    subtype below6 is integer range 0 to 5;
    subtype small is integer range -5 to 5;
end package run_modulus_ranges_pkg;

use work.run_modulus_ranges_pkg.all;

entity run_modulus_ranges is
    generic (which : integer := 0);
end entity run_modulus_ranges;

architecture a of run_modulus_ranges is
    signal s : below7 := 0;
    signal n : natural := 0;

    function wrap(x : integer) return below7 is
    begin
        return x mod 7;
    end function wrap;

    function twice(r : natural) return natural is
    begin
        return 2 * r;
    end function twice;

    function gcd(a, b : natural) return natural is
    begin
        if b = 0 then
            return a;
        end if;
        return gcd(b, a mod b);
    end function gcd;
begin
    process
        variable v : below7;
        variable w : natural;
        variable narrow : below6;
        variable x : integer := -10;
        variable divisor : below7 := 6;
        variable signed : small := -3;
    begin
        for i in -15 to 15 loop
            x := i * 1000003;
            v := x mod 7;
            w := x mod 65521;
            s <= x mod 7;
            n <= x mod 65521;
            wait for 1 ns;
            assert v = s and v = wrap(x) and twice(x mod 7) = 2 * v
                report "mod 7 of " & integer'image(x) severity failure;
            assert w = n and (x - w) rem 65521 = 0 report "mod 65521 of " & integer'image(x)
                severity failure;
        end loop;
        assert gcd(1001, 77) = 77 and gcd(1071, 462) = 21 and gcd(17, 5) = 1
            report "gcd" severity failure;
        for i in -20 to 20 loop
            narrow := i mod divisor;
            assert narrow = (i + 42) mod 6 report "mod 6 of " & integer'image(i) severity failure;
        end loop;
        x := 6;
        if which = 1 then
            narrow := x mod 7;
        elsif which = 2 then
            w := (-x) mod (-7);
        elsif which = 3 then
            w := (-x) rem 7;
        elsif which = 4 then
            w := 7 mod signed;
        end if;
        report "run_modulus_ranges passed";
        wait;
    end process;
end architecture a;
