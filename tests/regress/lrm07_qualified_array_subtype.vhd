-- LRM 93 7.3.4: a qualified expression whose type mark is a constrained array subtype. Its
-- operand must have an element for each element of the subtype; the value then has the
-- subtype's bounds, as after the implicit subtype conversion of an assignment, whatever the
-- operand's own (a slice, a function result, a value of two dimensions, a constant's
-- initial value). which = 1 to 3 qualifies an operand of another length, which must stop
-- the run; which = 0 qualifies none.
entity lrm07_qualified_array_subtype is
  generic (which : integer := 0);
end entity;

architecture a of lrm07_qualified_array_subtype is
  type grid is array (natural range <>, natural range <>) of bit;
  subtype bv4 is bit_vector(0 to 3);
  subtype grid22 is grid(1 to 2, 5 downto 4);

  function first (v : bit_vector) return integer is begin return v'left; end;
  function last (v : bit_vector) return integer is begin return v'right; end;
  -- "left(1) left(2) element(2, 4)"
  function shape (v : grid) return string is
  begin
    return integer'image(v'left(1)) & integer'image(v'left(2)) & bit'image(v(2, 4));
  end function;

  -- A vector of four elements, of two when which picks the case.
  function operand (k : integer) return bit_vector is
  begin
    if which = k then
      return "10";
    end if;
    return "1001";
  end function;
begin
  process
    variable d : bit_vector(7 downto 0) := x"0F";
    variable g : grid(3 to 4, 1 downto 0) := ("01", "10");
    variable narrow : grid(3 to 4, 0 to 0) := ("0", "1");
    constant from_slice : bit_vector := bv4'(d(7 downto 4));
    constant checked : bit_vector := bv4'(operand(2));
  begin
    case which is
      when 1 => report integer'image(first(bv4'(d(1 downto 0))));
      when 3 => report shape(grid22'(narrow));
      when others => null;
    end case;
    assert first(bv4'(d(3 downto 0))) = 0 and last(bv4'(d(3 downto 0))) = 3
      report "slice" severity failure;
    assert bv4'(d(3 downto 0)) = "1111" report "slice elements" severity failure;
    assert first(bv4'(operand(-1))) = 0 report "function result" severity failure;
    assert first(bv4'(others => '1')) = 0 report "aggregate" severity failure;
    assert shape(grid22'(g)) = "15'0'" report "two dimensions" severity failure;
    assert from_slice'left = 0 and from_slice = "0000" and checked = "1001"
      report "constant initial values" severity failure;
    report "lrm07_qualified_array_subtype passed";
    wait;
  end process;
end architecture;
