-- FOR and IF generates, nested, with declarations in a generate body.
entity gen_for_if is
  generic (n : positive := 4);
end gen_for_if;

architecture a of gen_for_if is
  signal chain : bit_vector(0 to n);
begin
  stages : for i in 0 to n - 1 generate
    signal t : bit;
  begin
    t <= not chain(i);
    even : if i mod 2 = 0 generate
      chain(i + 1) <= t;
    end generate even;
    odd : if i mod 2 = 1 generate
      chain(i + 1) <= chain(i);
    end generate odd;
  end generate stages;
end a;
