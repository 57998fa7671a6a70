-- Inertial delay with and without REJECT, and transport delay: which pulses reach the
-- targets, and when.
entity run_reject_transport is
end run_reject_transport;

architecture a of run_reject_transport is
  signal x : bit := '0';
  signal inertial_y : bit := '0';
  signal rejecting_y : bit := '0';
  signal transport_y : bit := '0';
  signal inertial_edges, rejecting_edges, transport_edges : natural := 0;
begin
  inertial_y <= x after 5 ns;
  rejecting_y <= reject 2 ns inertial x after 5 ns;
  transport_y <= transport x after 5 ns;

  inertial_edges <= inertial_edges + 1 when inertial_y'event;
  rejecting_edges <= rejecting_edges + 1 when rejecting_y'event;
  transport_edges <= transport_edges + 1 when transport_y'event;

  stimulus : process
  begin
    -- A pulse of 1 ns: shorter than the rejection limit and than the delay.
    x <= '1', '0' after 1 ns;
    wait for 20 ns;
    -- A pulse of 3 ns: longer than the rejection limit, shorter than the delay.
    x <= '1', '0' after 3 ns;
    wait for 20 ns;
    -- A pulse of 8 ns: longer than the delay.
    x <= '1', '0' after 8 ns;
    wait for 20 ns;
    assert transport_edges = 6 report "transport lost a pulse" severity error;
    assert rejecting_edges = 4 report "reject 2 ns kept or lost a pulse" severity error;
    assert inertial_edges = 2 report "inertial 5 ns kept or lost a pulse" severity error;
    report "run_reject_transport passed";
    wait;
  end process stimulus;

  timing : process
  begin
    wait for 5 ns;
    wait for 0 ns;
    assert transport_y = '1' report "transport edge not at 5 ns" severity error;
    assert inertial_y = '0' report "inertial passed a 1 ns pulse" severity error;
    assert rejecting_y = '0' report "reject passed a 1 ns pulse" severity error;
    wait for 20 ns; -- 25 ns: the 3 ns pulse is on the rejecting target
    assert rejecting_y = '1' report "reject 2 ns lost a 3 ns pulse" severity error;
    assert inertial_y = '0' report "inertial 5 ns passed a 3 ns pulse" severity error;
    wait;
  end process timing;
end a;
