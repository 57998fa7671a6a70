-- ASSERT and REPORT statements with and without severities.
entity stmt_assert_report is
end stmt_assert_report;

architecture a of stmt_assert_report is
begin
  process
    variable n : integer := 3;
  begin
    assert n > 0;
    assert n < 10 report "n out of range";
    assert n /= 5 report "five" severity error;
    report "checked n = " & integer'image(n);
    report "done" severity note;
    wait;
  end process;
end a;
