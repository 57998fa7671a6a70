-- The bounds of the results of the IEEE vector functions on null operands, the same whether
-- the simulator runs its built-in functions or the packages' VHDL bodies: the std_logic_1164
-- operators, strength strippers and conversions give a null operand back over its own
-- bounds (a variable, a null slice and a signal alike); the logical operators of numeric_std
-- and numeric_bit give a null result over -1 downto 0, like their results of any length.
-- Non-null results keep their usual bounds: 1 to n for the std_logic_1164 operators and
-- strength strippers, n-1 downto 0 for its conversions and the numeric logical operators.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity run_ieee_null_vector_bounds is
end run_ieee_null_vector_bounds;

architecture a of run_ieee_null_vector_bounds is
  function image(left, right : integer; ascending : boolean) return string is
  begin
    if ascending then
      return integer'image(left) & " to " & integer'image(right);
    end if;
    return integer'image(left) & " downto " & integer'image(right);
  end image;

  function bounds(v : std_ulogic_vector) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  function bounds(v : std_logic_vector) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  function bounds(v : bit_vector) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  function bounds(v : unsigned) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  function bounds(v : signed) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  function bounds(v : ieee.numeric_bit.unsigned) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  function bounds(v : ieee.numeric_bit.signed) return string is
  begin
    return image(v'left, v'right, v'ascending);
  end bounds;

  procedure expect(what, got, wanted : string) is
  begin
    assert got = wanted report what & ": " & got & ", expected " & wanted severity error;
  end expect;

  signal null_signal : std_ulogic_vector(6 downto 7);
begin
  process
    variable n : std_ulogic_vector(3 downto 4);
    variable nl : std_logic_vector(7 to 2);
    variable nb : bit_vector(5 downto 6);
    variable v : std_ulogic_vector(7 downto 4) := "10XZ";
    variable b : bit_vector(2 to 4) := "101";
    variable nu : unsigned(5 to 4);
    variable ns : signed(9 downto 10);
    variable u : unsigned(2 to 5) := "1001";
    variable nbu : ieee.numeric_bit.unsigned(2 to 1);
    variable nbs : ieee.numeric_bit.signed(8 downto 9);
    variable bu : ieee.numeric_bit.unsigned(1 to 3) := "101";
  begin
    -- std_logic_1164 on null operands: the operand's own bounds.
    expect("and", bounds(n and n), "3 downto 4");
    expect("nand", bounds(n nand n), "3 downto 4");
    expect("or", bounds(n or n), "3 downto 4");
    expect("nor", bounds(n nor n), "3 downto 4");
    expect("xor", bounds(n xor n), "3 downto 4");
    expect("xnor", bounds(n xnor n), "3 downto 4");
    expect("not", bounds(not n), "3 downto 4");
    expect("and std_logic_vector", bounds(nl and nl), "7 to 2");
    expect("not std_logic_vector", bounds(not nl), "7 to 2");
    expect("to_x01", bounds(to_x01(n)), "3 downto 4");
    expect("to_x01z", bounds(to_x01z(n)), "3 downto 4");
    expect("to_ux01", bounds(to_ux01(n)), "3 downto 4");
    expect("to_x01 std_logic_vector", bounds(to_x01(nl)), "7 to 2");
    expect("to_x01 bit_vector", bounds(std_ulogic_vector'(to_x01(nb))), "5 downto 6");
    expect("to_x01z bit_vector", bounds(std_logic_vector'(to_x01z(nb))), "5 downto 6");
    expect("to_ux01 bit_vector", bounds(std_ulogic_vector'(to_ux01(nb))), "5 downto 6");
    expect("to_bitvector", bounds(to_bitvector(n)), "3 downto 4");
    expect("to_bitvector std_logic_vector", bounds(to_bitvector(nl, '1')), "7 to 2");
    expect("to_stdulogicvector bit_vector", bounds(to_stdulogicvector(nb)), "5 downto 6");
    expect("to_stdlogicvector bit_vector", bounds(to_stdlogicvector(nb)), "5 downto 6");
    expect("to_stdulogicvector", bounds(to_stdulogicvector(nl)), "7 to 2");
    expect("to_stdlogicvector", bounds(to_stdlogicvector(n)), "3 downto 4");
    expect("null slice", bounds(v(4 downto 5) xor v(4 downto 5)), "4 downto 5");
    expect("null slice to_bitvector", bounds(to_bitvector(v(4 downto 5))), "4 downto 5");
    expect("null signal", bounds(not null_signal), "6 downto 7");
    expect("null signal to_ux01", bounds(to_ux01(null_signal)), "6 downto 7");

    -- The numeric logical operators on null operands: -1 downto 0.
    expect("unsigned not", bounds(not nu), "-1 downto 0");
    expect("unsigned and", bounds(nu and nu), "-1 downto 0");
    expect("unsigned xnor", bounds(nu xnor nu), "-1 downto 0");
    expect("signed not", bounds(not ns), "-1 downto 0");
    expect("signed or", bounds(ns or ns), "-1 downto 0");
    expect("numeric_bit unsigned not", bounds(ieee.numeric_bit."not"(nbu)), "-1 downto 0");
    expect("numeric_bit unsigned nor", bounds(ieee.numeric_bit."nor"(nbu, nbu)), "-1 downto 0");
    expect("numeric_bit signed xor", bounds(ieee.numeric_bit."xor"(nbs, nbs)), "-1 downto 0");

    -- Non-null results.
    expect("and of 4", bounds(v and v), "1 to 4");
    expect("not of 4", bounds(not v), "1 to 4");
    expect("to_x01 of 4", bounds(to_x01(v)), "1 to 4");
    expect("to_x01 of 3 bits", bounds(std_ulogic_vector'(to_x01(b))), "1 to 3");
    expect("to_bitvector of 4", bounds(to_bitvector(v)), "3 downto 0");
    expect("to_stdulogicvector of 3 bits", bounds(to_stdulogicvector(b)), "2 downto 0");
    expect("unsigned not of 4", bounds(not u), "3 downto 0");
    expect("unsigned and of 4", bounds(u and u), "3 downto 0");
    expect("numeric_bit not of 3", bounds(ieee.numeric_bit."not"(bu)), "2 downto 0");
    assert to_bitvector(v, '1') = "1011" and (not u) = "0110" report "values" severity error;
    report "run_ieee_null_vector_bounds passed";
    wait;
  end process;
end a;
