-- Concurrent simple, conditional and selected signal assignments.
entity conc_signal_assignments is
end conc_signal_assignments;

architecture a of conc_signal_assignments is
  signal a, b, y1, y2, y3 : bit;
  signal sel : bit_vector(1 downto 0);
begin
  y1 <= a and b after 1 ns;
  y2 <= a when sel = "00" else
        b when sel = "01" else
        '0';
  with sel select
    y3 <= a when "00",
          b when "01" | "10",
          '1' when others;
end a;
