-- LRM 93 8.4.1: only a guarded signal (or an aggregate of them) takes a null waveform; a
-- signal parameter is left to its actual.
entity lrm08_null_unguarded is
end entity lrm08_null_unguarded;

architecture test of lrm08_null_unguarded is
  function wired_or (v : bit_vector) return bit is
  begin
    for i in v'range loop
      if v(i) = '1' then
        return '1';
      end if;
    end loop;
    return '0';
  end function wired_or;
  subtype rbit is wired_or bit;
  signal plain : bit;
  signal resolved : rbit;
  signal guarded_bus : rbit bus;

  procedure let_go (signal s : out rbit) is
  begin
    s <= null;
  end procedure let_go;
begin
  process
  begin
    plain <= null; -- expect CSVHDL0290
    resolved <= '1', null after 1 ns; -- expect CSVHDL0290
    (guarded_bus, resolved) <= null; -- expect CSVHDL0290
    guarded_bus <= null;
    let_go(guarded_bus);
    wait;
  end process;
end architecture test;
