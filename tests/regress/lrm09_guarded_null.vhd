-- LRM 93 4.3.1.2, 8.4.1, 9.5: a null waveform element turns a driver of a guarded signal
-- off. A bus signal whose drivers are all off takes the value of its resolution function
-- for no drivers; a register signal keeps its value. A guarded concurrent assignment is
-- its equivalent process: the guard's fall disconnects the driver. Scalar and composite,
-- user-resolved and std_logic signals, nulls now and after a delay, in a process and in a
-- procedure.
library ieee;
use ieee.std_logic_1164.all;

entity lrm09_guarded_null is
end entity lrm09_guarded_null;

architecture test of lrm09_guarded_null is
  function wired_or (v : bit_vector) return bit is
  begin
    for i in v'range loop
      if v(i) = '1' then
        return '1';
      end if;
    end loop;
    return '0';
  end function wired_or;
  type int_vector is array (natural range <>) of integer;
  function count (v : int_vector) return integer is
  begin
    return v'length;
  end function count;
  subtype rbit is wired_or bit;
  subtype counted is count integer;
  type rbit_vector is array (natural range <>) of rbit;

  signal bus_one : rbit bus := '1';          -- one driver, turned off
  signal bus_two : rbit bus := '1';          -- two drivers, both turned off
  signal bus_late : rbit bus := '1';         -- off after a delay
  signal reg_one : rbit register := '1';     -- keeps its value
  signal bus_count : counted bus := 7;       -- the function sees no driver
  signal bus_logic : std_logic bus := '1';   -- std_logic: 'Z' without drivers
  signal reg_logic : std_logic register := '1';
  signal bus_vector : rbit_vector(0 to 1) bus := "11";
  signal bus_proc : rbit bus := '1';         -- off through a procedure's parameter
  signal guarded_bus : rbit bus := '0';
  signal guarded_reg : rbit register := '0';
  signal written_out : rbit bus := '0';      -- the equivalent process written out
  signal en : boolean := true;
  signal src : bit := '1';

  procedure let_go (signal s : out rbit) is
  begin
    s <= null;
  end procedure let_go;
begin
  one : process
  begin
    bus_one <= '1';
    reg_one <= '1';
    bus_count <= 1;
    bus_logic <= '1';
    reg_logic <= '0';
    bus_vector <= "10";
    bus_late <= '1', null after 5 ns;
    bus_proc <= '1';
    wait for 10 ns;
    bus_one <= null;
    reg_one <= null;
    bus_count <= null;
    bus_logic <= null;
    reg_logic <= null;
    bus_vector <= null;
    let_go(bus_proc);
    wait;
  end process one;

  two_a : process
  begin
    bus_two <= '0';
    wait for 10 ns;
    bus_two <= null;
    wait;
  end process two_a;

  two_b : process
  begin
    bus_two <= '1';
    wait for 12 ns;
    bus_two <= null after 1 ns;
    wait;
  end process two_b;

  guarding : block (en)
  begin
    guarded_bus <= guarded src;
    guarded_reg <= guarded src;
  end block guarding;

  written : process (en, src)
  begin
    if en then
      written_out <= src;
    else
      written_out <= null;
    end if;
  end process written;

  check : process
  begin
    wait for 1 ns;
    assert guarded_bus = '1' and guarded_reg = '1' and written_out = '1'
      report "guarded assignments while the guard holds" severity failure;
    assert bus_one = '1' and bus_two = '1' and bus_count = 1 and bus_logic = '1'
      report "connected drivers" severity failure;
    assert bus_vector = "10" report "connected composite" severity failure;
    en <= false;
    wait for 1 ns;
    assert guarded_bus = '0' report "bus kind after the guard fell" severity failure;
    assert guarded_reg = '1' report "register kind after the guard fell" severity failure;
    assert written_out = '0' report "the equivalent process" severity failure;
    assert bus_late = '1' report "before the delayed null" severity failure;
    wait for 4 ns;
    assert bus_late = '0' report "after the delayed null" severity failure;
    wait for 5 ns;
    assert bus_one = '0' report "bus kind with its only driver off" severity failure;
    assert reg_one = '1' report "register kind keeps its value" severity failure;
    assert bus_count = 0 report "the resolution function of no drivers" severity failure;
    assert bus_logic = 'Z' report "std_logic bus without drivers" severity failure;
    assert reg_logic = '0' report "std_logic register keeps its value" severity failure;
    assert bus_vector = "00" report "composite bus with its driver off" severity failure;
    assert bus_proc = '0' report "null through a procedure" severity failure;
    assert bus_two = '1' report "one of two drivers still on" severity failure;
    wait for 3 ns;
    assert bus_two = '0' report "both drivers off" severity failure;
    en <= true;
    wait for 1 ns;
    assert guarded_bus = '1' and guarded_reg = '1' and written_out = '1'
      report "reconnected by the guard" severity failure;
    report "lrm09_guarded_null passed";
    wait;
  end process check;
end architecture test;
