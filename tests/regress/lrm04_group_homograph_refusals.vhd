-- LRM 93 4.7, 10.3: a group is a named entity of the region that declares it: another
-- declaration of its name in that region is a homograph and is refused, in every kind of
-- region.
package lrm04_group_homograph_refusals_pkg is
  group pair is (signal, signal);
  signal p1, p2 : bit;
  group in_package : pair (p1, p2);
end package;

package body lrm04_group_homograph_refusals_pkg is
  constant in_package : bit := '0'; -- expect CSVHDL0014
end package body;

use work.lrm04_group_homograph_refusals_pkg.all;
entity lrm04_group_homograph_refusals is
  port (i, j : in bit);
  group in_entity : pair (i, j);
end entity;

architecture a of lrm04_group_homograph_refusals is
  signal s, t : bit;
  group g : pair (s, t);
  signal g : bit; -- expect CSVHDL0014
  group twice : pair (s, t);
  group twice : pair (t, s); -- expect CSVHDL0014
  constant k : bit := '1';
  group k : pair (s, t); -- expect CSVHDL0014
  signal in_entity : bit; -- expect CSVHDL0014
  impure function f (x : bit) return bit is
    group in_function : pair (s, t);
    variable in_function : bit; -- expect CSVHDL0014
  begin
    return x;
  end function;
begin
  b : block
    group in_block : pair (s, t);
    signal in_block : bit; -- expect CSVHDL0014
  begin
  end block;

  p : process
    group in_process : pair (s, t);
    variable in_process : integer; -- expect CSVHDL0014
    procedure q is
      group in_procedure : pair (s, t);
      constant in_procedure : integer := 0; -- expect CSVHDL0014
    begin
    end procedure;
  begin
    wait;
  end process;
end architecture;
