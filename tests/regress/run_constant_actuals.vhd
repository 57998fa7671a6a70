-- Ports of an instance associated with constant expressions take those values, which the
-- elaboration assigns once the design is complete.
entity run_constant_actuals_leaf is
  port (a : in bit := '0';
        n : in integer := 0;
        v : in bit_vector(1 to 2) := "00";
        ok : out boolean := false);
end run_constant_actuals_leaf;

architecture a of run_constant_actuals_leaf is
begin
  ok <= a = '1' and n = 7 and v = "10";
end a;

entity run_constant_actuals is
end run_constant_actuals;

architecture a of run_constant_actuals is
  signal ok : boolean;
begin
  u : entity work.run_constant_actuals_leaf port map (a => '1', n => 3 + 4, v => "10", ok => ok);

  check : process
  begin
    wait for 1 ns;
    assert ok report "constant actuals" severity error;
    report "run_constant_actuals passed";
    wait;
  end process check;
end a;
