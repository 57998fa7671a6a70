-- Sequential signal assignments: waveforms, delays, transport and rejection limits.
entity stmt_signal_assignments is
end stmt_signal_assignments;

architecture a of stmt_signal_assignments is
  signal s : bit;
  signal v : bit_vector(3 downto 0);
begin
  process
  begin
    s <= '1';
    s <= '0' after 2 ns, '1' after 4 ns;
    s <= transport '1' after 1 ns;
    s <= reject 1 ns inertial '0' after 3 ns;
    v <= (others => '0');
    v(2 downto 1) <= "11";
    wait;
  end process;
end a;
