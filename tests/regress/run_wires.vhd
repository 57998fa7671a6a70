-- Concurrent assignments of one signal to another: plain wires, delayed wires (inertial and
-- transport) of scalar, array and record signals, a wire onto an element of a vector, and
-- a chain of wires.
entity run_wires is
end run_wires;

architecture a of run_wires is
  type pair is record
    a : integer;
    b : bit;
  end record;
  signal src : integer := 0;
  signal plain, chained, delayed, carried : integer := 0;
  signal r_src, r_plain, r_delayed : pair := (0, '0');
  signal v_src, v_plain, v_delayed : bit_vector(3 downto 0) := "0000";
  signal element : bit_vector(1 downto 0) := "00";
  signal t_src, t_plain : time := 0 ns;
  signal f_src, f_plain : real := 0.0;
begin
  plain <= src;
  chained <= plain;
  delayed <= src after 5 ns;
  carried <= transport src after 5 ns;
  r_plain <= r_src;
  r_delayed <= r_src after 5 ns;
  v_plain <= v_src;
  v_delayed <= transport v_src after 5 ns;
  element(1) <= v_src(0);
  t_plain <= t_src;
  f_plain <= f_src;

  check : process
  begin
    src <= 3;
    r_src <= (4, '1');
    v_src <= "1001";
    t_src <= 7 ns;
    f_src <= 2.5;
    wait for 1 ns;
    assert plain = 3 and chained = 3 report "plain wire" severity error;
    assert delayed = 0 and carried = 0 report "delayed wire too early" severity error;
    assert r_plain = (4, '1') report "record wire" severity error;
    assert v_plain = "1001" report "array wire" severity error;
    assert element = "10" report "wire onto an element" severity error;
    assert t_plain = 7 ns and f_plain = 2.5 report "time and real wires" severity error;
    wait for 5 ns;
    assert delayed = 3 and carried = 3 report "delayed wire" severity error;
    assert r_delayed = (4, '1') report "delayed record wire" severity error;
    assert v_delayed = "1001" report "delayed array wire" severity error;
    -- A pulse of 2 ns: the inertial wire rejects it, the transport wire carries it.
    src <= 9, 3 after 2 ns;
    wait for 6 ns;
    assert carried = 9 report "transport wire lost the pulse" severity error;
    assert delayed = 3 report "inertial wire passed a short pulse" severity error;
    report "run_wires passed";
    wait;
  end process check;
end a;
