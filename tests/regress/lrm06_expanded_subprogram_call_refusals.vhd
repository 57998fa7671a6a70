-- An expanded name denotes only what the construct its prefix names declares (LRM 93 6.3):
-- a call through it resolves over that construct's subprograms alone, and the prefix must
-- name a construct that encloses the name.
entity lrm06_expanded_subprogram_call_refusals is
end entity;

architecture tb of lrm06_expanded_subprogram_call_refusals is
  function scale (x : real) return real is
  begin
    return x * 2.0;
  end function;
  function twice (x : integer) return integer is
  begin
    return 2 * x;
  end function;
begin
  outer : block
    function scale (x : integer) return integer is
    begin
      return x * 10;
    end function;
    procedure bump (x : integer; y : out integer) is
    begin
      y := x + 1;
    end procedure;
  begin
    check : process
      variable r : real;
      variable v : integer;
    begin
      r := scale(1.0);
      v := outer.scale(2);
      r := outer.scale(1.0); -- expect CSVHEX0006
      v := outer.twice(2); -- expect CSVHDL0018
      v := outer.bump(2); -- expect CSVHDL0081
      wait;
    end process;
  end block;

  other : block
  begin
    process
      variable v : integer;
    begin
      v := outer.scale(2); -- expect CSVHDL0018
      wait;
    end process;
  end block;
end architecture;
