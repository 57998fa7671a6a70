-- LRM 93 12.6.4: at initialisation the driving value of a resolved signal is its
-- resolution function of the initial values of its drivers, even when it has no port.
entity lrm12_resolved_initial is
end entity lrm12_resolved_initial;

architecture test of lrm12_resolved_initial is
  type int_vector is array (natural range <>) of integer;
  function sum (v : int_vector) return integer is
    variable total : integer := 0;
  begin
    for i in v'range loop
      total := total + v(i);
    end loop;
    return total;
  end function sum;
  function count (v : int_vector) return integer is
  begin
    return v'length;
  end function count;
  subtype sum_int is sum integer;
  subtype counted is count integer;
  type sum_vector is array (natural range <>) of sum_int;
  signal two : sum_int := 5;         -- two drivers of 5
  signal one : counted := 7;         -- one driver: the function of one value
  signal none : sum_int := 3;        -- no driver: its own value
  signal elements : sum_vector(0 to 1) := (others => 2);
begin
  two <= 5 after 10 ns;
  two <= 5 after 10 ns;
  one <= 7 after 10 ns;
  elements <= (1, 1) after 10 ns;
  elements <= (1, 1) after 10 ns;

  check : process
  begin
    assert two = 10 and one = 1 and none = 3 report "initial resolved values" severity failure;
    assert elements = (4, 4) report "initial resolved elements" severity failure;
    wait for 11 ns;
    assert two = 10 and one = 1 and elements = (2, 2) report "resolved after the drivers"
      severity failure;
    report "lrm12_resolved_initial passed";
    wait;
  end process check;
end architecture test;
