-- Expanded names through the library whose prefix is the entity of the architecture being
-- analysed: its generics, ports, objects, types, literals and subprograms, operators among
-- them, from the architecture, its processes, blocks and subprograms; the entity's name
-- through its library still takes an attribute.
entity lrm06_expanded_library_entity_names is
  generic (width : integer := 4);
  port (enable : in bit := '1');
  type level is (low, mid, high);
  subtype small is integer range 0 to 15;
  constant base : small := 3;
  function twice (x : integer) return integer is
  begin
    return 2 * x;
  end function;
  function "+" (a, b : level) return level is
  begin
    if a = high or b = high then
      return high;
    end if;
    return mid;
  end function;
end entity;

architecture tb of lrm06_expanded_library_entity_names is
  constant width_sum : integer := work.lrm06_expanded_library_entity_names.width + 1;
  signal picked : work.lrm06_expanded_library_entity_names.level :=
    work.lrm06_expanded_library_entity_names.mid;
  signal on_too : bit := work.lrm06_expanded_library_entity_names.enable;

  function scaled (x : integer) return integer is
  begin
    return work.lrm06_expanded_library_entity_names.twice(x) +
           work.lrm06_expanded_library_entity_names.base;
  end function;
begin
  inner : block
    constant doubled : integer := work.lrm06_expanded_library_entity_names.twice(width_sum);
  begin
    check : process
      variable n : work.lrm06_expanded_library_entity_names.small;
      variable l : work.lrm06_expanded_library_entity_names.level;
    begin
      assert width_sum = 5 report "generic" severity failure;
      assert doubled = 10 report "function in a block" severity failure;
      assert scaled(4) = 11 report "function and constant in a subprogram" severity failure;
      n := work.lrm06_expanded_library_entity_names.small'high;
      assert n = 15 report "subtype attribute" severity failure;
      l := work.lrm06_expanded_library_entity_names."+"(picked,
             work.lrm06_expanded_library_entity_names.low);
      assert l = mid report "operator by its expanded name" severity failure;
      l := picked + work.lrm06_expanded_library_entity_names.high;
      assert l = high report "literal as an operand" severity failure;
      assert work.lrm06_expanded_library_entity_names.enable = '1' and on_too = '1'
        report "port" severity failure;
      assert work.lrm06_expanded_library_entity_names'simple_name =
             "lrm06_expanded_library_entity_names"
        report "attribute of the entity" severity failure;
      report "lrm06_expanded_library_entity_names passed";
      wait;
    end process;
  end block;
end architecture;
