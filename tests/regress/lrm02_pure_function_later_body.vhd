-- LRM 93 2.2: a pure function must not reach, through the procedures it calls at any depth,
-- a signal or variable declared outside it or an impure function. The body of a package's
-- procedure analysed after the function's unit is judged when the design is elaborated, at
-- the call: the generic which picks one such call; which = 0 calls only procedures that
-- stay inside.
package lrm02_pure_function_later_body_pkg is
  signal ready : bit := '1';
  shared variable count : integer := 0;
  impure function next_count return integer;
  procedure peek (v : out bit);
  procedure tally (v : out integer);
  procedure relay (v : out bit);
  procedure bump (v : out integer);
  procedure idle (v : out bit);
end package;

use work.lrm02_pure_function_later_body_pkg.all;

entity lrm02_pure_function_later_body is
  generic (which : integer := 0);
end entity;

architecture a of lrm02_pure_function_later_body is
  signal result : bit;
begin
  reads_signal : if which = 1 generate
    function f return bit is
      variable b : bit;
    begin
      peek(b);
      return b;
    end function;
  begin
    result <= f;
  end generate;

  reads_shared_variable : if which = 2 generate
    function f return integer is
      variable n : integer;
    begin
      tally(n);
      return n;
    end function;
  begin
    result <= bit'val(f);
  end generate;

  through_another_procedure : if which = 3 generate
    function f return bit is
      variable b : bit;
    begin
      if b = '0' then
        relay(b);
      end if;
      return b;
    end function;
  begin
    result <= f;
  end generate;

  calls_impure_function : if which = 4 generate
    function f return integer is
      variable n : integer;
    begin
      bump(n);
      return n;
    end function;
  begin
    result <= bit'val(f);
  end generate;

  stays_inside : if which = 0 generate
    function f return bit is
      variable b : bit := '1';
    begin
      idle(b);
      return b;
    end function;
  begin
    result <= f;
  end generate;

  process
  begin
    wait for 1 ns;
    assert result = '0' report "idle's value" severity failure;
    report "lrm02_pure_function_later_body passed";
    wait;
  end process;
end architecture;

package body lrm02_pure_function_later_body_pkg is
  impure function next_count return integer is
  begin
    count := count + 1;
    return count;
  end function;

  procedure peek (v : out bit) is
  begin
    v := ready;
  end procedure;

  procedure tally (v : out integer) is
  begin
    v := count;
  end procedure;

  procedure relay (v : out bit) is
  begin
    peek(v);
  end procedure;

  procedure bump (v : out integer) is
  begin
    v := next_count;
  end procedure;

  procedure idle (v : out bit) is
  begin
    v := '0';
  end procedure;
end package body;
