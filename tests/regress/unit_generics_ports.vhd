-- Generics and ports of every mode, of predefined types.
entity unit_generics_ports is
  generic (width : positive := 8; delay : time := 1 ns; label_text : string := "u");
  port (clk : in bit;
        data : in bit_vector(7 downto 0);
        result : out bit_vector(7 downto 0);
        shared_line : inout bit;
        flag : buffer boolean;
        count : out integer range 0 to 255 := 0);
end unit_generics_ports;

architecture empty of unit_generics_ports is
begin
end empty;
