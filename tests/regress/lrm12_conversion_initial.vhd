-- LRM 93 12.6.4: at initialisation an actual driven through a formal-side conversion takes
-- the converted initial value of its port (a conversion function on an OUT and a BUFFER
-- port, a type conversion on an OUT port), and follows it later.
entity lrm12_conversion_initial_cell is
  port (q : out integer := 3;
        b : buffer integer := 4;
        r : out real := 2.6);
end entity lrm12_conversion_initial_cell;

architecture rtl of lrm12_conversion_initial_cell is
begin
  process
  begin
    wait for 1 ns;
    q <= 1;
    b <= 0;
    r <= -1.4;
    wait;
  end process;
end architecture rtl;

entity lrm12_conversion_initial is
end entity lrm12_conversion_initial;

architecture test of lrm12_conversion_initial is
  function to_bit (i : integer) return bit is
  begin
    if i >= 3 then
      return '1';
    end if;
    return '0';
  end function to_bit;
  signal sq, sb : bit := '0';
  signal sr : integer := 0;
begin
  u : entity work.lrm12_conversion_initial_cell
    port map (to_bit(q) => sq, to_bit(b) => sb, integer(r) => sr);

  process
  begin
    assert sq = '1' report "OUT port: initial value not converted" severity failure;
    assert sb = '1' report "BUFFER port: initial value not converted" severity failure;
    assert sr = 3 report "type conversion: initial value not converted" severity failure;
    wait for 2 ns;
    assert sq = '0' and sb = '0' and sr = -1 report "later values" severity failure;
    report "lrm12_conversion_initial passed";
    wait;
  end process;
end architecture test;
