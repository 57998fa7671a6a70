-- A conversion between numeric types of one class (LRM 93 7.3.5) of a static attribute of
-- the operand's type: the folded value is of the target type, in constant initial values,
-- arguments of 'IMAGE and of overloaded functions, and assignments; the value is unchanged.
entity lrm07_numeric_conversion_attributes is
end entity;

architecture test of lrm07_numeric_conversion_attributes is
  type count is range 0 to 100;
  type ratio is range 0.0 to 10.0;
  constant half : real := 5.0;
  constant top : count := count'high;
  constant high_count : integer := integer(count'high);
  constant third_count : integer := integer(count'val(3));
  constant after_three : integer := integer(count'succ(3));
  constant low_count : natural := natural(count'low);
  constant top_count : integer := integer(top);
  constant low_ratio : real := real(ratio'low);
  constant high_ratio : real := real(ratio'high);
  constant right_ratio : real := real(ratio'right);
  constant ratio_less_half : real := real(ratio'high - ratio(half));
  constant back : count := count(integer'(42));

  function kind(x : integer) return string is begin return "integer"; end function;
  function kind(x : count) return string is begin return "count"; end function;
  function kind(x : real) return string is begin return "real"; end function;
  function kind(x : ratio) return string is begin return "ratio"; end function;
begin
  process
    variable i : integer;
    variable r : real;
  begin
    assert high_count = 100 and third_count = 3 and after_three = 4 and low_count = 0 and
      top_count = 100 report "integer values" severity failure;
    assert low_ratio = 0.0 and high_ratio = 10.0 and right_ratio = 10.0 and
      ratio_less_half = 5.0 report "real values" severity failure;
    assert back = 42 report "conversion to the user type" severity failure;
    i := integer(count'high);
    assert i = 100 report "assigned integer" severity failure;
    r := real(ratio'high) + 1.0;
    assert r = 11.0 report "assigned real" severity failure;
    assert integer'image(integer(count'high)) = "100" report "integer image" severity failure;
    assert real'value(real'image(real(ratio'high))) = 10.0 report "real image" severity failure;
    assert kind(integer(count'high)) = "integer" and kind(count(integer'high - 2147483547)) =
      "count" report "integer overload" severity failure;
    assert kind(real(ratio'high)) = "real" and kind(ratio(real'(2.5))) = "ratio"
      report "real overload" severity failure;
    report "lrm07_numeric_conversion_attributes passed";
    wait;
  end process;
end architecture;
