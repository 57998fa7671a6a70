-- An underline in an abstract literal stands between two digits (LRM 93 13.4): not at the
-- end of the digits, nor before the point, the sharp or the exponent.
entity lrm13_abstract_literal_refusals is
end entity;

architecture test of lrm13_abstract_literal_refusals is
  constant grouped : integer := 1_000_000;
  constant based : integer := 16#FF_FF#;
  constant fraction : real := 1_0.2_5e1_0;
  constant trailing : integer := 1_000_; -- expect CSVHDL0279
  constant before_point : real := 1_.5; -- expect CSVHDL0279
  constant before_sharp : integer := 16#F_#; -- expect CSVHDL0279
  constant before_exponent : integer := 1_e3; -- expect CSVHDL0279
  constant based_exponent : integer := 2#1#e1_; -- expect CSVHDL0279
begin
end architecture;
