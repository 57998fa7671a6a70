-- A constant parameter of a composite type keeps the value its actual had at the call
-- (LRM 93 2.1.1.1) while the procedure holding it changes a signal and waits, or changes a
-- variable. The value of a signal named directly or through a slice, an element, a field, an
-- alias, a qualified expression or a type conversion, also when an outer procedure hands it
-- on; the result of a function that returns its parameter or a signal it reads, or of
-- SHIFT_RIGHT by 0, which numeric_std hands on as ARG itself, taken from a signal or from a
-- variable that the procedure changes through another parameter or by itself. An impure
-- function that assigns the variable behind its parameter's value keeps that value too.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package lrm02_constant_parameter_values_pkg is
  signal package_value : signed(3 to 10) := "10010000";
end package lrm02_constant_parameter_values_pkg;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.lrm02_constant_parameter_values_pkg.all;

entity lrm02_constant_parameter_values is
end entity lrm02_constant_parameter_values;

architecture a of lrm02_constant_parameter_values is
  constant given : signed(3 to 10) := "10010000";
  constant changed : signed(3 to 10) := "01100110";

  type pair is record
    value : signed(3 to 10);
    count : integer;
  end record pair;
  type two_values is array (0 to 1) of signed(3 to 10);

  signal s : signed(3 to 10) := given;
  signal fields : pair := (given, 1);
  signal elements : two_values := (given, given);
  signal bits : std_logic_vector(3 to 10) := std_logic_vector(given);
  alias named_s : signed(3 to 10) is s;

  function same(a : signed) return signed is
  begin
    return a;
  end function same;

  function same(a : pair) return pair is
  begin
    return a;
  end function same;

  impure function read_s return signed is
  begin
    return s;
  end function read_s;

  procedure expect(what : string; held, expected : signed) is
  begin
    assert held = expected
      report what & ": holds " & integer'image(to_integer(held)) & ", expected "
        & integer'image(to_integer(expected))
      severity error;
  end procedure expect;

  -- Every signal takes its other value while the procedure waits.
  procedure change_signals_and_wait(what : string; held, expected : signed;
                                    signal d : out signed; signal r : out pair;
                                    signal e : out two_values;
                                    signal b : out std_logic_vector;
                                    signal p : out signed) is
  begin
    d <= changed;
    r.value <= changed;
    e(1) <= changed;
    b <= std_logic_vector(changed);
    p <= changed;
    wait for 1 ns;
    expect(what, held, expected);
    d <= given;
    r.value <= given;
    e(1) <= given;
    b <= std_logic_vector(given);
    p <= given;
    wait for 1 ns;
  end procedure change_signals_and_wait;

  procedure change_record_and_wait(what : string; held : pair; signal r : out pair) is
  begin
    r.value <= changed;
    wait for 1 ns;
    expect(what, held.value, given);
    r.value <= given;
    wait for 1 ns;
  end procedure change_record_and_wait;

  -- The outer procedure hands its constant parameter on to one that waits.
  procedure hand_on(what : string; held : signed; signal d : out signed; signal r : out pair;
                    signal e : out two_values; signal b : out std_logic_vector;
                    signal p : out signed) is
  begin
    change_signals_and_wait(what, held, given, d, r, e, b, p);
  end procedure hand_on;

  procedure change_variable(what : string; held, expected : signed; v : inout signed) is
  begin
    v := changed;
    expect(what, held, expected);
  end procedure change_variable;
begin
  process
    variable v : signed(3 to 10);
    variable own : signed(3 to 10);
    variable kept : signed(3 to 10);

    -- Assigns the process's variable that the value given to it came from.
    procedure change_own(what : string; held : signed) is
    begin
      own := changed;
      expect(what, held, given);
    end procedure change_own;

    impure function assign_own_and_return(held : signed) return signed is
    begin
      own := changed;
      return held;
    end function assign_own_and_return;

    procedure check_signals(what : string; held, expected : signed) is
    begin
      change_signals_and_wait(what, held, expected, s, fields, elements, bits, package_value);
    end procedure check_signals;
  begin
    -- A signal's value.
    check_signals("a signal", s, given);
    check_signals("a signal's slice", s(3 to 6), "1001");
    check_signals("a field of a record signal", fields.value, given);
    check_signals("an element of an array signal", elements(1), given);
    check_signals("an alias of a signal", named_s, given);
    check_signals("a qualified signal", signed'(s), given);
    check_signals("a package's signal", package_value, given);
    change_record_and_wait("a record signal", fields, fields);
    check_signals("a converted signal", signed(bits), given);
    hand_on("handed on by an outer procedure", s, s, fields, elements, bits, package_value);

    -- A function's result that is a signal's value.
    check_signals("a function returning its parameter", same(s), given);
    check_signals("a slice of such a result", same(s)(7 to 10), "0000");
    check_signals("a function returning a signal", read_s, given);
    check_signals("shift_right by 0 of a signal", shift_right(s, 0), given);
    change_record_and_wait("a function returning its record parameter", same(fields),
                           fields);

    -- A function's result that is a variable's value.
    v := given;
    change_variable("a function returning its parameter", same(v), given, v);
    v := given;
    change_variable("a slice of such a result", same(v)(3 to 6), "1001", v);
    v := given;
    change_variable("shift_right by 0 of a variable", shift_right(v, 0), given, v);
    own := given;
    change_own("a variable the procedure assigns", same(own));
    own := given;
    kept := assign_own_and_return(same(own));
    expect("an impure function's parameter", kept, given);

    report "lrm02_constant_parameter_values passed";
    wait;
  end process;
end architecture a;
