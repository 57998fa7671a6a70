-- Signals with and without defaults, a shared variable and process variables.
entity decl_signals_variables is
end decl_signals_variables;

architecture a of decl_signals_variables is
  signal clk : bit := '0';
  signal data, mirror : bit_vector(3 downto 0);
  signal count : integer range 0 to 9;
  shared variable hits : integer := 0;
begin
  process
    variable scratch : integer := 7;
    variable text_buffer : string(1 to 8) := (others => ' ');
  begin
    wait;
  end process;
end a;
