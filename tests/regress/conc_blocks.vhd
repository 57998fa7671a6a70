-- Blocks with a header, a guard and a guarded assignment.
entity conc_blocks is
end conc_blocks;

architecture a of conc_blocks is
  signal enable, d, q : bit;
begin
  outer : block
    signal local : bit;
  begin
    local <= d;
    latch : block (enable = '1')
    begin
      q <= guarded local;
    end block latch;
  end block outer;

  with_ports : block
    port (i : in bit; o : out bit);
    port map (i => d, o => open);
  begin
    o <= not i;
  end block with_ports;
end a;
