-- LRM 93 2.1.1: a parameter of an unconstrained array type left out of a call takes its
-- default, with the default's bounds.
entity lrm02_parameter_defaults is
end entity lrm02_parameter_defaults;

architecture test of lrm02_parameter_defaults is
  procedure join (s : out string; x : in string := "ab"; y : in string := "cd") is
  begin
    s := x & y;
  end procedure join;

  function framed (x : string := "mid"; left : character := '<') return string is
  begin
    return left & x & '>';
  end function framed;
begin
  process
    variable s : string(1 to 4);
  begin
    join(s);
    assert s = "abcd" report "both defaults" severity failure;
    join(s, "xy");
    assert s = "xycd" report "one default" severity failure;
    join(s, y => "zz");
    assert s = "abzz" report "the first default, by name" severity failure;
    assert framed = "<mid>" report "function defaults" severity failure;
    assert framed(left => '[') = "[mid>" report "one function default" severity failure;
    report "lrm02_parameter_defaults passed";
    wait;
  end process;
end architecture test;
