-- A process of an entity's statement part is passive (LRM 93 1.1.3, 9.2) also towards the
-- procedures of packages: calling one whose body assigns a signal, itself or through the
-- procedures it calls (of its package or of another, declared before or after it), is an
-- error; calling one whose body assigns none is not, whatever its formals.
package lrm01_passive_package_calls_p is
  procedure drive (signal s : out bit);
  procedure idle (signal s : out bit);
  procedure look (signal s : in bit; v : out bit);
  procedure via (signal s : out bit);
  procedure early (signal s : inout bit);
  procedure late (signal s : inout bit);
  procedure pick (signal s : inout bit; toggle : boolean);
end package;

package body lrm01_passive_package_calls_p is
  procedure drive (signal s : out bit) is
  begin
    s <= '1';
  end procedure;

  procedure idle (signal s : out bit) is
  begin
    null;
  end procedure;

  procedure look (signal s : in bit; v : out bit) is
  begin
    v := s;
  end procedure;

  procedure via (signal s : out bit) is
  begin
    drive(s);
  end procedure;

  procedure early (signal s : inout bit) is
  begin
    late(s);
  end procedure;

  procedure late (signal s : inout bit) is
  begin
    s <= not s;
  end procedure;

  procedure pick (signal s : inout bit; toggle : boolean) is
    procedure inner (signal t : out bit) is
    begin
      t <= '0';
    end procedure;
  begin
    if toggle then
      early(s);
    end if;
  end procedure;
end package body;

package lrm01_passive_package_calls_q is
  procedure relay (signal s : out bit);
  procedure quiet (signal s : in bit);
end package;

use work.lrm01_passive_package_calls_p.all;
package body lrm01_passive_package_calls_q is
  procedure relay (signal s : out bit) is
  begin
    drive(s);
  end procedure;

  procedure quiet (signal s : in bit) is
    variable v : bit;
  begin
    look(s, v);
  end procedure;
end package body;

use work.lrm01_passive_package_calls_p.all;
use work.lrm01_passive_package_calls_q.all;
entity lrm01_passive_package_calls is
  port (a : in bit; b : inout bit);
  signal t : bit;
begin
  reads : process (a)
    variable v : bit;
  begin
    look(a, v);
    quiet(a);
    idle(t);
  end process;

  idle(t);
  quiet(a);

  writes : process
  begin
    drive(t); -- expect CSVHDL0292
    via(b); -- expect CSVHDL0292
    early(b); -- expect CSVHDL0292
    pick(b, false); -- expect CSVHDL0292
    relay(t); -- expect CSVHDL0292
    work.lrm01_passive_package_calls_p.drive(t); -- expect CSVHDL0292
    wait;
  end process;

  drive(t); -- expect CSVHDL0292
end entity;
