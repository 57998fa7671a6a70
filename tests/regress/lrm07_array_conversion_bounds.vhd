-- LRM 93 7.3.5: the bounds of an array type conversion. Converted to a constrained array
-- subtype, the value has the subtype's bounds, whatever the operand's (a slice, a signal,
-- a value of another array type, inside another conversion, in a constant's initial
-- value); converted to an unconstrained type, it keeps the operand's bounds, also those of
-- a qualified literal or aggregate (0 upwards from NATURAL, or its choices) where the
-- target's index subtype starts elsewhere. It is an error when the operand has another
-- length than the constrained subtype, or bounds that do not belong to the target's index
-- subtype (a null range needs none, as in an index constraint, LRM 93 3.1); a constant's
-- initial value keeps the checks of its conversion's type mark also where the constant's
-- subtype is wider. which = 1 to 6 makes one such conversion, which must stop the run;
-- which = 0 makes none.
entity lrm07_array_conversion_bounds is
  generic (which : integer := 0);
end entity;

architecture a of lrm07_array_conversion_bounds is
  type bv_i is array (integer range <>) of bit;
  type color is (red, green, blue, black);
  subtype warm is color range red to green;
  type bv_c is array (color range <>) of bit;
  type bv_w is array (warm range <>) of bit;
  type grid is array (natural range <>, natural range <>) of bit;
  type grid_i is array (integer range <>, integer range <>) of bit;
  subtype bv4 is bit_vector(0 to 3);
  subtype bv4_high is bit_vector(10 to 13);
  subtype bvi4_down is bv_i(3 downto 0);
  subtype grid22 is grid(1 to 2, 5 downto 4);

  function first (v : bit_vector) return integer is begin return v'left; end;
  function last (v : bit_vector) return integer is begin return v'right; end;
  function first (v : bv_i) return integer is begin return v'left; end;
  function last (v : bv_i) return integer is begin return v'right; end;
  function first (v : bv_c) return color is begin return v'left; end;
  function first (v : bv_w) return warm is begin return v'left; end;
  -- "left(1) left(2) element(2, 4)"
  function shape (v : grid) return string is
  begin
    return integer'image(v'left(1)) & integer'image(v'left(2)) & bit'image(v(2, 4));
  end function;
  function shape (v : grid_i) return string is
  begin
    return integer'image(v'left(1)) & integer'image(v'left(2));
  end function;

  -- 5, or -1 when which picks the case.
  function count (k : integer) return integer is
  begin
    if which = k then
      return -1;
    end if;
    return 5;
  end function;

  -- A vector of four elements, of two when which picks the case.
  function operand (k : integer) return bit_vector is
  begin
    if which = k then
      return "10";
    end if;
    return "1001";
  end function;

  signal s : bit_vector(7 downto 0) := x"A5";
  constant from_signal : bit_vector := bv4(s(7 downto 4));
  constant counted : integer := natural(count(6));
begin
  process
    variable d : bit_vector(7 downto 0) := x"0F";
    variable m : bv_i(-3 to 0) := "0111";
    variable up : bv_i(5 to 8) := "1100";
    variable empty : bv_i(-5 to -6);
    variable g : grid_i(-1 to 0, 3 downto 2) := ("01", "10");
    variable c : bv_c(green to black) := "101";
    constant from_variable : bit_vector := bv4(d(3 downto 0));
    constant checked : bit_vector := bv4(operand(2));
  begin
    case which is
      when 1 => d(1 downto 0) := bit_vector(bv4(d(1 downto 0)));
      when 3 => report integer'image(first(bit_vector(m)));
      when 4 => report integer'image(first(bit_vector(bv_i'(-2 to 1 => '1'))));
      when 5 => report warm'image(first(bv_w(c)));
      when others => null;
    end case;
    -- to a constrained subtype: its bounds, the elements in order
    assert first(bv4(d(3 downto 0))) = 0 and last(bv4(d(3 downto 0))) = 3
      report "slice to bv4" severity failure;
    assert bv4(d(3 downto 0)) = "1111" report "slice to bv4 elements" severity failure;
    assert first(bv4_high(m)) = 10 and bv4_high(m) = "0111"
      report "other array type to bv4_high" severity failure;
    assert first(bv_i(bv4_high(m))) = 10 and last(bv_i(bv4_high(m))) = 13
      report "nested conversion" severity failure;
    assert first(bvi4_down(d(7 downto 4))) = 3 and last(bvi4_down(up)) = 0
      report "to a descending subtype" severity failure;
    assert shape(grid22(g)) = "15'0'" report "two dimensions" severity failure;
    assert from_variable'left = 0 and from_signal'left = 0 and from_signal = "1010"
      report "constant initial values" severity failure;
    assert checked'left = 0 and checked = "1001" and counted = 5
      report "checked constants" severity failure;
    -- to an unconstrained type: the operand's bounds
    assert first(bv_i(bit_vector'("011"))) = 0 and last(bv_i(bit_vector'("011"))) = 2
      report "qualified string" severity failure;
    assert first(bv_i(bit_vector'('0', '1'))) = 0 report "qualified aggregate" severity failure;
    assert first(bv_i(bit_vector'(x"F"))) = 0 and last(bv_i(bit_vector'(x"F"))) = 3
      report "qualified bit string" severity failure;
    assert first(bv_i(bv4_high'("0110"))) = 10 report "qualified with a subtype" severity failure;
    assert first(bit_vector(bit_vector'(5 => '1', 6 => '0'))) = 5 and
      first(bv_i(bit_vector'(5 to 6 => '1'))) = 5 and
      first(bit_vector(bv_i'(5 => '1', 6 => '0'))) = 5
      report "named aggregates" severity failure;
    assert shape(grid_i(grid'(3 => "01", 4 => "10"))) = "30" and
      shape(grid_i(grid'((4 => '0', 5 => '1'), (4 => '1', 5 => '0')))) = "04"
      report "two-dimensional aggregates" severity failure;
    assert first(bv_i(d)) = 7 and first(bit_vector(up)) = 5
      report "operand bounds" severity failure;
    assert last(bit_vector(empty)) = -6 report "null operand" severity failure;
    assert first(bv_c(c)) = green report "enumeration index" severity failure;
    report "lrm07_array_conversion_bounds passed";
    wait;
  end process;
end architecture;
