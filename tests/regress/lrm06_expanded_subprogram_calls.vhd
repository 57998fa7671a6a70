-- Calls through expanded names whose prefix names an enclosing construct (LRM 93 6.3): the
-- entity, the architecture, a block, a process, a generate and a subprogram. The actuals
-- follow the expanded name as they follow a simple name, positional or named, for functions
-- and procedures, and the call resolves over the subprograms that construct declares alone:
-- an overload of the prefix's region is chosen by the actual's type, and one hidden by an
-- inner homograph is still reached. A type and a literal are named the same way.
entity lrm06_expanded_subprogram_calls is
  function plus_hundred (x : integer) return integer is
  begin
    return x + 100;
  end function;
end entity;

architecture tb of lrm06_expanded_subprogram_calls is
  function next_of (x : integer) return integer is
  begin
    return x + 1;
  end function;
  function next_of (x : real) return real is
  begin
    return x + 0.5;
  end function;

  -- Each level adds its own constant, named through the subprogram.
  function depth_sum (n : natural) return natural is
    constant own : natural := 2;
    function half (x : natural) return natural is
    begin
      return x / 2;
    end function;
  begin
    if n = 0 then
      return depth_sum.half(x => 8);
    end if;
    return depth_sum(n - 1) + depth_sum.own + depth_sum.half(n);
  end function;
begin
  outer : block
    type colour is (red, green);
    function scale (x : integer) return integer is
    begin
      return x * 10;
    end function;
    function scale (c : colour) return integer is
    begin
      return colour'pos(c) + 50;
    end function;
    procedure bump (x : integer; y : out integer) is
    begin
      y := x + 1;
    end procedure;
    procedure mark (variable count : inout integer) is
    begin
      count := count + 1;
    end procedure;
  begin
    gen : for i in 1 to 2 generate
      function offset (x : integer) return integer is
      begin
        return x + i * 1000;
      end function;
      signal shown : integer := gen.offset(7);
    begin
      assert shown = 7 + i * 1000 report "generate prefix" severity failure;
    end generate;

    check : process
      -- Hides the block's function of the same profile.
      function scale (x : integer) return integer is
      begin
        return x * 1000;
      end function;
      variable result : integer;
      variable count : integer := 0;
      variable hue : outer.colour := outer.green;
    begin
      assert scale(2) = 2000 and check.scale(2) = 2000 report "process prefix" severity failure;
      assert outer.scale(2) = 20 report "hidden function by its block" severity failure;
      assert outer.scale(x => 3) = 30 report "named actual" severity failure;
      assert outer.scale(outer.red) = 50 and outer.scale(hue) = 51
        report "overload chosen by the actual's type" severity failure;
      outer.bump(2, result);
      assert result = 3 report "procedure by its block" severity failure;
      outer.bump(y => check.result, x => 4);
      assert result = 5 report "procedure with named actuals" severity failure;
      outer.mark(count);
      outer.mark(count);
      assert count = 2 report "procedure taking a variable" severity failure;
      assert tb.next_of(2) = 3 and tb.next_of(2.0) = 2.5
        report "architecture prefix" severity failure;
      assert lrm06_expanded_subprogram_calls.plus_hundred(1) = 101
        report "entity prefix" severity failure;
      assert depth_sum(3) = 12 report "subprogram prefix" severity failure;
      report "lrm06_expanded_subprogram_calls passed";
      wait;
    end process;
  end block;
end architecture;
