-- LRM 93 7.2, 7.4: a static expression whose INTEGER, physical or REAL result its type
-- cannot hold is an error where it is evaluated, the analysis; results at the edges of the
-- type fold.
entity lrm07_static_overflow is
end entity lrm07_static_overflow;

architecture test of lrm07_static_overflow is
  constant high_plus_one : integer := integer'high + 1; -- expect CSVHEX0053
  constant low_minus_one : integer := integer'low - 1; -- expect CSVHEX0053
  constant low_negated : integer := -integer'low; -- expect CSVHEX0053
  constant low_doubled : integer := integer'low * 2; -- expect CSVHEX0053
  constant low_by_minus_one : integer := integer'low / (-1); -- expect CSVHEX0053
  constant edges : integer := integer'low + integer'high;
  constant real_doubled : real := real'high * 2.0; -- expect CSVHEX0052
  constant real_sum : real := real'low - real'high; -- expect CSVHEX0052
  constant real_edge : real := real'high * 1.0;
begin
end architecture test;
