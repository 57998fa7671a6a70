-- Block configurations of generate statements and of a nested block.
entity config_generate_blocks is
end config_generate_blocks;

architecture a of config_generate_blocks is
begin
  g : for i in 1 to 3 generate
  begin
  end generate g;
  b : block
  begin
  end block b;
end a;

configuration config_generate_blocks_cfg of config_generate_blocks is
  for a
    for g(1 to 2)
    end for;
    for g(3)
    end for;
    for b
    end for;
  end for;
end config_generate_blocks_cfg;
