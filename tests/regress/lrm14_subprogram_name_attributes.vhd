-- Attributes whose prefix names a subprogram written alone, without a signature (LRM 93
-- 6.6, 14.1): 'SIMPLE_NAME, 'PATH_NAME and 'INSTANCE_NAME of a function with parameters, of
-- a function without them and of a procedure, and a user attribute of a function, denote
-- the subprogram, not a call of it.
entity lrm14_subprogram_name_attributes is
end entity;

architecture tb of lrm14_subprogram_name_attributes is
  function twice (x : integer) return integer is
  begin
    return 2 * x;
  end function;

  function one return integer is
  begin
    return 1;
  end function;

  procedure nothing (x : integer) is
  begin
  end procedure;

  attribute cost : integer;
  attribute cost of twice : function is 4;
begin
  check : process
  begin
    assert twice'simple_name = "twice" report "function" severity error;
    assert one'simple_name = "one" report "function without parameters" severity error;
    assert nothing'simple_name = "nothing" report "procedure" severity error;
    assert twice[integer return integer]'simple_name = twice'simple_name
      report "with and without signature" severity error;
    assert twice'path_name = twice[integer return integer]'path_name
      report "path name" severity error;
    assert nothing'instance_name = nothing[integer]'instance_name
      report "instance name" severity error;
    assert twice'cost = 4 and twice[integer return integer]'cost = 4
      report "user attribute" severity error;
    assert twice(one) = 2 report "calls" severity error;
    report "lrm14_subprogram_name_attributes passed";
    wait;
  end process;
end architecture;
