-- LRM 93 12.6.4: a zero-delay loop never lets time advance; the run stops at the delta
-- limit and names each process still pending at its statement.
entity lrm12_delta_limit is
end entity lrm12_delta_limit;

architecture test of lrm12_delta_limit is
  signal a, b : bit := '0';
begin
  ping : process (b)
  begin
    a <= not b;
  end process ping;

  pong : process (a)
  begin
    b <= a;
  end process pong;
end architecture test;
