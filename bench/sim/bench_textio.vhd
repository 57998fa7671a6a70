-- TEXTIO: writes `lines` lines of an integer, a string and a time to a file, then reads
-- them back and checks every value.
use std.textio.all;

entity bench_textio is
    generic (lines : natural := 200000; file_name : string := "bench_textio.txt");
end entity bench_textio;

architecture bench of bench_textio is
    function number(i : natural) return integer is
    begin
        return (i * 7919) mod 2000003 - 1000000;
    end function number;

    function word(i : natural) return string is
        constant letters : string(1 to 26) := "abcdefghijklmnopqrstuvwxyz";
        variable text : string(1 to 7) := " item_a";
    begin
        text(7) := letters(i mod 26 + 1);
        return text;
    end function word;

    function delay(i : natural) return time is
    begin
        return (i mod 100000) * 1 ns + (i mod 7) * 1 ps;
    end function delay;
begin
    run : process
        file data : text;
        variable l : line;
        variable int_value : integer;
        variable word_value : string(1 to 7);
        variable time_value : time;
        variable good : boolean;
        variable errors : natural := 0;
    begin
        file_open(data, file_name, write_mode);
        for i in 0 to lines - 1 loop
            write(l, number(i));
            write(l, word(i));
            write(l, ' ');
            write(l, delay(i), right, 0, ps);
            writeline(data, l);
        end loop;
        file_close(data);

        file_open(data, file_name, read_mode);
        for i in 0 to lines - 1 loop
            readline(data, l);
            read(l, int_value, good);
            if not good or int_value /= number(i) then
                errors := errors + 1;
            end if;
            read(l, word_value, good);
            if not good or word_value /= word(i) then
                errors := errors + 1;
            end if;
            read(l, time_value, good);
            if not good or time_value /= delay(i) then
                errors := errors + 1;
            end if;
        end loop;
        file_close(data);
        assert errors = 0
            report "bench_textio failed: " & integer'image(errors) & " wrong values" severity failure;
        report "bench_textio passed";
        wait;
    end process run;
end architecture bench;
