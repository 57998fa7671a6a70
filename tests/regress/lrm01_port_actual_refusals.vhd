-- The signal actual of a port is a static name (LRM 93 1.1.1.2): an index or a slice bound
-- that is a signal or a variable is refused; constants, generics and generate parameters
-- are static.
entity lrm01_port_actual_refusals_sub is
  port (i : in bit; o : out bit; v : in bit_vector(0 to 1));
end entity;

architecture a of lrm01_port_actual_refusals_sub is
begin
  o <= i;
end architecture;

entity lrm01_port_actual_refusals is
  generic (k : natural := 1);
end entity;

architecture test of lrm01_port_actual_refusals is
  constant first : natural := 0;
  signal s : bit_vector(0 to 3);
  signal n : natural := 0;
begin
  fine : entity work.lrm01_port_actual_refusals_sub
    port map (i => s(first), o => s(k), v => s(2 to 3));

  g : for j in 0 to 1 generate
    each : entity work.lrm01_port_actual_refusals_sub
      port map (i => s(j), o => s(j + 2), v => s(j to j + 1));
  end generate;

  bad_in : entity work.lrm01_port_actual_refusals_sub
    port map (i => s(n), o => s(3), v => s(0 to 1)); -- expect CSVHDL0302

  bad_out : entity work.lrm01_port_actual_refusals_sub
    port map (i => s(0), o => s(n), v => s(0 to 1)); -- expect CSVHDL0302

  bad_slice : entity work.lrm01_port_actual_refusals_sub
    port map (i => s(0), o => s(3), v => s(n to n + 1)); -- expect CSVHDL0302
end architecture;
