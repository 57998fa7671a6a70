-- A call of a procedure that waits is refused in a function or a process with a sensitivity
-- list (LRM 93 8.1, 9.2) also when the procedure's body comes after the call, or when the
-- wait is reached through a body that does: in a package body, in an architecture, and
-- through the body of a package's procedure that the library holds.
package lrm08_waiting_call_later_pkg is
  procedure pause;
  procedure quick;
  procedure hold;
end package;

package body lrm08_waiting_call_later_pkg is
  procedure pause is
  begin
    wait for 1 ns;
  end procedure;

  procedure quick is
  begin
    null;
  end procedure;

  procedure hold is
  begin
    pause;
  end procedure;
end package body;

package lrm08_waiting_call_later_first is
  procedure hold_here;
  function first return bit;
end package;

package body lrm08_waiting_call_later_first is
  function first return bit is
  begin
    hold_here; -- expect CSVHDL0298
    return '0';
  end function;

  procedure hold_here is
  begin
    wait for 1 ns;
  end procedure;
end package body;

use work.lrm08_waiting_call_later_pkg.all;

entity lrm08_waiting_call_later_body_refusals is
end entity;

architecture test of lrm08_waiting_call_later_body_refusals is
  signal s : bit;

  procedure later;
  procedure idle;

  procedure via_later is
  begin
    later;
  end procedure;

  function calls_later return bit is
  begin
    later; -- expect CSVHDL0298
    idle;
    return '0';
  end function;

  function calls_via_later return bit is
  begin
    via_later; -- expect CSVHDL0298
    return '0';
  end function;

  function calls_package return bit is
  begin
    quick;
    pause; -- expect CSVHDL0298
    return '0';
  end function;

  procedure later is
  begin
    wait for 1 ns;
  end procedure;

  procedure idle is
  begin
    null;
  end procedure;
begin
  sensitive : process (s)
  begin
    idle;
    quick;
    via_later; -- expect CSVHDL0299
    hold; -- expect CSVHDL0299
  end process;

  free : process
  begin
    via_later;
    hold;
  end process;
end architecture;
