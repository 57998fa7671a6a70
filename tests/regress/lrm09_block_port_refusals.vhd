-- A block's input port without a default is associated in the block's port map (LRM 93
-- 1.1.1.2, 9.1); an input with a default and an output may be left out.
entity lrm09_block_port_refusals is
end entity;

architecture test of lrm09_block_port_refusals is
  signal s : bit;
begin
  defaulted : block
    port (a : in bit := '1'; q : out bit);
  begin
    q <= a;
  end block;

  mapped : block
    port (a : in bit);
    port map (a => s);
  begin
  end block;

  unmapped : block
    port (a : in bit); -- expect CSVHDL0183
  begin
  end block;

  partly : block
    port (a : in bit := '0'; c : in bit); -- expect CSVHDL0183
  begin
  end block;
end architecture;
