-- Signal attributes of aliases of signals (LRM 93 4.3.3.1, 14.1): an alias denotes the
-- object it names, so its attributes are those of that part of the signal, and 'LAST_VALUE
-- and 'DELAYED give the part's values with the alias's own bounds. Aliases of a slice with
-- the same bounds, with other bounds and direction, without a subtype, of another alias, of
-- a whole signal re-ranged, of a record element, of an array element, and of a slice of a
-- port. The two halves of v have drivers of their own, so that an event or a transaction on
-- one half is none on the other; q has one driver of the whole signal.
entity lrm14_alias_port_view is
  port (p : in bit_vector(3 downto 0));
end entity;

architecture view of lrm14_alias_port_view is
  alias pt : bit_vector(0 to 1) is p(3 downto 2);
  alias pw : bit_vector(1 to 4) is p;

  function left_of (b : bit_vector) return integer is
  begin
    return b'left;
  end function;
begin
  check : process
    variable tr : bit;
  begin
    wait for 1 ns;
    assert pt'last_value = "00" and left_of(pt'last_value) = 0 report "port 1 lv" severity error;
    assert pt'event and pt'active and pt'last_event = 0 ns and pt'last_active = 0 ns
      report "port 1 event" severity error;
    assert not pt'stable and not pt'quiet and pt'delayed(1 ns) = "00"
      report "port 1 implicit" severity error;
    assert pw'last_value = "0000" and left_of(pw'last_value) = 1 and pw'event
      report "port 1 whole" severity error;
    tr := pt'transaction;
    wait for 1 ns;
    assert pt'last_value = "00" and not pt'event and not pt'active report "port 2" severity error;
    assert pt'last_event = 1 ns and pt'last_active = 1 ns and pt'stable and pt'quiet
      report "port 2 times" severity error;
    assert pt'delayed(1 ns) = "11" and pt'transaction = tr report "port 2 implicit" severity error;
    assert pw'event and pw'last_event = 0 ns and not pw'stable report "port 2 whole" severity error;
    wait for 1 ns;
    assert pt'last_value = "11" and pt'event and pt'transaction /= tr
      report "port 3" severity error;
    wait;
  end process;
end architecture;

entity lrm14_alias_signal_attributes is
end entity;

architecture tb of lrm14_alias_signal_attributes is
  type pair is record
    a : bit_vector(3 downto 0);
    b : bit;
  end record;
  type pairs is array (0 to 1) of bit_vector(1 downto 0);

  signal v : bit_vector(3 downto 0) := "0000";
  alias top2 : bit_vector(1 downto 0) is v(3 downto 2);
  alias up2 : bit_vector(0 to 1) is v(3 downto 2);
  alias low2 : bit_vector(5 downto 4) is v(1 downto 0);
  alias plain is v(1 downto 0);
  alias again : bit_vector(7 downto 6) is up2;

  signal s : bit_vector(3 downto 0) := "0000";
  alias whole : bit_vector(0 to 3) is s;
  signal q : bit_vector(3 downto 0) := "0000";
  alias q_low : bit_vector(1 to 2) is q(1 downto 0);
  signal r : pair := ("0000", '0');
  alias ra : bit_vector(0 to 3) is r.a;
  signal m : pairs := ("00", "00");
  alias m1 : bit_vector(0 to 1) is m(1);
  signal w : bit_vector(3 downto 0) := "0000";
  alias wt : bit_vector(0 to 1) is w(3 downto 2);

  signal top_wakes, low_wakes : natural := 0;

  function left_of (b : bit_vector) return integer is
  begin
    return b'left;
  end function;
begin
  port_view : entity work.lrm14_alias_port_view port map (p => v);

  v(3 downto 2) <= "11" after 1 ns, "00" after 3 ns;
  v(1 downto 0) <= "11" after 2 ns;
  s <= "1010" after 1 ns, "0101" after 2 ns;
  q <= "1100" after 1 ns, "1111" after 2 ns;
  r.a <= "1111" after 1 ns;
  r.b <= '1' after 2 ns;
  m(1) <= "11" after 1 ns;
  m(0) <= "11" after 2 ns;
  wt <= (others => '1') after 1 ns;

  top_waits : process
  begin
    wait on top2;
    top_wakes <= top_wakes + 1;
  end process;

  low_waits : process
  begin
    wait on low2;
    low_wakes <= low_wakes + 1;
  end process;

  check : process
    variable top_tr, low_tr : bit;
  begin
    wait for 1 ns;
    -- 1 ns: the upper half changes.
    assert top2'last_value = "00" and left_of(top2'last_value) = 1 report "top2 1 lv" severity error;
    assert top2'event and top2'active and top2'last_event = 0 ns and top2'last_active = 0 ns
      report "top2 1 event" severity error;
    assert not top2'stable and not top2'quiet and top2'delayed(1 ns) = "00"
      report "top2 1 implicit" severity error;
    assert up2'last_value = "00" and left_of(up2'last_value) = 0 and up2'event
      report "up2 1" severity error;
    assert again'last_value = "00" and left_of(again'last_value) = 7 and again'event
      report "again 1" severity error;
    assert low2'last_value = "00" and left_of(low2'last_value) = 5 report "low2 1 lv" severity error;
    assert not low2'event and not low2'active and low2'last_event = time'high and
      low2'last_active = time'high report "low2 1 event" severity error;
    assert low2'stable and low2'quiet and low2'delayed(1 ns) = "00"
      report "low2 1 implicit" severity error;
    assert plain'last_value = "00" and left_of(plain'last_value) = 1 and not plain'event
      report "plain 1" severity error;
    assert whole'last_value = "0000" and left_of(whole'last_value) = 0 and whole'event
      report "whole 1" severity error;
    assert q_low'last_value = "00" and not q_low'event and q_low'active and
      q_low'last_event = time'high report "q_low 1" severity error;
    assert ra'last_value = "0000" and left_of(ra'last_value) = 0 and ra'event
      report "ra 1" severity error;
    assert m1'last_value = "00" and left_of(m1'last_value) = 0 and m1'event
      report "m1 1" severity error;
    top_tr := top2'transaction;
    low_tr := low2'transaction;
    wait for 1 ns;
    -- 2 ns: the lower half changes; the upper half is left alone.
    assert top2'last_value = "00" and not top2'event and not top2'active
      report "top2 2" severity error;
    assert top2'last_event = 1 ns and top2'last_active = 1 ns and top2'stable and top2'quiet
      report "top2 2 times" severity error;
    assert top2'delayed(1 ns) = "11" and top2'transaction = top_tr
      report "top2 2 implicit" severity error;
    assert up2'last_value = "00" and not up2'event and up2'last_event = 1 ns
      report "up2 2" severity error;
    assert again'last_value = "00" and not again'event and again'last_event = 1 ns
      report "again 2" severity error;
    assert low2'last_value = "00" and low2'event and low2'active and low2'last_event = 0 ns
      report "low2 2" severity error;
    assert not low2'stable and not low2'quiet and low2'delayed(1 ns) = "00" and
      low2'transaction /= low_tr report "low2 2 implicit" severity error;
    assert plain'last_value = "00" and plain'event report "plain 2" severity error;
    assert whole'last_value = "1010" and left_of(whole'last_value) = 0 and whole'event
      report "whole 2" severity error;
    assert q_low'last_value = "00" and q_low'event and q_low'last_event = 0 ns
      report "q_low 2" severity error;
    assert ra'last_value = "0000" and not ra'event and ra'last_event = 1 ns and r.b'event
      report "ra 2" severity error;
    assert m1'last_value = "00" and not m1'event and m1'last_event = 1 ns and m(0)'event
      report "m1 2" severity error;
    assert v(1 downto 0)'event and not v(3 downto 2)'event and r.a'last_event = 1 ns
      report "slices and elements as prefixes" severity error;
    assert w = "1100" report "assignment through an alias of a slice" severity error;
    wait for 1 ns;
    -- 3 ns: the upper half changes back.
    assert top2'last_value = "11" and top2'event and top2'transaction /= top_tr
      report "top2 3" severity error;
    assert up2'last_value = "11" and again'last_value = "11" and up2'delayed(1 ns) = "11"
      report "up2 3" severity error;
    assert low2'last_value = "00" and not low2'event and low2'last_event = 1 ns and
      low2'delayed(1 ns) = "11" report "low2 3" severity error;
    assert whole'last_value = "1010" and not whole'event and whole'last_event = 1 ns
      report "whole 3" severity error;
    wait for 0 ns;
    assert top_wakes = 2 and low_wakes = 1 report "wait on an alias" severity error;
    report "lrm14_alias_signal_attributes passed";
    wait;
  end process;
end architecture;
