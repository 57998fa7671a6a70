// The VHDL corpus: one module of design units repeated with numbered names.
#include "VhdlCorpus.h"

#include <string>

namespace zorakkit {

namespace {

// The logic types and operations that the modules use, declared in VHDL at the head of the
// corpus and named by the modules' use clauses, so that the corpus needs no library but its
// own and STD.
constexpr const char *kLogicPackage =
    R"(-- The logic types and operations of the modules.
package corpus_logic is
    type std_ulogic is ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-');
    type std_ulogic_vector is array (natural range <>) of std_ulogic;
    function resolved (s : std_ulogic_vector) return std_ulogic;
    subtype std_logic is resolved std_ulogic;
    type std_logic_vector is array (natural range <>) of std_logic;
    type unsigned is array (natural range <>) of std_logic;
    subtype word_t is bit_vector(7 downto 0);
    function "xor" (l, r : std_logic_vector) return std_logic_vector;
    function rising_edge (signal s : std_ulogic) return boolean;
    function "+" (l : unsigned; r : natural) return unsigned;
    function "=" (l : unsigned; r : natural) return boolean;
    function "<" (l : unsigned; r : natural) return boolean;
    function ">" (l : unsigned; r : natural) return boolean;
    function to_integer (arg : unsigned) return natural;
    function resize (arg : unsigned; new_size : natural) return unsigned;
end package corpus_logic;

)";

// One module; '@' stands for its number.
constexpr const char *kModule =
    R"(-- Module @: a package, its body, two entities, their architectures and a configuration.
library ieee, work;
use work.corpus_logic.all;

package pkg_@ is
    constant width_@ : integer := 8;
    constant mask_@ : bit_vector(7 downto 0) := x"A5";
    constant limit_@ : time := 1.5 ns;
    type state_t is (idle, load, run, done);
    type char_t is ('a', 'b', 'c');
    type small_t is range 0 to 255;
    type delay_t is range 0 to 1000000
        units
            tick_@;
            tock_@ = 1000 tick_@;
        end units delay_t;
    type rec_t is record
        a : integer;
        b : bit_vector(3 downto 0);
    end record;
    type mem_t is array (0 to 15) of word_t;
    type vec_t is array (natural range <>) of bit;
    type ptr_t is access rec_t;
    type file_t is file of integer;
    type cell_t;
    type cell_ptr_t is access cell_t;
    type cell_t is record
        next_cell : cell_ptr_t;
    end record;
    subtype byte_t is bit_vector(7 downto 0);
    subtype res_t is resolved std_ulogic;
    subtype index_t is integer range 0 to width_@ - 1;
    function parity (v : bit_vector) return bit;
    pure function checksum (a, b : integer) return integer;
    impure function now_@ return time;
    procedure pulse (signal s : out bit; constant t : in time);
    function "and" (l, r : state_t) return state_t;
    component comp_@ is
        generic (w : integer := 4);
        port (a : in bit; y : out bit);
    end component comp_@;
    attribute keep : boolean;
    attribute keep of mask_@ : constant is true;
    alias top_@ : bit_vector(3 downto 0) is mask_@(7 downto 4);
    signal flag_@ : bit;
    signal bus_@ : std_logic bus;
    attribute keep of others : signal is false;
    shared variable count_@ : integer := 0;
    group pair is (signal, signal <>);
    group both_@ : pair (flag_@, bus_@);
end package pkg_@;

package body pkg_@ is
    function parity (v : bit_vector) return bit is
        variable p : bit := '0';
    begin
        for i in v'range loop
            p := p xor v(i);
        end loop;
        return p;
    end function parity;

    pure function checksum (a, b : integer) return integer is
        variable r : integer;
        constant scale : integer := 2 ** 3;
    begin
        if a > b then
            r := a - b;
        elsif a = b then
            r := 0;
        else
            r := b - a;
        end if;
        case r is
            when 0 => null;
            when 1 | 2 => r := r * 2;
            when 3 to 9 => r := r / 2;
            when others => r := r mod 7 + r rem 3;
        end case;
        while r > 100 loop
            r := r - 100;
            exit when r < 0;
            next when r = 50;
        end loop;
        outer : for i in 1 to 3 loop
            inner : loop
                exit outer when i = 2;
                exit;
            end loop inner;
        end loop outer;
        assert r >= 0 report "negative" severity error;
        return abs r + r ** 2 - (-scale);
    end checksum;

    impure function now_@ return time is
    begin
        return now;
    end function;

    procedure pulse (signal s : out bit; constant t : in time) is
    begin
        s <= '1', '0' after t;
    end procedure pulse;

    function "and" (l, r : state_t) return state_t is
    begin
        if l = r then
            return l;
        end if;
        return idle;
    end "and";
end package body pkg_@;

entity leaf_@ is
    port (a : in bit; y : out bit);
end leaf_@;

architecture rtl of leaf_@ is
begin
    y <= not a after 1 ns;
end rtl;

use work.corpus_logic.all, work.pkg_@.all;
entity ent_@ is
    generic (width : integer := 8; delay : time := 1 ns);
    port (clk, rst : in std_logic;
          din : in std_logic_vector(7 downto 0);
          dout : out std_logic_vector(7 downto 0);
          valid : buffer bit;
          bus_io : inout std_logic;
          mon : linkage bit);
    constant half : integer := width / 2;
begin
    check_@ : assert width > 0 report "width" severity failure;
    postponed assert delay > 0 ns;
    watch_@ : postponed process (clk)
    begin
        assert clk /= 'X';
    end postponed process watch_@;
end entity ent_@;

architecture rtl of ent_@ is
    type state_t is (idle, load, run, done);
    signal state, next_state : state_t;
    signal count : integer range 0 to 255 := 0;
    signal data : std_logic_vector(7 downto 0) := (others => '0');
    signal mem : mem_t;
    signal tick, beat : bit;
    signal g_@ : std_logic register;
    constant zero : std_logic_vector(7 downto 0) := "00000000";
    constant table : mem_t := (0 => x"01", 1 | 2 => x"02", 3 to 14 => x"FF", others => x"00");
    component comp_@ is
        port (a : in bit; y : out bit);
    end component;
    for inst_@ : comp_@ use entity work.leaf_@(rtl);
    for others : comp_@ use open;
    function local_@ (x : integer) return integer is
    begin
        return x + 1;
    end;
    attribute keep : boolean;
    attribute keep of data : signal is true;
begin
    seq_@ : process (clk, rst)
        variable v : integer := 0;
    begin
        if rst = '1' then
            state <= idle;
            count <= 0;
        elsif rising_edge(clk) and clk'event then
            state <= next_state;
            count <= count + 1;
            v := v + to_integer(unsigned(din));
            data <= din xor zero;
        end if;
    end process seq_@;

    comb_@ : process (state, din)
    begin
        case state is
            when idle => next_state <= load;
            when load => next_state <= run;
            when run =>
                if din = zero then
                    next_state <= done;
                else
                    next_state <= run;
                end if;
            when others => next_state <= idle;
        end case;
    end process;

    timer_@ : process
    begin
        wait until clk = '1' for 10 ns;
        wait on din, clk;
        wait for 5 ns;
        report "tick " & integer'image(count) severity note;
        pulse(tick, 1 ns);
        wait;
    end process timer_@;

    calc_@ : process (din) is
        variable u : unsigned(7 downto 0);
        variable r : real := 1.5e3;
        variable b : bit_vector(15 downto 0) := x"FFFF";
        variable p : ptr_t;
        variable item : rec_t;
        variable i : integer := 16#7F# + 8#17# + 2#1010_1010#;
        file f : file_t;
        alias hi : std_logic_vector(3 downto 0) is din(7 downto 4);
    begin
        u := unsigned(din) + 16#0F#;
        r := r * 2.0 / 3.0 - real(count) + 1.0e-3;
        b := b(7 downto 0) & b(15 downto 8);
        b := b sll 2;
        b := b ror 1;
        item.a := 2#1010#;
        item := (a => 1, b => "0101");
        p := new rec_t'(a => 2, b => "1111");
        p := new rec_t;
        if p /= null then
            deallocate(p);
        end if;
        if (u > 10 and u < 200) or not (u = 0) then
            u := resize(u, 8);
        end if;
        if hi = "0000" nand b(0) = '1' then
            null;
        end if;
        r := real(integer'high) + 0.5;
        for k in mem'range loop
            mem(k) <= (others => '0');
        end loop;
        b(3 downto 0) := bit_vector'("0101");
        u := (others => '1');
        assert std_logic'('1') = '1';
        lbl_@ : b(0) := parity(b);
    end process;

    dout <= data when state = run else (others => 'Z');
    with state select
        valid <= '1' when done, '0' when others;
    delayed_@ : dout <= transport data after 2 ns;
    reject_@ : bus_io <= reject 1 ns inertial 'Z' after 3 ns, '1' after 4 ns;
    unaffected_@ : bus_io <= unaffected when rst = '1' else 'L';
    gen_@ : for i in 0 to 3 generate
        u : comp_@ port map (a => valid, y => open);
    end generate gen_@;
    cond_@ : if width > 4 generate
        signal tmp : bit;
    begin
        tmp <= valid;
    end generate;
    blk_@ : block (clk = '1') is
        generic (n : integer);
        generic map (n => 2);
        port (bp : in std_logic);
        port map (bp => clk);
        signal g : std_logic;
    begin
        g <= guarded din(0);
    end block blk_@;
    inst_@ : comp_@ port map (valid, open);
    comp2_@ : component comp_@ port map (a => valid, y => open);
    call_@ : pulse(beat, 2 ns);
    postponed assert count < 256 report "overflow";
end architecture rtl;

configuration cfg_@ of ent_@ is
    for rtl
        for gen_@
            for all : comp_@
                use entity work.leaf_@(rtl);
            end for;
        end for;
        for inst_@ : comp_@
            use entity work.leaf_@(rtl)
            port map (a => a, y => y);
        end for;
        for others : comp_@
            use open;
        end for;
    end for;
end configuration cfg_@;

)";

// The template is copied character by character, and every '@' becomes the decimal number. So
// "pkg_@" with number 12 becomes "pkg_12". Because no '@' is ever kept, a template cannot contain
// a literal '@'. The text must end with a NUL, since the loop stops there.
std::string Numbered(const char *text, int number)
{
    std::string result;
    // The digits are formatted once per module, not once per '@'. MakeVhdlCorpus counts up from 0,
    // so the digits never carry a sign, and every module's names differ from every other module's
    // names.
    const std::string digits = std::to_string(number);
    for (const char *c = text; *c; ++c) {
        if (*c == '@')
            result += digits;
        else
            result += *c;
    }
    return result;
}

// Only line feeds are counted, so a last line without a line feed would not count. Both templates
// end with a line feed, so every appended piece adds exactly as many lines as this counts.
int CountLines(const std::string &text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

} // namespace

// The function returns the logic package followed by modules numbered 0, 1, 2 and so on. It stops
// as soon as the line count reaches minimumLines, so the text can overshoot by up to one module's
// length. If minimumLines is no more than the package's own lines, no module is added.
std::string MakeVhdlCorpus(int minimumLines)
{
    // The package comes first because every module's use clauses name work.corpus_logic. It must
    // therefore be analysed before any of them.
    std::string corpus = kLogicPackage;
    // The condition is checked before each module, and each pass recounts the whole text built so
    // far. Each module's number also appears in its "-- Module N:" head line.
    for (int number = 0; CountLines(corpus) < minimumLines; ++number)
        corpus += Numbered(kModule, number);
    return corpus;
}

} // namespace zorakkit
